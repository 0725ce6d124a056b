#include "desktop/print_setup.h"

#include <algorithm>
#include <cmath>

namespace plicora::host {

namespace {

// Paper sizes are listed to a hundredth of a millimetre; an output's sheet is rounded to points.
constexpr double kPaperTolerancePt = 1.5;

bool sameLength(double a, double b) {
  return std::fabs(a - b) <= kPaperTolerancePt;
}

// The paper upright (narrow side first): one of GTK's standard sizes, whose names the print
// system knows, or a custom size.
GtkPaperSize* paperFor(double shortSidePt, double longSidePt) {
  GList* sizes = gtk_paper_size_get_paper_sizes(FALSE);
  GtkPaperSize* found = nullptr;
  for (GList* item = sizes; item != nullptr; item = item->next) {
    auto* size = static_cast<GtkPaperSize*>(item->data);
    if (found == nullptr &&
        sameLength(gtk_paper_size_get_width(size, GTK_UNIT_POINTS), shortSidePt) &&
        sameLength(gtk_paper_size_get_height(size, GTK_UNIT_POINTS), longSidePt)) {
      found = gtk_paper_size_copy(size);
    }
  }
  g_list_free_full(sizes, reinterpret_cast<GDestroyNotify>(gtk_paper_size_free));
  if (found != nullptr) {
    return found;
  }
  return gtk_paper_size_new_custom("sheet", "Sheet", shortSidePt, longSidePt, GTK_UNIT_POINTS);
}

// GTK names duplex by the direction of the turn on a portrait page: horizontal is the printer's
// long-edge turn ("DuplexNoTumble"), vertical its short-edge turn ("DuplexTumble").
GtkPrintDuplex duplexFor(PrintSides sides) {
  switch (sides) {
    case PrintSides::twoSidedLongEdge:
      return GTK_PRINT_DUPLEX_HORIZONTAL;
    case PrintSides::twoSidedShortEdge:
      return GTK_PRINT_DUPLEX_VERTICAL;
    case PrintSides::oneSided:
      break;
  }
  return GTK_PRINT_DUPLEX_SIMPLEX;
}

// IPP's sides name the edge of the paper itself, as GTK's duplex values do.
const char* sidesOption(GtkPrintDuplex duplex) {
  switch (duplex) {
    case GTK_PRINT_DUPLEX_HORIZONTAL:
      return "two-sided-long-edge";
    case GTK_PRINT_DUPLEX_VERTICAL:
      return "two-sided-short-edge";
    case GTK_PRINT_DUPLEX_SIMPLEX:
      break;
  }
  return "one-sided";
}

// IPP's orientation-requested values: 3 portrait, 4 landscape, 5 reverse landscape, 6 reverse
// portrait.
const char* orientationOption(GtkPageOrientation orientation) {
  switch (orientation) {
    case GTK_PAGE_ORIENTATION_LANDSCAPE:
      return "4";
    case GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE:
      return "5";
    case GTK_PAGE_ORIENTATION_REVERSE_PORTRAIT:
      return "6";
    case GTK_PAGE_ORIENTATION_PORTRAIT:
      break;
  }
  return "3";
}

}  // namespace

PrintSetup printSetupFor(const PrintPresets& presets) {
  GtkPaperSize* paper = paperFor(std::min(presets.widthPt, presets.heightPt),
                                 std::max(presets.widthPt, presets.heightPt));
  GtkPageOrientation orientation =
      presets.landscape() ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT;

  PrintSetup setup{GObjectPtr<GtkPrintSettings>(gtk_print_settings_new()),
                   GObjectPtr<GtkPageSetup>(gtk_page_setup_new())};
  gtk_page_setup_set_paper_size(setup.pageSetup.get(), paper);
  gtk_page_setup_set_orientation(setup.pageSetup.get(), orientation);
  gtk_print_settings_set_paper_size(setup.settings.get(), paper);
  gtk_print_settings_set_orientation(setup.settings.get(), orientation);
  gtk_print_settings_set_duplex(setup.settings.get(), duplexFor(presets.sides));
  gtk_print_settings_set_scale(setup.settings.get(), 100);
  gtk_paper_size_free(paper);
  return setup;
}

void completeJobOptions(GtkPrintSettings* settings, GtkPageSetup* pageSetup) {
  // Settings named "cups-…" travel to the print system as job options of the rest of the name.
  gtk_print_settings_set(settings, "cups-print-scaling", "none");
  gtk_print_settings_set(settings, "cups-sides",
                         sidesOption(gtk_print_settings_get_duplex(settings)));
  gtk_print_settings_set(settings, "cups-orientation-requested",
                         orientationOption(gtk_page_setup_get_orientation(pageSetup)));
}

}  // namespace plicora::host
