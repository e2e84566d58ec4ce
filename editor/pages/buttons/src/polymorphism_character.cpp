// The text page of the multi-state sheets.
#include "pages/buttons/polymorphism_character.h"

#include "common/gbk.h"
#include "engine/api/model.h"
#include "pages/font_kind.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using C = CPolymorphismCharacter;

namespace {

// Edits the text and text style of each state. A click in the list loads that state's record into
// the controls and moves the whole sheet to it. The edit handlers store the new value in
// StateTextTable and then bring the state's shape in the preview up to date, reaching the part
// through the general page. filling_ marks the times when code itself sets the text field, so that
// OnText does not take this for typing.
struct SpacingField {
  int edit;
  const char* message;
  const char* path;
};
// The last entry is appended to a path such as "SHAPE3.txt1." to name the property that the field
// sets.
constexpr SpacingField kSpacings[] = {
    {C::kIdMargin, "请在0-10之间输入一整数：\n\n文字页面-边距", "border"},
    {C::kIdLineSpacing, "请在0-10之间输入一整数：\n\n行距", "LineInterval"},
    {C::kIdWordSpacing, "请在0-10之间输入一整数：\n\n字距", "WordInterval"},
};

// Returns a reference so that the caller can assign through it. Any id other than margin or line
// spacing means word spacing, so only ids from kSpacings belong here.
int32_t& SpacingOf(StateTextRecord& record, int edit) {
  return edit == C::kIdMargin ? record.margin : edit == C::kIdLineSpacing ? record.lineSpacing : record.wordSpacing;
}

ui::DialogTemplate CharacterTemplate() {
  std::vector<ui::ControlSpec> c = {
      {ControlKind::Grid, C::kIdStates, {7, 7, 90, 180}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 4, 130, 92}, "属性"},
      {ControlKind::Static, ui::kIdStatic, {110, 18, 30, 10}, "边距："},
      {ControlKind::Edit, C::kIdMargin, {142, 16, 24, 12}, ""},
      {ControlKind::ComboBox, C::kIdSize, {180, 16, 48, 120}, ""},
      {ControlKind::Static, ui::kIdStatic, {110, 36, 30, 10}, "颜色："},
      {ControlKind::ColorPicker, C::kIdColour, {142, 34, 44, 14}, ""},
      {ControlKind::Static, ui::kIdStatic, {110, 56, 30, 10}, "行距："},
      {ControlKind::Edit, C::kIdLineSpacing, {142, 54, 24, 12}, ""},
      {ControlKind::Static, ui::kIdStatic, {110, 74, 30, 10}, "字距："},
      {ControlKind::Edit, C::kIdWordSpacing, {142, 72, 24, 12}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 100, 130, 46}, "位置"},
      {ControlKind::Edit, C::kIdText, {104, 150, 130, 40}, "", cs::kMultiline | cs::kVScroll},
  };
  // Nine radios in three rows of three: k = 5 is column 2, row 1, so left is 112 + 80 = 192 and
  // top is 110 + 11 = 121. Only the first starts a group, which keeps the nine together.
  for (int k = 0; k < 9; ++k)
    c.push_back({ControlKind::Radio, C::kAlignIds[k], {112 + 40 * (k % 3), 110 + 11 * (k / 3), 36, 10}, "",
                 k == 0 ? cs::kGroup : 0u});
  return {254, "文字", 241, 200, std::move(c)};
}

}  // namespace

CPolymorphismCharacter::CPolymorphismCharacter(parts::PartPropertyImage& image)
    : StateListPage(CharacterTemplate(), image, kIdStates, "文本") {
  AddCustomControl(kIdMarginSpin, new ui::SpinButton(), {166, 16, 10, 12});
  AddCustomControl(kIdLineSpacingSpin, new ui::SpinButton(), {166, 54, 10, 12});
  AddCustomControl(kIdWordSpacingSpin, new ui::SpinButton(), {166, 72, 10, 12});
  OnCommand(kIdStates, [this] { OnStateClicked(); });
  // Capturing f by reference holds up after the loop, because it names an element of kSpacings,
  // which lives as long as the program.
  for (const SpacingField& f : kSpacings) CheckOnLeaving(f.edit, [this, &f] { return OnSpacing(f.edit); });
  OnNotify(kIdSize, ui::Notify::SelChange, [this] { OnSize(); });
  OnCommand(kIdColour, [this] { OnColour(); });
  // Radios count from 0 but stored alignments from 1, so the last radio stores 9.
  for (int k = 0; k < 9; ++k) OnCommand(kAlignIds[k], [this, k] { OnAlign(k + 1); });
  OnNotify(kIdText, ui::Notify::Changed, [this] { OnText(); });
}

bool CPolymorphismCharacter::OnInitDialog() {
  PartPage::OnInitDialog();
  for (const auto& [edit, spin] : {std::pair{kIdMargin, kIdMarginSpin}, std::pair{kIdLineSpacing, kIdLineSpacingSpin},
                                  std::pair{kIdWordSpacing, kIdWordSpacingSpin}})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) {
      s->SetBuddy(ItemAs<QLineEdit>(edit));
      s->SetRange(0, 10);
    }
  ResetItemContent(kIdSize);
  // The sizes have to be in the combo before ShowStateRecords selects one of its rows.
  for (int size : kTextFontSizes) AddItemString(kIdSize, std::to_string(size));
  SetUpStateList();
  int count = 0;
  // The count comes from the part's line, not from the owner's field. If the line is no plain
  // number, count stays 0 and the list has only its header.
  DigitsValue(Image()[size_t(kMultiStateLines.count)], &count);
  RefillStates(std::clamp(count, 0, kStateRecords), State());
  ShowStateRecords(State());
  return true;
}

// The records hold GBK text, while the grid is given UTF-8.
void CPolymorphismCharacter::RefillStates(int count, int current) {
  FillStateList(count, current, [](int s) { return gbk::ToUtf8(StateTextTable[size_t(s)].text); });
}

void CPolymorphismCharacter::ShowStateRecords(int state) {
  if (state < 0 || state >= kStateRecords) return;
  if (auto* grid = ItemAs<ui::Grid>(kIdStates)) grid->SetRow(RowOf(state));
  const StateTextRecord& record = StateTextTable[size_t(state)];
  SetItemText(kIdMargin, std::to_string(record.margin));
  SetItemSel(kIdSize, TextSizeRow(record.fontSize));
  SetItemColor(kIdColour, draw::Color(uint32_t(record.fontColor)));
  SetItemText(kIdLineSpacing, std::to_string(record.lineSpacing));
  SetItemText(kIdWordSpacing, std::to_string(record.wordSpacing));
  // Without the flag, merely showing a state would run OnText, which writes the text back to the
  // record and calls SetStateVisible.
  filling_ = true;
  SetItemText(kIdText, gbk::ToUtf8(record.text));
  filling_ = false;
  // An alignment outside 1 to 9 leaves the radios as they were.
  if (record.alignment >= 1 && record.alignment <= 9)
    for (int k = 0; k < 9; ++k) CheckItem(kAlignIds[k], k + 1 == record.alignment ? 1 : 0);
}

// The focus moves to the text only for a real state, so a selected header row changes nothing.
void CPolymorphismCharacter::OnStateClicked() {
  if (ShowClickedState() >= 0) FocusItem(kIdText);
}

// Returns false only when the entry is refused; with no owner the field is let go unchecked.
bool CPolymorphismCharacter::OnSpacing(int edit) {
  const SpacingField* field = nullptr;
  for (const SpacingField& f : kSpacings)
    if (f.edit == edit) field = &f;
  MultiStatePage* owner = Owner();
  if (field == nullptr || owner == nullptr) return true;
  int value = 0;
  const std::string text = ItemText(edit);
  // Only the leading digits count: "7mm" is read as 7, while "mm" or an empty field leaves nothing
  // and is refused. The upper limit is 10 for all three fields.
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  if (!DigitsValue(text.substr(0, digits), &value) || value > 10) {
    Dialogs().MessageBox(field->message, owner->Caption(), mb::kOk | mb::kIconExclamation);
    FocusAndSelect(edit);
    return false;
  }
  const int state = State();
  // Stored before the part is looked up, so the value is kept even when there is no preview to
  // change.
  SpacingOf(StateTextTable[size_t(state)], edit) = value;
  vx::VxUnit* part = owner->Part();
  if (part == nullptr) return true;
  const std::string text1 = "SHAPE" + std::to_string(state) + ".txt1.";
  parts::SetPropertyByPath(*part, text1 + field->path, int32_t(value));
  // The preview only: the record keeps its margin.
  if (edit == kIdLineSpacing) parts::SetPropertyByPath(*part, text1 + "border", int32_t(0));
  return true;
}

void CPolymorphismCharacter::OnSize() {
  // With no row selected the index is below 0, and the clamp then takes the first size.
  const int row = std::clamp(ItemSel(kIdSize), 0, int(std::size(kTextFontSizes)) - 1);
  const int size = kTextFontSizes[size_t(row)];
  const int state = State();
  StateTextTable[size_t(state)].fontSize = size;
  if (MultiStatePage* owner = Owner(); owner != nullptr && owner->Part() != nullptr)
    parts::SetPropertyByPath(*owner->Part(), "SHAPE" + std::to_string(state) + ".txt1.fontsize", int32_t(size));
}

// The record takes the colour first; the shape follows only if the owner has a part.
void CPolymorphismCharacter::OnColour() {
  const int32_t colour = int32_t(ItemColor(kIdColour));
  const int state = State();
  StateTextTable[size_t(state)].fontColor = colour;
  if (MultiStatePage* owner = Owner(); owner != nullptr && owner->Part() != nullptr)
    parts::SetPropertyByPath(*owner->Part(), "SHAPE" + std::to_string(state) + ".txt1.fontcolor", colour);
}

// The record is set here and the shape by the owner, which applies the alignment to its current
// state.
void CPolymorphismCharacter::OnAlign(int alignment) {
  StateTextTable[size_t(State())].alignment = alignment;
  if (MultiStatePage* owner = Owner()) owner->ApplyStateTextAlign(alignment);
}

void CPolymorphismCharacter::OnText() {
  if (filling_) return;
  // Cutting characters changes the field from within its own change handler, and the flag keeps
  // that from starting this handler again.
  filling_ = true;
  const bool cut = CutIllegalCharacters(kIdText);
  filling_ = false;
  if (cut) return;
  MultiStatePage* owner = Owner();
  if (owner == nullptr) return;
  const int state = State();
  const std::string text = ItemText(kIdText);
  SetRowText(state, text);
  // Has to come before SetStateVisible, which applies the record to the shape; the other way round
  // the preview would show the previous text.
  StateTextTable[size_t(state)].text = gbk::FromUtf8(text);
  owner->SetStateVisible(state);
}

}  // namespace kv::pages
