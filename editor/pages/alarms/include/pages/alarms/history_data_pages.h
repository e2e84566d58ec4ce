// The history data display's sheet "历史数据显示器" (kind 77): the general page "一般"
// (dialog 480: grid lines and colours, the title row's font and colours, the date and time
// columns, the rows' font and colour and their number) and the data page "数据" (481: which
// of the collector's items are columns). The general page applies the sheet: lines 0 to 99,
// then the table's picture drawn in its preview and merged into one part, which it hands
// back to the view to take the edited part's place.
#pragma once
#include <vector>

#include "pages/part_page.h"

class QCheckBox;

namespace vx {
class VxControl;
}

namespace kv::pages {

class CHistory_Data_Normal : public PartPage {
 public:
  enum Id {
    kIdPreview = 1002,
    kIdName = 1025,
    kIdVertical = 1029,
    kIdHorizontal = 1030,
    kIdGridColor = 1028,
    kIdForeColor = 1055,
    kIdBorderColor = 1067,
    kIdTitleSize = 1020,
    kIdFont = 1021,
    kIdTitleBackColor = 1068,
    kIdTitleTextColor = 1070,
    kIdDate = 1031,
    kIdTime = 1032,
    kIdTextSize = 1022,
    kIdTextColor = 1069,
    kIdRows = 1033,
    kIdRowsSpin = 1109,
  };
  explicit CHistory_Data_Normal(parts::PartPropertyImage& image);
  ~CHistory_Data_Normal() override;

  bool OnApply() override;
  // The row count first: digits only.
  bool CheckAddresses() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;
  vx::VxControl& Preview() { return *preview_; }

 protected:
  bool OnInitDialog() override;

 private:
  // The table's picture from the lines, in the preview's sheet; line 57 takes the column count.
  void BuildPreview(parts::PartPropertyImage& lines);
  vx::VxControl* preview_ = nullptr;
  int fonts_ = 0;
};

class CHistory_Data : public PartPage {
 public:
  static constexpr int kIdGrid = 1113;
  explicit CHistory_Data(parts::PartPropertyImage& image);
  // The box of item k (1 .. the collector's sampling length), null past them.
  QCheckBox* ItemBox(int k) const;
  int Items() const { return int(boxes_.size()); }
  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool OnApply() override { return CPropPageBase::OnApply(); }

 protected:
  bool OnInitDialog() override;

 private:
  std::vector<QCheckBox*> boxes_;
};

}  // namespace kv::pages
