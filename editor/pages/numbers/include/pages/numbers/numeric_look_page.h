// The first page of the numeric parts' sheets (the numeric display and the numeric input):
// the look of the frame (foreground, border, background and text colour, fill pattern),
// the data and display type, the font (normal or digital) and its size, the total and
// decimal digits, the alignment and the leading-zero rule. Both dialogs give these
// controls the same ids. The preview shows a run of one digit per total digit ("8" on the
// display, "9" on the input), with the point before the decimals.
//
// Members: the page's numbers (NumericMember) and the digits text (kDigitsText), mapped to
// lines by each page's line table.
#pragma once
#include <string>

#include "pages/look_page.h"

namespace kv::pages {

// The advanced page of a numeric sheet, told the limits of a new data type.
class NumericLimits {
 public:
  virtual ~NumericLimits() = default;
  // The limits a new data type starts from; the limit edits show them unless the range is
  // variable.
  virtual void SetDefaultLimits(const std::string& low, const std::string& high) = 0;
};

struct NumericLook {
  char digit;            // the preview's digit
  double top, left;      // where the preview's part sits
  const char* caption;   // the caption of the refusal of a total below the decimals
};

class NumericLookPage : public LookPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdForeColor = 1180,
    kIdBorderColor = 1177,
    kIdBackColor = 1178,
    kIdTextColor = 1179,
    kIdPattern = 1326,
    kIdDataType = 1169,
    kIdDisplayTypeLabel = 1027,
    kIdDisplayType = 1170,
    kIdMonitorAddress = 1015,
    kIdMonitorKeypad = 1028,
    kIdFontKind = 1020,
    kIdFontSize = 1022,
    kIdTotal = 1171,
    kIdTotalSpin = 1133,
    kIdDecimalsLabel = 1035,
    kIdDecimals = 1172,
    kIdDecimalsSpin = 1173,
    kIdAlignLeft = 1017,
    kIdAlignCenter = 1167,
    kIdAlignRight = 1019,
    kIdNoLeadingZeros = 1168,
    kIdLeadingZeros = 1044,
    kIdLeadingSpaces = 1045,
  };
  enum NumericMember {
    kCarried = 0,  // a line carried through unchanged
    kFontPixels = 1,
    kBack = 2,
    kBorder = 3,
    kFore = 4,
    kText = 5,
    kAlignment = 6,
    kLeading = 7,
  };
  static constexpr int kDigitsText = 0;
  static constexpr int kMonitorSlot = 1;

  // The digits text for a total of 0 to 10, and the preview text with the point before
  // the last `decimals` digits.
  void SetPreviewDigits(int total, int decimals);
  static bool IsTotalDigitsValid(int type, int total);

  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  NumericLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
                  std::span<const PageCheck> checks, std::span<const AddressField> addresses, NumericLook look);

  // The lists filled for the data type and the font kind of the lines `typeLine` and
  // `fontKindLine` (a font kind other than 0 or 1 becomes 0 first), the lines loaded, the
  // colours, alignment, leading zeros and the shown state put on the preview. False when
  // the preview has no part.
  bool LoadNumericPage(int typeLine, int fontKindLine);
  // Called last in the page's OnInitDialog: the digit handlers act from then on.
  void SetReady() { ready_ = true; }

  // The data-type list's selection changed: the display types of the new type, its limits
  // on the advanced page, the display type 0.
  void FillDisplayTypes(int type);
  void SetDigitRanges(int total, int decimals);
  // After a change to a type of at most `max` digits (below 10): a total or decimals
  // beyond it start again from a total of four, decimals beyond it from none.
  void FitDigitsToType(int max, int total, int decimals);
  void EnableDecimals(bool enable);
  void TellAdvancedLimits(int type);
  virtual void OnDataTypeChange() = 0;
  virtual void OnDisplayTypeChange() = 0;
  // A data type 0 or 1 shown in hexadecimal or octal: no point.
  bool WithoutPoint() const;
  static bool HasDisplayTypes(int type) { return type == 0 || type == 1; }

 private:
  void OnAlign(int alignment);
  void OnTotalDigitsChange();
  void OnDecimalDigitsChange();
  void ApplyAppearance(vx::VxUnit& part) override;
  void ResetDigitEdit(int edit);

  NumericLook look_;
  bool ready_ = false;
};

}  // namespace kv::pages
