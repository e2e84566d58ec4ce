// The numeric input's advanced page "高级" (dialog 124), page 1 of the sheet "数值输入与显示":
// scaling ("缩放"), the range check with constant or variable limits ("范围检查", "范围可变";
// scale_range_page.h), when a touch is valid (under a control bit in a state, or from a
// lowest user level; the two exclude each other) and the notify bit with its state. Lines
// 35 to 67; the general page checks and writes them.
#pragma once
#include "pages/numbers/scale_range_page.h"
#include "pages/touch_notify_block.h"

namespace kv::pages {

class CDatainputHigepage : public ScaleRangePage {
 public:
  enum Id {
    kIdScaling = 1032,
    kIdGainLabel = 1060,
    kIdGain = 1016,
    kIdOffsetLabel = 1248,
    kIdOffset = 1066,
    kIdRangeCheck = 1033,
    kIdVariableRange = 1037,
    kIdMinLabel = 1249,
    kIdMin = 1064,
    kIdMinKeypad = 1065,
    kIdMaxLabel = 1250,
    kIdMax = 1026,
    kIdMaxKeypad = 1055,
    kIdControlBitBox = TouchNotifyIds::kTouchByBit,
    kIdControlLabel = 1251,
    kIdControlBit = TouchNotifyIds::kControlBit,
    kIdControlKeypad = TouchNotifyIds::kControlKeypad,
    kIdValidLabel = 1252,
    kIdValid1 = TouchNotifyIds::kValid1,
    kIdValid0 = TouchNotifyIds::kValid0,
    kIdUserLevelBox = TouchNotifyIds::kTouchByLevel,
    kIdLevelLabel = 1253,
    kIdLevel = TouchNotifyIds::kLevel,
    kIdNotify = TouchNotifyIds::kNotify,
    kIdNotifyLabel = 1254,
    kIdNotifyBit = TouchNotifyIds::kNotifyBit,
    kIdNotifyKeypad = TouchNotifyIds::kNotifyKeypad,
    kIdNotifyStateLabel = 1255,
    kIdNotify1 = TouchNotifyIds::kNotify1,
    kIdNotify0 = TouchNotifyIds::kNotify0,
  };
  enum Members { kValidState = 0, kNotifyState = 1 };
  static constexpr int kMinSlot = 5, kMaxSlot = 6, kControlSlot = 7, kNotifySlot = 8;

  explicit CDatainputHigepage(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;

 private:
  TouchNotifyBlock block_;
};

}  // namespace kv::pages
