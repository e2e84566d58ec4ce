// VxDocScroll: which part of the document's range the window shows at the current zoom:
// the scroll position in pixels (the client point 0,0 shows the range at this pixel
// offset), the largest sensible position, the line and page steps, and which scroll bars
// take part. Scroll-bar actions, the wheel and resizing move it; every move ends in
// ScrollTo, which clamps, keeps the caret in step and repaints only what the move uncovers.
#pragma once

#include <cstdint>

namespace vx {

class VxDocument;

class VxDocScroll {
public:
    explicit VxDocScroll(VxDocument& document) : document_(document) {}

    // The largest scroll positions: the range's size at the zoom, rounded, minus the client
    // size; the bars that take part get the range 0..max (at least 1).
    void UpdateRange(double rangeWidth, double rangeHeight);
    // Bit 0 the horizontal bar takes part, bit 1 the vertical one.
    void SetBars(int32_t mode);
    // Makes the sheet point the top-left of the view. Unless free, the view never moves
    // further outside 0..max than it already is. Ends with OnOrgChanging (1048) when the
    // position changed.
    void ScrollTo(double x, double y);
    // Scroll-bar actions: line and page steps, thumb position and track, both ends, end of
    // scroll (OnOrgChanged).
    void HScroll(int32_t thumb, int32_t code);
    void VScroll(int32_t thumb, int32_t code);
    // OnOrgChanged (1037) when the document has an active sheet.
    void NotifyOrgChanged();

    double maxX = 0, maxY = 0;
    bool horizontal = false, vertical = false;
    double scrollX = 0, scrollY = 0;
    double lineX = 1, lineY = 1;
    double pageX = 1, pageY = 1;
    bool free = true;

private:
    // Moves the view by a distance in client pixels along one axis.
    void ScrollByPixels(double dx, double dy);
    VxDocument& document_;
};

}  // namespace vx
