// Painting of elements and sheets: the children shown at the current zoom in z-order, and
// their shadows with the element's shadow settings.
#include "engine/model/vx_element.h"

namespace vx {

void VxElement::PaintContent(VxGraphics& dc) {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child != nullptr && child->IsShown()) child->Paint(dc);
    }
}

void VxElement::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    for (int i = 0; i < units_.Count(); ++i) {
        VxUnit* child = units_.At(i);
        if (child != nullptr && child->IsShown()) child->PaintShadow(owner, dc);
    }
}

}  // namespace vx
