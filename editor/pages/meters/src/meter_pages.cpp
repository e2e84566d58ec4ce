// The makers of the meter, scale, bar graph and slider pages.
#include "pages/meters/meter_pages.h"

#include "pages/meters/datainput_range.h"
#include "pages/meters/histogram.h"
#include "pages/meters/kedu.h"
#include "pages/meters/meter.h"
#include "pages/meters/meter_scale.h"
#include "pages/meters/slider.h"
#include "pages/meters/slider_scale.h"
#include "view/page_makers.h"

namespace kv::pages {

// The numbers must match the dialog numbers of the pages' templates, such as 261 in MeterTemplate,
// 262 in the CMeterScale constructor and 635 in SliderTemplate. A new page needs both its template
// and an entry here.
void RegisterMeterPages() {
  SetPartPageMaker(125, MakerOf<CHistogram>());
  SetPartPageMaker(126, MakerOf<CDatainputRange>());
  SetPartPageMaker(206, MakerOf<CKEDU>());
  SetPartPageMaker(261, MakerOf<CMeter>());
  SetPartPageMaker(262, MakerOf<CMeterScale>());
  SetPartPageMaker(635, MakerOf<CSliderDlg>());
  SetPartPageMaker(636, MakerOf<CSliderScale>());
}

}  // namespace kv::pages
