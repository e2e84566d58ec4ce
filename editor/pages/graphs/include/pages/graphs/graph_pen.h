// The pens page "笔" (dialog 242), page 1 of both graph sheets: per pen (one per data group,
// up to eight) its value range, line style and colour, in lines 10 + 4(n - 1) to
// 13 + 4(n - 1). The general page shows the pens in use, runs the range checks on OK and
// writes the lines.
#pragma once
#include <array>

#include "pages/part_page.h"
#include "widgets/style_combos.h"

namespace kv::pages {

// The controls of one pen.
struct PenControls {
  int group;
  std::array<int, 4> labels;
  int minimum, maximum, style, colour;
  const char* label;  // the pen's name in its checks' boxes
};

class CGraphPen : public PartPage {
 public:
  static constexpr int kPens = 8;
  static const std::array<PenControls, kPens>& Controls();

  explicit CGraphPen(parts::PartPropertyImage& image);

  // The checks of pen `pen` (1..8): 0 passed, 1 the minimum check failed, 2 the maximum
  // check failed (CheckResult). A passed check keeps the typed text as the pen's range
  // text.
  void CheckPenMin(int pen);
  void CheckPenMax(int pen);
  int CheckResult() const { return checkResult_; }
  // The range edits from the range texts, as the last accepted or loaded.
  void ShowRangeTexts();

  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  // One check: `own` is the edit checked, `partner` the pen's other one; `isMin` tells
  // which of the two `own` is.
  void CheckPen(int pen, bool isMin);

  std::array<ImageList, kPens> styleImages_;
  int checkResult_ = 0;
};

}  // namespace kv::pages
