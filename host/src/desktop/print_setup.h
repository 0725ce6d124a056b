// GTK's print settings and page setup for a finished PDF; the CUPS job options follow from them.
#pragma once

#include <gtk/gtk.h>

#include "base/glib_ptr.h"
#include "desktop/print_presets.h"

namespace plicora::host {

struct PrintSetup {
  GObjectPtr<GtkPrintSettings> settings;
  GObjectPtr<GtkPageSetup> pageSetup;
};

// The sheet's paper (a standard size when one matches) and orientation, two-sided printing on the
// presets' edge or one-sided, at actual size.
PrintSetup printSetupFor(const PrintPresets& presets);

// The job options that GTK leaves out when it sends a finished PDF, added to the dialog's final
// settings: the pages at their own size (no fitting to the paper), the sides as IPP names them
// (GTK gives a printer with a description file only its "Duplex"), and the orientation of the
// page setup (GTK turns pages only when it draws them itself).
void completeJobOptions(GtkPrintSettings* settings, GtkPageSetup* pageSetup);

}  // namespace plicora::host
