// The makers of the numeric pages.
#include "pages/numbers/number_pages.h"

#include "pages/numbers/charcommon.h"
#include "pages/numbers/datainput.h"
#include "pages/numbers/datainputhigepage.h"
#include "pages/numbers/datashow.h"
#include "pages/numbers/xp_property_page2.h"
#include "view/page_makers.h"

namespace kv::pages {

// Ties each dialog number to the page class that serves it; 124 and 440 also open the templates of
// CDatainputHigepage and CDataShow, so a number should change in both places.
void RegisterNumberPages() {
  SetPartPageMaker(121, MakerOf<CCharcommon>());
  SetPartPageMaker(123, MakerOf<CDatainput>());
  SetPartPageMaker(124, MakerOf<CDatainputHigepage>());
  SetPartPageMaker(440, MakerOf<CDataShow>());
  SetPartPageMaker(110, MakerOf<CXPPropertyPage2>());
}

}  // namespace kv::pages
