// The advanced page "高级" (dialog 323) of the bit, word, screen and function buttons and
// the ASCII input: a touch is accepted only while a control bit is in a state (受位控制) or
// only from a user level on (受用户等级控制), the two excluding each other; and an optional
// notify bit with the state the panel writes to it. Lines 10 to 25; the general page
// checks and writes them.
#pragma once
#include "pages/part_page.h"
#include "pages/touch_notify_block.h"

namespace kv::pages {

class CHighpage : public PartPage {
 public:
  enum Id {
    kIdTouchByBit = TouchNotifyIds::kTouchByBit,
    kIdControlLabel = 1027,
    kIdControlBit = TouchNotifyIds::kControlBit,
    kIdControlKeypad = TouchNotifyIds::kControlKeypad,
    kIdValidLabel = 1035,
    kIdValid1 = TouchNotifyIds::kValid1,
    kIdValid0 = TouchNotifyIds::kValid0,
    kIdTouchByLevel = TouchNotifyIds::kTouchByLevel,
    kIdLevelLabel = 1026,
    kIdLevel = TouchNotifyIds::kLevel,
    kIdNotify = TouchNotifyIds::kNotify,
    kIdNotifyLabel = 1036,
    kIdNotifyBit = TouchNotifyIds::kNotifyBit,
    kIdNotifyKeypad = TouchNotifyIds::kNotifyKeypad,
    kIdNotifyStateLabel = 1028,
    kIdNotify1 = TouchNotifyIds::kNotify1,
    kIdNotify0 = TouchNotifyIds::kNotify0,
  };
  static constexpr int kMemberNotifyState = 0;
  static constexpr int kMemberValidState = 1;

  explicit CHighpage(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  TouchNotifyBlock block_;
};

}  // namespace kv::pages
