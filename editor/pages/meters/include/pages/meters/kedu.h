// The scale's page "刻度" (dialog 206), the only page of the sheet "刻度" (kind 5): a
// vertical axis with main and minor ticks and a value label right of each main tick, drawn
// out of line and text units in the page's own preview from the line and text colours, the
// tick counts, the range, the font size and the decimals. Fields are checked while they are
// typed; OK merges the preview's units into the part and writes the 20 lines (10 to 19 "0").
#pragma once

#include "pages/general_page.h"

namespace kv::pages {

class CKEDU : public GeneralPage {
 public:
  enum Id {
    kIdLineColor = 1028,
    kIdTextColor = 1065,
    kIdShowAxis = 1029,
    kIdMain = 1025,
    kIdMainSpin = 1213,
    kIdMinor = 1015,
    kIdMinorSpin = 1134,
    kIdShowText = 1030,
    kIdMin = 1016,
    kIdMax = 1033,
    kIdFontSize = 1020,
    kIdDecimals = 1021,
  };
  enum Members { kLineColour = 0, kTextColour = 1 };
  // The Ids that tell the preview's units apart: labels 0..18, main ticks from 20, minor
  // ticks from 5000, the axis line "LL0".
  static constexpr int32_t kAxisId = 4000, kFirstMainTickId = 20, kFirstMinorTickId = 5000;
  static constexpr const char* kCaption = "刻度";

  explicit CKEDU(parts::PartPropertyImage& image);

  // Top, left and height of the axis in the preview.
  double AxisTop() const { return axisTop_; }
  double AxisLeft() const { return axisLeft_; }
  double AxisHeight() const { return axisHeight_; }
  // The scale's units merged into one part.
  bool CheckValues() override;
  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void Rebuild();
  void OnMainTicks();
  void OnMinorTicks();
  void OnRange(bool minimum);
  void OnShowAxis();
  void OnShowText();
  void SetUnitsVisible(bool labels, bool visible);
  // The message, then the reset text into the field (checked like a typed one), focused
  // and all selected. A reset that is refused again stays without a second message.
  void Refuse(int edit, const char* text, const char* reset);

  double axisTop_ = 20, axisLeft_ = 20, axisHeight_ = 120;
  bool ready_ = false;
  bool resetting_ = false;
};

}  // namespace kv::pages
