// The style pages of a drawn rectangle (kind 50, dialog 355 "矩形"), circle or ellipse
// (kind 53, dialog 358 "圆/椭圆") and polygon (kind 54, dialog 359 "多边形"), each the only
// page of its sheet: transparency, border (line type, width, colour) and fill (style,
// foreground and background colour).
//
// Lines 0 to 6: fill background, fill foreground and border colours (decimal 24-bit), the
// line-type index, the width index ("0" to "9"), the fill-style index and the transparency
// text. The apply writes "0" into lines 7 on (the drawn shape's name there included); after
// the sheet's OK the view applies lines 0 to 6 to the shape and stores the list.
#pragma once

#include "widgets/style_combos.h"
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
  // The transparency: decimal digits, 0 to 100 (the polygon: digits only, empty too).
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  ShapeStylePage(int dialog, const char* caption, int height, parts::PartPropertyImage& image,
                 bool anyDigits = false);
  bool OnInitDialog() override;

 private:
  ImageList lineTypes_;  // the line-type combo's icons, released with the page
  bool anyDigits_;
};

class CRectShape : public ShapeStylePage {
 public:
  explicit CRectShape(parts::PartPropertyImage& image);
};

class CCircleShape : public ShapeStylePage {
 public:
  explicit CCircleShape(parts::PartPropertyImage& image);
};

class CPolygon : public ShapeStylePage {
 public:
  explicit CPolygon(parts::PartPropertyImage& image);
};

// The style page of the drawn lines: the straight, free and connector lines (kinds 51, 59,
// 60, 61, dialog 356 "直线"), the polyline (52, dialog 357 "连接线") and the curve (55,
// dialog 360 "曲线"), the only page of its sheet. Lines 0 to 5: the colour (decimal
// 24-bit), the line-type, width, end-cap and end-arrow indices and the transparency text
// (digits only, empty too); "0" from line 6 on. After the sheet's OK the view applies lines
// 0 to 5 to the line and stores the list.
class LineStylePage : public PartPage {
 public:
  enum Id {
    kIdAlpha = 1025,
    kIdAlphaSpin = 1109,
    kIdLineType = 1326,
    kIdLineWidth = 1021,
    kIdLineColor = 1028,
    kIdArrow = 1331,
    kIdCap = 1024,
  };

  LineStylePage(int dialog, const char* caption, parts::PartPropertyImage& image);

  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  bool OnInitDialog() override;

 private:
  ImageList lineTypes_;
  ImageList arrows_;
};

// The makers of dialogs 355 to 361; the view applies the lines after OK.
void RegisterShapePages();

}  // namespace kv::pages
