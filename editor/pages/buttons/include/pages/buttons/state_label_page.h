// A label page "标示", page 1 of a button's or lamp's sheet: per state a text (font, size,
// colour, style, word spacing, position, margin, flash) and a picture (source, fit,
// position, margin), a text tab and a picture tab per state. Every change is drawn at once
// into page 0's preview through its label builders (LabelLookOwner); the page writes its
// lines when page 0 applies the sheet, and checks the texts for line breaks then.
//
// The page's tab is the builders' label tab: 0 and 1 the texts of states 0 and 1, 2 and 3
// their pictures; a single-state page shows tabs 0 and 2 as its tabs "文本" and "图片".
#pragma once
#include <span>
#include <string>

#include "pages/part_page.h"
#include "pages/two_state_page.h"
#include "widgets/style_combos.h"

class QFont;
class QTabBar;

namespace vx {
class VxControl;
}

namespace kv::pages {

class StateLabelPage : public PartPage {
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

  // What sets the page's dialogs apart.
  struct Form {
    int states;     // 1 or 2
    int underline;  // the id of the underline box
    std::span<const char* const> tabs;
    // The delete button's message for a state without a picture.
    const char* noPicture[2];
  };
  ~StateLabelPage() override;

  int Tab() const { return tab_; }
  // What the builder gets for a tab: the state's text values on a text tab; on a picture
  // tab its picture position, margin and fit with an empty text and font and zero size,
  // colour and spacing.
  StateLabel LabelFor(int tab) const;
  // Selects a tab of the tab bar as the user would.
  void SelectTab(int tab);
  // The picture preview of a state (1004 for state 0, 1002 for state 1); its one unit is
  // the state's picture. A single-state page has the first only.
  vx::VxControl& PicturePreview(int state) { return *pictures_[state]; }
  // What an outline from the appearance gallery gets for a state's text: the font, size,
  // colour, spacing, fit and margin as the controls stand (an empty font or size list
  // choosing entry 0 first), the state's own text, position and style values.
  StateLabel GalleryLabel(int state);
  // The tab bar shows the tab without telling the page.
  void ShowTabQuietly(int tab);
  // The page's text checks run now, on its lines as they would be written over `image`;
  // for a general page that checks the label before its other entries.
  bool CheckTextsNow(const parts::PartPropertyImage& image);
  // A state's text (GBK) set from outside: the record, the general page's preview and, on
  // that state's text tab, the text edit.
  void SetStateText(int state, const std::string& text);

 protected:
  StateLabelPage(const Form& form, ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
            std::span<const PageLine> lines, std::span<const PageCheck> checks);
  // The dialog of a label page (its ids as the enumeration has them).
  static ui::DialogTemplate LabelTemplate(int id, int width, int height, const Form& form);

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
  LabelLookOwner* General() const;
  // The tab bar's index of a label tab, and back.
  int BarIndex(int tab) const { return form_.states == 1 && tab >= 2 ? 1 : tab; }
  int TabOfBar(int index) const { return form_.states == 1 && index == 1 ? 2 : index; }

  const Form& form_;
  int tab_ = 0;
  bool initialised_ = false;
  QTabBar* tabs_ = nullptr;
  vx::VxControl* pictures_[2] = {nullptr, nullptr};
  ImageList lineTypes_;
};

}  // namespace kv::pages
