/*
 * Checks the two steps between a PDF and the print dialog: reading a sheet size and a PrintSides
 * value from a file, and turning such presets into GTK page setup, print settings and CUPS job
 * options. The reading tests build small PDFs on disk, so each case controls the media box,
 * rotation and viewer preferences exactly. The setup test starts from presets written by hand, so
 * a fault in the reader can't hide or cause a failure there. Both tables carry a label that is
 * printed with a failed check.
 */
#include "desktop/print_presets.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "desktop/print_setup.h"

namespace plicora::host {
namespace {

// A one-page PDF with the given media box, page rotation and catalog entries, written with exact
// offsets.
std::string writePdf(const std::string& name, const std::string& mediaBox, int rotate,
                     const std::string& catalogExtra) {
  // Position decides the object number: entry i is written as object i + 1, and the references "1
  // 0 R" to "3 0 R" rely on that order.
  const std::string objects[] = {"<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
                                 "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox +
                                     " /Rotate " + std::to_string(rotate) + " >>"};
  std::string pdf = "%PDF-1.7\n";
  std::string xref = "xref\n0 4\n0000000000 65535 f \n";
  // Each offset is taken before its object is appended, so it points at the "N 0 obj" line. The
  // first is 0000000009, the length of the header line with its newline.
  for (int i = 0; i < 3; ++i) {
    // A cross-reference entry is exactly 20 bytes: 10 digits, a space, 5 digits, a space, "n", a
    // space and a newline. The 21st holds the terminating null.
    char entry[21];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  // Taken before the table is appended, because startxref must give the offset of the "xref"
  // keyword itself.
  std::size_t start = pdf.size();
  pdf +=
      xref + "trailer << /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(start) + "\n%%EOF\n";
  std::string path = ::testing::TempDir() + name;
  // Binary mode keeps newlines as written, or the offsets would be wrong on systems that translate
  // them. The temporary stream is closed at the end of the statement, so the file is complete when
  // the path is returned.
  std::ofstream(path, std::ios::binary) << pdf;
  return path;
}

// The width and height are the ones expected after the page's rotation, not those of the media
// box.
struct PresetCase {
  const char* what;
  const char* mediaBox;
  int rotate;
  const char* catalogExtra;
  double widthPt;
  double heightPt;
  PrintSides sides;
};

// A quarter turn swaps the sides, so 612 by 792 with /Rotate 90 or -270 reads as 792 by 612, while
// 180 leaves it alone. A box whose corners come in reverse order still gives positive sizes, and a
// missing /Duplex reads as one-sided.
TEST(PrintPresetsTest, ReadsTheSheetAndItsSidesFromTheFile) {
  using enum PrintSides;
  const PresetCase cases[] = {
      {"booklet, short edge", "[0 0 792 612]", 0,
       "/ViewerPreferences << /PrintScaling /None /Duplex /DuplexFlipShortEdge >>", 792, 612,
       twoSidedShortEdge},
      {"booklet, long edge", "[0 0 792 612]", 0,
       "/ViewerPreferences << /Duplex /DuplexFlipLongEdge >>", 792, 612, twoSidedLongEdge},
      {"manual duplex", "[0 0 595 842]", 0, "/ViewerPreferences << /Duplex /Simplex >>", 595, 842,
       oneSided},
      {"no preferences", "[0 0 612 792]", 0, "", 612, 792, oneSided},
      {"preferences without duplex", "[0 0 612 792]", 0,
       "/ViewerPreferences << /PrintScaling /None >>", 612, 792, oneSided},
      {"turned a quarter", "[0 0 612 792]", 90, "", 792, 612, oneSided},
      {"turned back a quarter", "[0 0 612 792]", -270, "", 792, 612, oneSided},
      {"turned upside down", "[0 0 612 792]", 180, "", 612, 792, oneSided},
      {"box given corner to corner", "[792 612 0 0]", 0, "", 792, 612, oneSided},
  };
  int index = 0;
  for (const PresetCase& c : cases) {
    std::string path = writePdf("presets-" + std::to_string(index++) + ".pdf", c.mediaBox, c.rotate,
                                c.catalogExtra);
    std::optional<PrintPresets> presets = readPrintPresets(path);
    // An assertion that ends the test, because the checks below dereference the optional.
    ASSERT_TRUE(presets.has_value()) << c.what;
    EXPECT_DOUBLE_EQ(presets->widthPt, c.widthPt) << c.what;
    EXPECT_DOUBLE_EQ(presets->heightPt, c.heightPt) << c.what;
    EXPECT_EQ(presets->sides, c.sides) << c.what;
    std::remove(path.c_str());
  }
}

// A file with the wrong content and a path with no file both give an empty optional; an exception
// would fail the test.
TEST(PrintPresetsTest, NothingFromAFileThatIsNotAPdf) {
  std::string path = ::testing::TempDir() + "presets-not-a-pdf.pdf";
  std::ofstream(path) << "not a PDF";
  EXPECT_FALSE(readPrintPresets(path).has_value());
  EXPECT_FALSE(readPrintPresets(::testing::TempDir() + "presets-missing.pdf").has_value());
  std::remove(path.c_str());
}

struct SetupCase {
  const char* what;
  PrintPresets presets;
  const char* paper;  // GTK's name of the paper
  GtkPageOrientation orientation;
  GtkPrintDuplex duplex;
  const char* sides;  // the job's IPP sides
  const char* orientationRequested;
};

// GTK names the duplex modes by flip direction: HORIZONTAL goes with the long edge and VERTICAL
// with the short edge, whichever way the sheet lies. In the job options, "3" goes with portrait
// and "4" with landscape.
TEST(PrintSetupTest, PresetsTheDialogAndCompletesTheJobOptions) {
  using enum PrintSides;
  const SetupCase cases[] = {
      {"letter on its side, short edge",
       {792, 612, twoSidedShortEdge},
       "na_letter",
       GTK_PAGE_ORIENTATION_LANDSCAPE,
       GTK_PRINT_DUPLEX_VERTICAL,
       "two-sided-short-edge",
       "4"},
      {"letter on its side, long edge",
       {792, 612, twoSidedLongEdge},
       "na_letter",
       GTK_PAGE_ORIENTATION_LANDSCAPE,
       GTK_PRINT_DUPLEX_HORIZONTAL,
       "two-sided-long-edge",
       "4"},
      {"upright A4, short edge",
       {595, 842, twoSidedShortEdge},
       "iso_a4",
       GTK_PAGE_ORIENTATION_PORTRAIT,
       GTK_PRINT_DUPLEX_VERTICAL,
       "two-sided-short-edge",
       "3"},
      {"upright letter, one-sided",
       {612, 792, oneSided},
       "na_letter",
       GTK_PAGE_ORIENTATION_PORTRAIT,
       GTK_PRINT_DUPLEX_SIMPLEX,
       "one-sided",
       "3"},
      {"A3 on its side",
       {1191, 842, oneSided},
       "iso_a3",
       GTK_PAGE_ORIENTATION_LANDSCAPE,
       GTK_PRINT_DUPLEX_SIMPLEX,
       "one-sided",
       "4"},
      {"a sheet of no standard size",
       {500, 300, oneSided},
       "sheet",
       GTK_PAGE_ORIENTATION_LANDSCAPE,
       GTK_PRINT_DUPLEX_SIMPLEX,
       "one-sided",
       "4"},
  };
  for (const SetupCase& c : cases) {
    PrintSetup setup = printSetupFor(c.presets);
    GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup.pageSetup.get());
    EXPECT_STREQ(gtk_paper_size_get_name(paper), c.paper) << c.what;
    // GTK's paper width follows the orientation, so letter on its side gives 792, not 612. The
    // tolerance covers presets in whole points: A3 is 420 mm or about 1190.55 points long, and the
    // case says 1191.
    EXPECT_NEAR(gtk_page_setup_get_paper_width(setup.pageSetup.get(), GTK_UNIT_POINTS),
                c.presets.widthPt, 1.5)
        << c.what;
    EXPECT_EQ(gtk_page_setup_get_orientation(setup.pageSetup.get()), c.orientation) << c.what;
    EXPECT_EQ(gtk_print_settings_get_orientation(setup.settings.get()), c.orientation) << c.what;
    EXPECT_EQ(gtk_print_settings_get_duplex(setup.settings.get()), c.duplex) << c.what;
    EXPECT_DOUBLE_EQ(gtk_print_settings_get_scale(setup.settings.get()), 100) << c.what;

    // Completes the same settings object that was checked above, so the job options are tested on
    // what the dialog would start from. GTK's CUPS backend passes settings prefixed "cups-" on as
    // job options.
    completeJobOptions(setup.settings.get(), setup.pageSetup.get());
    EXPECT_STREQ(gtk_print_settings_get(setup.settings.get(), "cups-sides"), c.sides) << c.what;
    EXPECT_STREQ(gtk_print_settings_get(setup.settings.get(), "cups-orientation-requested"),
                 c.orientationRequested)
        << c.what;
    EXPECT_STREQ(gtk_print_settings_get(setup.settings.get(), "cups-print-scaling"), "none")
        << c.what;
  }
}

}  // namespace
}  // namespace plicora::host
