// The makers of the text, message, clock and weekday pages.
#include "pages/text/text_pages.h"

#include "pages/text/ascinput.h"
#include "pages/text/ascpage.h"
#include "pages/text/clock_show_page.h"
#include "pages/text/message_pages.h"
#include "pages/text/weekday_pages.h"
#include "view/page_makers.h"

namespace kv::pages {

// The numbers must match those in the page templates: MessageTemplate returns 266 and
// WeekdayTextTemplate 236. Call this before a sheet with these pages is opened, as the tests do in
// their fixture.
void RegisterTextPages() {
  SetPartPageMaker(445, MakerOf<CASCInput>());
  SetPartPageMaker(320, MakerOf<CAscpage>());
  SetPartPageMaker(441, MakerOf<CTimeShow>());
  SetPartPageMaker(442, MakerOf<CDateShow>());
  SetPartPageMaker(266, MakerOf<CMessageShow>());
  SetPartPageMaker(268, MakerOf<CMessagecharacter>());
  SetPartPageMaker(237, MakerOf<CWeekdayDisplay>());
  SetPartPageMaker(236, MakerOf<CWeekdayCharacter>());
}

}  // namespace kv::pages
