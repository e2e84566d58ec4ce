// The advanced page "高级" (dialog 323) of the bit, word, screen and function buttons and
// the ASCII input: a touch is accepted only while a control bit is in a state (受位控制) or
// only from a user level on (受用户等级控制), the two excluding each other; and an optional
// notify bit with the state the panel writes to it. Lines 10 to 25; the general page
// checks and writes them.
#pragma once
#include "pages/part_page.h"

namespace kv::pages {

class CHighpage : public PartPage {
 public:
  enum Id {
    kIdTouchByBit = 1029,
    kIdControlLabel = 1027,
    kIdControlBit = 1025,
    kIdControlKeypad = 1071,
    kIdValidLabel = 1035,
    kIdValid1 = 1017,
    kIdValid0 = 1018,
    kIdTouchByLevel = 1030,
    kIdLevelLabel = 1026,
    kIdLevel = 1191,
    kIdNotify = 1031,
    kIdNotifyLabel = 1036,
    kIdNotifyBit = 1015,
    kIdNotifyKeypad = 1047,
    kIdNotifyStateLabel = 1028,
    kIdNotify1 = 1019,
    kIdNotify0 = 1052,
  };
  static constexpr int kMemberNotifyState = 0;
  static constexpr int kMemberValidState = 1;

  explicit CHighpage(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  void OnTouchByBit();
  void OnTouchByLevel();
  void OnNotifyEnable();
};

}  // namespace kv::pages
