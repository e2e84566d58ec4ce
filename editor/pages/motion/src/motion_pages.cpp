// The makers of the dynamic circle and rectangle pages.
#include "pages/motion/motion_pages.h"

#include "pages/motion/dynamic_shape.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterMotionPages() {
  SetPartPageMaker(250, MakerOf<CMovingRect>());
  SetPartPageMaker(251, MakerOf<CMovingCircle>());
}

}  // namespace kv::pages
