// The style pages of a drawn rectangle (kind 50, dialog 355 "矩形") and circle or ellipse
// (kind 53, dialog 358 "圆/椭圆"), each the only page of its sheet: transparency, border
// (line type, width, colour) and fill (style, foreground and background colour).
//
// Lines 0 to 6: fill background, fill foreground and border colours (decimal 24-bit), the
// line-type index, the width index ("0" to "9"), the fill-style index and the transparency
// text. The apply writes "0" into lines 7 on (the drawn shape's name there included); after
// the sheet's OK the view applies lines 0 to 6 to the shape and stores the list.
#pragma once

#include "editor/shell/frame/style_combos.h"
#include "pages/part_page.h"

namespace kv::pages {

class ShapeStylePage : public PartPage {
 public:
  enum Id {
    kIdAlpha = 1025,
    kIdAlphaSpin = 1109,
    kIdLineType = 1326,
    kIdLineWidth = 1021,
    kIdLineColor = 1028,
    kIdPattern = 1331,
    kIdBackColor = 1065,
    kIdForeColor = 1055,
  };
  static constexpr const char* kAlphaRefused = "透明输入不合法!";

  void StoreLines(parts::PartPropertyImage& lines) const override;
  // The transparency: decimal digits, 0 to 100.
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  ShapeStylePage(int dialog, const char* caption, int height, parts::PartPropertyImage& image);
  bool OnInitDialog() override;

 private:
  ImageList lineTypes_;  // the line-type combo's icons, released with the page
};

class CRectShape : public ShapeStylePage {
 public:
  explicit CRectShape(parts::PartPropertyImage& image);
};

class CCircleShape : public ShapeStylePage {
 public:
  explicit CCircleShape(parts::PartPropertyImage& image);
};

// The makers of dialogs 355 and 358; the view applies the lines after OK.
void RegisterShapePages();

}  // namespace kv::pages
