// The general page "一般" of the trend graph (dialog 240, sheet "趋势图") and of the XY graph
// (dialog 452, sheet "XY曲线图"): the sampled word, its trigger and clear bits, the number
// of pens (groups) and points, the sample time, the data type, the colours, the marks and
// lines and (trend only) the direction. Page 1 is the pens page (graph_pen.h), page 2 the
// axis page (graph_axis.h), page 3 the visibility page.
//
// Its apply is the sheet's: the axis ranges, the three addresses, the visibility page's
// address, then the pens' ranges; the first refusal keeps the sheet open with nothing
// written. Otherwise the whole list (100 lines) is the image; the view stores it into the
// part and rebuilds the graph's look from it.
#pragma once
#include <array>
#include <string>

#include "pages/general_page.h"

namespace kv::pages {

// The range texts of the eight pens as last loaded or accepted: entry 2(n - 1) is pen n's
// minimum, 2(n - 1) + 1 its maximum. They outlive the sheet.
std::array<std::string, 16>& PenRangeTexts();

class CGraphPen;

class CGraph : public GeneralPage {
 public:
  enum : int {
    kIdName = 1025,
    kIdBorderColor = 1213,
    kIdBackColor = 1215,
    kIdBaseColor = 1264,
    kIdDataType = 1020,
    kIdReadTrigger = 1015,
    kIdReadTriggerKeypad = 1028,
    kIdReadAddress = 1016,
    kIdReadAddressKeypad = 1065,
    kIdClearTrigger = 1064,
    kIdClearTriggerKeypad = 1067,
    kIdGroups = 1033,
    kIdGroupsSpin = 1134,
    kIdPoints = 1066,
    kIdPointsSpin = 1109,
    kIdSampleTime = 1026,
    kIdSampleTimeSpin = 1214,
    kIdLeftToRight = 1145,
    kIdRightToLeft = 1017,
    kIdMarks = 1029,
    kIdLines = 1030,
  };
  // The page's numbers (Member): the three colours and the direction.
  enum : int { kBorder = 0, kBack = 1, kBase = 2, kDirection = 3 };
  enum : int { kReadTriggerSlot = 0, kReadSlot = 1, kClearTriggerSlot = 2 };
  static constexpr int kMaxPens = 8;

  // The trend graph's page (240).
  explicit CGraph(parts::PartPropertyImage& image);

  bool IsXY() const { return xy_; }
  // The axis ranges first, then the three addresses.
  bool CheckAddresses() override;
  // The pens' ranges (ValidatePens).
  bool CheckValues() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;
  // The apply of the sheet into the image; the view then draws the part's look from it.
  bool OnApply() override;

  // Pens 2 to `count` shown on the pens page, the others hidden; pen 1 is never touched, a
  // count outside 1..8 changes nothing.
  void ShowPenGroups(int count);
  // The sixteen range checks of the pens page in the order pen 1 minimum, pen 1 maximum,
  // ... pen 8 maximum; false at the first that fails.
  bool ValidatePens();

 protected:
  CGraph(parts::PartPropertyImage& image, bool xy);
  bool OnInitDialog() override;

 private:
  CGraphPen* Pens() const;
  void OnPointsChange();
  void OnSampleTimeChange();
  // An edit's entry in low..high, or the message and `reset` back in the edit.
  void CheckCount(int edit, int low, int high, const char* reset, const char* what);
  void OnColour(int control, int member, const char* path);
  void OnDataTypeChange();

  bool xy_;
  bool ready_ = false;
};

// The XY graph's page (452): no direction, the sample-time spin from 2; its line 57 is an
// empty text.
class CGraph_xy : public CGraph {
 public:
  explicit CGraph_xy(parts::PartPropertyImage& image);
};

// The data type chosen on page 0 of a graph sheet, -1 without one.
int GraphDataType(ui::PropertySheet* sheet);

}  // namespace kv::pages
