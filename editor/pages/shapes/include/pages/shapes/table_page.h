// The only page of the table's sheet (kind 58, dialog 259 "一般"): the background colour, the
// outline and its colour, the number of rows and columns (1 to 100), which grid lines are
// shown, their style and colour. The preview shows the table at once: its box "rect1"
// (Id 1000) and its grid lines, horizontal line i with Id 2999 + i, vertical line j with
// Id 3999 + j; a part that has no such box yet (a table placed from its template) is given
// one. OK writes the lines and puts the table on the screen in place of the part, at its
// size and position.
//
// Lines: 0 the background colour, 1 outline, 2 the border colour, 3 rows and 4 columns (the
// edits' texts), 5 vertical and 6 horizontal lines shown, 7 the style index, 8 the grid
// line colour, 9 to 29 "0".
#pragma once
#include "widgets/style_combos.h"
#include "pages/general_page.h"

namespace kv::pages {

// The grid lines' LineType and LineWidth of a style index (−1 counts as 0); false for an
// index outside −1 to 8.
bool TableGridStyle(int index, int32_t* lineType, int32_t* lineWidth);

class CTable : public GeneralPage {
 public:
  enum Id {
    kIdBackColor = 1184,
    kIdOutline = 1029,
    kIdBorderLabel = 1274,
    kIdBorderColor = 1183,
    kIdRows = 1025,
    kIdRowsSpin = 1213,
    kIdColumns = 1015,
    kIdColumnsSpin = 1134,
    kIdVertical = 1030,
    kIdHorizontal = 1031,
    kIdStyle = 1326,
    kIdLineColor = 1273,
  };
  static constexpr int kBoxId = 1000, kFirstRowLineId = 3000, kFirstColumnLineId = 4000;
  // The table's frame in the preview.
  static constexpr double kLeft = 10, kTop = 10, kWidth = 130, kHeight = 120;

  explicit CTable(parts::PartPropertyImage& image);

  void StoreLines(parts::PartPropertyImage& lines) const override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnCountChange(int edit);
  // The preview's part built again from the page's settings.
  void Rebuild();
  int Count(int edit) const;

  ImageList styles_;
  bool ready_ = false;
  int32_t lineType_ = 1, lineWidth_ = 1;
};

void RegisterTablePage();

}  // namespace kv::pages
