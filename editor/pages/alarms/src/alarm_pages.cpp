// The makers of the alarm and history pages.
#include "pages/alarms/alarm_pages.h"

#include "pages/alarms/alarm_bar_page.h"
#include "pages/alarms/alarm_control_page.h"
#include "pages/alarms/history_data_pages.h"
#include "pages/alarms/history_trend_pages.h"
#include "view/page_makers.h"

namespace kv::pages {

// Binds seven page numbers to the makers of their classes. Each number equals the first value of
// that page's dialog template, 459 for the alarm bar for instance, so a change has to be made in
// both places.
void RegisterAlarmPages() {
  SetPartPageMaker(459, MakerOf<CAlarmBarBar>());
  SetPartPageMaker(329, MakerOf<CAlarmControl>());
  SetPartPageMaker(283, MakerOf<CPageHisTrend>());
  SetPartPageMaker(280, MakerOf<CPageHisTrendPen>());
  SetPartPageMaker(281, MakerOf<CPageHisTrendXY>());
  SetPartPageMaker(480, MakerOf<CHistory_Data_Normal>());
  SetPartPageMaker(481, MakerOf<CHistory_Data>());
}

}  // namespace kv::pages
