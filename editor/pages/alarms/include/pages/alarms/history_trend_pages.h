// The history trend graph's sheet "历史趋势图" (kind 80): the general page "一般" (dialog
// 283: colours, the collector, the number of curves, and the apply of the whole sheet), the
// pen page "笔" (280: per curve its data item, range, line style and colour) and the axis
// page "XY轴" (281: both axes' scales, grids, divisions, labels, the time range and the
// value range). The pages write lines 0 to 109; after OK the view draws the graph from them.
#pragma once
#include <memory>

#include "pages/part_page.h"
#include "widgets/style_combos.h"

namespace vx {
class VxControl;
}

namespace kv::pages {

class CPageHisTrend : public PartPage {
 public:
  enum Id {
    kIdPreview = 1002,
    kIdName = 1305,
    kIdBorderColor = 1306,
    kIdBackColor = 1307,
    kIdPlotColor = 1310,
    kIdCollector = 1304,
    kIdPenCount = 1308,
  };
  explicit CPageHisTrend(parts::PartPropertyImage& image);
  ~CPageHisTrend() override;

  // The sheet's apply: the pen and axis checks, the visibility bit, then every page's lines.
  bool OnApply() override;
  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;
  vx::VxControl& Preview() { return *preview_; }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowGraphPicture();
  vx::VxUnit* PreviewFrame() const;
  vx::VxControl* preview_ = nullptr;
};

class CPageHisTrendPen : public PartPage {
 public:
  static constexpr int kPens = 8;
  struct PenIds {
    int group, source, minimum, maximum, style, colour;
  };
  static const PenIds kPenIds[kPens];

  explicit CPageHisTrendPen(parts::PartPropertyImage& image);
  // Shows the groups of pens 1 to count, hides the others.
  void ShowPens(int count);
  int PenCount() const { return pens_; }
  // Minimum and maximum of pens 1 to the count: numbers, the maximum not below the minimum.
  bool Validate();
  void StoreLines(parts::PartPropertyImage& lines) const override;
  // Applied by the general page.
  bool OnApply() override { return CPropPageBase::OnApply(); }

 protected:
  bool OnInitDialog() override;

 private:
  int pens_ = 1;
  ImageList images_[kPens];
};

class CPageHisTrendXY : public PartPage {
 public:
  enum Id {
    kIdTimeScale = 1354,
    kIdTimeGrid = 1355,
    kIdTimeAxisColor = 1377,
    kIdTimeGridColor = 1378,
    kIdTimeMain = 1369,
    kIdTimeSub = 1370,
    kIdShowTime = 1356,
    kIdTimeFormat = 1267,
    kIdTimeFont = 1265,
    kIdHours = 1371,
    kIdMinutes = 1372,
    kIdSeconds = 1374,
    kIdValueScale = 1357,
    kIdValueGrid = 1358,
    kIdValueAxisColor = 1379,
    kIdValueGridColor = 1380,
    kIdValueMain = 1375,
    kIdValueSub = 1376,
    kIdShowLabels = 1036,
    kIdValueFont = 1266,
    kIdMinimum = 1024,
    kIdMaximum = 1037,
    kIdDigits = 1068,
    kIdDecimals = 1069,
    kIdPosition = 1313,
  };
  explicit CPageHisTrendXY(parts::PartPropertyImage& image);
  // The value range: numbers, the maximum not below the minimum; digits and decimals kept
  // in their bounds.
  bool Validate();
  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool OnApply() override { return CPropPageBase::OnApply(); }

 protected:
  bool OnInitDialog() override;

 private:
  void ShowAxes();
  void Clamp(int id, int low, int high);
  void OnDigits();
  void OnDecimals();
  bool ready_ = false;
};

// Not empty; a digit or "-" first, then digits and at most one ".".
bool IsSignedDecimalText(std::string_view text);

}  // namespace kv::pages
