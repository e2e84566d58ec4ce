// Editing and view commands of a document on its active sheet's selection (see
// vx_document_commands.h). Editing commands hold the update lock and one compound change,
// so that one undo step reverses each.
#include "engine/document/vx_document_commands.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_rubber.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_page.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"

namespace vx {
namespace {

// Sets a field of a unit that is in no sheet yet (not recorded).
void Direct(VxUnit* unit, int32_t code, int32_t value) {
    VxChange change(unit, code, value);
    unit->ApplyChange(change);
}

std::vector<VxLine*> SelectedLines(VxSheet* sheet) {
    std::vector<VxLine*> lines;
    if (sheet == nullptr) return lines;
    for (VxUnit* unit : sheet->Selection())
        if (unit->ClassId() == kClassLine) lines.push_back(static_cast<VxLine*>(unit));
    return lines;
}

bool Deletable(const VxUnit* unit) { return !unit->IsBusy() && (unit->GetProtect() & kProtectNoDelete) == 0; }

// A new line with the source line's style (a copy without labels) carrying the points; the
// arrows are given. Null when the line cannot be copied.
VxLine* Piece(VxDocument& document, const VxLine& source, std::vector<VxPoint> points, std::vector<uint8_t> kinds,
              int32_t startArrow, int32_t endArrow) {
    VxUnit* copy = VxCopyUnit(&document, source);
    if (copy == nullptr) return nullptr;
    auto* piece = static_cast<VxLine*>(copy);
    piece->RemoveLabel();
    if (!kinds.empty()) kinds[0] = kPointMoveTo;
    piece->AssignPoints(std::move(points), std::move(kinds));
    Direct(piece, kChangeStartArrow, startArrow);
    Direct(piece, kChangeEndArrow, endArrow);
    piece->Loaded();
    return piece;
}

int32_t StartArrow(const VxLine& line) {
    int32_t v = 0;
    line.GetStartArrow(v);
    return v;
}
int32_t EndArrow(const VxLine& line) {
    int32_t v = 0;
    line.GetEndArrow(v);
    return v;
}

// Inserts new units into the sheet (a unit the sheet refuses is deleted) and selects them.
void InsertAndSelect(VxDocument& document, VxSheet* sheet, const std::vector<VxUnit*>& units) {
    for (VxUnit* unit : units) {
        document.InsertUnit(sheet, unit);
        if (unit->Parent() != sheet) {
            delete unit;
            continue;
        }
        unit->Refresh();
        sheet->Select(unit);
    }
}

// The sheet-unit box around a unit's rotated corners.
VxRect RotatedBounds(const VxUnit* unit) {
    VxRect r;
    unit->GetBounds(r);
    unit->RotateRect(r);
    return r;
}

bool IsCell(const VxUnit* unit) { return unit->ClassId() == kClassText && unit->Angle() == 0; }

}  // namespace

void VxSplitLines(VxDocument& document) {
    VxSheet* sheet = document.ActiveSheet();
    std::vector<VxLine*> lines = SelectedLines(sheet);
    {
        VxCommit commit(document, true);
        for (VxLine* line : lines) {
            const std::vector<VxPoint>& points = line->Points();
            const std::vector<uint8_t>& kinds = line->Kinds();
            const int n = line->PointCount();
            if (n == 0 || !Deletable(line)) continue;
            std::vector<int> starts{0};
            for (int j = 1; j < n; ++j)
                if ((kinds[j] & kPointMoveTo) == kPointMoveTo) starts.push_back(j);
            if (starts.size() < 2) continue;  // one sub-path: left alone
            std::vector<VxUnit*> pieces;
            for (std::size_t s = 0; s < starts.size(); ++s) {
                int b = starts[s], e = s + 1 < starts.size() ? starts[s + 1] : n;
                std::vector<VxPoint> p(points.begin() + b, points.begin() + e);
                std::vector<uint8_t> k(kinds.begin() + b, kinds.begin() + e);
                VxLine* piece = Piece(document, *line, std::move(p), std::move(k), b == 0 ? StartArrow(*line) : 0,
                                      e == n ? EndArrow(*line) : 0);
                if (piece) pieces.push_back(piece);
            }
            if (pieces.size() != starts.size() || sheet->DeleteUnit(line) != 0) {
                for (VxUnit* piece : pieces) delete piece;
                continue;
            }
            for (VxUnit* piece : pieces) {
                document.InsertUnit(sheet, piece);
                if (piece->Parent() != sheet) delete piece;
                else piece->Refresh();
            }
        }
        commit.Push();
    }
    document.SetTool(kVxToolBreakLine);
}

bool VxBreakLine(VxDocument& document, VxLine* line, int endIndex, int startIndex) {
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr || line == nullptr || line->Parent() != sheet || !Deletable(line)) return false;
    const int n = line->PointCount();
    if (endIndex < 0 || startIndex < 0 || endIndex >= n) return false;
    const std::vector<VxPoint>& points = line->Points();
    const std::vector<uint8_t>& kinds = line->Kinds();
    std::vector<VxUnit*> pieces;
    if (endIndex > 0) {
        VxLine* first = Piece(document, *line, {points.begin(), points.begin() + endIndex + 1},
                              {kinds.begin(), kinds.begin() + endIndex + 1}, StartArrow(*line), 0);
        if (first) pieces.push_back(first);
    }
    if (n - startIndex >= 2) {
        VxLine* second = Piece(document, *line, {points.begin() + startIndex, points.end()},
                               {kinds.begin() + startIndex, kinds.end()}, 0, EndArrow(*line));
        if (second) pieces.push_back(second);
    }
    VxCommit commit(document, true);
    if (sheet->DeleteUnit(line) != 0) {
        for (VxUnit* piece : pieces) delete piece;
        return false;
    }
    sheet->ClearSelection();
    InsertAndSelect(document, sheet, pieces);
    commit.Push();
    return true;
}

VxLine* VxMergeLines(VxDocument& document) {
    VxSheet* sheet = document.ActiveSheet();
    std::vector<VxLine*> lines = SelectedLines(sheet);
    if (lines.size() < 2) return nullptr;
    for (const VxLine* line : lines)
        if (!Deletable(line)) return nullptr;
    // Every path in client pixels, so that rotated lines join where they are drawn.
    struct Path {
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
    };
    auto clientPath = [](const VxLine& line) {
        Path path{line.Points(), line.Kinds()};
        if (!path.points.empty()) line.LocalToClient(path.points.data(), static_cast<int>(path.points.size()));
        return path;
    };
    auto same = [](VxPoint a, VxPoint b) { return RoundToInt(a.x) == RoundToInt(b.x) && RoundToInt(a.y) == RoundToInt(b.y); };
    auto reversed = [](const Path& p) {
        Path r{{p.points.rbegin(), p.points.rend()}, {p.kinds.rbegin(), p.kinds.rend()}};
        // The kinds of a reversed path: it starts with a move-to and every other point keeps
        // the kind of the segment it now ends.
        if (!r.kinds.empty()) {
            std::vector<uint8_t> k(p.kinds.size());
            k[0] = kPointMoveTo;
            for (std::size_t i = 1; i < k.size(); ++i) k[i] = p.kinds[p.kinds.size() - i] == kPointMoveTo ? uint8_t{kPointLineTo} : p.kinds[p.kinds.size() - i];
            r.kinds = std::move(k);
        }
        return r;
    };
    Path merged = clientPath(*lines[0]);
    std::vector<Path> rest;
    for (std::size_t i = 1; i < lines.size(); ++i) rest.push_back(clientPath(*lines[i]));
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](const Path& p) { return p.points.empty(); }), rest.end());
    auto append = [&merged](const Path& p, std::size_t from) {
        merged.points.insert(merged.points.end(), p.points.begin() + from, p.points.end());
        merged.kinds.insert(merged.kinds.end(), p.kinds.begin() + from, p.kinds.end());
    };
    auto prepend = [&merged](const Path& p) {  // p's last point replaces merged's first
        std::vector<VxPoint> points(p.points.begin(), p.points.end() - 1);
        std::vector<uint8_t> kinds(p.kinds.begin(), p.kinds.end() - 1);
        if (!merged.kinds.empty()) merged.kinds[0] = p.kinds.back() == kPointMoveTo ? uint8_t{kPointLineTo} : p.kinds.back();
        points.insert(points.end(), merged.points.begin(), merged.points.end());
        kinds.insert(kinds.end(), merged.kinds.begin(), merged.kinds.end());
        merged.points = std::move(points);
        merged.kinds = std::move(kinds);
    };
    while (!rest.empty()) {
        bool joined = false;
        for (std::size_t i = 0; i < rest.size() && !joined && !merged.points.empty(); ++i) {
            const Path& l = rest[i];
            VxPoint mFirst = merged.points.front(), mLast = merged.points.back();
            joined = true;
            if (same(l.points.front(), mLast)) append(l, 1);
            else if (same(l.points.back(), mLast)) append(reversed(l), 1);
            else if (same(l.points.front(), mFirst)) prepend(reversed(l));
            else if (same(l.points.back(), mFirst)) prepend(l);
            else joined = false;
            if (joined) rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (!joined) {
            append(rest.front(), 0);  // its move-to starts a new sub-path
            rest.erase(rest.begin());
        }
    }
    // The merged line is unrotated: its points go back from client pixels into its own
    // coordinates, which are those of the sheet.
    VxLine* line = Piece(document, *lines[0], {}, {}, StartArrow(*lines[0]), 0);
    if (line == nullptr) return nullptr;
    Direct(line, kChangeAngle, 0);
    line->SetRect(0, 0, 0, 0);
    line->SetOrigin(0, 0);
    for (VxPoint& p : merged.points) document.ClientToSheet(p);
    if (!merged.kinds.empty()) merged.kinds[0] = kPointMoveTo;
    line->AssignPoints(std::move(merged.points), std::move(merged.kinds));
    line->Loaded();
    VxRect bounds;
    line->GetBounds(bounds);
    line->SetOrigin((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    VxCommit commit(document, true);
    sheet->ClearSelection();
    for (VxLine* old : lines) sheet->DeleteUnit(old);
    InsertAndSelect(document, sheet, {line});
    commit.Push();
    return line->Parent() == sheet ? line : nullptr;
}

void VxConvertToLine(VxDocument& document) {
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr) return;
    const std::vector<VxUnit*> selected = sheet->Selection();
    sheet->ClearSelection();
    std::vector<VxUnit*> made;
    // A shape gives one line of its outline, a text one per character; an element gives the
    // lines of its units.
    auto convert = [&document, &made](VxUnit* unit, auto& self) -> void {
        if (unit->ClassId() == kClassElement) {
            auto* element = static_cast<VxElement*>(unit);
            for (int i = 0; i < element->UnitCount(); ++i) self(element->UnitAt(i), self);
            return;
        }
        if (unit->ClassId() == kClassText) {
            std::vector<VxUnit*> traced = VxTextToLines(document, *static_cast<VxText*>(unit));
            made.insert(made.end(), traced.begin(), traced.end());
            return;
        }
        if (unit->ClassId() != kClassShape) return;
        auto* shape = static_cast<VxShape*>(unit);
        std::vector<VxPoint> points;
        std::vector<uint8_t> kinds;
        if (shape->BuildOutline(points, kinds) <= 0 || points.empty()) return;
        auto* line = new VxLine(&document);
        Direct(line, kChangeLineColor, shape->LineColor());
        Direct(line, kChangeBackColor, shape->BackColor());
        Direct(line, kChangeFrontColor, shape->FrontColor());
        Direct(line, kChangePattern, shape->Pattern());
        Direct(line, kChangeLineType, shape->LineType());
        VxChange width(line, kChangeLineWidth, 0, shape->LineWidth());
        line->ApplyChange(width);
        // The outline is in the shape's own (unrotated) coordinates; the line takes the
        // shape's angle and rotation origin so it lies where the shape is drawn.
        line->SetRect(shape->Left(), shape->Top(), shape->Right(), shape->Bottom());
        line->AssignPoints(std::move(points), std::move(kinds));
        line->Loaded();
        line->SetOrigin(shape->XOrigin(), shape->YOrigin());
        VxChange angle(line, kChangeAngle, 0, shape->Angle());
        line->ApplyChange(angle);
        made.push_back(line);
    };
    VxCommit commit(document, true);
    for (VxUnit* unit : selected) {
        const std::size_t before = made.size();
        convert(unit, convert);
        const bool drawn = unit->ClassId() == kClassShape || unit->ClassId() == kClassText;
        if (drawn && made.size() > before && sheet->DeleteUnit(unit) != 0) {
            // A unit that must stay keeps no copy beside it.
            for (std::size_t i = before; i < made.size(); ++i) delete made[i];
            made.resize(before);
        }
    }
    InsertAndSelect(document, sheet, made);
    commit.Push();
}

void VxAlignSelection(VxDocument& document, int32_t mode) {
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr || mode < 0 || mode > 5 || sheet->Selection().empty()) return;
    std::vector<VxUnit*> units = sheet->Selection();
    // In y-up mode the top of the view is the greatest y of the sheet.
    const bool yUp = document.Coordinate() != 0;
    if (yUp && (mode == 1 || mode == 3)) mode = 4 - mode;
    const bool vertical = mode == 1 || mode == 3 || mode == 5;
    auto low = [vertical](const VxRect& r) { return vertical ? r.top : r.left; };
    auto high = [vertical](const VxRect& r) { return vertical ? r.bottom : r.right; };
    // Whether two boxes overlap across the alignment axis (the same row for left and right).
    auto across = [vertical](const VxRect& a, const VxRect& b) {
        return vertical ? a.left < b.right && a.right > b.left : a.top < b.bottom && a.bottom > b.top;
    };
    VxRect s = RotatedBounds(units[0]);
    for (const VxUnit* unit : units) s.Union(RotatedBounds(unit));
    std::stable_sort(units.begin(), units.end(),
                     [&](const VxUnit* a, const VxUnit* b) { return low(RotatedBounds(a)) < low(RotatedBounds(b)); });
    auto move = [&document, vertical](VxUnit* unit, double d) {
        if (d == 0 || !std::isfinite(d)) return;
        document.NotifyChange(VxChange(unit, kChangeOffset, 0, vertical ? 0 : d, vertical ? d : 0));
    };
    VxCommit commit(document, true);
    // Edges first (centring starts from the low edge): the earlier cells of a row pack the
    // later ones against their far edge.
    const bool toHigh = mode == 2 || mode == 3;
    if (!toHigh) {
        for (std::size_t i = 0; i < units.size(); ++i) {
            VxRect c = RotatedBounds(units[i]);
            double target = low(s);
            if (IsCell(units[i]))
                for (std::size_t j = 0; j < i; ++j) {
                    VxRect o = RotatedBounds(units[j]);
                    if (IsCell(units[j]) && across(c, o)) target = std::max(target, high(o));
                }
            move(units[i], target - low(c));
        }
    } else {
        for (std::size_t i = units.size(); i-- > 0;) {
            VxRect c = RotatedBounds(units[i]);
            double target = high(s);
            if (IsCell(units[i]))
                for (std::size_t j = i + 1; j < units.size(); ++j) {
                    VxRect o = RotatedBounds(units[j]);
                    if (IsCell(units[j]) && across(c, o)) target = std::min(target, low(o));
                }
            move(units[i], target - high(c));
        }
    }
    if (mode == 4 || mode == 5) {
        const double middle = low(s) + high(s);
        std::vector<bool> done(units.size(), false);
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (done[i]) continue;
            VxRect c = RotatedBounds(units[i]);
            if (!IsCell(units[i])) {
                move(units[i], (middle - (low(c) + high(c))) / 2);
                continue;
            }
            // A row of cells moves as one.
            std::vector<std::size_t> row;
            double l = low(c), h = high(c);
            for (std::size_t j = i; j < units.size(); ++j) {
                VxRect o = RotatedBounds(units[j]);
                if (done[j] || !IsCell(units[j]) || !(j == i || across(c, o))) continue;
                row.push_back(j);
                l = std::min(l, low(o));
                h = std::max(h, high(o));
            }
            for (std::size_t j : row) {
                done[j] = true;
                move(units[j], (middle - (l + h)) / 2);
            }
        }
    }
    for (VxUnit* unit : units) unit->RefreshLinks();
    commit.Push();
}

// --- tables of text cells ------------------------------------------------------------------
namespace {

// A cell's box in whole client pixels, seen along an axis: lo and hi are its edges along
// the axis the operation works on (x for columns, the screen's y for rows), alo and ahi
// those across it.
struct CellBox {
    VxText* cell;
    int lo, hi, alo, ahi;
};

CellBox BoxOf(const VxDocument& document, VxText* cell, bool rows) {
    VxPoint a{cell->Left(), cell->Top()}, b{cell->Right(), cell->Bottom()};
    document.SheetToClient(a);
    document.SheetToClient(b);
    int x0 = RoundToInt(std::min(a.x, b.x)), x1 = RoundToInt(std::max(a.x, b.x));
    int y0 = RoundToInt(std::min(a.y, b.y)), y1 = RoundToInt(std::max(a.y, b.y));
    return rows ? CellBox{cell, y0, y1, x0, x1} : CellBox{cell, x0, x1, y0, y1};
}

// The unrotated texts of the sheet, in z-order.
std::vector<CellBox> Cells(const VxDocument& document, VxSheet* sheet, bool rows) {
    std::vector<CellBox> cells;
    for (int i = 0; i < sheet->UnitCount(); ++i)
        if (IsCell(sheet->UnitAt(i))) cells.push_back(BoxOf(document, static_cast<VxText*>(sheet->UnitAt(i)), rows));
    return cells;
}

// The cells along an edge: before, the cells that end at it (with Shift: that begin before
// it and reach it); after, those that begin at it (with Shift: at or beyond it); both
// limited to the run of touching cells across the axis around the point.
struct Edge {
    std::vector<CellBox> before, after;
    int spanLo = 0, spanHi = 0;  // across the axis
};

// The collection along the edge at pixel x of the axis around the pixel `at` across it.
// With kVxShiftKey the whole far side is taken; with kVxCellSpanOnly (and no Shift) only
// the cells within the reference's extent across the axis.
Edge CollectAlong(const std::vector<CellBox>& cells, int x, int at, uint32_t flags, const CellBox& reference) {
    const bool shift = (flags & kVxShiftKey) != 0;
    const bool spanOnly = !shift && (flags & kVxCellSpanOnly) != 0;
    std::vector<CellBox> taken;
    for (const CellBox& c : cells) {
        if (spanOnly && (c.alo < reference.alo || c.ahi > reference.ahi)) continue;
        if (shift ? c.hi >= x : c.hi == x || c.lo == x) taken.push_back(c);
    }
    std::stable_sort(taken.begin(), taken.end(), [](const CellBox& a, const CellBox& b) { return a.alo < b.alo; });
    Edge edge;
    bool found = false;
    int runLo = 0, runHi = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        const CellBox& c = taken[i];
        if (i == 0 || c.alo > runHi) {  // a gap
            if (found) break;
            runLo = c.alo;
            runHi = c.ahi;
        } else {
            runHi = std::max(runHi, c.ahi);
        }
        if (runLo <= at && at <= runHi) found = true;
    }
    if (!found) return edge;
    edge.spanLo = runLo;
    edge.spanHi = runHi;
    for (const CellBox& c : taken) {
        if (c.alo < runLo || c.ahi > runHi) continue;
        const bool before = shift ? c.lo < x : c.hi == x;
        (before ? edge.before : edge.after).push_back(c);
    }
    return edge;
}

// The Shift form along the focused cell's far edge at its middle.
Edge CollectAlong(const std::vector<CellBox>& cells, const CellBox& focus) {
    return CollectAlong(cells, focus.hi, (focus.alo + focus.ahi) / 2, kVxShiftKey, focus);
}

bool FocusIsCell(const VxDocument& document, const VxText* focused) {
    const VxSheet* sheet = document.ActiveSheet();
    return sheet != nullptr && focused != nullptr && focused->Parent() == sheet && IsCell(focused);
}

// Change codes and sheet-unit deltas of the axis: a move of d pixels along it, and the
// growth of a cell's far edge (the right, or the bottom on the screen).
struct AxisChanges {
    VxDocument& document;
    bool rows;
    double Delta(int pixels) const {
        double d = document.UnzoomPoint(pixels);
        return rows && document.Coordinate() != 0 ? -d : d;
    }
    void Move(VxUnit* cell, int pixels) const {
        const double d = Delta(pixels);
        document.NotifyChange(VxChange(cell, kChangeOffset, 0, rows ? 0 : d, rows ? d : 0));
    }
    void GrowFar(VxUnit* cell, int pixels) const {
        const int32_t code = !rows ? kChangeRight : document.Coordinate() != 0 ? kChangeTop : kChangeBottom;
        document.NotifyChange(VxChange(cell, code, 0, Delta(pixels)));
    }
    // The near edge (the left, or the top on the screen) moves.
    void MoveNear(VxUnit* cell, int pixels) const {
        const int32_t code = !rows ? kChangeLeft : document.Coordinate() != 0 ? kChangeBottom : kChangeTop;
        document.NotifyChange(VxChange(cell, code, 0, Delta(pixels)));
    }
};

// Closes the command: with fits false the compound change is taken back without a trace.
void Finish(VxCommit& commit, bool fits) {
    if (fits) commit.Push();
    else commit.Revert();
}

bool AllFit(const VxDocument& document, const std::vector<VxUnit*>& units) {
    for (const VxUnit* unit : units)
        if (unit->Parent() != nullptr && !document.CellFits(unit)) return false;
    return true;
}

// What a column or row command starts from: the sheet's cells, the focused cell's box
// and width along the axis, and the cells along its far edge.
struct LineStart {
    VxSheet* sheet;
    std::vector<CellBox> cells;
    CellBox f;
    int width;
    Edge edge;
};

LineStart StartLine(VxDocument& document, VxText* focused, bool rows) {
    LineStart start{document.ActiveSheet(), Cells(document, document.ActiveSheet(), rows),
                    BoxOf(document, focused, rows), 0, {}};
    start.width = start.f.hi - start.f.lo;
    start.edge = CollectAlong(start.cells, start.f);
    return start;
}

VxText* InsertLine(VxDocument& document, VxText* focused, bool rows) {
    if (!FocusIsCell(document, focused)) return nullptr;
    LineStart start = StartLine(document, focused, rows);
    VxSheet* sheet = start.sheet;
    const std::vector<CellBox>& cells = start.cells;
    const CellBox& f = start.f;
    const int width = start.width;
    Edge& edge = start.edge;
    // The focused cell's line also holds the narrower cells within its edges.
    for (const CellBox& c : cells) {
        bool known = false;
        for (const CellBox& b : edge.before) known = known || b.cell == c.cell;
        for (const CellBox& a : edge.after) known = known || a.cell == c.cell;
        if (!known && c.lo >= f.lo && c.hi <= f.hi && c.alo >= edge.spanLo && c.ahi <= edge.spanHi)
            edge.before.push_back(c);
    }
    const AxisChanges axis{document, rows};
    std::vector<VxUnit*> changed;
    VxText* next = nullptr;
    VxCommit commit(document, true);
    for (const CellBox& c : edge.before) {
        if (c.lo < f.lo || c.hi > f.hi) {
            axis.GrowFar(c.cell, width);  // a merged cell over the edge grows
            continue;
        }
        VxUnit* copy = VxCopyUnit(&document, *c.cell);
        if (copy == nullptr) continue;
        document.InsertUnit(sheet, copy);
        if (copy->Parent() != sheet) {
            delete copy;
            continue;
        }
        axis.Move(copy, width);
        static_cast<VxText*>(copy)->SetText(u"");
        changed.push_back(copy);
        if (c.cell == focused) next = static_cast<VxText*>(copy);
    }
    for (const CellBox& c : edge.after) {
        axis.Move(c.cell, width);
        changed.push_back(c.cell);
    }
    const bool fits = AllFit(document, changed);
    if (fits && next != nullptr) {
        sheet->ClearSelection();
        sheet->Select(next);
    }
    Finish(commit, fits);
    return fits ? next : nullptr;
}

VxText* DeleteLine(VxDocument& document, VxText* focused, bool rows) {
    if (!FocusIsCell(document, focused)) return nullptr;
    const LineStart start = StartLine(document, focused, rows);
    VxSheet* sheet = start.sheet;
    const CellBox& f = start.f;
    const int width = start.width;
    const Edge& edge = start.edge;
    // The next focus: the nearest cell after the line that overlaps the focused cell's row.
    VxText* next = nullptr;
    int nearest = 0;
    for (const CellBox& c : edge.after)
        if (c.alo < f.ahi && c.ahi > f.alo && (next == nullptr || c.lo < nearest)) {
            next = c.cell;
            nearest = c.lo;
        }
    std::vector<CellBox> marked;
    for (const CellBox& c : start.cells)
        if (c.alo >= edge.spanLo && c.ahi <= edge.spanHi && c.lo < f.hi && c.hi > f.lo) marked.push_back(c);
    const AxisChanges axis{document, rows};
    std::vector<VxUnit*> changed;
    // Every reason to keep the table is found before anything changes: a document that
    // keeps no undo record (run mode) could not take a half-made change back.
    auto within = [&f](const CellBox& c) { return c.lo >= f.lo && c.hi <= f.hi; };
    for (const CellBox& c : marked) {
        if (within(c) && !Deletable(c.cell)) return next;
        if (!within(c) && c.lo >= f.lo) return next;  // begins inside the line, reaches beyond
        if (!within(c) && c.hi - c.lo - (std::min(c.hi, f.hi) - f.lo) <= 0) return next;
    }
    bool aborted = false;
    VxCommit commit(document, true);
    for (const CellBox& c : marked) {
        if (within(c)) {
            aborted = sheet->DeleteUnit(c.cell) != 0;
        } else {
            axis.GrowFar(c.cell, -(std::min(c.hi, f.hi) - f.lo));
            changed.push_back(c.cell);
        }
        if (aborted) break;
    }
    if (!aborted)
        for (const CellBox& c : edge.after) {
            axis.Move(c.cell, -width);
            changed.push_back(c.cell);
        }
    const bool fits = !aborted && AllFit(document, changed);
    Finish(commit, fits);
    return next != nullptr && next->Parent() == sheet ? next : nullptr;
}

}  // namespace

VxText* VxInsertCol(VxDocument& document, VxText* focused) { return InsertLine(document, focused, false); }
VxText* VxInsertRow(VxDocument& document, VxText* focused) { return InsertLine(document, focused, true); }
VxText* VxDeleteCol(VxDocument& document, VxText* focused) { return DeleteLine(document, focused, false); }
VxText* VxDeleteRow(VxDocument& document, VxText* focused) { return DeleteLine(document, focused, true); }

namespace {

bool IsSideHandle(int hit) { return hit == 10 || hit == 11 || hit == 12 || hit == 15; }

// The selected unrotated texts of the sheet, in selection order.
std::vector<VxText*> SelectedCells(VxSheet* sheet) {
    std::vector<VxText*> cells;
    for (VxUnit* u : sheet->Selection())
        if (IsCell(u)) cells.push_back(static_cast<VxText*>(u));
    return cells;
}

// Sets a field of a rubber unit, which no sheet holds (nothing is recorded).
void SetRubberProtect(VxUnit& rubber, uint16_t protect) {
    VxChange change(&rubber, kChangeProtect, protect);
    rubber.ApplyChange(change);
}

// A sheet coordinate along the axis (x, or y for rows) rounded to the client pixel.
double OnPixel(const VxDocument& document, double v, bool rows) {
    VxPoint p{rows ? 0 : v, rows ? v : 0};
    document.SheetToClient(p);
    p = {static_cast<double>(RoundToInt(p.x)), static_cast<double>(RoundToInt(p.y))};
    document.ClientToSheet(p);
    return rows ? p.y : p.x;
}

// Moves a cell's two edges along the axis to lo and hi, the edge that moves away from the
// other first, so that the cell never passes through a mirrored state.
void SetEdges(VxDocument& document, VxText* cell, bool rows, double lo, double hi) {
    const double oldLo = rows ? cell->Top() : cell->Left(), oldHi = rows ? cell->Bottom() : cell->Right();
    const int32_t loCode = rows ? kChangeTop : kChangeLeft, hiCode = rows ? kChangeBottom : kChangeRight;
    auto send = [&](int32_t code, double delta) {
        if (delta != 0) document.NotifyChange(VxChange(cell, code, 0, delta));
    };
    if (hi >= oldHi) {
        send(hiCode, hi - oldHi);
        send(loCode, lo - oldLo);
    } else {
        send(loCode, lo - oldLo);
        send(hiCode, hi - oldHi);
    }
}

}  // namespace

VxEdgeCells VxCellsAlongEdge(const VxDocument& document, bool rows, uint32_t flags, VxPoint point,
                             const VxText* reference) {
    VxEdgeCells result;
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr || reference == nullptr) return result;
    VxPoint client = point;
    document.SheetToClient(client);
    const CellBox ref = BoxOf(document, const_cast<VxText*>(reference), rows);
    const int x = RoundToInt(rows ? client.y : client.x), at = RoundToInt(rows ? client.x : client.y);
    const Edge edge = CollectAlong(Cells(document, sheet, rows), x, at, flags, ref);
    for (const CellBox& c : edge.before) result.before.push_back(c.cell);
    for (const CellBox& c : edge.after) result.after.push_back(c.cell);
    return result;
}

bool VxScaleSelectedCells(VxDocument& document, uint32_t flags, VxIntPoint point) {
    (void)flags;
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr) return false;
    const std::vector<VxText*> cells = SelectedCells(sheet);
    if (cells.empty()) return false;
    VxRect block;
    cells.front()->GetBounds(block);
    for (const VxText* cell : cells) {
        VxRect b;
        cell->GetBounds(b);
        block.Union(b);
    }
    int handle = 0;
    for (std::size_t i = cells.size(); i-- > 0 && handle == 0;)
        if (const int hit = cells[i]->HitTest(point); IsSideHandle(hit)) handle = hit;
    if (handle == 0) return false;
    const bool rows = handle == 12 || handle == 15;
    const double oldLo = rows ? block.top : block.left, oldHi = rows ? block.bottom : block.right;
    if (!(oldHi > oldLo)) return false;
    if (VxText* focused = TextFocus().text; focused != nullptr && focused->Document() == &document)
        focused->SetFocused(false);
    VxRubber<VxShape> band(&document, 0);
    band.SetType(u"rect");
    band.SetRect(block.left, block.top, block.right, block.bottom);
    bool sized;
    {
        VxRubberHold hold(&band);
        sized = document.DragUnit(&band, handle, point);
        band.Invalidate(false);
    }
    double newLo = rows ? band.Top() : band.Left(), newHi = rows ? band.Bottom() : band.Right();
    // The edge that stayed is where it was unless the drag passed it and mirrored the band.
    const bool dragsLow = handle == 10 || handle == 12;
    const double fixed = dragsLow ? oldHi : oldLo;
    if (dragsLow ? newHi != fixed : newLo != fixed) std::swap(newLo, newHi);
    if (!sized || newLo == newHi) return false;
    const double scale = (newHi - newLo) / (oldHi - oldLo);
    document.BeginUpdate();
    {
        VxCommit commit(document, true);
        std::vector<VxUnit*> changed;
        for (VxText* cell : cells) {
            const double lo = rows ? cell->Top() : cell->Left(), hi = rows ? cell->Bottom() : cell->Right();
            const double a = OnPixel(document, newLo + (lo - oldLo) * scale, rows);
            const double b = OnPixel(document, newLo + (hi - oldLo) * scale, rows);
            SetEdges(document, cell, rows, std::min(a, b), std::max(a, b));
            changed.push_back(cell);
        }
        Finish(commit, AllFit(document, changed));
    }
    document.EndUpdate();
    return true;
}

bool VxDragTableBorder(VxDocument& document, uint32_t flags, VxIntPoint point) {
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr || sheet->IsLocked()) return false;
    VxText* cell = nullptr;
    int handle = 0;
    for (int i = sheet->UnitCount(); i-- > 0 && cell == nullptr;) {
        VxUnit* u = sheet->UnitAt(i);
        if (!IsCell(u) || !u->IsShown()) continue;
        if (const int hit = u->HitTest(point); IsSideHandle(hit)) cell = static_cast<VxText*>(u), handle = hit;
    }
    if (cell == nullptr) return false;
    const std::vector<VxUnit*>& selection = sheet->Selection();
    if (selection.size() == 1 && selection.front()->HitTest(point) != 0) flags |= kVxCellSpanOnly;
    const bool rows = handle == 12 || handle == 15;
    const bool yUp = document.Coordinate() != 0;
    // The dragged edge in client pixels, and whether it is the cell's near one on the
    // screen (left, or top: the sheet's bottom in y-up mode).
    const double sheetEdge = handle == 10 ? cell->Left() : handle == 11 ? cell->Right() : handle == 12 ? cell->Top()
                                                                                                        : cell->Bottom();
    const bool nearEdge = rows ? (handle == 12) != yUp : handle == 10;
    VxPoint at{static_cast<double>(point.x), static_cast<double>(point.y)};
    document.ClientToSheet(at);
    (rows ? at.y : at.x) = sheetEdge;
    const CellBox ref = BoxOf(document, cell, rows);
    VxPoint client = at;
    document.SheetToClient(client);
    const int x = RoundToInt(rows ? client.y : client.x);
    const Edge edge = CollectAlong(Cells(document, sheet, rows), x, rows ? point.x : point.y, flags, ref);
    const std::vector<CellBox>& outside = nearEdge ? edge.before : edge.after;
    const std::vector<CellBox>& inside = nearEdge ? edge.after : edge.before;
    bool allSelected = true;
    for (const CellBox& c : inside) allSelected = allSelected && sheet->IsInSelection(c.cell);
    if (outside.empty() && (inside.empty() ? !nearEdge : allSelected)) return VxScaleSelectedCells(document, flags, point);
    // A locked cell along the edge keeps it where it is.
    for (const std::vector<CellBox>* side : {&edge.before, &edge.after})
        for (const CellBox& c : *side)
            if (c.cell->IsLocked()) return false;
    // The rubber line along the edge over both sides' span, free to move across it only.
    VxPoint ends[2] = {rows ? VxPoint{double(edge.spanLo), double(x)} : VxPoint{double(x), double(edge.spanLo)},
                       rows ? VxPoint{double(edge.spanHi), double(x)} : VxPoint{double(x), double(edge.spanHi)}};
    for (VxPoint& p : ends) document.ClientToSheet(p);
    VxRubber<VxLine> line(&document, 0);
    line.AssignPoints({ends[0], ends[1]}, {kPointMoveTo, kPointLineTo});
    line.RecomputeBounds();
    SetRubberProtect(line, rows ? kProtectNoMoveX : kProtectNoMoveY);
    bool moved;
    {
        VxRubberHold hold(&line);
        moved = document.DragUnit(&line, 1, point);
        line.Invalidate(false);
    }
    VxPoint end = line.Points().front();
    line.LocalToClient(&end, 1);
    const int d = RoundToInt(rows ? end.y : end.x) - x;
    if (!moved || d == 0) return false;
    // The cells beginning at the edge move their near edge (with Shift: the cells beyond it
    // move whole); those ending at it (with Shift: reaching over it) their far edge.
    const AxisChanges axis{document, rows};
    const bool shift = (flags & kVxShiftKey) != 0;
    document.BeginUpdate();
    {
        VxCommit commit(document, true);
        std::vector<VxUnit*> changed;
        for (const CellBox& c : edge.after) {
            if (!VxUnitExists(c.cell)) continue;
            if (shift) axis.Move(c.cell, d);
            else axis.MoveNear(c.cell, d);
            changed.push_back(c.cell);
        }
        for (const CellBox& c : edge.before) {
            if (!VxUnitExists(c.cell)) continue;
            axis.GrowFar(c.cell, d);
            changed.push_back(c.cell);
        }
        Finish(commit, AllFit(document, changed));
    }
    document.EndUpdate();
    return true;
}

int VxSplitCellsByStroke(VxDocument& document, VxPoint from, VxPoint to) {
    VxSheet* sheet = document.ActiveSheet();
    const bool horizontal = from.y == to.y && from.x != to.x;
    const bool vertical = from.x == to.x && from.y != to.y;
    if (sheet == nullptr || (!horizontal && !vertical)) return 0;
    const double at = horizontal ? from.y : from.x;
    const double lo = horizontal ? std::min(from.x, to.x) : std::min(from.y, to.y);
    const double hi = horizontal ? std::max(from.x, to.x) : std::max(from.y, to.y);
    // Sides 1 left, 2 top, 4 right, 8 bottom (on the screen: in y-up mode the sheet's lower
    // half is the upper one there). Each half keeps the cell's sides and is bordered where
    // the halves meet.
    const bool yUp = document.Coordinate() != 0;
    const int32_t nearSide = horizontal ? (yUp ? 2 : 8) : 4;  // where the first half ends
    const int32_t farSide = horizontal ? (yUp ? 8 : 2) : 1;   // where the second begins
    std::vector<VxText*> crossed;
    for (int i = 0; i < sheet->UnitCount(); ++i) {
        VxUnit* u = sheet->UnitAt(i);
        if (!IsCell(u) || !u->IsShown() || u->IsLocked()) continue;
        const double a0 = horizontal ? u->Top() : u->Left(), a1 = horizontal ? u->Bottom() : u->Right();
        const double b0 = horizontal ? u->Left() : u->Top(), b1 = horizontal ? u->Right() : u->Bottom();
        if (a0 < at && at < a1 && b0 < hi && b1 > lo) crossed.push_back(static_cast<VxText*>(u));
    }
    if (crossed.empty()) return 0;
    int split = 0;
    VxCommit commit(document, true);
    for (VxText* cell : crossed) {
        if (!Deletable(cell)) continue;
        int32_t sides = 0;
        cell->GetBorder(sides);
        VxUnit* first = VxCopyUnit(&document, *cell);
        VxUnit* second = VxCopyUnit(&document, *cell);
        if (first == nullptr || second == nullptr) {
            delete first;
            delete second;
            continue;
        }
        if (horizontal) {
            first->SetRect(cell->Left(), cell->Top(), cell->Right(), at);
            second->SetRect(cell->Left(), at, cell->Right(), cell->Bottom());
        } else {
            first->SetRect(cell->Left(), cell->Top(), at, cell->Bottom());
            second->SetRect(at, cell->Top(), cell->Right(), cell->Bottom());
        }
        const bool selected = sheet->IsInSelection(cell);
        if (sheet->DeleteUnit(cell) != 0) {
            delete first;
            delete second;
            continue;
        }
        const int32_t halfSides[2] = {sides | nearSide, sides | farSide};
        VxUnit* halves[2] = {first, second};
        for (int h = 0; h < 2; ++h) {
            auto* half = static_cast<VxText*>(halves[h]);
            half->SetOrigin((half->Left() + half->Right()) / 2, (half->Top() + half->Bottom()) / 2);
            document.InsertUnit(sheet, half);
            if (half->Parent() != sheet) {
                delete half;
                continue;
            }
            half->SetText(u"");
            half->SetAutoSize(0);
            half->put_SelectMode(1);
            half->SetBorder(halfSides[h]);
            if (selected) sheet->Select(half);
        }
        ++split;
    }
    commit.Push();
    return split;
}

VxText* VxMergeText(VxDocument& document) {
    VxSheet* sheet = document.ActiveSheet();
    if (sheet == nullptr) return nullptr;
    const std::vector<VxUnit*> selected = sheet->Selection();
    std::vector<VxText*> cells;
    int before = 0, lastIndex = -1;
    for (std::size_t i = 0; i < selected.size(); ++i)
        if (IsCell(selected[i])) {
            cells.push_back(static_cast<VxText*>(selected[i]));
            lastIndex = static_cast<int>(i);
        }
    if (cells.size() < 2) return nullptr;
    for (int i = 0; i < lastIndex; ++i) before += !IsCell(selected[i]);
    for (const VxText* cell : cells)
        if (!Deletable(cell)) return nullptr;
    auto pick = [&cells](auto better) {
        VxText* best = cells[0];
        for (VxText* c : cells)
            if (better(c, best)) best = c;
        return best;
    };
    VxText* leftmost = pick([](VxText* a, VxText* b) { return a->Left() < b->Left(); });
    VxText* topmost = pick([](VxText* a, VxText* b) { return a->Top() < b->Top(); });
    VxText* rightmost = pick([](VxText* a, VxText* b) { return a->Right() > b->Right(); });
    VxText* bottommost = pick([](VxText* a, VxText* b) { return a->Bottom() > b->Bottom(); });
    auto side = [](const VxText* cell, int32_t bit) {
        int32_t border = 0;
        cell->GetBorder(border);
        return border & bit;
    };
    const int32_t border = side(leftmost, 1) | side(topmost, 2) | side(rightmost, 4) | side(bottommost, 8);
    std::u16string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        text += cells[i]->Text();
        if (i + 1 < cells.size() && !cells[i]->Text().empty()) text += u"\r\n";
    }
    VxUnit* copy = VxCopyUnit(&document, *leftmost);
    if (copy == nullptr) return nullptr;
    auto* merged = static_cast<VxText*>(copy);
    merged->SetRect(leftmost->Left(), topmost->Top(), rightmost->Right(), bottommost->Bottom());
    merged->SetOrigin((merged->Left() + merged->Right()) / 2, (merged->Top() + merged->Bottom()) / 2);
    VxCommit commit(document, true);
    sheet->ClearSelection();
    for (VxText* cell : cells) sheet->DeleteUnit(cell);
    document.InsertUnit(sheet, merged);
    const bool inserted = merged->Parent() == sheet;
    if (inserted) {
        merged->SetText(text);
        merged->SetBorder(border);
        document.NotifyChange(VxChange(merged, kChangeZOrder, before));
        sheet->Select(merged);
    }
    const bool fits = inserted && document.CellFits(merged);
    Finish(commit, fits);
    if (!inserted) delete merged;
    return fits ? merged : nullptr;
}

}  // namespace vx
