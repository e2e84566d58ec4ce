// Editing commands of a document on the selection of its active sheet: splitting, breaking
// and merging lines, converting shapes to lines, aligning the selection, tables of text
// cells. Each editing command is one compound change through the change hub, so one undo
// takes it back.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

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
// The cells along an edge of a table: the vertical pixel line through the sheet point
// (rows: the horizontal one), collected around the point's pixel across it. Without Shift
// (kVxShiftKey) before holds the unrotated texts that end at the edge and after those that
// begin at it; with Shift before holds those that begin before it and reach it, after all
// that begin at or beyond it. Both are cut to the run of cells touching or overlapping
// across the axis that holds the point; with kVxCellSpanOnly (and no Shift) only the cells
// within the reference cell's extent across the axis count. Before and after are on the
// screen (in y-up mode, before lies above on the screen for rows too).
inline constexpr uint32_t kVxCellSpanOnly = 0x08;
struct VxEdgeCells {
    std::vector<VxText*> before, after;
};
VxEdgeCells VxCellsAlongEdge(const VxDocument& document, bool rows, uint32_t flags, VxPoint point,
                             const VxText* reference);
// The table border tool (142) at the client point of the press: the border of the topmost
// cell whose side lies under the point is dragged across; the cells ending at it follow
// with their far edge, those beginning at it with their near edge, or with Shift those
// beyond it as a whole. With one cell selected and under the point, only cells within its
// span follow. The outer border of a block whose cells along it are all selected scales
// the block instead (VxScaleSelectedCells). One undo step; nothing when cancelled, not
// moved, or when cells would overlap or a locked cell lies along the border. True when a
// drag ran to its end.
bool VxDragTableBorder(VxDocument& document, uint32_t flags, VxIntPoint point);
// Drags the side of the selected cells' block under the point: every selected unrotated
// text is mapped proportionally from the old span to the new one along that axis, each
// edge on a whole client pixel (a drag across the opposite side mirrors the order). One
// undo step; nothing for a block without extent along the axis, a cancel or overlaps.
bool VxScaleSelectedCells(VxDocument& document, uint32_t flags, VxIntPoint point);
// The stroke of the cell-splitting tool, from one sheet point to another along one axis:
// every shown, unlocked, unrotated text of the active sheet that the stroke crosses is
// replaced by two empty cells meeting on the stroke, each keeping the borders of its own
// sides and bordered where they meet; a selected cell's halves are selected. Returns the
// number of cells split (0 for a stroke that is a point or not along an axis).
int VxSplitCellsByStroke(VxDocument& document, VxPoint from, VxPoint to);

// Drawing new units with the mouse (vx_document_draw.cpp). VxNewUnit draws a unit of the
// name: "text", "rect", "circle", "shape" (param 0 rectangle, 1 circle, n library shape
// n - 2), "line" (param the kind 0..9: two points, polyline, polygon, curve, freehand, the
// linking two-point line and polyline, routed and curved link lines, a single point),
// "linkline", a library shape or a sheet of the unit library (param 0). It waits for the
// click on the window, makes the unit there and lets the drag size it (a line takes its
// points; a new two-point line, polyline or curve starting where the current line ends
// continues it). A library shape named with a non-zero param, or a sheet of the unit
// library with param 1, hangs centred on the cursor at once and stays where a click inside
// the window drops it; param 2 hangs copy after copy until one is cancelled (null then).
// One undo step; null when cancelled (nothing left, nothing recorded, the host told
// nothing), on a locked sheet (with the hint) or for an unknown name.
VxUnit* VxNewUnit(VxDocument& document, std::u16string_view name, int32_t param,
                  const VxDocument* unitLibrary = nullptr);
// The selection of the active sheet hangs on the cursor from the client point: it follows
// the mouse without a button held until the release or Enter drops it (true inside the
// client area, one undo step even where it did not move); Esc or the right button put it
// back (false).
bool VxPlaceSelection(VxDocument& document, VxIntPoint at);
// The line that the script's NewLine draws: after the press that places it, every event of
// the drawing loop moves the line's last point to the mouse and calls the step with the
// line, that point (the line's own coordinates) and the event; the step answers whether
// the drawing goes on, or nothing when it failed (the drawing is then cancelled). The
// line when the drawing ended, one undo step and the only selected unit; null when
// cancelled (nothing left, nothing recorded) or on a locked sheet (with the hint).
using VxLineStep = std::function<std::optional<bool>(VxLine& line, VxPoint point, int event)>;
VxLine* VxNewLineScripted(VxDocument& document, const VxLineStep& step);
// A table drawn with the mouse (tool 149): after the click that places it a drag sizes
// the band, which is cut into columns x rows cells on whole client pixels, so neighbours
// share their edges. The cells are texts of select mode 1 with pattern 1, border sides 15
// and the default colours, named "text" and the smallest free numbers, and become the
// selection; one undo step. False, with nothing made, for a cancelled or empty band, one
// too small to give every cell a pixel, cells that would overlap others, or a locked
// sheet (with the hint).
bool VxNewTable(VxDocument& document, int32_t columns, int32_t rows);
// The drawing step of VxNewTable from the press at the client point; also the cell tool's
// single cell on empty space (1 x 1). An empty band returns the tool to 118.
bool VxDrawTable(VxDocument& document, int32_t columns, int32_t rows, VxIntPoint click);
// The wait for the press on the window that places a new unit: false on Esc, the right
// button or a cancel. While it waits the mouse snaps onto the unit under it (mode 1 takes
// its link feet too) or, with the grid shown, onto the grid, with snap marks there; the
// point handed back is the snapped one. The marks are gone when it ends.
bool VxPlaceWait(VxDocument& document, int mode, VxIntPoint& point);
// The drawing loop of a line of the kind from the press at start: true when it ended with
// a line (two distinct points, or the single point of kind 9).
bool VxDrawLine(VxDocument& document, VxLine* line, int mode, VxIntPoint start);

// The point tools (122 change a segment, 124 break, 125 add, 126 delete a point) on the
// line under the press; without an unlocked line there the tool returns to 118.
void VxPointTool(VxDocument& document, int32_t tool, VxIntPoint point);
// Drags the point of the line under the client point: one undo step when it moved; a
// bezier anchor takes its control points along unless Shift is held.
bool VxDragLinePoint(VxDocument& document, VxLine* line, VxIntPoint point);
// The point commands (vx_line_points.cpp), at client positions, every edit through the
// change hub. VxAddPointAt inserts the position on the straight segment under it, or splits
// the curve there at its middle (which then replaces the position), and answers the new
// point's index; VxDeletePointAt deletes the point under the position and mends the curves
// around it, answering its index; -1 when nothing lies there. The segment commands make
// the segment under the position straight or a curve (false when there is none).
int VxAddPointAt(VxLine& line, VxIntPoint& position);
int VxDeletePointAt(VxLine& line, VxIntPoint position);
bool VxStraightenSegmentAt(VxLine& line, VxIntPoint position);
bool VxCurveSegmentAt(VxLine& line, VxIntPoint position);

// Pasting (vx_document_paste.cpp). VxPasteText pastes unit text with the units' common
// left-top at the place, selected (a read error is reported, nothing pasted); VxPasteAt
// the clipboard's units, else its picture as a shape of the picture's size in pixels
// showing it stretched (nothing for bytes that hold no picture or one past the picture
// limits), else its text as an auto-sized text taking the focus;
// VxPasteFromClipboard at the view's left-top, VxPasteAtClick at a client point (the paste
// tool, which then returns to 118).
bool VxPasteText(VxDocument& document, std::u16string_view text, VxPoint place);
bool VxPasteAt(VxDocument& document, VxPoint place);
bool VxPasteFromClipboard(VxDocument& document);
bool VxPasteAtClick(VxDocument& document, VxIntPoint point);

// Merges the selected unrotated texts into one new text spanning them, with their texts
// in selection order (each non-empty one but the last followed by CR LF); it is selected
// and returned. Null for fewer than two such texts.
VxText* VxMergeText(VxDocument& document);

}  // namespace vx
VX_PUBLIC_END
