// The numeric display's advanced page "高级" (dialog 110), page 1 of the sheet "数值显示":
// scaling by gain and offset ("缩放"), range display with a low and a high limit ("范围显示"),
// limits from PLC words instead of constants ("范围可变"), and the text and background
// colours above the high and below the low limit. Lines 24 to 44. The page writes no line
// on its own: the general page checks and writes it (scale_range_page.h).
#pragma once
#include "pages/numbers/scale_range_page.h"

namespace kv::pages {

class CXPPropertyPage2 : public ScaleRangePage {
 public:
  enum Id {
    kIdScaling = 1029,
    kIdGainLabel = 1027,
    kIdGain = 1135,
    kIdOffsetLabel = 1035,
    kIdOffset = 1136,
    kIdRangeDisplay = 1030,
    kIdVariableRange = 1137,
    kIdLowLabel = 1026,
    kIdLow = 1138,
    kIdLowKeypad = 1028,
    kIdHighLabel = 1036,
    kIdHigh = 1139,
    kIdHighKeypad = 1031,
    kIdHighGroup = 1034,
    kIdHighTextLabel = 1060,
    kIdHighText = 1140,
    kIdHighBackLabel = 1037,
    kIdHighBack = 1142,
    kIdLowGroup = 1039,
    kIdLowTextLabel = 1040,
    kIdLowText = 1141,
    kIdLowBackLabel = 1042,
    kIdLowBack = 1143,
  };
  static constexpr int kLowSlot = 2, kHighSlot = 3;

  explicit CXPPropertyPage2(parts::PartPropertyImage& image);

 protected:
  bool OnInitDialog() override;
};

}  // namespace kv::pages
