// The alarm tables' general page "一般" (dialog 329), page 0 of the sheets "报警显示器"
// (kind 32, the current alarms) and "历史报警显示器" (kind 34, the alarm history): grid
// lines and colours, the title row's font, colours and column titles, the date and time
// columns, the rows' font and colour, the number of rows and the order of the entries.
// Lines 0 and 10 to 27 with the visibility page's lines 1 to 9; the part on the screen is
// not touched by the page: after OK the view draws its look from the lines.
#pragma once
#include "pages/part_page.h"

namespace kv::pages {

class CAlarmControl : public PartPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdVertical = 1029,
    kIdHorizontal = 1030,
    kIdGridColor = 1028,
    kIdForeColor = 1055,
    kIdBorderColor = 1067,
    kIdTitleSize = 1020,
    kIdFont = 1021,
    kIdTitleTextColor = 1068,
    kIdTitleBackColor = 1070,
    kIdDate = 1031,
    kIdTime = 1032,
    kIdTextSize = 1022,
    kIdTextColor = 1069,
    kIdRows = 1033,
    kIdRowsSpin = 1109,
    kIdTimeTitle = 1015,
    kIdDateTitle = 1016,
    kIdMessageTitle = 1066,
    kIdReverseOrder = 1423,
    kIdTimeOrder = 1424,
  };
  // At most this many face names in the font list.
  static constexpr int kFontEntries = 300;

  explicit CAlarmControl(parts::PartPropertyImage& image);

  // The sheet's apply (this page is its first): the checks of both pages, then their lines
  // into the image; a refusal keeps the sheet open with nothing written.
  bool OnApply() override;
  // The row count first: digits only.
  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void ShowTitles();
};

}  // namespace kv::pages
