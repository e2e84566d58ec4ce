// The editor Kestrun.
#include "editor/shell/frame/editor_app.h"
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
#include "view/sm_view.h"

int main(int argc, char** argv) {
  kv::pages::RegisterAlarmPages();
  kv::pages::RegisterButtonPages();
  kv::pages::RegisterGraphPages();
  kv::pages::RegisterMacroPages();
  kv::pages::RegisterMeterPages();
  kv::pages::RegisterMotionPages();
  kv::pages::RegisterNumberPages();
  kv::pages::RegisterPicturePages();
  kv::pages::RegisterShapePages();
  kv::pages::RegisterTextPages();
  kv::pages::RegisterGalleries();
  return kv::RunEditor(argc, argv, kv::CreateEditorView);
}
