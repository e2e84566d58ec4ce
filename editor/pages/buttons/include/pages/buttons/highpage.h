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
  // The same page on another dialog, with the block at other lines.
  CHighpage(parts::PartPropertyImage& image, int dialog, const char* notifyCaption, const TouchNotifyLayout& layout,
            std::span<const PageLine> lines, std::span<const PageCheck> checks,
            std::span<const AddressField> addresses);

  bool OnInitDialog() override;

 private:
  TouchNotifyBlock block_;
};

// The multi-state button's advanced page "高级" (dialog 479): the same block at lines 536 to
// 551; the multi-state button page checks and writes them.
class CPolymorphisnHigepage : public CHighpage {
 public:
  explicit CPolymorphisnHigepage(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
