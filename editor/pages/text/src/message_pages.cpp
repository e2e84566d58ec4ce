// The message display's general and text pages.
#include "pages/text/message_pages.h"

#include <algorithm>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "engine/api/model.h"
#include "pages/buttons/multistate_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
using M = CMessageShow;

namespace {

// The per-state records are not listed here: OnInitDialog reads them and StoreLines writes them,
// five lines for each state from kFirstStateLine on. A change to this table must keep clear of
// those lines.
constexpr PageLine kMessageLines[] = {
    {0, LineForm::kText, M::kIdName},
    {10, LineForm::kMember, M::kBorder},
    {11, LineForm::kMember, M::kPatternColour},
    {12, LineForm::kMember, M::kBack},
    {13, LineForm::kChoice, M::kIdPattern},
    {14, LineForm::kMember, M::kShownState},
    {15, LineForm::kText, M::kIdCount},
    {16, LineForm::kChoice, M::kIdDataType},
    {17, LineForm::kAddress, M::kIdMonitorAddress, M::kMonitorSlot},
    {662, LineForm::kZero, 0, 8},
};

constexpr PageCheck kMessageChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, M::kIdMonitorAddress, M::kMonitorSlot, "监视地址"},
};

// The constructor hands entry 0 to the keypad button, so the monitor address has to stay first if
// another address is added.
constexpr AddressField kMessageAddresses[] = {
    {M::kIdMonitorAddress, M::kIdMonitorKeypad, M::kMonitorSlot, kAddressWord},
};

constexpr const char* kMessageCaption = "消息显示";

// The shared look controls come first and this page's own follow. The spin button of the count is
// missing here because the constructor adds it as a custom control at x 82, the right edge of the
// edit (52 + 30).
ui::DialogTemplate MessageTemplate() {
  std::vector<ui::ControlSpec> c = StateTextLookPage::LookControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {7, 112, 45, 10}, "数据类别："},
      {ControlKind::ComboBox, M::kIdDataType, {52, 110, 90, 60}, ""},
      {ControlKind::Static, ui::kIdStatic, {7, 130, 45, 10}, "监视地址："},
      {ControlKind::Edit, M::kIdMonitorAddress, {52, 128, 90, 12}, ""},
      {ControlKind::Button, M::kIdMonitorKeypad, {145, 126, 16, 16}, "..."},
      {ControlKind::Static, ui::kIdStatic, {7, 148, 45, 10}, "总状态数："},
      {ControlKind::Edit, M::kIdCount, {52, 146, 30, 12}, ""}};
  c.insert(c.end(), std::begin(own), std::end(own));
  return {266, "一般", 241, 170, std::move(c)};
}

ui::DialogTemplate MessageTextTemplate() {
  std::vector<ui::ControlSpec> c = StateTextListPage::TextControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {104, 46, 40, 10}, "走马灯："},
      {ControlKind::ComboBox, CMessagecharacter::kIdMarquee, {148, 44, 70, 60}, ""},
      {ControlKind::Static, CMessagecharacter::kIdSpeedLabel, {104, 64, 40, 10}, "移动速度："},
      {ControlKind::ComboBox, CMessagecharacter::kIdSpeed, {148, 62, 40, 120}, ""}};
  c.insert(c.end(), std::begin(own), std::end(own));
  return {268, "文字", 241, 200, std::move(c)};
}

}  // namespace

// One table serves the whole process and is built on the first call. The general page fills it
// from the image, the text page edits it and StoreLines writes it back, so both pages see a change
// at once without passing it on.
MessageStateTable& MessageStates() {
  static MessageStateTable table;
  return table;
}

CMessageShow::CMessageShow(parts::PartPropertyImage& image)
    : StateTextLookPage(MessageTemplate(), image, kMessageLines, kMessageChecks, kMessageAddresses, kMessageCaption) {
  AddCustomControl(kIdCountSpin, new ui::SpinButton(), {82, 146, 10, 12});
  // The count is judged when the field is left, not on each key, so a number may be half typed
  // without a message.
  CheckOnLeaving(kIdCount, [this] { return OnCountKillFocus(); });
  OnCommand(kIdMonitorKeypad, [this] { OnKeypad(kMessageAddresses[0]); });
}

// The table and the data type entries are filled before OpenStateLook, because its LoadLines
// selects among entries that must already exist.
bool CMessageShow::OnInitDialog() {
  ResetItemContent(kIdDataType);
  for (const char* type : {"16位整数(无符号)", "32位整数(无符号)"}) AddItemString(kIdDataType, type);
  MessageStateTable& table = MessageStates();
  for (int i = 0; i < kMessageStates; ++i) {
    // Each state takes five lines in the order size, colour, text, marquee, speed: state 2 starts
    // at kFirstStateLine + 10. StoreLines relies on the same order.
    const int line = kFirstStateLine + 5 * i;
    MessageState& s = table[size_t(i)];
    s.fontSize = LineNumber(line);
    s.colour = LineNumber(line + 1);
    // The text stays in GBK, as the image holds it, and is converted only where it is shown.
    s.text = Image()[size_t(line + 2)];
    s.marquee = LineNumber(line + 3);
    s.speed = LineNumber(line + 4);
  }
  if (!OpenStateLook()) return true;
  if (auto* spin = ItemAs<ui::SpinButton>(kIdCountSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdCount));
    spin->SetRange(1, kMessageStates);
  }
  // A count that is no number gives a high end of -1 here, which SetStateRange raises to 0.
  SetStateRange(0, CountValue() - 1);
  // The state field shows the stored state through its check.
  SetItemText(kIdState, std::to_string(CurrentState()));
  // Until now a change of the state field was ignored, so the fields could be filled without
  // messages. The explicit OnStateChange then runs the check and the first preview once.
  SetReady();
  OnStateChange();
  return true;
}

// Text that is not a number gives 0, the same as a typed zero, so callers treat 0 as having no
// valid count.
int CMessageShow::CountValue() const {
  int count = 0;
  if (!DigitsValue(ItemText(kIdCount), &count)) return 0;
  return count;
}

// This sets how many rows the text page lists and how many texts are checked on OK. A count of 500
// gives kMessageStates, and an unreadable one gives 0, which leaves the list with its heading
// only.
int CMessageShow::ListedStates() const { return std::clamp(CountValue(), 0, kMessageStates); }

// Border and alignment are fixed because a message state has no fields for them. Alignment 5 is
// the middle one of the nine positions that the weekday page numbers row by row from 1.
void CMessageShow::PreviewState(int state) {
  vx::VxUnit* part = Part();
  if (part == nullptr || state < 0 || state >= kMessageStates) return;
  const MessageState& s = MessageStates()[size_t(state)];
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.text", gbk::ToUtf16(s.text));
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.border", int32_t(0));
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontsize", s.fontSize);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.fontcolor", s.colour);
  parts::SetPropertyByPath(*part, "SHAPE0.txt1.TextAlign", int32_t(5));
}

void CMessageShow::ShowState(int state) {
  // Without a valid number of states the part still has its state 0.
  const int count = std::clamp(CountValue(), 1, kMessageStates);
  // Writing the field raises a change that comes back here through OnStateChange with a valid
  // state. With 4 states, typing 9 puts 3 in the field, and that nested call shows state 3.
  if (state >= count) {
    SetItemText(kIdState, std::to_string(count - 1));
    FocusAndSelect(kIdState);
    return;
  }
  SetCurrentState(state);
  PreviewState(state);
}

void CMessageShow::OnStateChange() {
  int state = 0;
  if (!DigitsValue(ItemText(kIdState), &state)) {
    // The field is reset before the message opens, so the nested change has already shown state 0
    // while the user reads it.
    SetItemText(kIdState, "0");
    Dialogs().MessageBox("请输入一有效的整数：\n\n状态", kMessageCaption, mb::kOk | mb::kIconError);
    FocusAndSelect(kIdState);
    return;
  }
  ShowState(state);
}

// A refused count puts the focus back and leaves the spin range and the list as they were. An
// accepted one resizes both, so the text page lists exactly the new number of states.
bool CMessageShow::OnCountKillFocus() {
  const int count = CountValue();
  if (count < 1 || count > kMessageStates) {
    Dialogs().MessageBox("请输入一介于1和128之间的正整数：\n\n总状态数", kMessageCaption, mb::kOk | mb::kIconError);
    FocusAndSelect(kIdCount);
    return false;
  }
  SetStateRange(0, count - 1);
  int state = 0;
  if (DigitsValue(ItemText(kIdState), &state) && state < kMessageStates) SetCurrentState(state);
  if (StateTextListPage* text = TextPage()) text->RefillStates(count, CurrentState());
  return true;
}

void CMessageShow::StoreLines(parts::PartPropertyImage& lines) const {
  StateTextLookPage::StoreLines(lines);
  lines[14] = gbk::FromUtf8(ItemText(kIdState));
  const MessageStateTable& table = MessageStates();
  // Every record is written, not just the first CountValue() ones, so texts beyond a lowered count
  // are kept and return when the count is raised again.
  for (int i = 0; i < kMessageStates; ++i) {
    const int line = kFirstStateLine + 5 * i;
    const MessageState& s = table[size_t(i)];
    lines[size_t(line)] = std::to_string(s.fontSize);
    lines[size_t(line + 1)] = std::to_string(s.colour);
    lines[size_t(line + 2)] = s.text;
    lines[size_t(line + 3)] = std::to_string(s.marquee);
    lines[size_t(line + 4)] = std::to_string(s.speed);
  }
}

// Only the listed states are checked, and a refused state text ends the check before the base
// class runs its own.
bool CMessageShow::CheckTexts(const parts::PartPropertyImage& lines) {
  return CheckStateTexts(ListedStates()) && StateTextLookPage::CheckTexts(lines);
}

CMessagecharacter::CMessagecharacter(parts::PartPropertyImage& image)
    : StateTextListPage(MessageTextTemplate(), image) {
  OnNotify(kIdMarquee, ui::Notify::SelChange, [this] {
    const int marquee = ItemSel(kIdMarquee);
    if (MessageState* s = Shown()) s->marquee = marquee;
    ShowSpeed(marquee != 0);
  });
  OnNotify(kIdSpeed, ui::Notify::SelChange, [this] {
    if (MessageState* s = Shown()) s->speed = ItemSel(kIdSpeed);
  });
}

// Without an owning general page there is no chosen state, so callers get null and store nothing.
MessageState* CMessagecharacter::Shown() {
  return Owner() != nullptr ? &MessageStates()[size_t(State())] : nullptr;
}

void CMessagecharacter::ShowSpeed(bool shown) {
  ShowItem(kIdSpeedLabel, shown);
  ShowItem(kIdSpeed, shown);
}

void CMessagecharacter::ShowOwnFields(int state) {
  // The base class calls this for each state shown, so the empty list marks the first call and
  // keeps the entries from being added twice.
  if (ItemCount(kIdMarquee) == 0) {
    for (const char* m : {"不移动", "向右移动", "向左移动"}) AddItemString(kIdMarquee, m);
    for (int speed = 1; speed <= 10; ++speed) AddItemString(kIdSpeed, std::to_string(speed));
  }
  const MessageState& s = MessageStates()[size_t(state)];
  SetItemSel(kIdMarquee, s.marquee);
  // The record holds the row, not the number in it: a stored speed of 4 shows as 5, since the rows
  // count from 1 to 10.
  SetItemSel(kIdSpeed, s.speed);
  ShowSpeed(s.marquee != 0);
}

}  // namespace kv::pages
