// The multi-state lamp's general page "一般" (dialog 255), page 0 of the sheet "多状态指示灯":
// the number of states (2 .. 32), the shown state and its look, the watch address (a word)
// and its data type (16 or 32 bit unsigned). Its apply writes the whole list (550 lines,
// 530 to 549 "0") and replaces the part on the screen.
#pragma once
#include "pages/buttons/multistate_page.h"

namespace kv::pages {

class CPolymorphismLamp : public MultiStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdStateLabel = 1027,
    kIdDataType = 1021,
    kIdWatchLabel = 1036,
    kIdWatchAddress = 1223,
    kIdWatchKeypad = 1065,
    kIdCountLabel = 1035,
  };
  static constexpr int kWatchSlot = 0;
  static constexpr int kShownLine = 524;

  explicit CPolymorphismLamp(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
};

}  // namespace kv::pages
