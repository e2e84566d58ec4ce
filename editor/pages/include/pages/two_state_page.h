// The general page of a two-state part (the bit button and the bit lamp): the look of its
// state shapes SHAPE0 and SHAPE1 in the preview. The page shows one state at a time (buttons
// "1" 1221 and "0" 1222); the colour buttons 1213, 1214, 1215 and the style list 1326 edit
// the shown state: its border (rc1.backColor), fore (rc2.frontColor) and back colour
// (rc2.backColor) and its fill (ApplyShapePattern with the list's pattern code).
//
// Members: the shown state (kMemberState) and per state its style index, border, fore and
// back colour (LookMember). A shown state other than 0 or 1 shows no state, and the colour
// and style controls then change nothing.
#pragma once
#include <string>
#include <string_view>

#include "pages/general_page.h"

namespace kv::pages {

inline constexpr int kIdState1 = 1221;
inline constexpr int kIdState0 = 1222;
inline constexpr int kIdBorderColor = 1213;
inline constexpr int kIdForeColor = 1214;
inline constexpr int kIdBackColor = 1215;
inline constexpr int kIdStyle = 1326;

enum LookField { kLookStyle = 0, kLookBorder = 1, kLookFore = 2, kLookBack = 3 };
inline constexpr int kMemberState = 0;
constexpr int LookMember(int state, LookField field) { return 1 + 4 * state + field; }
// The page's first free member.
inline constexpr int kFirstPageMember = 9;

// A control bound to a property of the shown state's shape ("SHAPE<n>." + path).
struct LookBinding {
  int control;
  const char* path;
  LookField field;
};
inline constexpr LookBinding kStateColours[] = {
    {kIdBorderColor, "rc1.backColor", kLookBorder},
    {kIdForeColor, "rc2.frontColor", kLookFore},
    {kIdBackColor, "rc2.backColor", kLookBack},
};

// How a label reaches a state's text (the two pages' builders differ in two points).
struct LabelLook {
  bool marginAsBorder;    // the text's border is the margin (else 0)
  bool styleAsFontFlags;  // FontBold, FontItalic, FontUnderline from the style bits, then fontstyle
};

// The label values the label page hands to the builder, in its order.
struct StateLabel {
  int tab = 0;  // 0, 1 the text of state 0, 1; 2, 3 the picture of state 0, 1
  int position = 0;
  std::string fontName;  // UTF-8
  int fontSize = 0;
  int32_t textColor = 0;
  int wordSpacing = 0;
  int fit = 0;
  int margin = 0;
  std::string text;  // GBK
  int styleBits = 0;
  int reserved = 0;
  int lineType = 0;
};

// Where a 40 x 41 picture goes on the position grid (0..8, row by row) inside a rectangle with
// the margin; a position outside 0..8 gives the rectangle's corner.
struct PicturePlace {
  double left = 0, top = 0;
};
PicturePlace PlacePicture(int position, double margin, double left, double top, double width, double height);
inline constexpr double kPictureWidth = 40, kPictureHeight = 41;

// A number of a unit's property path ("SHAPE0.rc2.left"), 0 when it does not evaluate.
double PathNumber(vx::VxUnit& unit, std::string_view path);

// What a label page draws with on its sheet's general page: a label text or a picture's place
// (StateLabel: tabs 0 and 1 the texts of states 0 and 1, tabs 2 and 3 their pictures), the
// picture on the engine's clipboard put into a state, and a state's picture taken out. A
// single-state part has tabs 0 and 2 only.
class LabelLookOwner {
 public:
  virtual ~LabelLookOwner() = default;
  virtual void ApplyStateLabel(const StateLabel& label) = 0;
  virtual void RebuildStatePicture(int tab, int fit, int position, int margin) = 0;
  virtual void RemoveStatePicture(int tab) = 0;
};

// The builders on a general page's preview, for the state of a tab.
struct StateShapeLook {
  LabelLook label;
  // The part must hold both state shapes (else the other one is merged back when present).
  bool bothShapes = true;
  // A picture fitted to the part takes rc1's width and height at rc2's left and top.
  bool fitSizeOfRc1 = false;
  // A part of many state shapes (the multi-state parts): every unit of the split part goes
  // back into it, and only the rebuilt state shape is placed.
  bool manyShapes = false;
};
void ApplyLabelToPart(vx::VxUnit& part, const StateLabel& label, const StateShapeLook& look);
// SHAPE<state>.PICTURE of the part placed against that state's rc2: over all of it (fit 1)
// or as 40 x 41 on the position grid with the margin (fit 0); another fit sets nothing.
void PlaceStatePicture(vx::VxUnit& part, int state, int fit, int position, int margin);
void RebuildPictureOf(GeneralPage& page, int state, int fit, int position, int margin, const StateShapeLook& look);
void RemovePictureOf(GeneralPage& page, int state, const StateShapeLook& look);

class TwoStatePage : public GeneralPage, public LabelLookOwner {
 public:
  TwoStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, std::span<const PageLine> lines,
               std::span<const PageCheck> checks, std::span<const AddressField> addresses, LabelLook labelLook);

  int State() const { return Member(kMemberState); }
  void ShowState0() { ShowState(0); }
  void ShowState1() { ShowState(1); }
  // The controls and the preview from the state's members.
  void LoadStateControls(int state);
  // A label text or a picture's place of one state (see StateLabel); a picture is placed
  // against its own state's rc2.
  void ApplyStateLabel(const StateLabel& label) override;
  // The picture on the engine's clipboard becomes the PICTURE of state tab - 2 (tab 2 or 3),
  // placed against that state's rc2: over all of it (fit 1) or as 40 x 41 on the position
  // grid with the margin (fit 0). The state's former picture goes. Nothing happens without
  // a picture on the clipboard or without both state shapes in the part (which would stay
  // in pieces); the part keeps its name, kind and list and is locked again afterwards.
  void RebuildStatePicture(int tab, int fit, int position, int margin) override;
  // State tab - 2 without its PICTURE; a state without one is regrouped unchanged.
  void RemoveStatePicture(int tab) override;

 protected:
  // The style list filled, the preview with its part (GeneralPage), the lines loaded, the
  // shown state drawn and its look in the controls. False when the preview has no part.
  bool OnInitDialog() override;
  // The state buttons as the shown state has them (no look loaded).
  void DrawStateButtons(int state);

 private:
  void ShowState(int state);
  void OnColor(const LookBinding& binding);
  void OnStyle();

  StateShapeLook look_;
};

}  // namespace kv::pages
