// The makers of the dynamic circle, dynamic rectangle, graphic move and flow block pages.
#include "pages/motion/motion_pages.h"

#include "pages/motion/dynamic_shape.h"
#include "pages/motion/graphic_move.h"
#include "pages/motion/pipe.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterMotionPages() {
  SetPartPageMaker(250, MakerOf<CMovingRect>());
  SetPartPageMaker(251, MakerOf<CMovingCircle>());
  SetPartPageMaker(263, MakerOf<CMove>());
  SetPartPageMaker(293, MakerOf<pipe>());
}

}  // namespace kv::pages
