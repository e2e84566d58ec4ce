// The label page "标示" (dialog 435) of the two-state parts, page 1 of the sheets "位按钮"
// and "位指示灯": per state a text (font, size, colour, style, word spacing, position,
// margin, flash) and a picture (source, fit, position, margin), on four tabs " 状态0文本 ",
// " 状态1文本 ", " 状态0图片 ", " 状态1图片 ". Every change is drawn at once into page 0's
// preview through its label builder; the page writes lines 26 to 55 when page 0 applies
// the sheet, and checks both texts for line breaks then.
#pragma once
#include <string>

#include "editor/shell/frame/style_combos.h"
#include "pages/part_page.h"
#include "pages/two_state_page.h"

class QFont;
class QTabBar;

namespace vx {
class VxControl;
}

namespace kv::pages {

class CMark : public PartPage {
 public:
  enum Id {
    kIdTabs = 1176,
    kIdText = 1015,
    kIdSample = 1368,
    kIdFont = 1193,
    kIdSize = 1231,
    kIdColor = 1226,
    kIdFlash = 1029,
    kIdBold = 1031,
    kIdItalic = 1032,
    kIdUnderline = 1365,
    kIdStrike = 1366,
    kIdSpacing = 1227,
    kIdSpacingSpin = 1213,
    kIdMargin = 1229,
    kIdMarginSpin = 1214,
    kIdCopy = 1238,
    kIdGallery = 1234,
    kIdFile = 1235,
    kIdChoosePicture = 1240,
    kIdFit = 1237,
    kIdDeletePicture = 1293,
    kIdPicture0 = 1004,
    kIdPicture1 = 1002,
    kIdLineType = 1326,
    kIdLineTypeLabel = 1288,
  };
  // The position grid's radios, positions 0..8 row by row.
  static constexpr int kPositionIds[9] = {1145, 1017, 1018, 1019, 1052, 1044, 1045, 1046, 1047};

  // One state's record: its numbers are members State(s) + field; font name and text are
  // text members 2s and 2s + 1.
  enum LabelField {
    kFontSize,
    kTextColor,
    kFlash,
    kSpacing,
    kTextPosition,
    kTextMargin,
    kStyleBits,
    kReserved,
    kLineType,
    kSource,
    kFit,
    kPicturePosition,
    kPictureMargin,
    kFieldCount
  };
  static constexpr int FieldOf(int state, LabelField field) { return state * kFieldCount + field; }
  static constexpr int FontNameOf(int state) { return 2 * state; }
  static constexpr int TextOf(int state) { return 2 * state + 1; }

  explicit CMark(parts::PartPropertyImage& image);
  ~CMark() override;

  int Tab() const { return tab_; }
  // What the builder gets for a tab: the state's text values on a text tab; on a picture
  // tab its picture position, margin and fit with an empty text and font and zero size,
  // colour and spacing.
  StateLabel LabelFor(int tab) const;
  // Selects a tab as the user would.
  void SelectTab(int tab);
  // The picture preview of a state (1004 for state 0, 1002 for state 1); its one unit is
  // the state's picture.
  vx::VxControl& PicturePreview(int state) { return *pictures_[state]; }
  // What an outline from the appearance gallery gets for a state's text: the font, size,
  // colour, spacing, fit and margin as the controls stand (an empty font or size list
  // choosing entry 0 first), the state's own text, position and style values.
  StateLabel GalleryLabel(int state);
  // The tab bar shows the tab without telling the page.
  void ShowTabQuietly(int tab);

 protected:
  bool OnInitDialog() override;

 private:
  int StateOf(int tab) const { return tab % 2; }
  int Value(LabelField field) const { return Member(FieldOf(StateOf(tab_), field)); }
  void SetValue(LabelField field, int value) { SetMember(FieldOf(StateOf(tab_), field), value); }
  bool TextTab() const { return tab_ == 0 || tab_ == 1; }
  void ShowTabControls();
  void LoadTabControls();
  void CheckPosition(int position);
  void UpdateSampleText();
  void RefreshStateLook();
  void OnSelchangeTab();
  void OnChangeText();
  void OnChangeNumber(int id, int maximum);
  void OnFont();
  void OnSize();
  void OnStyleBit(int id, int bit);
  void OnPosition(int position);
  void OnCopyToOtherState();
  void PreparePicturePreviews();
  void OnChoosePicture();
  void OnDeletePicture();
  // Page 0 takes the picture just put on the clipboard into the current picture tab's state.
  void RefreshPictureLook();
  TwoStatePage* General() const;

  int tab_ = 0;
  bool initialised_ = false;
  QTabBar* tabs_ = nullptr;
  vx::VxControl* pictures_[2] = {nullptr, nullptr};
  ImageList lineTypes_;
};

}  // namespace kv::pages
