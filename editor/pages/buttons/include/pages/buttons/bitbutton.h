// The bit button's general page "一般" (dialog 118), page 0 of the sheet "位按钮": the two
// state looks, the function (置位, 复位, 点动, 交替), the write address, the monitor address
// (optionally the write address itself) and the macro. Its apply writes the whole list
// (100 lines, 80 to 99 "0") and replaces the part on the screen.
#pragma once
#include "pages/two_state_page.h"

namespace kv::pages {

class CBitbutton : public TwoStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdStateLabel = 1027,
    kIdSet = 1216,  // 1216 + function: 置位, 复位, 点动, 交替
    kIdAlternate = 1219,
    kIdWriteAddress = 1015,
    kIdWriteKeypad = 1028,
    kIdMonitor = 1225,
    kIdSameAsWrite = 1031,
    kIdMonitorLabel = 1036,
    kIdMonitorAddress = 1223,
    kIdMonitorKeypad = 1065,
    kIdUseMacro = 1029,
    kIdMacroLabel = 1311,
    kIdMacro = 1021,
  };
  static constexpr int kMemberFunction = kFirstPageMember;
  static constexpr int kWriteSlot = 0;
  static constexpr int kMonitorSlot = 1;

  explicit CBitbutton(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
  void OnAddressEntered(const AddressField& field, bool entered) override;

 private:
  void OnMonitor();
  void OnSameAsWrite();
  void OnChangeWriteAddress();
};

}  // namespace kv::pages
