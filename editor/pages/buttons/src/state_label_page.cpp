// The label pages.
#include "pages/buttons/state_label_page.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QTabBar>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/font_kind.h"
#include "pages/galleries.h"
#include "pages/picture_file.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/spin_button.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = StateLabelPage;

namespace {

// OnSize stores the number shown in the row, not the row itself, so sizes can be added without
// changing stored parts.
constexpr int kSizes[] = {8, 10, 12, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128};
// The row of 12 in kSizes: 8 is row 0, 10 is row 1, 12 is row 2. It must move if a size is
// inserted before 12.
constexpr int kSizeTwelve = 2;
constexpr const char* kSampleText = "AaBb 示例";

// Shown on text tabs and hidden on picture tabs. The plain numbers are the captions for font,
// size, colour and spacing in LabelTemplate. The underline box is missing because its id comes
// from the form; ShowTabControls handles it separately.
constexpr int kTextControls[] = {I::kIdFont, I::kIdFlash, I::kIdColor, I::kIdSize, I::kIdSpacing, I::kIdSpacingSpin, I::kIdText,
                                 I::kIdSample, I::kIdBold, I::kIdItalic, I::kIdStrike,
                                 1222,         1223,       1224,        1225};
// The counterpart for picture tabs. Both previews are listed, and ShowTabControls then hides the
// one that belongs to the other state.
constexpr int kPictureControls[] = {I::kIdChoosePicture, I::kIdFit, I::kIdPicture1, I::kIdPicture0, I::kIdGallery,
                                    I::kIdFile,          1230,      1239,           1242,           I::kIdDeletePicture};

// Empty text or text without leading digits gives 0, so an empty edit counts as zero.
int Number(const std::string& text) { return std::atoi(text.c_str()); }

// Applied again each time this page calls Run or Design on a preview, not only when the dialog
// opens.
void SetPictureRange(vx::VxControl& preview) {
  preview.SetRange(0, 0);
  preview.SetRange(1, 0);
  preview.SetRange(2, 92);
  preview.SetRange(3, 74);
  preview.SetScrollBars(0);
}

}  // namespace

// Text and picture controls overlap on purpose: the text edit and the picture source frame both
// start at 10, 24. ShowTabControls decides which set is visible, so a new control in this area
// also belongs in kTextControls or kPictureControls. The position grid and the margin serve both
// kinds of tab.
ui::DialogTemplate StateLabelPage::LabelTemplate(int id, int width, int height, const Form& form) {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::Edit, I::kIdText, {10, 24, 120, 34}, "", cs::kMultiline | cs::kWantReturn | cs::kVScroll},
      {ControlKind::Static, I::kIdSample, {136, 24, 98, 34}, "", cs::kSunken},
      {ControlKind::Static, 1222, {10, 64, 30, 10}, "字体:"},
      {ControlKind::ComboBox, I::kIdFont, {42, 62, 90, 120}, ""},
      {ControlKind::Static, 1223, {136, 64, 30, 10}, "大小:"},
      {ControlKind::ComboBox, I::kIdSize, {168, 62, 40, 120}, ""},
      {ControlKind::Static, 1224, {10, 80, 30, 10}, "颜色:"},
      {ControlKind::ColorPicker, I::kIdColor, {42, 78, 44, 14}, ""},
      {ControlKind::CheckBox, I::kIdFlash, {96, 80, 38, 10}, "闪烁"},
      {ControlKind::CheckBox, I::kIdBold, {10, 96, 36, 10}, "粗体"},
      {ControlKind::CheckBox, I::kIdItalic, {48, 96, 36, 10}, "斜体"},
      {ControlKind::CheckBox, form.underline, {86, 96, 40, 10}, "下划线"},
      {ControlKind::CheckBox, I::kIdStrike, {128, 96, 40, 10}, "删除线"},
      {ControlKind::Static, 1225, {136, 80, 30, 10}, "字距:"},
      {ControlKind::Edit, I::kIdSpacing, {168, 78, 30, 12}, ""},
      {ControlKind::Static, I::kIdLineTypeLabel, {170, 96, 30, 10}, "线型:", cs::kHidden},
      {ControlKind::ComboBox, I::kIdLineType, {200, 94, 34, 120}, "", cs::kHidden},
      {ControlKind::GroupBox, 1242, {10, 24, 120, 70}, "图片来源"},
      {ControlKind::Radio, I::kIdGallery, {16, 36, 50, 10}, "系统图库", cs::kGroup},
      {ControlKind::Radio, I::kIdFile, {70, 36, 40, 10}, "文件"},
      {ControlKind::Button, I::kIdChoosePicture, {16, 52, 40, 16}, "..."},
      {ControlKind::CheckBox, I::kIdFit, {16, 74, 80, 10}, "配合物件大小"},
      {ControlKind::Button, I::kIdDeletePicture, {70, 52, 50, 16}, "删除图片"},
      {ControlKind::Static, 1230, {136, 24, 60, 10}, "图片:"},
      {ControlKind::GroupBox, 1239, {136, 34, 98, 60}, ""},
      {ControlKind::GroupBox, 1241, {10, 112, 120, 62}, "位置"},
      {ControlKind::Static, ui::kIdStatic, {136, 116, 30, 10}, "边距:"},
      {ControlKind::Edit, I::kIdMargin, {168, 114, 30, 12}, ""},
  };
  // The constructor attaches the copy handler under the same condition; the two tests must stay
  // alike.
  if (form.states == 2) c.push_back({ControlKind::Button, I::kIdCopy, {136, 150, 70, 16}, "复制到状态1"});
  // Lays out a grid of three by three, row by row. For p = 5 the column is 2 and the row 1, giving
  // x = 18 + 72 = 90, y = 124 + 16 = 140 and the caption 6. The stored position is p, one less
  // than the caption.
  for (int p = 0; p < 9; ++p)
    c.push_back({ControlKind::Radio, I::kPositionIds[p], {18 + 36 * (p % 3), 124 + 16 * (p / 3), 30, 10},
                 std::to_string(p + 1), p == 0 ? cs::kGroup : 0u});
  return {id, "标示", width, height, std::move(c)};
}

// Creates the tab bar and one preview for each state, then connects the controls. Handlers shared
// by both kinds of tab test TextTab() before storing, so that a text control can't write into a
// picture tab's fields, nor the reverse.
StateLabelPage::StateLabelPage(const Form& form, ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                     std::span<const PageLine> lines, std::span<const PageCheck> checks)
    : PartPage(std::move(dialogTemplate), image, lines, checks), form_(form) {
  tabs_ = new QTabBar();
  AddCustomControl(kIdTabs, tabs_, {7, 4, 227, 16});
  // Both on one spot; a picture tab shows its state's.
  for (int state = 0; state < form_.states; ++state) {
    pictures_[state] = new vx::VxControl();
    AddCustomControl(state == 0 ? kIdPicture0 : kIdPicture1, pictures_[state], {140, 40, 90, 50});
  }
  // Turns Qt's signal into a dialog command, so a tab change reaches OnSelchangeTab like any other
  // notification. Blocking the bar's signals, as ShowTabQuietly does, cuts this path.
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int) { SendCommand(kIdTabs, ui::Notify::SelChange); });
  OnNotify(kIdTabs, ui::Notify::SelChange, [this] { OnSelchangeTab(); });
  OnNotify(kIdText, ui::Notify::Changed, [this] { OnChangeText(); });
  OnNotify(kIdFont, ui::Notify::SelChange, [this] { OnFont(); });
  OnNotify(kIdSize, ui::Notify::SelChange, [this] { OnSize(); });
  OnCommand(kIdColor, [this] {
    if (TextTab()) SetValue(kTextColor, int32_t(ItemColor(kIdColor)));
    RefreshStateLook();
  });
  OnCommand(kIdFlash, [this] {
    if (TextTab()) SetValue(kFlash, ItemCheck(kIdFlash) != 0 ? 1 : 0);
  });
  OnCommand(kIdBold, [this] { OnStyleBit(kIdBold, 1); });
  OnCommand(kIdItalic, [this] { OnStyleBit(kIdItalic, 2); });
  OnCommand(form_.underline, [this] { OnStyleBit(form_.underline, 4); });
  OnCommand(kIdStrike, [this] { OnStyleBit(kIdStrike, 8); });
  OnNotify(kIdLineType, ui::Notify::SelChange, [this] {
    if (TextTab()) SetValue(kLineType, ItemSel(kIdLineType));
    RefreshStateLook();
  });
  for (int p = 0; p < 9; ++p) OnCommand(kPositionIds[p], [this, p] { OnPosition(p); });
  // The last argument is the largest value accepted: typing 25 gives 20 in the margin and 15 in
  // the spacing.
  OnNotify(kIdMargin, ui::Notify::Changed, [this] { OnChangeNumber(kIdMargin, 20); });
  OnNotify(kIdSpacing, ui::Notify::Changed, [this] { OnChangeNumber(kIdSpacing, 15); });
  OnCommand(kIdFit, [this] {
    if (TextTab()) return;
    SetValue(kFit, ItemCheck(kIdFit) != 0 ? 1 : 0);
    RefreshStateLook();
  });
  // The source is 0 for the gallery and 1 for a file; LoadTabControls reads it back with the same
  // meaning. This only records the choice, and OnChoosePicture fetches the picture.
  OnCommand(kIdGallery, [this] {
    if (!TextTab()) SetValue(kSource, 0);
  });
  OnCommand(kIdFile, [this] {
    if (!TextTab()) SetValue(kSource, 1);
  });
  if (form_.states == 2) OnCommand(kIdCopy, [this] { OnCopyToOtherState(); });
  OnCommand(kIdChoosePicture, [this] { OnChoosePicture(); });
  OnCommand(kIdDeletePicture, [this] { OnDeletePicture(); });
}

StateLabelPage::~StateLabelPage() = default;

// The page that draws the label is page 0 of the sheet. The result is null without a sheet or when
// page 0 is of another type, so callers test it.
LabelLookOwner* StateLabelPage::General() const {
  return Sheet() != nullptr ? dynamic_cast<LabelLookOwner*>(Sheet()->Page(0)) : nullptr;
}

// Lists and tabs come first, then the stored lines, then the controls that show them. initialised_
// is set near the end, so change handlers that run while the controls are being filled don't
// redraw the general page.
bool StateLabelPage::OnInitDialog() {
  PartPage::OnInitDialog();
  // Typed values go up to 20 for the margin; the buttons step within 0..15.
  const struct {
    int spin, edit;
    ui::DluRect place;
  } spins[] = {{kIdSpacingSpin, kIdSpacing, {198, 78, 10, 12}}, {kIdMarginSpin, kIdMargin, {198, 114, 10, 12}}};
  for (const auto& s : spins) ui::AddSpinButton(*this, s.spin, s.edit, 0, 15, s.place);
  ResetItemContent(kIdFont);
  // Stays -1 when the font is not in the list, which leaves no row selected until LoadTabControls
  // picks the stored font or the first row.
  int songti = -1;
  for (const std::string& name : FontNameList) {
    const int row = AddItemString(kIdFont, name);
    if (name == "宋体") songti = row;
  }
  SetItemSel(kIdFont, songti);
  ResetItemContent(kIdSize);
  for (int size : kSizes) AddItemString(kIdSize, std::to_string(size));
  if (auto* lineTypes = ItemAs<QComboBox>(kIdLineType)) FillLineTypeCombo(lineTypes_, lineTypes);
  // Qt makes the first tab added to an empty bar current and signals it, so OnSelchangeTab may run
  // here before the lines are loaded. The tab and its controls are set again below.
  for (const char* tab : form_.tabs) tabs_->addTab(ui::ToQString(tab));
  for (vx::VxControl* preview : pictures_) {
    if (preview == nullptr) continue;
    SetPictureRange(*preview);
    preview->raise();  // above the picture frame
  }
  LoadLines();
  PreparePicturePreviews();
  tab_ = 0;
  ShowTabControls();
  LoadTabControls();
  // LoadTabControls does not touch the position grid, so it is set separately here and in
  // OnSelchangeTab.
  CheckPosition(Value(kTextPosition));
  initialised_ = true;
  UpdateSampleText();
  return true;
}

// Goes through the tab bar's signal, so OnSelchangeTab follows. Selecting the tab that is already
// current sends no signal and changes nothing.
void StateLabelPage::SelectTab(int tab) { tabs_->setCurrentIndex(BarIndex(tab)); }

// Moves only the bar: with the signal blocked, tab_ and the controls keep their old state. The
// former blocking state is put back, so a caller that had already blocked the signals keeps them
// blocked.
void StateLabelPage::ShowTabQuietly(int tab) {
  const bool blocked = tabs_->blockSignals(true);
  tabs_->setCurrentIndex(BarIndex(tab));
  tabs_->blockSignals(blocked);
}

// Checks the texts as they stand in the page now. The lines are stored into a copy, so the
// caller's image stays unchanged whatever the result.
bool StateLabelPage::CheckTextsNow(const parts::PartPropertyImage& image) {
  auto lines = std::make_unique<parts::PartPropertyImage>(image);
  StoreLines(*lines);
  return CheckTexts(*lines);
}

// RefreshStateLook draws the tab in tab_, so tab_ is switched for the call and then restored. This
// works because text tabs have the number of their state. The text comes in as GBK; the edit takes
// UTF-8 and is updated only if it shows that state.
void StateLabelPage::SetStateText(int state, const std::string& text) {
  SetTextMember(TextOf(state), text);
  const int tab = tab_;
  tab_ = state;
  RefreshStateLook();
  tab_ = tab;
  if (tab_ == state) SetItemText(kIdText, gbk::ToUtf8(text));
}

// Starts from the stored members, then replaces font, size, colour, spacing, fit and margin with
// what the controls show now. Text, position and style bits stay as stored. An empty selection in
// the font or size list is first moved to row 0.
StateLabel StateLabelPage::GalleryLabel(int state) {
  for (int id : {kIdFont, kIdSize})
    if (ItemSel(id) < 0 && ItemCount(id) > 0) SetItemSel(id, 0);
  StateLabel label = LabelFor(state);
  label.fontName = ItemSel(kIdFont) >= 0 ? ItemString(kIdFont, ItemSel(kIdFont)) : "";
  label.fontSize = Number(ItemSel(kIdSize) >= 0 ? ItemString(kIdSize, ItemSel(kIdSize)) : "");
  label.textColor = int32_t(ItemColor(kIdColor));
  label.wordSpacing = Number(ItemText(kIdSpacing));
  label.fit = ItemCheck(kIdFit) != 0 ? 1 : 0;
  label.margin = Number(ItemText(kIdMargin));
  return label;
}

// Tabs 0 and 1 are the texts of states 0 and 1; the others are treated as pictures. Fields that
// don't apply, such as the fit of a text or the font of a picture, keep the defaults of
// StateLabel.
StateLabel StateLabelPage::LabelFor(int tab) const {
  const int s = StateOf(tab);
  auto f = [&](LabelField field) { return Member(FieldOf(s, field)); };
  StateLabel label;
  label.tab = tab;
  label.styleBits = f(kStyleBits);
  label.reserved = f(kReserved);
  label.lineType = f(kLineType);
  if (tab == 0 || tab == 1) {
    label.position = f(kTextPosition);
    label.fontName = gbk::ToUtf8(TextMember(FontNameOf(s)));
    label.fontSize = f(kFontSize);
    label.textColor = f(kTextColor);
    label.wordSpacing = f(kSpacing);
    label.margin = f(kTextMargin);
    label.text = TextMember(TextOf(s));
  } else {
    label.position = f(kPicturePosition);
    label.margin = f(kPictureMargin);
    label.fit = f(kFit);
  }
  return label;
}

void StateLabelPage::ShowTabControls() {
  const bool text = TextTab();
  for (int id : kTextControls) ShowItem(id, text);
  ShowItem(form_.underline, text);
  for (int id : kPictureControls) ShowItem(id, !text);
  if (!text) {
    // The template creates this pair hidden, and kTextControls leaves it out, so this method never
    // shows it. It only makes sure that it is gone on a picture tab.
    ShowItem(kIdLineType, false);
    ShowItem(kIdLineTypeLabel, false);
    // Only the tab's own state's picture shows.
    if (form_.states == 2) ShowItem(tab_ == 2 ? kIdPicture1 : kIdPicture0, false);
  }
}

void StateLabelPage::CheckPosition(int position) {
  // The grid's ids are not in order: the range runs from the lowest to the highest.
  const auto [low, high] = std::minmax_element(std::begin(kPositionIds), std::end(kPositionIds));
  // A position outside 0 to 8 passes 0 instead of the id of a grid button.
  CheckRadioButton(*low, *high, position >= 0 && position <= 8 ? kPositionIds[position] : 0);
}

// Fills the controls from the members of the current tab, so tab_ must be set before the call. The
// shared margin edit shows the text margin or the picture margin accordingly.
void StateLabelPage::LoadTabControls() {
  const int s = StateOf(tab_);
  if (TextTab()) {
    SetItemText(kIdText, gbk::ToUtf8(TextMember(TextOf(s))));
    // A negative result means the stored font is not in the list; the first row is shown instead,
    // or none if the list is empty.
    if (SelectFontEntry(*this, kIdFont, gbk::ToUtf8(TextMember(FontNameOf(s)))) < 0)
      SetItemSel(kIdFont, ItemCount(kIdFont) > 0 ? 0 : -1);
    // Starts from the row of 12 and moves only on an exact match: a stored 16 selects row 3, while
    // a stored 20 matches nothing and shows 12.
    int size = kSizeTwelve;
    for (int i = 0; i < ItemCount(kIdSize); ++i)
      if (ItemString(kIdSize, i) == std::to_string(Value(kFontSize))) size = i;
    SetItemSel(kIdSize, size);
    SetItemColor(kIdColor, draw::Color(Value(kTextColor)));
    CheckItem(kIdFlash, Value(kFlash) != 0 ? 1 : 0);
    CheckItem(kIdFit, Value(kFit) != 0 ? 1 : 0);
    // One bit for each style, with the same values as in the constructor: 5 is 1 + 4, so bold and
    // underline are ticked.
    const int bits = Value(kStyleBits);
    CheckItem(kIdBold, (bits & 1) != 0 ? 1 : 0);
    CheckItem(kIdItalic, (bits & 2) != 0 ? 1 : 0);
    CheckItem(form_.underline, (bits & 4) != 0 ? 1 : 0);
    CheckItem(kIdStrike, (bits & 8) != 0 ? 1 : 0);
    SetItemSel(kIdLineType, Value(kLineType));
    SetItemText(kIdSpacing, std::to_string(Value(kSpacing)));
    SetItemText(kIdMargin, std::to_string(Value(kTextMargin)));
    return;
  }
  // A picture tab has no text values, so the hidden text controls get neutral ones. Clearing the
  // edit can run OnChangeText, whose TextTab() test keeps the empty string out of the stored
  // label.
  SetItemText(kIdText, "");
  SetItemSel(kIdFont, ItemCount(kIdFont) > 0 ? 0 : -1);
  SetItemSel(kIdSize, kSizeTwelve);
  SetItemColor(kIdColor, 0);
  CheckItem(kIdFlash, 0);
  CheckItem(kIdFit, Value(kFit) != 0 ? 1 : 0);
  SetItemText(kIdSpacing, "0");
  SetItemText(kIdMargin, std::to_string(Value(kPictureMargin)));
  CheckRadioButton(kIdGallery, kIdFile, Value(kSource) == 0 ? kIdGallery : Value(kSource) == 1 ? kIdFile : 0);
}

// The sample shows font, style and text, but not the chosen size or colour: it is drawn at 24
// pixels throughout. Without a selected font it uses 宋体, and without text it shows kSampleText.
void StateLabelPage::UpdateSampleText() {
  QWidget* sample = Item(kIdSample);
  if (sample == nullptr) return;
  const int row = ItemSel(kIdFont);
  QFont font(ui::ToQString(row >= 0 ? ItemString(kIdFont, row) : std::string("宋体")));
  font.setPixelSize(24);
  font.setBold(ItemCheck(kIdBold) != 0);
  font.setItalic(ItemCheck(kIdItalic) != 0);
  font.setUnderline(ItemCheck(form_.underline) != 0);
  font.setStrikeOut(ItemCheck(kIdStrike) != 0);
  sample->setFont(font);
  const std::string text = ItemText(kIdText);
  SetItemText(kIdSample, text.empty() ? kSampleText : text);
}

// Most edits end here: the handlers store into the members first, then this builds the label from
// them and hands it to the general page. Calling it before storing would draw the old value.
void StateLabelPage::RefreshStateLook() {
  if (!initialised_ || ItemSel(kIdFont) < 0) return;
  UpdateSampleText();
  if (LabelLookOwner* general = General()) general->ApplyStateLabel(LabelFor(tab_));
}

void StateLabelPage::OnSelchangeTab() {
  // Set before everything else, because TextTab, Value and StateOf all work from tab_. The bar's
  // index is converted first, as it need not equal the tab number.
  tab_ = TabOfBar(tabs_->currentIndex());
  ShowTabControls();
  CheckPosition(TextTab() ? Value(kTextPosition) : Value(kPicturePosition));
  // Tabs 0 and 2 belong to state 0, so their button copies to state 1; tabs 1 and 3 copy to state
  // 0.
  if (form_.states == 2) SetItemText(kIdCopy, tab_ == 0 || tab_ == 2 ? "复制到状态1" : "复制到状态0");
  LoadTabControls();
  UpdateSampleText();
}

void StateLabelPage::OnChangeText() {
  // The shortened text comes back through this handler and is the state's text.
  if (CutIllegalCharacters(kIdText)) return;
  const std::string text = ItemText(kIdText);
  if (TextTab()) SetTextMember(TextOf(StateOf(tab_)), gbk::FromUtf8(text));
  RefreshStateLook();
}

// Each correction writes the edit and returns, and the call it causes stores the value. With a
// maximum of 20, "25a" becomes "25", then "20", and only the third call stores 20. Storing before
// the correction would let the larger number into the part.
void StateLabelPage::OnChangeNumber(int id, int maximum) {
  std::string text = ItemText(id);
  if (!text.empty() && (text.back() < '0' || text.back() > '9')) {
    text.pop_back();
    SetItemText(id, text);  // back through this handler
    return;
  }
  const int number = Number(text);
  const int value = std::clamp(number, 0, maximum);
  if (value != number) {
    SetItemText(id, std::to_string(value));
    return;
  }
  if (id == kIdMargin) {
    SetValue(TextTab() ? kTextMargin : kPictureMargin, value);
    RefreshStateLook();
    return;
  }
  if (TextTab()) SetValue(kSpacing, value);
  // An emptied spacing edit has already stored 0, but the look is not redrawn until a digit is
  // typed. The margin above redraws even when empty.
  if (!text.empty()) RefreshStateLook();
}

void StateLabelPage::OnFont() {
  UpdateSampleText();
  if (TextTab()) {
    const int row = std::max(0, ItemSel(kIdFont));
    // With no row selected, the first font is stored. The list holds UTF-8 and the member GBK.
    SetTextMember(FontNameOf(StateOf(tab_)), gbk::FromUtf8(ItemString(kIdFont, row)));
  }
  RefreshStateLook();
}

void StateLabelPage::OnSize() {
  if (ItemSel(kIdSize) < 0) SetItemSel(kIdSize, 0);
  if (TextTab()) SetValue(kFontSize, Number(ItemString(kIdSize, ItemSel(kIdSize))));
  RefreshStateLook();
}

// Changes one bit and keeps the others: with 5 stored, unticking underline (4) leaves 1, which is
// bold alone.
void StateLabelPage::OnStyleBit(int id, int bit) {
  if (TextTab()) SetValue(kStyleBits, ItemCheck(id) != 0 ? (Value(kStyleBits) | bit) : (Value(kStyleBits) & ~bit));
  RefreshStateLook();
}

// Text and picture each have a position of their own, so moving one leaves the other in place.
void StateLabelPage::OnPosition(int position) {
  SetValue(TextTab() ? kTextPosition : kPicturePosition, position);
  RefreshStateLook();
}

// Copies the current tab's settings to the same kind of tab in the other state. 1 - from is valid
// only with two states, and the constructor attaches this handler only then.
void StateLabelPage::OnCopyToOtherState() {
  const int from = StateOf(tab_), to = 1 - from;
  if (TextTab()) {
    for (LabelField f : {kTextPosition, kTextMargin, kFontSize, kTextColor, kSpacing, kFlash, kStyleBits, kReserved, kLineType})
      SetMember(FieldOf(to, f), Member(FieldOf(from, f)));
    SetTextMember(TextOf(to), TextMember(TextOf(from)));
    SetTextMember(FontNameOf(to), TextMember(FontNameOf(from)));
    // The other state's look, drawn with the tab set to it for the time of the refresh.
    const int tab = tab_;
    tab_ = to;
    RefreshStateLook();
    tab_ = tab;
    return;
  }
  // These fields are copied before the test for a picture, so they reach the other state even when
  // the message below ends the method.
  for (LabelField f : {kPicturePosition, kPictureMargin, kFit, kSource}) SetMember(FieldOf(to, f), Member(FieldOf(from, f)));
  vx::VxSheet* sheet = pictures_[from]->ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) {
    ShowShellMessage("没有选择图片，复制无效!", mb::kOk | mb::kIconExclamation);
    return;
  }
  ClipboardKeeper keeper;
  // The clipboard copy takes the selection, so exactly the first unit is selected before it and
  // the selection is cleared again afterwards.
  sheet->ClearSelection();
  sheet->Select(sheet->UnitAt(0));
  pictures_[from]->CopyToClipboard();
  sheet->ClearSelection();
  vx::VxControl& other = *pictures_[to];
  other.Design(u"");
  SetPictureRange(other);
  other.PasteFromClipboard();
  if (vx::VxUnit* copy = PreviewPart(other)) {
    Unlock(*copy);
    // Top and left are literals here, while PreparePicturePreviews and OnChoosePicture use
    // kPreviewTop and kPreviewLeft. A change of place has to cover both.
    copy->put_Top(-2);
    copy->put_Left(8);
    copy->put_Width(kPreviewWidth);
    copy->put_Height(kPreviewHeight);
    Lock(*copy);
    other.ActiveSheet()->ClearSelection();
  }
  const int tab = tab_;
  // Picture tabs are numbered state + 2, so state 1 is tab 3. RefreshPictureLook takes the
  // position from that tab's member and the fit and margin from the controls, which still show the
  // source state; the members hold the same values after the copy above.
  tab_ = to + 2;
  RefreshPictureLook();
  tab_ = tab;
}

// Each preview starts as a copy of the part selected in the view and is stripped to one state's
// picture. The first split separates the shapes, the other state's shape is deleted, the second
// split opens the remaining one, and everything not named PICTURE goes. A state whose preview is
// empty is skipped and the loop carries on.
void StateLabelPage::PreparePicturePreviews() {
  if (g_pSmView == nullptr) return;
  for (int state = 0; state < form_.states; ++state) {
    vx::VxControl& preview = *pictures_[state];
    preview.Run(u"");
    SetPictureRange(preview);
    g_pSmView->CopySelectionToPreview(preview);
    vx::VxSheet* sheet = preview.ActiveSheet();
    vx::VxDocument* document = preview.Document();
    if (sheet == nullptr || document == nullptr || sheet->UnitCount() == 0) continue;
    // SplitElement is given no unit, so the one to split must be the only one selected. It is
    // unlocked first.
    auto splitFirst = [&] {
      Unlock(*sheet->UnitAt(0));
      sheet->ClearSelection();
      sheet->Select(sheet->UnitAt(0));
      document->SplitElement();
    };
    splitFirst();
    // The preview of state 0 drops SHAPE1 and that of state 1 drops SHAPE0.
    const std::u16string otherShape = state == 0 ? u"SHAPE1" : u"SHAPE0";
    if (vx::VxUnit* other = sheet->UnitByName(otherShape)) {
      Unlock(*other);
      sheet->ClearSelection();
      sheet->Select(other);
      preview.DeleteSelection();
    }
    if (sheet->UnitCount() == 0) continue;
    splitFirst();
    sheet->ClearSelection();
    // The units are only selected in this loop and deleted together afterwards. Deleting inside it
    // would shift the indices and skip units.
    for (int i = 0; i < sheet->UnitCount(); ++i)
      if (vx::VxUnit* unit = sheet->UnitAt(i); unit->Name() != u"PICTURE") {
        Unlock(*unit);
        sheet->Select(unit);
      }
    if (!sheet->Selection().empty()) preview.DeleteSelection();
    if (vx::VxUnit* picture = PreviewPart(preview)) {
      // A two-state page tells its pictures from the part's own.
      if (form_.states == 2) picture->SetName(u"NEWPICTURE");
      picture->put_Top(kPreviewTop);
      picture->put_Left(kPreviewLeft);
      picture->put_Width(kPreviewWidth);
      picture->put_Height(kPreviewHeight);
      Lock(*picture);
    }
    sheet->ClearSelection();
  }
}

// Gallery and file differ only in how the picture gets into the preview; size, lock, clipboard and
// redraw are common to both. The source is taken from the radio buttons, and with neither checked
// nothing happens.
void StateLabelPage::OnChoosePicture() {
  if (TextTab()) return;
  vx::VxControl& preview = *pictures_[StateOf(tab_)];
  ClipboardKeeper keeper;
  if (ItemCheck(kIdGallery) != 0) {
    // Returning before Run means that a cancelled gallery leaves the present picture in the
    // preview. The file branch likewise loads the file before it touches the preview.
    if (!RunPictureGallery(this)) return;
    preview.Run(u"");
    preview.PasteFromClipboard();
    SetPictureRange(preview);
    vx::VxUnit* picture = PreviewPart(preview);
    if (picture == nullptr) return;
    picture->put_Top(kPreviewTop);
    picture->put_Left(kPreviewLeft);
  } else if (ItemCheck(kIdFile) != 0) {
    const std::string path = ChoosePictureFile();
    PictureFile chosen;
    if (path.empty() || !LoadPictureFile(path, chosen)) return;
    // Remembered only after the file has loaded, so a failed choice keeps the former path.
    g_pictureFilePath = path;
    preview.Run(u"");
    SetPictureRange(preview);
    // A file has no unit of its own, so a rectangle is created to carry it. PutPictureFile takes
    // over the loaded data, and chosen must not be used after that.
    vx::VxUnit* picture = vx::VxCreateUnit(*preview.Document(), preview.ActiveSheet(), u"Rect", 29, 16, 80, 82);
    if (picture == nullptr) return;
    parts::SetPropertyByPath(*picture, "Pattern", int32_t{254});
    parts::SetPropertyByPath(*picture, "LineType", int32_t{0});
    PutPictureFile(*picture, std::move(chosen));
  } else {
    return;
  }
  vx::VxUnit* picture = PreviewPart(preview);
  picture->put_Width(kPreviewWidth);
  picture->put_Height(kPreviewHeight);
  Lock(*picture);
  vx::VxSheet* sheet = preview.ActiveSheet();
  sheet->ClearSelection();
  sheet->Select(picture);
  // The picture goes on the clipboard in its final size, before RefreshPictureLook runs.
  // OnCopyToOtherState also has its picture there by that time, so keep this order.
  preview.CopyToClipboard();
  sheet->ClearSelection();
  RefreshPictureLook();
}

// Removes the picture from the preview first and then from the general page. An empty preview
// gives the form's message for that state and changes nothing. Without a general page only the
// preview is cleared.
void StateLabelPage::OnDeletePicture() {
  if (tab_ != 2 && tab_ != 3) return;
  vx::VxControl& preview = *pictures_[StateOf(tab_)];
  vx::VxSheet* sheet = preview.ActiveSheet();
  if (sheet == nullptr || sheet->UnitCount() == 0) {
    ShowShellMessage(form_.noPicture[StateOf(tab_)],
                     mb::kOk | mb::kIconExclamation);
    return;
  }
  vx::VxUnit* picture = sheet->UnitAt(0);
  sheet->ClearSelection();
  sheet->Select(picture);
  Unlock(*picture);
  preview.DeleteSelection();
  LabelLookOwner* general = General();
  if (general == nullptr) return;
  general->RemoveStatePicture(tab_);
  // The bit button shows the state whose picture went; the lamp keeps its shown state.
  if (auto* twoState = dynamic_cast<TwoStatePage*>(general); twoState != nullptr && g_currentKind == 1)
    tab_ == 2 ? twoState->ShowState0() : twoState->ShowState1();
}

// Works on tab_, so a caller that means another state must switch it first. Text tabs are ignored.
// The position comes from the member, fit and margin from the controls, and an empty margin counts
// as 0.
void StateLabelPage::RefreshPictureLook() {
  LabelLookOwner* general = General();
  if (general == nullptr || (tab_ != 2 && tab_ != 3)) return;
  general->RebuildStatePicture(tab_, ItemCheck(kIdFit) != 0 ? 1 : 0, Value(kPicturePosition), Number(ItemText(kIdMargin)));
}

}  // namespace kv::pages
