// Editing commands of a document on the selection of its active sheet: splitting, breaking
// and merging lines, converting shapes to lines, aligning the selection, tables of text
// cells. Each editing command is one compound change through the change hub, so one undo
// takes it back.
#pragma once

#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

namespace vx VX_PUBLIC {

class VxDocument;
class VxLine;
class VxText;
class VxUnit;

// Tools the view commands and the line commands leave behind.
inline constexpr int32_t kVxToolBreakLine = 124;
inline constexpr int32_t kVxToolZoomIn = 170;
inline constexpr int32_t kVxToolZoomOut = 168;
inline constexpr int32_t kVxToolRotate = 171;

// Every selected line with more than one sub-path is replaced by one line per sub-path
// (the first keeps the start arrow, the last the end arrow), then the break-line tool is
// set. Lines that are busy or protected against deletion stay whole.
void VxSplitLines(VxDocument& document);

// Replaces the line of the active sheet by the pieces 0..endIndex (only when endIndex > 0)
// and startIndex..last (only when two points remain), which become the selection. False,
// with nothing changed, for a line that is not on the active sheet or cannot be deleted.
bool VxBreakLine(VxDocument& document, VxLine* line, int endIndex, int startIndex);

// Joins the selected lines (in selection order) into one new unrotated line: a line whose
// end meets an end of the joined path (on the same client pixel) continues it without the
// shared point, one that meets none starts a new sub-path. The new line is selected and
// returned; null for fewer than two selected lines.
VxLine* VxMergeLines(VxDocument& document);

// Replaces each selected shape by a line with the shape's outline and style, and each
// selected text by one line per character traced from its outline; the units inside
// selected elements are converted too but stay. The new lines are selected. A text without
// characters with ink (or without fonts to trace them) stays as it is.
void VxConvertToLine(VxDocument& document);

// The lines traced from a text's characters, one per character with ink, in the text's
// line colour, not inserted anywhere; empty without the drawing layer's fonts.
std::vector<VxUnit*> VxTextToLines(VxDocument& document, const VxText& text);

// Aligns the selection: 0 left, 1 top, 2 right, 3 bottom edges on the selection's edge,
// 4 centred horizontally, 5 vertically. Unrotated texts (table cells) of one row stay
// packed against each other. Other modes do nothing.
void VxAlignSelection(VxDocument& document, int32_t mode);

// Tables of text cells: unrotated texts of the active sheet laid edge to edge, whose edges
// meet where they fall on the same client pixel. Each operation works from the focused
// cell (an unrotated text directly on the active sheet; otherwise it does nothing) and is
// one compound change, taken back without a trace when it would leave cells overlapping
// or meets a cell it cannot shrink. Each returns the cell that takes the focus next (null
// to leave the focus).
//
// InsertCol: an empty column as wide as the focused cell's right of it; cells reaching
// over its right edge grow, cells right of them move. The new cell beside the focused one
// becomes the selection.
VxText* VxInsertCol(VxDocument& document, VxText* focused);
// InsertRow: the same below the focused cell's row (below on the screen in both
// coordinate modes).
VxText* VxInsertRow(VxDocument& document, VxText* focused);
// DeleteCol: removes the cells of the focused cell's column, shrinks the cells reaching
// into it, moves the cells right of it left. A protected cell (no deletion) inside the
// column, or a cell starting inside it and reaching beyond, keeps the table as it is.
VxText* VxDeleteCol(VxDocument& document, VxText* focused);
VxText* VxDeleteRow(VxDocument& document, VxText* focused);
// The stroke of the cell-splitting tool, from one sheet point to another along one axis:
// every shown, unlocked, unrotated text of the active sheet that the stroke crosses is
// replaced by two empty cells meeting on the stroke, each keeping the borders of its own
// sides and bordered where they meet; a selected cell's halves are selected. Returns the
// number of cells split (0 for a stroke that is a point or not along an axis).
int VxSplitCellsByStroke(VxDocument& document, VxPoint from, VxPoint to);

// Merges the selected unrotated texts into one new text spanning them, with their texts
// in selection order (each non-empty one but the last followed by CR LF); it is selected
// and returned. Null for fewer than two such texts.
VxText* VxMergeText(VxDocument& document);

}  // namespace vx
