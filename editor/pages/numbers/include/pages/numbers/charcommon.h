// The word button's general page "一般" (dialog 121), page 0 of the sheet "字按钮": what the
// button does to its write address (set a constant, let the operator enter a value or a
// password, add or subtract a constant within a limit), the data type and digits, the
// keypad title, the outline colours and fill and the macro. The preview shows state 0 of
// the part; the label page draws into it.
//
// Its apply checks the write address and the other pages' addresses, the label text, then
// the numbers the operation uses and the digits; it writes the 80 lines (60 to 79 "0").
#pragma once
#include <string>

#include "pages/single_state_page.h"

namespace kv::pages {

class CCharcommon : public SingleStatePage {
 public:
  enum Id {
    kIdName = 1229,
    kIdAppearance = 1174,
    kIdBorderColor = 1213,
    kIdForeColor = 1228,
    kIdBackColor = 1215,
    kIdPattern = 1326,
    kIdTitle = 1021,
    kIdSetConstant = 1145,
    kIdAdd = 1019,
    kIdInputValue = 1017,
    kIdSubtract = 1052,
    kIdInputPassword = 1018,
    kIdDataType = 1230,
    kIdWriteAddress = 1015,
    kIdWriteKeypad = 1069,
    kIdConstantLabel = 1034,
    kIdConstant = 1016,
    kIdMinLabel = 1027,
    kIdMin = 1033,
    kIdMaxLabel = 1035,
    kIdMax = 1066,
    kIdTotalLabel = 1036,
    kIdTotal = 1064,
    kIdTotalSpin = 1133,
    kIdDecimalsLabel = 1028,
    kIdDecimals = 1026,
    kIdDecimalsSpin = 1173,
    kIdUseMacro = 1029,
    kIdMacroLabel = 1311,
    kIdMacro = 1020,
  };
  // The operations, as line 41 holds them.
  enum Operation { kSetConstant = 0, kInputValue = 1, kInputPassword = 2, kAdd = 3, kSubtract = 4 };
  enum Members { kOperation = 0, kBorder = 1, kFore = 2, kBack = 3 };
  enum TextMembers { kConstantText = 0, kMinText = 1, kMaxText = 2 };
  // The result of the last number check.
  enum CheckResult { kPassed = 0, kMinRefused = 1, kMaxRefused = 2, kConstantRefused = 3 };
  static constexpr int kWriteSlot = 0;
  static constexpr const char* kDefaultTitle = "数值输入:";
  static constexpr size_t kTitleBytes = 20;

  explicit CCharcommon(parts::PartPropertyImage& image);

  int Operation() const { return Member(kOperation); }
  int LastCheck() const { return checkResult_; }
  // Whether a total digit count is one the data type takes; false for another type.
  static bool IsTotalDigitsValid(int type, int count);

  // The checks of OK that follow the addresses: the label text, then the numbers of the
  // operation, then the digits.
  bool CheckValues() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnOperation(int operation);
  void OnDataType();
  void OnTotalChange();
  void OnDecimalsChange();
  void ResetLimitsToTypeRange();
  void SetSpinRanges(int type);
  bool CheckMinimum();
  bool CheckMaximum();
  bool CheckConstant();
  // One number field's check (see CheckMinimum): code and message for an empty text, the
  // label for the number check.
  bool CheckField(int edit, int member, int code, const char* label, bool withRange);
  void Refuse(int edit, int code, const std::string& message);

  bool initialised_ = false;
  int checkResult_ = kPassed;
};

}  // namespace kv::pages
