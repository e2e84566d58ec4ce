// The only page of the static text's sheet "静态文本" (kind 56, dialog 361): the text, its font
// (face, size, bold, italic, underline, strike-out, colour), character and line spacing,
// one of nine positions in its box, and the box's fill (style, background and foreground
// colour, transparency). A label shows the text in the chosen face and styles.
//
// Lines: 0 to 2 the background, foreground and font colours (decimal); 3 bold; 4 the style
// bits (1 bold, 2 italic, 4 underline, 8 strike-out); 5 the size index; 6 the hidden
// line-type list's selection; 7 the line spacing; 8 the fill style; 9 the position 0 to 8
// (top left to bottom right, row by row); 10 the character spacing; 11 the transparency;
// 12 the font face; 13 the text (the canvas's, when it was edited there); 14 the font
// list's index; 15 "2"; 16 to 29 "0". After OK the view applies them to the text.
#pragma once
#include "widgets/style_combos.h"
#include "pages/part_page.h"

namespace kv::pages {

class CTextShape : public PartPage {
 public:
  enum Id {
    kIdText = 1025,
    kIdFont = 1021,
    kIdSize = 1020,
    kIdFontColor = 1028,
    kIdBold = 1029,
    kIdItalic = 1030,
    kIdUnderline = 1031,
    kIdStrikeOut = 1032,
    kIdCharSpacing = 1015,
    kIdCharSpacingSpin = 1213,
    kIdLineSpacing = 1016,
    kIdLineSpacingSpin = 1134,
    kIdPattern = 1331,
    kIdAlpha = 1066,
    kIdAlphaSpin = 1110,
    kIdBackColor = 1065,
    kIdForeColor = 1055,
    kIdLineType = 1326,
    kIdSample = 1369,
  };
  // The position buttons of codes 0 to 8.
  static constexpr int kPositionIds[9] = {1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047, 1048};
  static constexpr int kPositionMember = 0;

  explicit CTextShape(parts::PartPropertyImage& image);

  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool CheckTexts(const parts::PartPropertyImage& lines) override;

 protected:
  bool OnInitDialog() override;

 private:
  void UpdateFontSample();

  ImageList lineTypes_;
};

void RegisterStaticTextPage();

}  // namespace kv::pages
