// The general page "一般" of the dynamic circle (kind 23, dialog 251) and the dynamic
// rectangle (kind 24, dialog 250): one plain shape whose centre or position and radius or
// size follow a watched word. The page sets whether the place and the size follow the
// word, the word's data type and address, the fill and the outline with their colours,
// and for the rectangle the corner that stays put while only the size follows. The preview
// shows the fill and outline on the shape's own Pattern, BackColor, LineType and
// LineColor. OK checks the watched address (and the visibility page's bit), writes the 40
// lines and replaces the part.
#pragma once

#include "pages/general_page.h"

namespace kv::pages {

class DynamicShapePage : public GeneralPage {
 public:
  enum Id {
    kIdName = 1025,
    kIdPlace = 1029,
    kIdSize = 1030,
    kIdDataType = 1020,
    kIdAddress = 1015,
    kIdKeypad = 1028,
    kIdFilled = 1032,
    kIdFillLabel = 1276,
    kIdFillColor = 1184,
    kIdOutlined = 1034,
    kIdLineLabel = 1277,
    kIdLineColor = 1183,
    kIdCornerGroup = 1278,
    kIdTopLeft = 1145,
    kIdTopRight = 1017,
    kIdBottomLeft = 1018,
    kIdBottomRight = 1019,
  };
  enum Members { kFill = 0, kLine = 1, kCorner = 2 };
  static constexpr int kAddressSlot = 0;

  // What tells the two pages apart.
  struct Look {
    int dialog;
    const char* place;       // text of 1029
    const char* size;        // text of 1030
    const char* types[2];    // the data types
    const char* fillGroup;   // caption of the fill controls' group
    bool corner;             // the fixed-corner group and line 22
    double previewHeight;
  };

  DynamicShapePage(const Look& look, parts::PartPropertyImage& image);

  int Corner() const { return Member(kCorner); }

 protected:
  bool OnInitDialog() override;

 private:
  // Sets a property of the preview's shape.
  void SetOnShape(const char* name, int32_t value);
  void ShowFill();
  void ShowOutline();
  // The rectangle's fixed corner is offered while the size follows the word and the place
  // does not.
  void ShowCorner();

  const Look& look_;
};

class CMovingCircle : public DynamicShapePage {
 public:
  explicit CMovingCircle(parts::PartPropertyImage& image);
};

class CMovingRect : public DynamicShapePage {
 public:
  explicit CMovingRect(parts::PartPropertyImage& image);
};

}  // namespace kv::pages
