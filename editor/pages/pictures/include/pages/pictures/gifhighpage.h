// The GIF display's advanced page "高级" (dialog 297): in the group "触控有效", whether the
// part is controlled by a bit ("受位控制"), that bit (control bit 1025 with its keypad 1071,
// address slot 8) and the state of it in which the part is effective (radios "1" / "0").
// The bit's label, edit, keypad and radios show only while the box is ticked. The page has
// no apply of its own: the general page writes its lines and checks its bit after the
// visibility page's.
#pragma once
#include "pages/part_page.h"

namespace kv::pages {

class CGifHighpage : public PartPage {
 public:
  static constexpr int kIdByBit = 1029;
  static constexpr int kIdBitLabel = 1027, kIdValidLabel = 1035;
  static constexpr int kIdBit = 1025, kIdKeypad = 1071;
  static constexpr int kIdValid1 = 1017, kIdValid0 = 1018;
  static constexpr int kControlSlot = 8;
  // Member 0: the valid state, 1 or 0 (line 18).
  static constexpr int kMemberValid = 0;

  explicit CGifHighpage(parts::PartPropertyImage& image);

  // In the sheet's page order this page checks nothing; CheckControlBit does it when the
  // general page asks.
  bool CheckAddresses() override { return true; }
  bool CheckControlBit() { return PartPage::CheckAddresses(); }

 protected:
  bool OnInitDialog() override;

 private:
  void OnByBit();
};

}  // namespace kv::pages
