// The multi-state button's general page "一般" (dialog 478), page 0 of the sheet "多态按钮":
// the number of states (2 .. 32), the shown state and its look, the write address and the
// watch address (words, optionally the same one) and their data type, the switching mode
// (数值输入切换: the panel asks for the state; 数值加1切换: each touch adds one) and an optional
// macro. Its apply writes the whole list (570 lines, 555 to 569 "0"), the advanced page's
// lines included, and replaces the part on the screen.
#pragma once
#include "pages/buttons/multistate_page.h"

namespace kv::pages {

class CPolymorphismButton : public MultiStatePage {
 public:
  enum Id {
    kIdWriteAddress = 1033,
    kIdWriteKeypad = 1028,
    kIdSameAddress = 1029,
    kIdInputSwitching = 1314,
    kIdIncrementSwitching = 1312,
    kIdDecrementSwitching = 1313,
    kIdUseMacro = 1030,
    kIdMacroLabel = 1311,
    kIdMacro = 1022,
  };
  static constexpr int kWriteSlot = 1;
  static constexpr int kMemberSwitchMode = 0;

  explicit CPolymorphismButton(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
  void OnAddressEntered(const AddressField& field, bool entered) override;

 private:
  void OnSwitching(int mode);
};

}  // namespace kv::pages
