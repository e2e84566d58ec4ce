// The weekday display's general and text pages.
#include "pages/text/weekday_pages.h"

#include <algorithm>

#include <QLineEdit>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "pages/buttons/multistate_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

// Both weekday pages work on this one array: the display page fills it on opening and stores it on
// OK, and the text page edits it in between. The index is the state number shown in the field.
std::array<WeekdayTextStyle, kWeekdays> g_weekdayStyles;

using ui::ControlKind;
namespace cs = ui::cs;
using W = CWeekdayDisplay;
using WC = CWeekdayCharacter;

namespace {

// The texts and styles of the days are left out here because OnInitDialog and StoreLines move them
// by kFirstTextLine and kFirstStyleLine.
constexpr PageLine kWeekdayLines[] = {
    {0, LineForm::kText, W::kIdName},
    {1, LineForm::kMember, W::kShownState},
    {2, LineForm::kMember, W::kBorder},
    {3, LineForm::kMember, W::kPatternColour},
    {4, LineForm::kMember, W::kBack},
    {5, LineForm::kChoice, W::kIdPattern},
    {62, LineForm::kZero, 0, 18},
};

constexpr const char* kWeekdayCaption = "周日显示";

// One row describes a spacing field completely, so OnSpacing can serve margin, line spacing and
// word spacing alike. The member pointer says which field of the day's style receives the value.
struct WeekdaySpacing {
  int edit;
  const char* message;
  const char* path;
  int32_t WeekdayTextStyle::*field;
};
// The limit 10 in these messages is repeated in OnSpacing and in the spin ranges of OnInitDialog,
// so the three change together.
constexpr WeekdaySpacing kWeekdaySpacings[] = {
    {WC::kIdMargin, "请在0-10之间输入一整数：\n\n边距", "border", &WeekdayTextStyle::margin},
    {WC::kIdLineSpacing, "请在0-10之间输入一整数：\n\n行距", "LineInterval", &WeekdayTextStyle::lineSpacing},
    {WC::kIdWordSpacing, "请在0-10之间输入一整数：\n\n字距", "WordInterval", &WeekdayTextStyle::wordSpacing},
};

ui::DialogTemplate WeekdayTemplate() { return {237, "一般", 241, 110, StateTextLookPage::LookControls()}; }

ui::DialogTemplate WeekdayTextTemplate() {
  std::vector<ui::ControlSpec> c = StateTextListPage::TextControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {104, 44, 30, 10}, "边距："},
      {ControlKind::Edit, WC::kIdMargin, {142, 42, 24, 12}, "", cs::kNumber},
      {ControlKind::CheckBox, WC::kIdBlink, {190, 42, 40, 12}, "闪烁"},
      {ControlKind::Static, ui::kIdStatic, {104, 62, 30, 10}, "行距："},
      {ControlKind::Edit, WC::kIdLineSpacing, {142, 60, 24, 12}, "", cs::kNumber},
      {ControlKind::Static, ui::kIdStatic, {104, 80, 30, 10}, "字距："},
      {ControlKind::Edit, WC::kIdWordSpacing, {142, 78, 24, 12}, "", cs::kNumber},
      {ControlKind::GroupBox, ui::kIdStatic, {104, 96, 130, 50}, "位置"}};
  c.insert(c.end(), std::begin(own), std::end(own));
  // The radio buttons fill three rows of three: k = 5 lands at x 192, y 119, at the right of the
  // middle row. Only the first carries kGroup, which makes the nine one group where a choice
  // clears the others.
  for (int k = 0; k < 9; ++k)
    c.push_back({ControlKind::Radio, WC::kAlignIds[k], {112 + 40 * (k % 3), 108 + 11 * (k / 3), 36, 10}, "",
                 k == 0 ? cs::kGroup : 0u});
  return {236, "文字", 241, 200, std::move(c)};
}

}  // namespace

// The two empty lists stand for checks and addresses: this page has no address field.
CWeekdayDisplay::CWeekdayDisplay(parts::PartPropertyImage& image)
    : StateTextLookPage(WeekdayTemplate(), image, kWeekdayLines, {}, {}, kWeekdayCaption) {}

// All styles are read before OpenStateLook, so the array belongs to this part even if the page
// does not load.
bool CWeekdayDisplay::OnInitDialog() {
  for (int d = 0; d < kWeekdays; ++d) {
    WeekdayTextStyle& s = g_weekdayStyles[size_t(d)];
    // Seven lines make up a day's style, so day 2 starts at kFirstStyleLine + 14. The order of the
    // fields must stay the same as in StoreLines.
    const int line = kFirstStyleLine + 7 * d;
    s.text = Image()[size_t(kFirstTextLine + d)];
    s.margin = LineNumber(line);
    s.fontSize = LineNumber(line + 1);
    s.colour = LineNumber(line + 2);
    s.blink = LineNumber(line + 3);
    s.alignment = LineNumber(line + 4);
    s.lineSpacing = LineNumber(line + 5);
    s.wordSpacing = LineNumber(line + 6);
  }
  if (!OpenStateLook()) return true;
  SetStateRange(0, kWeekdays - 1);
  // The page is not ready yet, so this text raises no check and the preview is called directly.
  // The state was already clamped to the records by OpenStateLook.
  SetItemText(kIdState, std::to_string(CurrentState()));
  PreviewState(CurrentState());
  SetReady();
  return true;
}

// Margin, alignment and spacings come from the day's own style here, while a message state has
// fixed values for its border and alignment.
void CWeekdayDisplay::PreviewState(int state) {
  vx::VxUnit* part = Part();
  if (part == nullptr || state < 0 || state >= kWeekdays) return;
  const WeekdayTextStyle& s = g_weekdayStyles[size_t(state)];
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(s.text));
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.border", s.margin);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontsize", s.fontSize);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontcolor", s.colour);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.TextAlign", s.alignment);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.LineInterval", s.lineSpacing);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.WordInterval", s.wordSpacing);
}

// A state out of range is ignored without a correction, since the number of days is fixed and
// OnStateChange has already refused larger numbers with a message.
void CWeekdayDisplay::ShowState(int state) {
  if (state < 0 || state >= kWeekdays) return;
  SetCurrentState(state);
  PreviewState(state);
}

void CWeekdayDisplay::OnStateChange() {
  // The copy is taken before the field is reset to 0, so the choice between the two messages still
  // depends on what the user left there.
  const std::string text = ItemText(kIdState);
  int state = 0;
  if (text.empty() || !DigitsValue(text, &state) || state >= kWeekdays) {
    // The reset raises a nested change that shows state 0 before the message appears.
    SetItemText(kIdState, "0");
    if (text.empty())
      Dialogs().MessageBox("请输入一正整数数给下列项目：\n\n状态", kWeekdayCaption, mb::kOk | mb::kIconExclamation);
    else
      Dialogs().MessageBox("请输入一有效的整数：\n\n状态", kWeekdayCaption, mb::kOk | mb::kIconError);
    FocusAndSelect(kIdState);
    return;
  }
  ShowState(state);
}

void CWeekdayDisplay::StoreLines(parts::PartPropertyImage& lines) const {
  StateTextLookPage::StoreLines(lines);
  for (int d = 0; d < kWeekdays; ++d) {
    const WeekdayTextStyle& s = g_weekdayStyles[size_t(d)];
    lines[size_t(kFirstTextLine + d)] = s.text;
    const int line = kFirstStyleLine + 7 * d;
    int k = 0;
    // The list has to follow the reading order in OnInitDialog. For day 1 the colour is third, so
    // it goes to kFirstStyleLine + 7 + 2.
    for (int32_t value : {s.margin, s.fontSize, s.colour, s.blink, s.alignment, s.lineSpacing, s.wordSpacing})
      lines[size_t(line + k++)] = std::to_string(value);
  }
}

// There is no count field, so the texts of all days are checked, before the checks of the base
// class.
bool CWeekdayDisplay::CheckTexts(const parts::PartPropertyImage& lines) {
  return CheckStateTexts(kWeekdays) && StateTextLookPage::CheckTexts(lines);
}

// Each spin button sits against the right edge of its edit, x 142 + 24 = 166.
CWeekdayCharacter::CWeekdayCharacter(parts::PartPropertyImage& image)
    : StateTextListPage(WeekdayTextTemplate(), image) {
  AddCustomControl(kIdMarginSpin, new ui::SpinButton(), {166, 42, 10, 12});
  AddCustomControl(kIdLineSpacingSpin, new ui::SpinButton(), {166, 60, 10, 12});
  AddCustomControl(kIdWordSpacingSpin, new ui::SpinButton(), {166, 78, 10, 12});
  // Capturing the row by reference is allowed because the table has static storage and outlives
  // the page. The value is checked when the field is left.
  for (const WeekdaySpacing& f : kWeekdaySpacings) CheckOnLeaving(f.edit, [this, &f] { return OnSpacing(f.edit); });
  // Alignments count from 1 while the buttons count from 0, hence k + 1. ShowOwnFields makes the
  // same step back.
  for (int k = 0; k < 9; ++k) OnCommand(kAlignIds[k], [this, k] { OnAlign(k + 1); });
  OnCommand(kIdBlink, [this] { Shown().blink = ItemCheck(kIdBlink) != 0 ? 1 : 0; });
}

// The spin buttons get their edits and ranges before the base class runs, because that call
// already shows the current day and writes the spacings into those edits.
bool CWeekdayCharacter::OnInitDialog() {
  for (const auto& [edit, spin] : {std::pair{kIdMargin, kIdMarginSpin}, std::pair{kIdLineSpacing, kIdLineSpacingSpin},
                                  std::pair{kIdWordSpacing, kIdWordSpacingSpin}})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) {
      s->SetBuddy(ItemAs<QLineEdit>(edit));
      s->SetRange(0, 10);
    }
  return StateTextListPage::OnInitDialog();
}

void CWeekdayCharacter::ShowOwnFields(int state) {
  const WeekdayTextStyle& s = g_weekdayStyles[size_t(state)];
  SetItemText(kIdMargin, std::to_string(s.margin));
  CheckItem(kIdBlink, s.blink != 0 ? 1 : 0);
  // Alignment 5 checks button 4, the middle one. A stored number outside 1 to 9 leaves all nine
  // unchecked.
  for (int k = 0; k < 9; ++k) CheckItem(kAlignIds[k], k + 1 == s.alignment ? 1 : 0);
  SetItemText(kIdLineSpacing, std::to_string(s.lineSpacing));
  SetItemText(kIdWordSpacing, std::to_string(s.wordSpacing));
}

// True lets the focus go on, also when the field is unknown or there is no owner. A value that is
// no number or is above 10 gives the message of its own row, returns the focus and leaves the
// style unchanged.
bool CWeekdayCharacter::OnSpacing(int edit) {
  const WeekdaySpacing* field = nullptr;
  for (const WeekdaySpacing& f : kWeekdaySpacings)
    if (f.edit == edit) field = &f;
  if (field == nullptr || Owner() == nullptr) return true;
  int value = 0;
  if (!DigitsValue(ItemText(edit), &value) || value > 10) {
    Dialogs().MessageBox(field->message, kWeekdayCaption, mb::kOk | mb::kIconExclamation);
    FocusAndSelect(edit);
    return false;
  }
  // The style keeps the value for StoreLines, and SetTextPath shows it on the part at once.
  Shown().*(field->field) = value;
  SetTextPath(field->path, value);
  return true;
}

void CWeekdayCharacter::OnAlign(int alignment) {
  Shown().alignment = alignment;
  SetTextPath("TextAlign", alignment);
}

}  // namespace kv::pages
