// What an output asks of the print dialogs of PDF viewers.
#pragma once

#include <qpdf/QPDF.hh>

#include "plicora/engine.h"

namespace plicora {

// Sets the catalog's /ViewerPreferences: /PrintScaling /None (the sheets are made to size) and
// /Duplex as given.
void setPrintPreferences(QPDF& pdf, Duplex duplex);

}  // namespace plicora
