// VxUnitGrid: a uniform grid over the client bounds of an element's children, so that the
// children that may answer at a point, or lie in a rectangle, are found without a pass over
// all of them.
//
// The grid is a cache kept by the element that owns it. A child whose bounds cache is
// dropped is marked and placed again when its bounds are next worked out (by a paint, or by
// the grid itself before it answers); children that join go on top; a change of z-order
// gives the moved child an order key between its new neighbours. Whatever moves every
// child at once (zoom, scroll, a new document) makes the grid build itself again on the
// next question. Boxes are kept without the document's scroll position, which moves every
// child alike: a question brings its point to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxUnit;
class VxUnitList;

class VX_PUBLIC VxUnitGrid {
public:
    // Client pixels around a child's bounds within which its own hit test may still answer:
    // the hit tolerance of its frame and handles (3 pixels, rotated) and of its node
    // handles (5 pixels), with room to spare.
    static constexpr double kReach = 12;
    // A child whose box spans more cells than this is kept in a list that every question
    // reads (huge or unbounded units), rather than in the cells.
    static constexpr int64_t kMaxCells = 256;

    VxUnitGrid() = default;
    VxUnitGrid(const VxUnitGrid&) = delete;
    VxUnitGrid& operator=(const VxUnitGrid&) = delete;

    // The element's children changed together: the grid is built again when next asked.
    void Reset() { built_ = false, dropped_ = false, fresh_ = false; }
    // The element dropped every child's bounds cache: the grid is built again when next asked.
    void Dropped() { built_ = false, dropped_ = true, fresh_ = false; }
    // Since Dropped, with nothing touched, added, removed or moved, every child has worked
    // out its client bounds again: the next build takes them as they are, in this view.
    void ChildrenPlaced(const VxDocument* document);
    // A child went on top of the others.
    void Added(VxUnit* unit);
    // A child left.
    void Removed(VxUnit* unit);
    // The child now at index in units changed its place in the z-order.
    void Moved(const VxUnitList& units, int index);
    // The bounds cache of the child in the slot was dropped.
    void Touched(int32_t slot);
    // The child in the slot worked out its client bounds again.
    void Placed(int32_t slot, const VxRect& bounds);

    // The children whose reach holds the client point, topmost first (shown or not).
    void UnitsAtPoint(const VxDocument* document, const VxUnitList& units, VxIntPoint point, std::vector<VxUnit*>& out);
    // The children whose box meets the rectangle (client pixels, inclusive), in z-order.
    void UnitsInRect(const VxDocument* document, const VxUnitList& units, const VxIntRect& rect,
                     std::vector<VxUnit*>& out);

private:
    struct Entry {
        VxUnit* unit = nullptr;
        uint64_t order = 0;
        // The children's client bounds grown by kReach.
        VxRect box;
        // The cells the entry stands in (x0 > x1 when in none).
        int32_t x0 = 1, y0 = 0, x1 = 0, y1 = 0;
        bool dirty = false;
        bool wide = false;
    };
    static constexpr uint64_t kOrderStep = uint64_t{1} << 20;

    // How the document maps sheet to client coordinates, but for the scroll position.
    struct View {
        double zoom = 1, left = 0, top = 0, bottom = 0;
        int32_t coordinate = 0;
        friend bool operator==(const View&, const View&) = default;
    };
    static View ViewOf(const VxDocument* document);
    static VxPoint ScrollOf(const VxDocument* document);
    // Brings the grid up to date with the children before a question.
    void Refresh(const VxDocument* document, const VxUnitList& units);
    void Build(const VxDocument* document, const VxUnitList& units);
    int32_t NewSlot(VxUnit* unit, uint64_t order);
    // Puts the entry into the cells its box covers, or into the wide list.
    void Insert(int32_t slot);
    void Erase(int32_t slot);
    void EraseFromCell(int32_t cx, int32_t cy, int32_t slot);
    void SetBox(int32_t slot, const VxRect& bounds);
    bool CellRange(const VxRect& box, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) const;
    static uint64_t CellKey(int32_t cx, int32_t cy) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
    }

    std::vector<Entry> entries_;
    std::vector<int32_t> freeSlots_;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells_;
    std::vector<int32_t> wide_;
    std::vector<int32_t> dirty_;
    std::size_t dirtyCount_ = 0;
    std::vector<int32_t> found_;
    double cellSize_ = 128;
    const VxDocument* document_ = nullptr;
    View view_;
    uint64_t topOrder_ = 0;
    bool built_ = false;
    bool dropped_ = false;
    bool fresh_ = false;
    const VxDocument* freshDocument_ = nullptr;
    View freshView_;
    VxPoint freshScroll_;
};

}  // namespace vx
VX_PUBLIC_END
