// The makers of the picture display pages.
#include "pages/pictures/picture_pages.h"

#include "pages/pictures/dayamic_mk.h"
#include "pages/pictures/dayamic_pic.h"
#include "view/page_makers.h"

namespace kv::pages {

void RegisterPicturePages() {
  SetPartPageMaker(449, MakerOf<CDayamic_Pic>());
  SetPartPageMaker(451, MakerOf<CDayamic_Mk>());
}

}  // namespace kv::pages
