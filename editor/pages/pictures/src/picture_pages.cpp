// The makers of the picture and GIF display pages.
#include "pages/pictures/picture_pages.h"

#include "pages/pictures/dayamic_mk.h"
#include "pages/pictures/dayamic_pic.h"
#include "pages/pictures/gifhighpage.h"
#include "pages/pictures/gifmonitor.h"
#include "pages/pictures/importpic.h"
#include "view/page_makers.h"

namespace kv::pages {

// Ties each page number to the class that makes the page, 239 and 297 being the numbers that open
// the two GIF templates, and puts the picture import in place.
void RegisterPicturePages() {
  SetPartPageMaker(449, MakerOf<CDayamic_Pic>());
  SetPartPageMaker(451, MakerOf<CDayamic_Mk>());
  SetPartPageMaker(239, MakerOf<CGifMonitor>());
  SetPartPageMaker(297, MakerOf<CGifHighpage>());
  RegisterPictureImport();
}

}  // namespace kv::pages
