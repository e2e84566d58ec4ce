// The makers of the alarm pages.
#include "pages/alarms/alarm_pages.h"

#include "pages/alarms/alarm_bar_page.h"
#include "pages/alarms/alarm_control_page.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterAlarmPages() {
  SetPartPageMaker(459, MakerOf<CAlarmBarBar>());
  SetPartPageMaker(329, MakerOf<CAlarmControl>());
}

}  // namespace kv::pages
