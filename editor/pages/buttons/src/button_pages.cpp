// The makers of the button and lamp pages.
#include "pages/buttons/button_pages.h"

#include "pages/buttons/bitbutton.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/functionbutton.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark.h"
#include "pages/buttons/mark_word.h"
#include "pages/buttons/multifunction.h"
#include "pages/buttons/multifunction_conditions.h"
#include "pages/buttons/polymorphism_button.h"
#include "pages/buttons/polymorphism_character.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "pages/buttons/polymorphism_picture.h"
#include "pages/buttons/screenbutton.h"
#include "view/page_makers.h"

namespace kv::pages {

// Ties each dialog number to the maker of its page class, so that a page can be created from the
// number alone. The number must equal the one the page's dialog template carries: CBitbutton,
// CBitPilotLamp and CFunctionButton return 118, 232 and 244 from theirs. A new page needs its
// entry here, and a changed template number has to be changed here as well. The calls have to run
// before a page is asked for by number.
void RegisterButtonPages() {
  SetPartPageMaker(118, MakerOf<CBitbutton>());
  SetPartPageMaker(122, MakerOf<CScreenbutton>());
  SetPartPageMaker(232, MakerOf<CBitPilotLamp>());
  SetPartPageMaker(233, MakerOf<CMark_Word>());
  SetPartPageMaker(244, MakerOf<CFunctionButton>());
  SetPartPageMaker(254, MakerOf<CPolymorphismCharacter>());
  SetPartPageMaker(255, MakerOf<CPolymorphismLamp>());
  SetPartPageMaker(258, MakerOf<CPolymorphismPicture>());
  SetPartPageMaker(323, MakerOf<CHighpage>());
  SetPartPageMaker(435, MakerOf<CMark>());
  SetPartPageMaker(478, MakerOf<CPolymorphismButton>());
  SetPartPageMaker(479, MakerOf<CPolymorphisnHigepage>());
  SetPartPageMaker(587, MakerOf<CMultiFunction>());
  SetPartPageMaker(591, MakerOf<CMultiFucHigepage>());
  SetPartPageMaker(592, MakerOf<CMultiFucAppear>());
}

}  // namespace kv::pages
