// The slider's scale page "刻度" (dialog 636), page 1 of the sheet "滑块模拟量开关": a scale
// beside the slider's track on the side the position radios choose, with its colour, main
// and minor ticks, axis, labels, font size, range and decimals, rebuilt in the general
// page's preview when "显示" is checked and when the side changes.
#pragma once

#include "pages/meters/scale_page_rows.h"
#include "pages/part_page.h"

namespace kv::pages {

class CSliderDlg;

class CSliderScale : public PartPage, public ScalePageIds {
 public:
  enum SideId {
    kIdPositionGroup = 1352,
    kIdFirstSide = 1017,
    kIdSecondSide = 1018,
  };
  enum Members { kColour = 0, kPosition = 1 };

  explicit CSliderScale(parts::PartPropertyImage& image);

  bool Opened() const { return opened_; }
  int Position() const { return Member(kPosition); }
  bool ShowsScale() const { return ItemCheck(kIdShown) != 0; }
  bool ShowsAxis() const { return ItemCheck(kIdAxis) != 0; }
  // The side radios' captions for the slider's direction: "左"/"右" up and down, "上"/"下"
  // left and right.
  void CaptionSides(int direction);
  // The axis, ticks and labels beside the track in the general page's preview.
  void RebuildScale();
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  CSliderDlg* SliderPage() const;
  void OnShown();
  void OnLabels();
  void OnAxis();
  void OnSide(int position);

  bool opened_ = false;
};

}  // namespace kv::pages
