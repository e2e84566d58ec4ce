// The multi-state lamp's general page "一般" (dialog 255), page 0 of the sheet "多状态指示灯":
// the number of states (2 .. 32), the shown state and its look, the watch address (a word)
// and its data type (16 or 32 bit unsigned). Its apply writes the whole list (550 lines,
// 530 to 549 "0") and replaces the part on the screen.
#pragma once
#include "pages/buttons/multistate_page.h"

namespace kv::pages {

class CPolymorphismLamp : public MultiStatePage {
 public:
  explicit CPolymorphismLamp(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
};

}  // namespace kv::pages
