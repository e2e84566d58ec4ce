// The makers of the button and lamp pages.
#include "pages/buttons/button_pages.h"

#include "pages/buttons/bitbutton.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark.h"
#include "view/page_makers.h"

namespace kv::pages {

namespace {

template <class Page>
PartPageMaker Maker() {
  return [](parts::PartPropertyImage& image) -> std::unique_ptr<ui::PropertyPage> { return std::make_unique<Page>(image); };
}

}  // namespace

void RegisterButtonPages() {
  SetPartPageMaker(118, Maker<CBitbutton>());
  SetPartPageMaker(232, Maker<CBitPilotLamp>());
  SetPartPageMaker(323, Maker<CHighpage>());
  SetPartPageMaker(435, Maker<CMark>());
}

}  // namespace kv::pages
