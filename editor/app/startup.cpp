// The editor's start-up registrations.
#include "editor/app/startup.h"

#include "pages/alarms/alarm_pages.h"
#include "pages/buttons/button_pages.h"
#include "pages/galleries.h"
#include "pages/graphs/graph_pages.h"
#include "pages/macro/macro_pages.h"
#include "pages/meters/meter_pages.h"
#include "pages/motion/motion_pages.h"
#include "pages/numbers/number_pages.h"
#include "pages/pictures/picture_pages.h"
#include "pages/shapes/shape_pages.h"
#include "pages/text/text_pages.h"

namespace kv {

// Makes one call for each family of part pages and then the one for the galleries, with no result
// to check. A new family needs its include and its call here; main runs this before RunEditor, so
// the makers are in place when the frame starts.
void RegisterEditorPages() {
  pages::RegisterAlarmPages();
  pages::RegisterButtonPages();
  pages::RegisterGraphPages();
  pages::RegisterMacroPages();
  pages::RegisterMeterPages();
  pages::RegisterMotionPages();
  pages::RegisterNumberPages();
  pages::RegisterPicturePages();
  pages::RegisterShapePages();
  pages::RegisterTextPages();
  pages::RegisterGalleries();
}

}  // namespace kv
