// The range page "范围" (dialog 126) of the bar and tank graph sheets: a low and a high
// limit, constants or word addresses ("范围可变"), with the colours of the bar below the low
// and above the high limit; "显示" switches it all on. The general page checks the limits
// on OK and the sheet writes the lines 24 to 41.
#pragma once
#include <string>

#include "pages/part_page.h"

namespace kv::pages {

class CDatainputRange : public PartPage {
 public:
  enum Id {
    kIdShown = 1257,
    kIdVariable = 1137,
    kIdLowLabel = 1027,
    kIdLow = 1258,
    kIdLowKeypad = 1028,
    kIdHighLabel = 1035,
    kIdHigh = 1259,
    kIdHighKeypad = 1065,
    kIdLowGroup = 1029,
    kIdLowPatternLabel = 1026,
    kIdLowPattern = 1261,
    kIdLowBackLabel = 1036,
    kIdLowBack = 1143,
    kIdHighGroup = 1060,
    kIdHighPatternLabel = 1034,
    kIdHighPattern = 1262,
    kIdHighBackLabel = 1033,
    kIdHighBack = 1142,
  };
  enum Members { kLowPattern = 0, kLowBack = 1, kHighPattern = 2, kHighBack = 3 };
  enum TextMembers { kLowText = 0, kHighText = 1 };
  enum CheckResult { kPassed = 0, kLowRefused = 1, kHighRefused = 2 };
  static constexpr int kLowSlot = 2, kHighSlot = 3;

  explicit CDatainputRange(parts::PartPropertyImage& image);

  bool Shown() const { return ItemCheck(kIdShown) != 0; }
  bool Variable() const { return ItemCheck(kIdVariable) != 0; }
  // The general page's checks of the limits for its data type: false after the message.
  bool ValidateLowLimit(int type);
  bool ValidateHighLimit(int type);
  int LastCheck() const { return checkResult_; }
  // The limit addresses while the range is shown and variable.
  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnShown();
  void OnVariable();
  bool Validate(int type, bool lowFirst);

  int checkResult_ = kPassed;
};

}  // namespace kv::pages
