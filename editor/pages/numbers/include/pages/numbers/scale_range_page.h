// The scaling and range part of the numeric parts' advanced pages: a box for scaling with
// the gain and offset edits, a box for the range with the low and high limit edits, and a
// box for a variable range, whose limits are PLC words entered on keypads. The value texts
// (gain, offset, low and high limit) change only through their checks, which the general
// page runs first in its apply; a gain typed while scaling is off, or a limit typed while
// the range is off or variable, leaves its line alone. Unticking the variable range empties
// the limit addresses' slots; ticking it again shows the addresses the part holds.
#pragma once
#include <span>
#include <string>

#include "pages/numbers/numeric_look_page.h"
#include "pages/part_page.h"

namespace kv::pages {

struct ScaleRangeIds {
  int scaling, gain, offset;
  int range, variable, low, high, lowKeypad, highKeypad;
  int lowLine, highLine;  // the first lines of the limit addresses
  int lowSlot, highSlot;
  std::span<const int> scaleControls;  // shown with scaling
  std::span<const int> rangeControls;  // shown with the range, the keypads apart
  const char* lowLabel;
  const char* highLabel;
  const char* scaleCaption;      // the empty or refused gain and offset
  // A gain or offset that is no number: null, the message of an empty one and "0" in the
  // edit; else "数值输入有误:" with the label, captioned scaleCaption for the gain and this for
  // the offset, and the edit keeps its text.
  const char* badOffsetCaption;
  const char* limitCaption;
  const char* lowAddressLabel;
  const char* highAddressLabel;
};

class ScaleRangePage : public PartPage, public NumericLimits {
 public:
  enum TextMembers { kGain = 0, kOffset = 1, kLowLimit = 2, kHighLimit = 3 };
  // The check result: 0 passed, 1 low limit, 2 high limit, 3 gain, 4 offset refused.
  enum Result { kPassed = 0, kLowRefused = 1, kHighRefused = 2, kGainRefused = 3, kOffsetRefused = 4 };

  void CheckGain();
  void CheckOffset();
  void CheckLowLimit() { CheckLimit(false); }
  void CheckHighLimit() { CheckLimit(true); }
  int CheckResult() const { return result_; }
  // The four checks in order; false at the first refusal.
  bool CheckValues();

  void SetDefaultLimits(const std::string& low, const std::string& high) override;
  // The limit addresses while the range is on and variable (words), then the page's other
  // addresses.
  bool CheckAddresses() override;

  // The scaling box shown, and the gain and offset as the box is.
  void RefreshScaling();

 protected:
  ScaleRangePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                 std::span<const PageCheck> checks, std::span<const AddressField> addresses, const ScaleRangeIds& ids);

  // After LoadLines: the edits from the value texts or the stored addresses, and the
  // controls shown as the boxes are.
  void LoadScaleRange();

 private:
  void OnScaling();
  void OnRange();
  void OnVariableRange();
  void CheckScale(int edit, int member, int refused, const char* label);
  void CheckLimit(bool high);
  int DataType() const;

  const ScaleRangeIds& ids_;
  int result_ = kPassed;
};

}  // namespace kv::pages
