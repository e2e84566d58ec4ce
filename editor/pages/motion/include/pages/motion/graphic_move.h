// The general page "一般" (dialog 263) of the graphic move (kind 27), page 0 of the sheet
// "图形移动": a multi-state part of up to 32 states that the panel moves by one watched
// register. The register's three words give the state shown, the first position value and
// the second one; the page sets their data type (16 or 32 bit unsigned), the move mode
// (along X, along Y, both, or along one axis by a ratio range, straight or reversed) with its
// two limit pairs, the number of states (1 .. 32) and each state's colours and fill. The
// text and picture pages of the sheet edit the states' texts and pictures through this
// page's state operations. OK checks the watched address and the states' texts, writes the
// 550 lines (535 to 549 "0") and replaces the part.
#pragma once
#include "pages/buttons/multistate_page.h"

namespace kv::pages {

class CMove : public MultiStatePage {
 public:
  enum Id {
    kIdMoveDataType = 1289,
    kIdMoveAddress = 1104,
    kIdTotal = 1287,
    kIdMode = 1288,
    kIdFirstLowLabel = 1222,
    kIdFirstHighLabel = 1224,
    kIdFirstLow = 1247,
    kIdFirstLowSpin = 1253,
    kIdFirstHigh = 1252,
    kIdFirstHighSpin = 1285,
    kIdSecondLowLabel = 1225,
    kIdSecondHighLabel = 1241,
    kIdSecondLow = 1019,
    kIdSecondLowSpin = 1286,
    kIdSecondHigh = 1023,
    kIdSecondHighSpin = 1113,
  };
  static constexpr int kModes = 7;

  explicit CMove(parts::PartPropertyImage& image);

  // The largest value of each limit pair: a screen coordinate or the ratio range's end.
  int FirstMaximum() const { return firstMax_; }
  int SecondMaximum() const { return secondMax_; }
  // The labels, shown pairs and ranges of the chosen mode; every limit back to its pair's
  // full range.
  void ApplyMoveMode();

 protected:
  bool OnInitDialog() override;

 private:
  // The last position on the first screen across and down (its pixels less one).
  static int ScreenRight();
  static int ScreenBottom();
  // The end of the ratio range of the data type chosen.
  int RatioEnd() const;
  void OnDataType();
  void OnLimit(int edit, bool first);
  // A pair's spins over 0 .. `maximum`, the lower limit at 0, the upper at `high`.
  void SetPair(bool first, int maximum, int high);

  int firstMax_ = 0;
  int secondMax_ = 0;
  bool limitsReady_ = false;
};

}  // namespace kv::pages
