/*
 * Keeps a sorted-on-demand index of a list's child units in a hash of square cells, so that point
 * and rectangle queries look at few children. Changes to the children only mark their slots dirty
 * or drop the grid by clearing built_; the next query first calls Refresh, which places the dirty
 * ones again or rebuilds everything. Boxes are stored with the scroll position added, so scrolling
 * alone does not outdate them, while a change of view does. Each unit carries its slot number in
 * gridSlot_, and an order number per entry stands for its place in the list.
 */
#include "engine/model/vx_unit_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/document/vx_document.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_unit.h"

namespace vx {

namespace {

// Edges count as inside, which agrees with CellRange: it takes in the cell of the right and bottom
// edge too.
bool BoxHolds(const VxRect& box, double x, double y) {
    return box.left <= x && x <= box.right && box.top <= y && y <= box.bottom;
}

bool BoxMeets(const VxRect& box, const VxRect& r) {
    return box.left <= r.right && r.left <= box.right && box.top <= r.bottom && r.top <= box.bottom;
}

}  // namespace

// The values whose change makes stored boxes worthless. Scroll is left out because SetBox adds it
// to each box.
VxUnitGrid::View VxUnitGrid::ViewOf(const VxDocument* document) {
    if (document == nullptr) return {};
    const VxRect& range = document->Range();
    return {document->Zoom(), range.left, range.top, range.bottom, document->Coordinate()};
}

VxPoint VxUnitGrid::ScrollOf(const VxDocument* document) {
    return document != nullptr ? document->ScrollPosition() : VxPoint{};
}

// Takes the slot freed last before growing the table. Growing may move the entries, so no Entry
// reference may be held across this call.
int32_t VxUnitGrid::NewSlot(VxUnit* unit, uint64_t order) {
    int32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        entries_[static_cast<size_t>(slot)] = Entry{};
    } else {
        slot = static_cast<int32_t>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[static_cast<size_t>(slot)];
    e.unit = unit;
    e.order = order;
    unit->gridSlot_ = slot;
    return slot;
}

// Gives the inclusive range of cells a box touches, or false when the box must go to the wide
// list. With cells of 100, a box from -10 to 130 spans columns -1 to 1; floor, unlike truncation,
// keeps -10 out of column 0.
bool VxUnitGrid::CellRange(const VxRect& box, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const {
    if (!box.IsFinite()) return false;
    const double l = std::floor(box.left / cellSize_), t = std::floor(box.top / cellSize_);
    const double r = std::floor(box.right / cellSize_), b = std::floor(box.bottom / cellSize_);
    constexpr double kLimit = 1e9;
    // Checked before the casts below, since converting a double outside the int32_t range is
    // undefined.
    if (l < -kLimit || t < -kLimit || r > kLimit || b > kLimit) return false;
    if ((r - l + 1) * (b - t + 1) > static_cast<double>(kMaxCells)) return false;
    x0 = static_cast<int32_t>(l), y0 = static_cast<int32_t>(t);
    x1 = static_cast<int32_t>(r), y1 = static_cast<int32_t>(b);
    return true;
}

void VxUnitGrid::Insert(int32_t slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (!CellRange(e.box, e.x0, e.y0, e.x1, e.y1)) {
        // An empty range: loops from x0 to x1 do nothing, and SetBox does not take it for a place
        // in cells.
        e.x0 = 1, e.x1 = 0;
        e.wide = true;
        wide_.push_back(slot);
        return;
    }
    e.wide = false;
    for (int32_t cx = e.x0; cx <= e.x1; ++cx)
        for (int32_t cy = e.y0; cy <= e.y1; ++cy) cells_[CellKey(cx, cy)].push_back(slot);
}

// Fills the gap with the last slot, as order inside a cell does not matter: queries sort what they
// find.
void VxUnitGrid::EraseFromCell(int32_t cx, int32_t cy, int32_t slot) {
    auto it = cells_.find(CellKey(cx, cy));
    if (it == cells_.end()) return;
    std::vector<int32_t>& cell = it->second;
    auto at = std::find(cell.begin(), cell.end(), slot);
    if (at == cell.end()) return;
    *at = cell.back();
    cell.pop_back();
    // Only filled cells stay in the map, so its size is a fair measure of work for UnitsInRect.
    if (cell.empty()) cells_.erase(it);
}

// Works from the range that Insert stored, so it must run before that range is replaced.
void VxUnitGrid::Erase(int32_t slot) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    if (e.wide) {
        auto at = std::find(wide_.begin(), wide_.end(), slot);
        if (at != wide_.end()) {
            *at = wide_.back();
            wide_.pop_back();
        }
        e.wide = false;
    }
    for (int32_t cx = e.x0; cx <= e.x1; ++cx)
        for (int32_t cy = e.y0; cy <= e.y1; ++cy) EraseFromCell(cx, cy, slot);
    e.x0 = 1, e.x1 = 0;
}

// Takes bounds in client coordinates and stores them widened by kReach and shifted by the scroll.
// The slot is clean afterwards, wherever the call came from.
void VxUnitGrid::SetBox(int32_t slot, const VxRect& bounds) {
    Entry& e = entries_[static_cast<size_t>(slot)];
    VxRect box = bounds;
    box.Normalize();
    box.Inflate(kReach, kReach);
    const VxPoint scroll = ScrollOf(document_);
    box.left += scroll.x, box.right += scroll.x;
    box.top += scroll.y, box.bottom += scroll.y;
    if (e.dirty) {
        e.dirty = false;
        // Other slots cleaned here stay in dirty_ until the count reaches zero; Refresh skips them
        // by their flag.
        if (--dirtyCount_ == 0) dirty_.clear();
    }
    int32_t x0, y0, x1, y1;
    const bool inCells = CellRange(box, x0, y0, x1, y1);
    const bool placed = e.wide || e.x0 <= e.x1;
    // A small move within the same cells only replaces the box. With cells of 100, going from
    // 110..150 to 120..160 stays in column 1.
    if (placed && inCells && !e.wide && x0 == e.x0 && y0 == e.y0 && x1 == e.x1 && y1 == e.y1) {
        e.box = box;
        return;
    }
    if (placed) Erase(slot);
    e.box = box;
    Insert(slot);
}

// Works in two passes, because the cell size depends on the bounds of all children. built_ stays
// false during the first, so Touched and Placed leave the half-made table alone.
void VxUnitGrid::Build(const VxDocument* document, const VxUnitList& units) {
    built_ = false;
    document_ = document;
    view_ = ViewOf(document);
    entries_.clear();
    freeSlots_.clear();
    cells_.clear();
    wide_.clear();
    dirty_.clear();
    dirtyCount_ = 0;
    const int n = units.Count();
    entries_.reserve(static_cast<size_t>(n));
    // Each child's bounds are worked out anew, as a paint does, while the grid is not yet
    // built (it hears nothing of it), unless they all just were.
    const VxPoint scroll = ScrollOf(document);
    // Read before the flags are cleared on the next line. Cached bounds are reused only if
    // document, view and scroll are still those noted by ChildrenPlaced.
    const bool fresh = fresh_ && document == freshDocument_ && view_ == freshView_ && scroll.x == freshScroll_.x &&
                       scroll.y == freshScroll_.y;
    dropped_ = fresh_ = false;
    std::vector<VxRect> bounds(static_cast<size_t>(n));
    std::vector<double> extents;
    extents.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        VxUnit* unit = units.At(i);
        // Orders are spaced by kOrderStep to leave room for Moved to put a unit between two
        // others.
        NewSlot(unit, static_cast<uint64_t>(i + 1) * kOrderStep);
        if (!fresh) unit->InvalidateBoundsCache();
        VxRect& b = bounds[static_cast<size_t>(i)];
        b = unit->GetClientBounds();
        b.Normalize();
        if (b.IsFinite()) extents.push_back(std::max(b.Width(), b.Height()));
    }
    topOrder_ = static_cast<uint64_t>(n) * kOrderStep;
    // Cells twice the middle child's size: most children stand in one to four cells.
    double size = 128;
    if (!extents.empty()) {
        auto middle = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
        // The median keeps one huge child from inflating the cells: extents 10, 30 and 500 give
        // 30, hence a size of 2 * (30 + 2 * kReach) before clamping.
        std::nth_element(extents.begin(), middle, extents.end());
        size = 2 * (*middle + 2 * kReach);
    }
    cellSize_ = std::clamp(size, 16.0, 4096.0);
    built_ = true;
    // Slot i belongs to child i here, because the table and the free list were emptied above.
    for (int i = 0; i < n; ++i) SetBox(static_cast<int32_t>(i), bounds[static_cast<size_t>(i)]);
}

// Notes under which document, view and scroll the children's bounds were worked out, so that the
// next Build can skip doing it again.
void VxUnitGrid::ChildrenPlaced(const VxDocument* document) {
    if (built_ || !dropped_) return;
    fresh_ = true;
    freshDocument_ = document;
    freshView_ = ViewOf(document);
    freshScroll_ = ScrollOf(document);
}

// The new unit goes on top and waits as dirty; it enters a cell or the wide list at the next
// Refresh.
void VxUnitGrid::Added(VxUnit* unit) {
    dropped_ = fresh_ = false;
    if (!built_) return;
    topOrder_ += kOrderStep;
    const int32_t slot = NewSlot(unit, topOrder_);
    entries_[static_cast<size_t>(slot)].dirty = true;
    ++dirtyCount_;
    dirty_.push_back(slot);
}

void VxUnitGrid::Removed(VxUnit* unit) {
    dropped_ = fresh_ = false;
    const int32_t slot = unit->gridSlot_;
    unit->gridSlot_ = -1;
    if (slot < 0 || static_cast<size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<size_t>(slot)];
    // A slot number left from an earlier build may now belong to another unit, whose entry must
    // stay.
    if (e.unit != unit) return;
    if (built_) Erase(slot);
    if (e.dirty && --dirtyCount_ == 0) dirty_.clear();
    e = Entry{};
    freeSlots_.push_back(slot);
}

// Expects the list already in its new order, with index the unit's new place. Only the order
// number changes, since the box is the same.
void VxUnitGrid::Moved(const VxUnitList& units, int index) {
    dropped_ = fresh_ = false;
    if (!built_) return;
    VxUnit* unit = units.At(index);
    auto orderOf = [&](int i, uint64_t& order) {
        VxUnit* u = units.At(i);
        if (u == nullptr || u->gridSlot_ < 0) return false;
        order = entries_[static_cast<size_t>(u->gridSlot_)].order;
        return true;
    };
    if (unit == nullptr || unit->gridSlot_ < 0) {
        built_ = false;
        return;
    }
    // With nothing below, 0 serves as the lower bound, so the lowest unit gets half the order of
    // the one above it.
    uint64_t below = 0, above = 0;
    const bool hasBelow = index > 0, hasAbove = index < units.Count() - 1;
    if ((hasBelow && !orderOf(index - 1, below)) || (hasAbove && !orderOf(index + 1, above))) {
        built_ = false;
        return;
    }
    Entry& e = entries_[static_cast<size_t>(unit->gridSlot_)];
    if (!hasAbove) {
        topOrder_ += kOrderStep;
        e.order = topOrder_;
        return;
    }
    // Between its new neighbours; when they leave no room, every order is dealt again.
    if (above <= below || above - below < 2) {
        built_ = false;
        return;
    }
    // Neighbours at 1000 and 2000 give 1500; 7 and 8 would leave no whole number between them and
    // cause a rebuild above.
    e.order = below + (above - below) / 2;
}

void VxUnitGrid::Touched(int32_t slot) {
    dropped_ = fresh_ = false;
    if (!built_ || slot < 0 || static_cast<size_t>(slot) >= entries_.size()) return;
    Entry& e = entries_[static_cast<size_t>(slot)];
    // One mark per slot keeps dirtyCount_ equal to the number of dirty entries.
    if (e.unit == nullptr || e.dirty) return;
    e.dirty = true;
    ++dirtyCount_;
    dirty_.push_back(slot);
}

// Takes over bounds that were just worked out, which also spares Refresh a dirty slot.
void VxUnitGrid::Placed(int32_t slot, const VxRect& bounds) {
    if (!built_ || slot < 0 || static_cast<size_t>(slot) >= entries_.size()) return;
    if (entries_[static_cast<size_t>(slot)].unit == nullptr) return;
    // Bounds worked out at another zoom than the boxes: all of them are made again.
    if (!(ViewOf(document_) == view_)) {
        built_ = false;
        return;
    }
    SetBox(slot, bounds);
}

void VxUnitGrid::Refresh(const VxDocument* document, const VxUnitList& units) {
    // Many dirty slots make a rebuild the better choice: with 200 entries it happens from 165 on,
    // with 128 or fewer the count alone never causes it.
    if (!built_ || document != document_ || !(ViewOf(document) == view_) || dirtyCount_ > entries_.size() / 2 + 64) {
        Build(document, units);
        return;
    }
    // Placing a child may drop further caches (its own children's), never this grid's
    // entries: the list is read by index as it stands.
    for (size_t k = 0; k < dirty_.size() && dirtyCount_ > 0; ++k) {
        const int32_t slot = dirty_[k];
        Entry& e = entries_[static_cast<size_t>(slot)];
        if (e.unit == nullptr || !e.dirty) continue;
        VxUnit* unit = e.unit;
        unit->InvalidateBoundsCache();
        const VxRect bounds = unit->GetClientBounds();
        // Working out the bounds can reach Placed or Moved, which may drop the grid.
        if (!built_) {
            Build(document, units);
            return;
        }
        // If the slot was placed during the call it is clean already, and its box is kept.
        if (entries_[static_cast<size_t>(slot)].dirty) SetBox(slot, bounds);
    }
    dirty_.clear();
    dirtyCount_ = 0;
}

// Returns candidates from the top down. One cell is enough, as a box is listed in every cell it
// touches, and no slot can appear twice.
void VxUnitGrid::UnitsAtPoint(const VxDocument* document, const VxUnitList& units, VxIntPoint point,
                              std::vector<VxUnit*>& out) {
    out.clear();
    Refresh(document, units);
    found_.clear();
    const VxPoint scroll = ScrollOf(document_);
    const double x = point.x + scroll.x, y = point.y + scroll.y;
    const auto cx = static_cast<int32_t>(std::floor(x / cellSize_)), cy = static_cast<int32_t>(std::floor(y / cellSize_));
    if (auto it = cells_.find(CellKey(cx, cy)); it != cells_.end())
        for (int32_t slot : it->second)
            if (BoxHolds(entries_[static_cast<size_t>(slot)].box, x, y)) found_.push_back(slot);
    for (int32_t slot : wide_) {
        const VxRect& box = entries_[static_cast<size_t>(slot)].box;
        // A box that is not finite cannot be tested, so its unit is reported for any point.
        if (!box.IsFinite() || BoxHolds(box, x, y)) found_.push_back(slot);
    }
    std::sort(found_.begin(), found_.end(), [this](int32_t a, int32_t b) {
        return entries_[static_cast<size_t>(a)].order > entries_[static_cast<size_t>(b)].order;
    });
    for (int32_t slot : found_) out.push_back(entries_[static_cast<size_t>(slot)].unit);
}

// Returns candidates from the bottom up, the reverse of UnitsAtPoint.
void VxUnitGrid::UnitsInRect(const VxDocument* document, const VxUnitList& units, const VxIntRect& rect,
                             std::vector<VxUnit*>& out) {
    out.clear();
    Refresh(document, units);
    found_.clear();
    const VxPoint scroll = ScrollOf(document_);
    const VxRect area{rect.left + scroll.x, rect.top + scroll.y, rect.right + scroll.x, rect.bottom + scroll.y};
    const double l = std::floor(area.left / cellSize_), t = std::floor(area.top / cellSize_);
    const double r = std::floor(area.right / cellSize_), b = std::floor(area.bottom / cellSize_);
    // Chooses the cheaper walk: a rectangle over 3 by 2 cells needs 6 lookups, worthwhile with 10
    // filled cells but not with 4.
    if (area.IsFinite() && (r - l + 1) * (b - t + 1) <= static_cast<double>(cells_.size())) {
        for (auto cx = static_cast<int32_t>(l); cx <= static_cast<int32_t>(r); ++cx)
            for (auto cy = static_cast<int32_t>(t); cy <= static_cast<int32_t>(b); ++cy)
                if (auto it = cells_.find(CellKey(cx, cy)); it != cells_.end())
                    for (int32_t slot : it->second)
                        if (BoxMeets(entries_[static_cast<size_t>(slot)].box, area)) found_.push_back(slot);
        for (int32_t slot : wide_) {
            const VxRect& box = entries_[static_cast<size_t>(slot)].box;
            if (!box.IsFinite() || BoxMeets(box, area)) found_.push_back(slot);
        }
        // A child that stands in several cells was met in each.
        std::sort(found_.begin(), found_.end());
        found_.erase(std::unique(found_.begin(), found_.end()), found_.end());
    } else {
        // A rectangle over more cells than are filled: every entry is looked at once.
        for (size_t slot = 0; slot < entries_.size(); ++slot) {
            const Entry& e = entries_[slot];
            // Free slots have no unit and are passed over; wide entries are met here as well, so
            // wide_ is not needed.
            if (e.unit != nullptr && (!e.box.IsFinite() || BoxMeets(e.box, area))) found_.push_back(static_cast<int32_t>(slot));
        }
    }
    std::sort(found_.begin(), found_.end(), [this](int32_t a, int32_t b) {
        return entries_[static_cast<size_t>(a)].order < entries_[static_cast<size_t>(b)].order;
    });
    for (int32_t slot : found_) out.push_back(entries_[static_cast<size_t>(slot)].unit);
}

}  // namespace vx
