// The bit lamp's general page "一般" (dialog 232), page 0 of the sheet "位指示灯": the two
// state looks (border, pattern and background colour and style of each state), the shown
// state, and the monitored bit: its data class (位, 字的位, 双字的位), address and, for a
// word or double word, bit number. Its apply writes the whole list (80 lines, 56 to 79 "0")
// and replaces the part on the screen.
#pragma once
#include "pages/two_state_page.h"

namespace kv::pages {

class CBitPilotLamp : public TwoStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdStateLabel = 1027,
    kIdDataClass = 1021,
    kIdMonitorLabel = 1036,
    kIdMonitorAddress = 1223,
    kIdMonitorKeypad = 1065,
    kIdBitLabel = 1035,
    kIdBit = 1022,
  };
  static constexpr int kMonitorSlot = 1;

  explicit CBitPilotLamp(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  // The bit list for a data class: 0..15 for a word, 0..31 for a double word, hidden for a
  // bit; false for another class.
  bool ShowBitList(int dataClass);
  void OnSelchangeDataClass();
};

}  // namespace kv::pages
