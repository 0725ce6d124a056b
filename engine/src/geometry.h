// SHEET GEOMETRY shared by the layouts: paper sizes and page placement are declared in the public
// header; this adds the drawing of placed pages, sheet transforms, crop marks and cell borders.
#pragma once

#include <optional>
#include <string_view>

#include "face_canvas.h"
#include "plicora/engine.h"

namespace plicora {

// Lengths, sizes and percentages given as options must lie within ±1e9. Every number the layouts
// derive from them then stays far inside what PDF readers hold (reals up to about 3.4e38 in many,
// coordinates that qpdf rounds to 64-bit integers). Fails naming the option and its value.
void requireWritableOption(std::string_view name, double value);
// A length that must not be negative, as the user names it ("Creep"): fails with "Creep must be
// 0 pt or more, not -3".
void requireNotNegative(std::string_view label, double value);

// The grey of cell borders and the black of crop marks.
inline constexpr Rgb kBorderGrey{0.5, 0.5, 0.5};
inline constexpr Rgb kMarkBlack{0, 0, 0};

// Whether autoRotate turns the page in the cell: its displayed orientation differs from the
// cell's (portrait in landscape or the reverse; square pages and cells never turn).
bool turnsToFit(const LayoutPage& entry, const Rect& cell);

// Places the page in the cell (an invalid scale mode fails even for a page that cannot be drawn)
// and draws it there. Nothing is placed for no entry (an empty slot). With autoRotate, a page
// that turnsToFit is turned 90° counter-clockwise and then fitted; the placement returned is
// then the one in the cell turned by a quarter.
std::optional<Placement> drawPlaced(FaceCanvas& page, const LayoutPage* entry, const Rect& cell,
                                    const ScaleMode& scale = "fit", bool autoRotate = false);

// Opens a graphics state that turns the whole face by 180° and/or mirrors it across its vertical
// centre line. Returns whether a state was opened; pass that to endSheetTransform after the
// face's last drawing.
bool beginSheetTransform(GraphicsState& page, Size sheet, bool rotate180, bool mirror);
void endSheetTransform(GraphicsState& page, bool opened);

// The entry fitted in the cell and turned by 180° about the cell's centre. Draws nothing at all
// for no entry.
std::optional<Placement> drawRotated180(FaceCanvas& page, const LayoutPage* entry, const Rect& cell,
                                        bool autoRotate = false);

// Eight 18-point lines, two at each corner of the sheet, 4 points in from its edges.
void drawCropMarks(FaceCanvas& page, Size sheet);
// At both ends of every cut line of the grid (each cell edge; with a gap, both edges of the gap),
// a 0.5-point black line in the sheet's margin, from 2 points off the grid to 2 points short of
// the sheet's edge. A margin under 6 points leaves no room: nothing is drawn.
void drawCutMarks(FaceCanvas& page, Size sheet, const GridFrame& grid);
// A grey border of that width whose outer edge lies on the cell's edge.
void drawCellBorder(FaceCanvas& page, const Rect& cell, double borderWidth);

}  // namespace plicora
