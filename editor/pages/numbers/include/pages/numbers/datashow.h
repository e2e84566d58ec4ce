// The numeric display's general page "一般" (dialog 440), page 0 of the sheet "数值显示": the
// look of the frame (foreground, border, background and text colour, fill pattern), the data
// type and display type, the monitored word, the font (normal or digital) and its size, the
// total and decimal digits, the alignment and the leading-zero rule. The preview shows the
// part as it will look: a run of "8", one per total digit, with the point before the
// decimals.
//
// Its apply runs the advanced page's gain, offset and limit checks, the monitor address,
// the limit addresses, the visibility page's address, then refuses a total below the
// decimals; it writes the whole list (70 lines, 52 to 69 "0") and replaces the part.
#pragma once
#include <string>

#include "pages/general_page.h"

namespace kv::pages {

class CXPPropertyPage2;

class CDataShow : public GeneralPage {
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
  enum Members {
    kCarried = 0,
    kFontPixels = 1,
    kBack = 2,
    kBorder = 3,
    kFore = 4,
    kText = 5,
    kAlignment = 6,
    kLeading = 7,
  };
  static constexpr int kDigitsText = 0;  // the text member of line 12
  static constexpr int kMonitorSlot = 1;

  explicit CDataShow(parts::PartPropertyImage& image);

  bool CheckAddresses() override;
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

  // The digits text for a total of 0 to 10, and the preview text with the point before
  // the last `decimals` digits.
  void SetPreviewDigits(int total, int decimals);
  static bool IsTotalDigitsValid(int type, int total);

 protected:
  bool OnInitDialog() override;

 private:
  CXPPropertyPage2* Advanced() const;
  void SetPreviewText(const std::string& text);
  void SetPath(const char* path, int32_t value);
  void FillDisplayTypes(int type);
  void SetDigitRanges(int high);
  void OnAlign(int alignment);
  void OnDataTypeChange();
  void OnDisplayTypeChange();
  void OnTotalDigitsChange();
  void OnDecimalDigitsChange();
  void OnFontSizeChange();
  void OnFontKindChange();
  void ApplyDigitalFont();
  void OnPatternChange();
  void OnAppearance();
  void ApplyAppearance();
  void ResetDigitEdit(int edit);

  bool ready_ = false;
};

}  // namespace kv::pages
