// Multi-copy (多重复制, 33035, Ctrl+D): the selected part copied into a grid of copies on its
// screen, each copy's PLC addresses optionally counted up from the source part's by the
// RQmca module. The settings dialog (308 "多重复制") and the placement arithmetic.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/ui/dialog.h"

namespace kv {

class CSmView;

struct MultiCopySettings {
  int type = 1;  // 0 overlapped ("重叠型"): spacing between left (top) edges; 1 spaced ("间隔型"): gaps
  int xCount = 5;
  int xSpacing = 10;
  int yCount = 5;
  int ySpacing = 10;
  int incrementAddresses = 0;  // "是否地址递增"
  int incrementDirection = 0;  // 0 along each row ("地址右增"), 1 down each column ("地址下增")
  int incrementStep = 0;       // "地址递增间隔"
};

// At most this many rows and columns of copies.
inline constexpr int kMultiCopyGrid = 200;

struct MultiCopyCell {
  int row, column;
  double left, top;
};

// The cells that fit the screen (width, height) for a part at left, top of size w x h, row
// by row; in a row the first cell that does not fit ends it.
std::vector<MultiCopyCell> MultiCopyCells(const MultiCopySettings& s, double left, double top, double w, double h,
                                          double screenWidth, double screenHeight);

// The order in which the copies' addresses advance: every (row, column) up to the last
// placed one but (0, 0), row by row (direction 0) or column by column (1).
std::vector<std::pair<int, int>> MultiCopyVisits(int lastRow, int lastColumn, int direction);

class MultiCopyDialog : public ui::Dialog {
 public:
  enum Id {
    kIdOverlapped = 1017,
    kIdSpaced = 1018,
    kIdXCount = 1016,
    kIdXCountSpin = 1109,
    kIdXSpacing = 1033,
    kIdXSpacingSpin = 1110,
    kIdYCount = 1066,
    kIdYCountSpin = 1111,
    kIdYSpacing = 1064,
    kIdYSpacingSpin = 1112,
    kIdIncrement = 1029,
    kIdRight = 1019,
    kIdDown = 1052,
    kIdStepLabel = 1274,
    kIdStep = 1025,
    kIdStepSpin = 1213,
  };

  // OK writes `settings`; Cancel leaves them.
  MultiCopyDialog(MultiCopySettings& settings, QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void OnIncrement();

  MultiCopySettings& settings_;
  int direction_ = 0;
};

}  // namespace kv
