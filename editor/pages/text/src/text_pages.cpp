// The makers of the ASCII pages.
#include "pages/text/text_pages.h"

#include "pages/text/ascinput.h"
#include "pages/text/ascpage.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterTextPages() {
  SetPartPageMaker(445, MakerOf<CASCInput>());
  SetPartPageMaker(320, MakerOf<CAscpage>());
}

}  // namespace kv::pages
