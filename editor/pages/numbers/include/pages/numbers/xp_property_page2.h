// The numeric display's advanced page "高级" (dialog 110), page 1 of the sheet "数值显示":
// scaling by gain and offset ("缩放"), range display with a low and a high limit ("范围显示"),
// limits from PLC words instead of constants ("范围可变"), and the text and background
// colours above the high and below the low limit. Lines 24 to 44.
//
// The page writes no line on its own: the general page runs its four checks first in its
// apply (each sets the check result and shows its message), then its limit addresses with
// the other pages' addresses, then writes its lines. The value texts (gain, offset, low and
// high limit) change only through their checks; a gain typed while scaling is off, or a
// limit typed while range display is off or the range is variable, leaves its line alone.
#pragma once
#include <string>

#include "pages/part_page.h"

namespace kv::pages {

class CXPPropertyPage2 : public PartPage {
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
  enum TextMembers { kGain = 0, kOffset = 1, kLowLimit = 2, kHighLimit = 3 };
  static constexpr int kLowSlot = 2, kHighSlot = 3;
  // The check result: 0 passed, 1 low limit, 2 high limit, 3 gain, 4 offset refused.
  enum Result { kPassed = 0, kLowRefused = 1, kHighRefused = 2, kGainRefused = 3, kOffsetRefused = 4 };

  explicit CXPPropertyPage2(parts::PartPropertyImage& image);

  void CheckGain();
  void CheckOffset();
  void CheckLowLimit();
  void CheckHighLimit();
  int CheckResult() const { return result_; }

  // The limits a new data type starts from; the limit edits show them unless the range is
  // variable.
  void SetDefaultLimits(const std::string& low, const std::string& high);

  // The limit addresses, checked only while range display and variable range are both on.
  bool CheckAddresses() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnScaling();
  void OnRangeDisplay();
  void OnVariableRange();
  void CheckScale(int edit, int member, int refused, const char* label);
  void CheckLimit(bool high);
  // The data type chosen on the general page (its list 1169), -1 without one.
  int DataType() const;

  int result_ = kPassed;
};

}  // namespace kv::pages
