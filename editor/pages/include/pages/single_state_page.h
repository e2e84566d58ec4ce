// The general page of a part with one state shape shown (the screen and function buttons):
// SHAPE0 in the preview, SHAPE1 hidden, the label page's text and picture drawn into SHAPE0
// (label tabs 0 and 2). The builders are those of the two-state parts for state 0; SHAPE1
// is merged back with the rebuilt SHAPE0 when the part has one.
#pragma once
#include <span>

#include "pages/two_state_page.h"

namespace kv::pages {

class SingleStatePage : public GeneralPage, public LabelLookOwner {
 public:
  // fitSizeOfRc1: a picture fitted to the part gets rc1's size at rc2's place.
  SingleStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                  std::span<const PageCheck> checks, std::span<const AddressField> addresses, bool fitSizeOfRc1);

  void ApplyStateLabel(const StateLabel& label) override;
  void RebuildStatePicture(int tab, int fit, int position, int margin) override;
  void RemoveStatePicture(int tab) override;

  // State 0 shown with the colour buttons' colours and the fill of the pattern list.
  void ShowStateLook(std::span<const ColourBinding> colours, int patternList);

 private:
  StateShapeLook look_;
};

}  // namespace kv::pages
