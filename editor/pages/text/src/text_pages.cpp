// The makers of the ASCII pages.
#include "pages/text/text_pages.h"

#include "pages/text/ascinput.h"
#include "pages/text/ascpage.h"
#include "pages/text/clock_show_page.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterTextPages() {
  SetPartPageMaker(445, MakerOf<CASCInput>());
  SetPartPageMaker(320, MakerOf<CAscpage>());
  SetPartPageMaker(441, MakerOf<CTimeShow>());
  SetPartPageMaker(442, MakerOf<CDateShow>());
}

}  // namespace kv::pages
