// The makers of the macro part pages.
#include "pages/macro/macro_pages.h"

#include "pages/macro/timer_page.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterMacroPages() { SetPartPageMaker(kDlgTimer, MakerOf<CMacrTimer>()); }

}  // namespace kv::pages
