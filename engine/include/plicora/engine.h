// Plicora's imposition engine: PDF bytes and an option record in, PDF bytes out.
//
// Every operation is a pure function of its arguments: no files, no threads, no state between
// calls (the file-to-file form at the end reads and writes only what it is handed). Failures are
// exceptions (plicora::EngineError, or qpdf's own exceptions passed through unchanged) whose what()
// is the message the user reads.
//
// "Nothing to do" (a source without pages, a one-cell grid, a crop margin not above 0) returns
// the very same shared buffer that was passed in, so callers can tell and copy nothing.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace plicora {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

inline SharedBytes shareBytes(Bytes bytes) {
  return std::make_shared<const Bytes>(std::move(bytes));
}

// An error whose message is meant for the user as it stands.
class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A source that cannot be read as a PDF: one with no PDF header ("%PDF-") in its first 1024
// bytes, where readers look for it, or one too damaged for the PDF library to repair, with the
// library's reason. The engine never knows a file's name; a caller that does names it with
// messageFor.
class UnreadablePdfError : public EngineError {
 public:
  enum class Kind { kNotAPdf, kDamaged };
  UnreadablePdfError(Kind kind, std::string reason);
  Kind kind() const { return kind_; }
  // The PDF library's reason for a damaged file; empty for one that is not a PDF.
  const std::string& reason() const { return reason_; }
  // "<file name> is not a PDF file", or "<file name> is damaged: <reason>". what() is the same
  // for "The file".
  std::string messageFor(std::string_view fileName) const;

 private:
  Kind kind_;
  std::string reason_;
};

// ---------------------------------------------------------------------------------------------
// SHARED VALUE TYPES
// Lengths are PDF points (1/72 inch); origin at the lower-left corner, y upward.

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// A page's chosen box and its /Rotate exactly as stored.
struct PageInfo {
  Rect box;
  double rotation = 0;
};

// A scale mode: a percentage, or one of "fit", "fitWidth", "fill" (same as "fitWidth"),
// "noScale". Any other text fails when a page is placed.
using ScaleMode = std::variant<double, std::string>;

// A transformation matrix [a b c d e f]: the point (x, y) goes to (a·x + c·y + e, b·x + d·y + f).
using Matrix = std::array<double, 6>;

struct Placement {
  double srcW = 0;
  double srcH = 0;
  double scale = 0;
  double drawW = 0;
  double drawH = 0;
  double dx = 0;
  double dy = 0;
};

// ---------------------------------------------------------------------------------------------
// DOCUMENTS AND PAGES

// The number of pages, counted by walking the page tree (not read from /Count). An encrypted
// file is refused, also one that opens without a password. What is not a PDF, or is too damaged
// to read, fails with an UnreadablePdfError here and in every operation that reads a source.
int countPages(const SharedBytes& pdf);

// A document's page count, and whether its pages are not all of one size as a viewer shows them
// (the crop box, turned by /Rotate): sizes more than a point apart in width or height differ.
// A page whose boxes cannot be read is left out of the comparison.
struct PageCount {
  int pages = 0;
  bool mixedSizes = false;
  bool operator==(const PageCount&) const = default;
};
PageCount countPagesAndSizes(const SharedBytes& pdf);

// 0, 90, 180 or 270: the angle rounded to a quarter turn (halves upward), then reduced. An angle
// that is not a finite number counts as 0.
int normalizeRotation(double angle);

// The page's size as a viewer shows it: width and height exchanged at 90 and 270.
Size displayedSize(const PageInfo& info);

// The matrix that stands the chosen box upright at the origin, covering displayedSize.
Matrix embeddingMatrix(const PageInfo& info);

// ---------------------------------------------------------------------------------------------
// SHEET GEOMETRY

Size paperSize(const std::string& paper, bool landscape = false);
// Whether paperSize knows the name as it is written.
bool isKnownPaper(const std::string& paper);
// paperSize with width and height exchanged: false gives the wide sheet of the booklets.
Size sheetSize(const std::string& paper, bool landscape = false);
Placement placePage(const PageInfo& info, const Rect& cell, const ScaleMode& scale = "fit");

// ---------------------------------------------------------------------------------------------
// BOOKLET

struct BookletOptions {
  std::string paper;  // one of paperSize's names; any other fails when the sheet is made
  bool landscape = false;
  std::string binding = "left";  // anything other than "right" binds on the left
  bool rtl = false;
  double signaturePages = 0;  // 0 or less: one signature; otherwise a whole number
  // 0 or more: sheet v of a signature (v = 0 the outermost) has its pages moved v × creepPt
  // toward the fold, its cells narrowed by that much at the fore-edge.
  double creepPt = 0;
  double gutterPt = 0;  // 0 or more
  bool flipBacks = false;
  bool manualDuplex = false;
  bool prependBlank = false;
  bool cropMarks = false;
  bool mirror = false;
  std::string sourceBox = "media";
  // A page whose displayed orientation differs from its cell's (square pages never) is turned
  // 90° counter-clockwise before it is fitted.
  bool autoRotate = false;
};

struct BookletPlanOptions {
  std::string binding = "left";  // already resolved: "left" or "right"
  double signaturePages = 0;
  double creepInsetPerSheet = 0;
  bool flipBacksUpsideDown = false;
  bool manualDuplex = false;
};

struct BookletSide {
  std::optional<int> leftPage;
  std::optional<int> rightPage;
  double creepInset = 0;
  bool rotate180 = false;
  bool operator==(const BookletSide&) const = default;
};

struct BookletCells {
  Rect left;
  Rect right;
};

// "right" when binding is "right" or rtl is set, else "left".
std::string resolveBinding(const std::string& binding, bool rtl);
// The faces in output order for a page list of that many entries. A signaturePages above 0
// that is not a whole number fails.
std::vector<BookletSide> planBooklet(int entries, const BookletPlanOptions& options);
BookletCells bookletCells(Size sheet, double creepInset, double gutterPt);
// A negative creepPt or gutterPt fails (it would push pages off the sheet or over the fold), and
// so does a creep so large that the innermost sheet's cells would have no width, naming the
// largest creep that fits.
SharedBytes imposeBooklet(const SharedBytes& source, const BookletOptions& options);

// How print dialogs are asked to print an output: one-sided, or two-sided turning the sheet over
// about its short or its long edge. Every output's catalog says so in /ViewerPreferences, with
// /PrintScaling /None; the booklets print two-sided, every other layout one-sided.
enum class Duplex { kSimplex, kFlipShortEdge, kFlipLongEdge };

// Both booklets pair each face with the one behind it as when the sheet is turned over about its
// vertical centre line; backs flipped upside down make that its horizontal one. So the edge is
// the short one when (the sheet is wider than tall) differs from flipBacks, the long one
// otherwise; with manualDuplex the printer prints one-sided. Fails for an unknown paper.
Duplex bookletDuplex(const BookletOptions& options);

// ---------------------------------------------------------------------------------------------
// DUPLEX TEST SHEET

// One sheet of the booklets' paper and orientation (sheetSize of paper and landscape) that shows
// whether the printer turns the paper as the booklets need: on the front a large "FRONT", an
// arrow pointing up and "This edge up"; on the back "BACK", the same arrow and what to change
// when it is upside down: to turn flipBacks off when it is on, on when it is off. The back is laid
// out as a booklet's back face is (upside down with flipBacks), so its arrow points the same way as
// the front's exactly when the printer turns the sheet about the edge bookletDuplex names, which
// the catalog asks for (two-sided even with manualDuplex). Takes paper, landscape and flipBacks;
// fails for an unknown paper.
SharedBytes makeDuplexTestSheet(const BookletOptions& options);

// ---------------------------------------------------------------------------------------------
// MINI-BOOKLET (takes BookletOptions; ignores signaturePages and creepPt)

struct MiniBookletPlanOptions {
  std::string binding = "left";
  bool flipBacksUpsideDown = false;
  bool manualDuplex = false;
};

struct MiniBookletSide {
  std::optional<int> topLeft;
  std::optional<int> topRight;
  std::optional<int> botLeft;
  std::optional<int> botRight;
  bool rotate180 = false;
  bool operator==(const MiniBookletSide&) const = default;
};

struct MiniBookletCells {
  Rect topLeft;
  Rect topRight;
  Rect botLeft;
  Rect botRight;
};

std::vector<MiniBookletSide> planMiniBooklet(int entries, const MiniBookletPlanOptions& options);
MiniBookletCells miniBookletCells(Size sheet, double gutterPt);
SharedBytes imposeMiniBooklet(const SharedBytes& source, const BookletOptions& options);

// ---------------------------------------------------------------------------------------------
// N-UP GRID

struct NUpOptions {
  std::string paper;
  bool landscape = false;
  int cols = 0;  // below 1 fails before the source is read
  int rows = 0;
  std::string direction = "acrossThenDown";
  ScaleMode scale = std::string("fit");
  double cellBorderPt = 0;
  bool cropMarks = false;
  bool mirror = false;
  std::string sourceBox = "media";
  bool autoRotate = false;  // as in BookletOptions
  // Marks in the sheet's margin at both ends of every cut line (none in a margin under 6 pt);
  // the cells lie inside the margin, with the gap between neighbours.
  bool cutMarks = false;
  double gapPt = 0;
  double marginPt = 0;
};

// Cell `index` (in the grid's fill order) of a cols x rows grid filling the whole sheet.
Rect nUpCell(Size sheet, int cols, int rows, int index, const std::string& direction);

// A grid on a sheet: its cells inside the margin, the gap between neighbouring cells.
struct GridFrame {
  int cols = 1;
  int rows = 1;
  double marginPt = 0;
  double gapPt = 0;
};
// Cell `index` of the grid; fails when the margin and the gaps leave the cells no room.
Rect gridCell(Size sheet, const GridFrame& grid, long long index, const std::string& direction);
// The index of the cell at that column and row (both from 0; row 0 is the top row).
long long gridIndex(const GridFrame& grid, long long column, long long row,
                    const std::string& direction);

SharedBytes imposeNUp(const SharedBytes& source, const NUpOptions& options);

// ---------------------------------------------------------------------------------------------
// CUT AND STACK, STEP AND REPEAT: grids for cutting, with N-up's options.

// Cut and stack: with S sheets, cell k (fill order, from 0) of sheet s (from 0) holds page
// k·S + s, so that the printed stack, cut into its cells and the piles laid on each other in cell
// order, reads in order. Two-sided: pages in pairs (front, back), the stack order applied to the
// pairs, each back in the cell behind its front when the sheet is turned over left to right.
struct CutStackOptions : NUpOptions {
  bool doubleSided = false;
};
SharedBytes imposeCutStack(const SharedBytes& source, const CutStackOptions& options);

// Step and repeat: each page fills every cell of a sheet of its own; two-sided, page 2i fills the
// front of sheet i and page 2i + 1 its back.
struct RepeatOptions : NUpOptions {
  bool doubleSided = false;
};
SharedBytes imposeRepeat(const SharedBytes& source, const RepeatOptions& options);

// A two-sided grid's sheet turns over left to right: about its long edge when it is taller than
// wide, about its short edge otherwise. One-sided prints one-sided.
Duplex gridDuplex(Size sheet, bool doubleSided);

// ---------------------------------------------------------------------------------------------
// PAGE NUMBERING

struct NumberingOptions {
  std::string position = "bottomCenter";
  double startAt = 1;
  double skipFirst = 0;
  double fontSizePt = 10;
  double marginPt = 24;
  std::string format = "{n}";  // empty means "{n}"
  std::vector<double> colorRGBA = {1.0 / 3, 1.0 / 3, 1.0 / 3, 1};
};

SharedBytes numberPages(const SharedBytes& source, const NumberingOptions& options = {});

// Helvetica's advance width of the text (UTF-8) at the size, kerning pairs included.
double widthOfTextAtSize(std::string_view text, double size);
// Helvetica's ascender at the size: 0.718 x size.
double heightAtSize(double size);

// ---------------------------------------------------------------------------------------------
// MARGIN CROPPING

SharedBytes cropMargins(const SharedBytes& source, double marginPt);

// ---------------------------------------------------------------------------------------------
// OPTIONS AS JSON
// The one adapter from the JSON option records of the page and the command line to the typed
// records above: absent keys take their defaults, and values of the wrong type keep the form
// that the engine's messages show.

// The options as parsed JSON. Blank text is an empty object. Text that is not JSON, holds a
// number beyond the range of a double, or nests arrays and objects deeper than 64 levels fails.
nlohmann::json parseJsonOptions(std::string_view optionsJson);

// Runs one layout ("booklet", "mini", "nup", "cutstack", "repeat", "numbers", "crop") with its
// parsed options (an
// object; for "crop" a plain number).
SharedBytes imposeWithParsedOptions(std::string_view layout, const SharedBytes& source,
                                    const nlohmann::json& options);
// The same with the options given as JSON text, parsed by parseJsonOptions.
SharedBytes imposeWithJsonOptions(std::string_view layout, const SharedBytes& source,
                                  std::string_view optionsJson);
// makeDuplexTestSheet with the parsed options of "booklet".
SharedBytes makeDuplexTestSheetWithParsedOptions(const nlohmann::json& options);

// ---------------------------------------------------------------------------------------------
// FILE TO FILE
// For documents too large to hold twice over (scanned books): the source is read from an open
// file as the work needs it, and the output goes out in parts as it is written, so that neither
// is ever held whole.

// Receives the output, in order, in parts. A failure to store a part is thrown and ends the
// imposition with that exception.
using OutputSink = std::function<void(const std::uint8_t* data, std::size_t size)>;

// imposeWithParsedOptions with the source read from the open file descriptor `source` (a regular
// file, read at any position; the descriptor's offset is left alone) and the output passed to
// `output`, which receives the same bytes as imposeWithParsedOptions would return, apart from
// the moment of creation and the document ID. Returns false, having passed nothing to `output`,
// where imposeWithParsedOptions would return its source as it is; the caller then copies the
// source itself.
bool imposeFileWithParsedOptions(std::string_view layout, int source, const OutputSink& output,
                                 const nlohmann::json& options);

class SourceDocument;
class DocumentPages;

// ---------------------------------------------------------------------------------------------
// FACE DESCRIPTIONS
// What each sheet face of a layout's output holds, recorded by the very drawing calls that write
// the output's content stream, so that a preview can draw the source's own pages where the
// output puts them without a PDF being made. Coordinates are points on the face, origin at its
// lower-left corner, y upward.

using FacePoint = std::array<double, 2>;
using FacePolygon = std::vector<FacePoint>;
using RgbComponents = std::array<double, 3>;

// Source page `page` (0-based): its chosen box in its own unrotated coordinates, and the matrix
// from those coordinates to the face (its /Rotate, any turn and the face's own turn or mirror
// included).
struct FacePageItem {
  int page = 0;
  Rect box;
  Matrix matrix{};
  std::vector<FacePolygon> clip;  // shown only inside every polygon; the first is the box's
  bool operator==(const FacePageItem&) const = default;
};

// A stroked line (two points) or closed rectangle (four), butt-capped and mitred.
struct FaceStrokeItem {
  std::vector<FacePoint> points;
  bool closed = false;
  double width = 0;
  RgbComponents color{};
  std::vector<FacePolygon> clip;
  bool operator==(const FaceStrokeItem&) const = default;
};

// Text (UTF-8) in the standard font Helvetica; the matrix takes the text's own space (points,
// baseline starting at the origin) to the face.
struct FaceTextItem {
  std::string text;
  double size = 0;
  Matrix matrix{};
  RgbComponents color{};
  double opacity = 1;
  std::vector<FacePolygon> clip;
  bool operator==(const FaceTextItem&) const = default;
};

using FaceItem = std::variant<FacePageItem, FaceStrokeItem, FaceTextItem>;

struct FaceDescription {
  int sheet = 0;  // 1-based
  Size size;
  std::vector<FaceItem> items;  // in drawing order
};

struct FacePlan {
  // The faces of the whole output.
  int sheets = 0;
  // The layout had nothing to do: the output is the source, face k its page k as shown.
  bool unchanged = false;
  std::vector<FaceDescription> faces;
};

// The plan as the hosts answer it to the page (see docs/bridge.md).
nlohmann::json facePlanJson(const FacePlan& plan);

// ---------------------------------------------------------------------------------------------
// A KEPT SOURCE: for a window that imposes one document again with every change of a setting.
// The document is read once; each description or imposition then starts from what was read.

class KeptSource {
 public:
  // Reads and keeps the bytes; fails as countPages does.
  explicit KeptSource(SharedBytes pdf);
  ~KeptSource();
  KeptSource(const KeptSource&) = delete;
  KeptSource& operator=(const KeptSource&) = delete;

  int pages() const;
  // As countPagesAndSizes answers for the same bytes.
  PageCount pageCount() const;
  // The whole output, as imposeWithParsedOptions makes it from the same bytes (apart from the
  // moment of creation and the document ID).
  SharedBytes impose(std::string_view layout, const nlohmann::json& options);
  // The faces `sheets` (1-based, each clamped to the output's faces; none: every face) of what
  // `steps` make, each step ({"layout": text, "options": value}) run on the output of the one
  // before, as imposeWithParsedOptions runs them. No page content is read or copied. Fails as
  // the impositions would for options they refuse, and for steps that are not such a list.
  FacePlan describe(const nlohmann::json& steps, const std::vector<int>& sheets = {});
  // The objects the document holds after the latest whole output, emptied ones included: every
  // run leaves qpdf an entry for each object it made. Once a whole output leaves more than twice
  // the objects held after the first, the document is read again from its bytes.
  std::size_t heldObjects() const { return held_; }
  // What the document as read holds in memory, estimated: its bytes, and 3 KiB for each object of
  // its cross-reference table, about what qpdf holds per object once the pages have been walked
  // (1.6 to 3 KiB in typeset manuals, of which the file holds 30 to 60 bytes).
  std::uint64_t parsedSize() const;

  // Not for use by two threads at once: a caller that shares one guards it with a lock.
 private:
  void boundWhatRunsLeft();
  FacePlan unchangedFaces(const std::vector<int>& sheets);

  SharedBytes bytes_;
  std::unique_ptr<SourceDocument> document_;
  // The pages' boxes, read once per box name.
  std::unique_ptr<DocumentPages> pages_;
  // The objects held after the latest whole output, and after the first one from the document
  // as read.
  std::size_t held_ = 0;
  std::size_t firstHeld_ = 0;
};

// describe for a request of the page, {"steps": [...], "sheets": [...]} ("sheets" may be absent),
// answered as facePlanJson. Fails for a request of another form, naming what it lacks.
nlohmann::json planFacesJson(KeptSource& source, const nlohmann::json& request);

}  // namespace plicora
