// The first page and the text page that the message and weekday displays share in kind.
#include "pages/text/state_text_page.h"

#include <algorithm>

#include <QLineEdit>
#include <QPlainTextEdit>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "engine/api/model.h"
#include "pages/buttons/multistate_page.h"
#include "pages/font_kind.h"
#include "parts/property_path.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using L = StateTextLookPage;
using T = StateTextListPage;

namespace {

// Each row ties a colour control to the member that the line tables load and to the property it
// paints, so the message and weekday pages can keep the same colours on different lines.
constexpr ColourBinding kStateTextColours[] = {
    {L::kIdBorderColour, L::kBorder, "SHAPE0.rc1.backColor"},
    {L::kIdPatternColour, L::kPatternColour, "SHAPE0.rc2.frontColor"},
    {L::kIdBackColour, L::kBack, "SHAPE0.rc2.backColor"},
};

}  // namespace

StateTextLookPage::StateTextLookPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                                     std::span<const PageLine> lines, std::span<const PageCheck> checks,
                                     std::span<const AddressField> addresses, const char* caption)
    : LookPage(std::move(dialogTemplate), image, lines, checks, addresses,
               {kIdAppearance, kIdPattern, kStateTextColours}),
      caption_(caption) {
  // The spin button is only placed here. OpenStateLook joins it to the state field once the
  // controls exist.
  AddCustomControl(kIdStateSpin, new ui::SpinButton(), {192, 26, 10, 12});
  OnNotify(kIdState, ui::Notify::Changed, [this] {
    // Filling the field while the page opens would otherwise run the state check before the
    // records and ranges are set.
    if (ready_) OnStateChange();
  });
  OnNotify(kIdState, ui::Notify::KillFocus, [this] { OnStateKillFocus(); });
}

std::vector<ui::ControlSpec> StateTextLookPage::LookControls() { return MultiStateLookControls(); }

// Derived pages call this from OnInitDialog after filling their records. The pattern list is
// filled before LoadLines so that the stored choice has a row to select, and ShowLook comes last
// because it needs the loaded values. False means the page did not load, and the caller then
// leaves the rest of its setup out.
bool StateTextLookPage::OpenStateLook() {
  FillPattern();
  GeneralPage::OnInitDialog();
  if (!Loaded()) return false;
  ShowItem(kIdName, false);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdStateSpin)) spin->SetBuddy(ItemAs<QLineEdit>(kIdState));
  LoadLines();
  // A stored state past the last record is pulled back before it can index the table: with 128
  // records, 200 becomes 127.
  SetCurrentState(std::clamp(CurrentState(), 0, StateRecords() - 1));
  ShowLook();
  return true;
}

void StateTextLookPage::SetStateRange(int low, int high) {
  // The high end never falls below the low one, so a range of 0 to -1, from a count of zero,
  // becomes 0 to 0.
  if (auto* spin = ItemAs<ui::SpinButton>(kIdStateSpin)) spin->SetRange(low, std::max(low, high));
}

// Normally the field's change notification does the work, by way of OnStateChange and ShowState,
// so a click in the list passes the same checks as a typed number.
void StateTextLookPage::SetStateField(int state) {
  const std::string text = std::to_string(state);
  // The same text raises no change: the state is shown all the same.
  if (ItemText(kIdState) == text)
    ShowState(state);
  else
    SetItemText(kIdState, text);
}

// The search starts at 1 because page 0 is the general page. A text page whose text control does
// not exist yet is passed over, and callers then skip the refresh; that page reads the records
// itself when it opens.
StateTextListPage* StateTextLookPage::TextPage() const {
  ui::PropertySheet* sheet = Sheet();
  if (sheet == nullptr) return nullptr;
  for (int i = 1; i < sheet->PageCount(); ++i)
    if (auto* page = dynamic_cast<StateTextListPage*>(sheet->Page(i)); page != nullptr && page->Item(T::kIdText))
      return page;
  return nullptr;
}

// Typing a state updates the part at once, but the text page follows only when the field is left.
// An unreadable or too large number keeps the previous state, and the text page shows that one.
void StateTextLookPage::OnStateKillFocus() {
  int state = 0;
  if (DigitsValue(ItemText(kIdState), &state) && state < StateRecords()) SetCurrentState(state);
  if (StateTextListPage* text = TextPage()) text->ShowStateRecord(CurrentState());
}

void StateTextLookPage::ApplyAppearance(vx::VxUnit& part) {
  ApplyLookColours(part);
  PreviewState(CurrentState());
}

// CheckLineBreak returns true for a refused text, so the first bad one ends the loop. The name it
// is given counts states from 0, as the list does: the third record is called 状态2.
bool StateTextLookPage::CheckStateTexts(int count) {
  for (int i = 0; i < std::min(count, StateRecords()); ++i)
    if (CheckLineBreak(Record(i).text, "文字页面-状态" + std::to_string(i) + "文本")) return false;
  return true;
}

// The handlers write straight into the owner's records, and the general page's StoreLines turns
// those into lines.
StateTextListPage::StateTextListPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image)
    : PartPage(std::move(dialogTemplate), image, {}) {
  OnCommand(kIdStates, [this] { OnStateClicked(); });
  OnNotify(kIdText, ui::Notify::Changed, [this] { OnText(); });
  OnNotify(kIdSize, ui::Notify::SelChange, [this] { OnSize(); });
  OnCommand(kIdColour, [this] { OnColour(); });
}

// Derived pages put their own fields right of the grid, between the colour control, which ends at
// y 38, and the text box, which starts at y 150.
std::vector<ui::ControlSpec> StateTextListPage::TextControls() {
  return {{ControlKind::Grid, kIdStates, {7, 7, 90, 180}, ""},
          {ControlKind::Static, ui::kIdStatic, {104, 8, 30, 10}, "字  体："},
          {ControlKind::ComboBox, kIdSize, {142, 6, 48, 120}, ""},
          {ControlKind::Static, ui::kIdStatic, {104, 26, 30, 10}, "颜  色："},
          {ControlKind::ColorPicker, kIdColour, {142, 24, 44, 14}, ""},
          {ControlKind::Edit, kIdText, {104, 150, 130, 40}, "", cs::kMultiline | cs::kVScroll | cs::kWantReturn}};
}

// Null means there is no sheet yet or its first page is of another kind. The handlers test for it
// before they touch a record.
StateTextLookPage* StateTextListPage::Owner() const {
  return Sheet() != nullptr ? dynamic_cast<StateTextLookPage*>(Sheet()->Page(0)) : nullptr;
}

// The result can index the records directly: it is clamped to them, and is 0 without an owner.
int StateTextListPage::State() const {
  const StateTextLookPage* owner = Owner();
  return owner != nullptr ? std::clamp(owner->CurrentState(), 0, owner->StateRecords() - 1) : 0;
}

bool StateTextListPage::OnInitDialog() {
  PartPage::OnInitDialog();
  ResetItemContent(kIdSize);
  // The sizes and then the grid rows must exist before ShowStateRecord selects among them.
  for (int size : kTextFontSizes) AddItemString(kIdSize, std::to_string(size));
  if (auto* grid = ItemAs<ui::Grid>(kIdStates)) ShapeStateColumns(*grid);
  if (StateTextLookPage* owner = Owner()) {
    RefillStates(owner->ListedStates(), State());
    ShowStateRecord(State());
  }
  return true;
}

// Row 0 holds the headings, so three states need four rows.
void StateTextListPage::RefillStates(int count, int current) {
  StateTextLookPage* owner = Owner();
  auto* grid = ItemAs<ui::Grid>(kIdStates);
  if (grid == nullptr || owner == nullptr) return;
  count = std::clamp(count, 0, owner->StateRecords());
  grid->SetRows(1 + count);
  grid->SetFixedRows(1);
  grid->SetTextMatrix(0, 0, "S#");
  grid->SetTextMatrix(0, 1, "文本");
  for (int s = 0; s < count; ++s) {
    grid->SetTextMatrix(RowOf(s), 0, std::to_string(s));
    grid->SetTextMatrix(RowOf(s), 1, gbk::ToUtf8(owner->Record(s).text));
  }
  // A current state outside the list leaves the grid's selection alone.
  if (current >= 0 && RowOf(current) < grid->Rows()) grid->SetRow(RowOf(current));
}

void StateTextListPage::ShowStateRecord(int state) {
  StateTextLookPage* owner = Owner();
  if (owner == nullptr || state < 0 || state >= owner->StateRecords()) return;
  if (auto* grid = ItemAs<ui::Grid>(kIdStates); grid != nullptr && RowOf(state) < grid->Rows())
    grid->SetRow(RowOf(state));
  const StateText& record = owner->Record(state);
  // A stored size outside the offered ones still selects some row. The record keeps its own number
  // until the user picks a size.
  SetItemSel(kIdSize, std::clamp(TextSizeRow(record.fontSize), 0, int(std::size(kTextFontSizes)) - 1));
  SetItemColor(kIdColour, draw::Color(uint32_t(record.colour)));
  // Setting the text raises a change, and OnText would store it under State(). After a click from
  // state 1 to state 3 that is still 1, because OnStateClicked moves the state later, so without
  // this flag the text of state 3 would overwrite that of state 1.
  filling_ = true;
  SetItemText(kIdText, gbk::ToUtf8(record.text));
  filling_ = false;
  ShowOwnFields(state);
}

// This changes only the part on the screen. Callers store the value in the record as well, or it
// would be missing from the written lines.
void StateTextListPage::SetTextPath(const char* path, int32_t value) {
  StateTextLookPage* owner = Owner();
  if (owner != nullptr && owner->Part() != nullptr)
    parts::SetPropertyByPath(*owner->Part(), std::string("SHAPE0.txt1.") + path, value);
}

void StateTextListPage::OnStateClicked() {
  auto* grid = ItemAs<ui::Grid>(kIdStates);
  StateTextLookPage* owner = Owner();
  // A click on the heading row names no state.
  if (grid == nullptr || owner == nullptr || grid->Row() < 1) return;
  const int state = grid->Row() - 1;
  ShowStateRecord(state);
  owner->SetStateField(state);
  FocusItem(kIdText);
  // With the whole text selected, the next key replaces it.
  if (auto* box = ItemAs<QPlainTextEdit>(kIdText)) box->selectAll();
}

void StateTextListPage::OnText() {
  if (filling_) return;
  // Cutting characters rewrites the field, and the flag keeps that change from entering this
  // handler again.
  filling_ = true;
  const bool cut = CutIllegalCharacters(kIdText);
  filling_ = false;
  StateTextLookPage* owner = Owner();
  if (cut || owner == nullptr) return;
  const int state = State();
  const std::string text = ItemText(kIdText);
  if (auto* grid = ItemAs<ui::Grid>(kIdStates); grid != nullptr && RowOf(state) < grid->Rows())
    grid->SetTextMatrix(RowOf(state), 1, text);
  // The grid takes the field's UTF-8 as it is, while the record needs GBK, the form StoreLines
  // writes out.
  owner->Record(state).text = gbk::FromUtf8(text);
  owner->ShowState(state);
}

void StateTextListPage::OnSize() {
  // With nothing selected the row could be -1, and clamping makes that the first size instead of
  // an index outside the array.
  const int row = std::clamp(ItemSel(kIdSize), 0, int(std::size(kTextFontSizes)) - 1);
  if (StateTextLookPage* owner = Owner()) owner->Record(State()).fontSize = kTextFontSizes[size_t(row)];
  SetTextPath("fontsize", kTextFontSizes[size_t(row)]);
}

void StateTextListPage::OnColour() {
  // Records keep the colour as a signed 32-bit number. ShowStateRecord casts it back to unsigned,
  // so the bits survive the round trip.
  const int32_t colour = int32_t(ItemColor(kIdColour));
  if (StateTextLookPage* owner = Owner()) owner->Record(State()).colour = colour;
  SetTextPath("fontcolor", colour);
}

}  // namespace kv::pages
