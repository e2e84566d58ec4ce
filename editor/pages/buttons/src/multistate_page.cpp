// The look of a multi-state part in its general page's preview, and its state tables.
#include "pages/buttons/multistate_page.h"

#include <QComboBox>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/two_state_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/grid.h"
#include "platform/ui/spin_button.h"
#include "widgets/style_combos.h"

namespace kv::pages {

namespace {

// Holds what the general pages of the multi-state parts have in common, and the base of the list
// pages beside them. OpenStates copies the part's lines into text and colour tables indexed by
// state; handlers then change a record and write the same value into the live part shown in the
// preview, and StoreLines turns all records back into lines. The general page reaches the list
// pages by walking the sheet from page 1, and they reach it as page 0. curState_ is the state the
// handlers work on, and ready_ holds back state, count and rebuild handling until the tables are
// loaded.
constexpr int kTextLines = 7, kPictureLines = 5, kColourLines = 4;
// The builders of the state shapes: every one of the 32 goes back into the part.
constexpr StateShapeLook kMultiStateLook{{}, false, false, true};

// The result is the start of a property path: state 7 gives SHAPE7, to which callers append parts
// such as ".rc1.backColor" or ".txt1.text".
std::string StateShape(int state) { return "SHAPE" + std::to_string(state); }

std::string CountMessage(int minimum) { return "请输入一介于" + std::to_string(minimum) + "和32之间的正整数：\n\n总状态数"; }
const char* const kStateMessage = "请输入一有效的整数：\n\n状态";

}  // namespace

// Accepts plain digits only. An empty text, a sign or a space gives false and leaves *value as it
// was, so callers preset it. Leading zeros pass: "007" gives 7.
bool DigitsValue(const std::string& text, int* value) {
  if (text.empty()) return false;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // Growth stops once n reaches 1000000000, so it can get no higher than 9999999999 and fits a
    // long long however many digits follow. The loop still runs to the end, so a later non-digit
    // is refused.
    if (n < 1000000000) n = n * 10 + (c - '0');
  }
  *value = int(std::min<long long>(n, 1000000000));
  return true;
}

std::vector<ui::ControlSpec> MultiStateLookControls() {
  using ui::ControlKind;
  using P = MultiStatePage;
  return {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
          {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", ui::cs::kHidden},
          {ControlKind::Edit, P::kIdName, {155, 6, 60, 12}, "", ui::cs::kHidden},
          {ControlKind::Button, P::kIdAppearance, {125, 8, 50, 14}, "外形"},
          {ControlKind::Static, P::kIdStateLabel, {125, 28, 35, 10}, "状  态："},
          {ControlKind::Edit, P::kIdState, {162, 26, 30, 12}, ""},
          {ControlKind::Static, ui::kIdStatic, {125, 46, 35, 10}, "边框色："},
          {ControlKind::ColorPicker, P::kIdBorderColour, {162, 44, 44, 14}, ""},
          {ControlKind::Static, ui::kIdStatic, {125, 62, 35, 10}, "图样色："},
          {ControlKind::ColorPicker, P::kIdPatternColour, {162, 60, 44, 14}, ""},
          {ControlKind::Static, ui::kIdStatic, {125, 78, 35, 10}, "背景色："},
          {ControlKind::ColorPicker, P::kIdBackColour, {162, 76, 44, 14}, ""},
          {ControlKind::Static, ui::kIdStatic, {125, 94, 35, 10}, "样  式："},
          {ControlKind::ComboBox, P::kIdPattern, {162, 92, 72, 120}, ""}};
}

void ShapeStateColumns(ui::Grid& grid) {
  grid.SetCols(2);
  grid.SetFixedCols(0);
  grid.SetColAlignment(0, 4);
  grid.SetColAlignment(1, 4);
  grid.SetColWidth(0, grid.ToTwips(40));
  grid.SetColWidth(1, grid.ToTwips(100));
}

StateListPage::StateListPage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image, int list,
                             const char* header)
    : PartPage(std::move(dialogTemplate), image, {}), list_(list), header_(header) {}

// Gives null when the page is in no sheet or page 0 is of another type, so callers test the
// result.
MultiStatePage* StateListPage::Owner() const {
  return Sheet() != nullptr ? dynamic_cast<MultiStatePage*>(Sheet()->Page(0)) : nullptr;
}

// The clamp makes the result usable as a table index whatever the owner holds; without an owner it
// is state 0.
int StateListPage::State() const {
  const MultiStatePage* owner = Owner();
  return owner != nullptr ? std::clamp(owner->CurrentState(), 0, kStateRecords - 1) : 0;
}

void StateListPage::SetUpStateList() {
  if (auto* grid = ItemAs<ui::Grid>(list_)) ShapeStateColumns(*grid);
}

// The grid gets one header row plus a row for each state: a count of 5 gives 6 rows, with states 0
// to 4 below the header. A count beyond the tables is cut, because text(s) reads a record for each
// row.
void StateListPage::FillStateList(int count, int current, const std::function<std::string(int)>& text) {
  auto* grid = ItemAs<ui::Grid>(list_);
  if (grid == nullptr) return;
  grid->SetRows(1 + std::clamp(count, 0, kStateRecords));
  grid->SetFixedRows(1);
  grid->SetTextMatrix(0, 0, "S#");
  grid->SetTextMatrix(0, 1, header_);
  for (int s = 0; s < grid->Rows() - 1; ++s) {
    grid->SetTextMatrix(RowOf(s), 0, std::to_string(s));
    grid->SetTextMatrix(RowOf(s), 1, text(s));
  }
  grid->SetRow(RowOf(current));
}

// Returns the state of the selected row, or -1 when the header row is selected or the grid or
// owner is absent.
int StateListPage::ShowClickedState() {
  auto* grid = ItemAs<ui::Grid>(list_);
  MultiStatePage* owner = Owner();
  if (grid == nullptr || owner == nullptr || grid->Row() < 1) return -1;
  const int state = grid->Row() - 1;
  ShowStateRecords(state);
  // The owner's state field shows the state, and the other pages follow.
  owner->SetItemText(MultiStatePage::kIdState, std::to_string(state));
  // This hands out curState_, not the clicked state, so it relies on the change handling of the
  // state field having taken over the new number first.
  owner->ShowStateInPages();
  return state;
}

// A state without a row, at or above the listed count, is skipped here; storing the text in the
// record is left to the caller.
void StateListPage::SetRowText(int state, const std::string& text) {
  if (auto* grid = ItemAs<ui::Grid>(list_); grid != nullptr && RowOf(state) < grid->Rows())
    grid->SetTextMatrix(RowOf(state), 1, text);
}

MultiStatePage::MultiStatePage(ui::DialogTemplate dialogTemplate, parts::PartPropertyImage& image,
                               std::span<const PageLine> lines, std::span<const PageCheck> checks,
                               std::span<const AddressField> addresses, const char* caption,
                               const StateCountField& count)
    : GeneralPage(std::move(dialogTemplate), image, lines, checks, addresses), caption_(caption), count_(count) {
  CheckOnLeaving(count_.count, [this] { return OnCountChecked(); });
  OnNotify(kIdState, ui::Notify::Changed, [this] { OnStateChanged(); });
  // Leaving the field takes over only a valid number below the count. The pages are told curState_
  // either way, so after a bad entry they stay with the last accepted state.
  OnNotify(kIdState, ui::Notify::KillFocus, [this] {
    int state = 0;
    if (DigitsValue(ItemText(kIdState), &state) && state < StateCount()) curState_ = state;
    ShowStateInPages();
  });
  for (int control : {kIdBorderColour, kIdPatternColour, kIdBackColour})
    OnCommand(control, [this, control] { OnColour(control); });
  OnNotify(kIdPattern, ui::Notify::SelChange, [this] { OnPattern(); });
  OnCommand(kIdAppearance, [this] { OnAppearance(); });
}

// Reads the count field as it stands at the moment. Empty text, other characters or 0 count as 1,
// so count - 1 is a valid state. There is no upper limit: while 40 is in the field, 40 comes back,
// and CountAccepted is what tests the range.
int MultiStatePage::StateCount() const {
  int count = 0;
  if (!DigitsValue(ItemText(count_.count), &count) || count < 1) return 1;
  return count;
}

// Returns false when no lines were loaded, and true once the stored state is on show. The combos
// are filled before LoadLines puts values into the controls, since a selection needs its entries.
bool MultiStatePage::OpenStates(int shownLine) {
  if (auto* pattern = ItemAs<QComboBox>(kIdPattern)) FillPatternCombo(pattern);
  ResetItemContent(count_.dataType);
  for (const char* type : {"16位整数(无符号)", "32位整数(无符号)"}) AddItemString(count_.dataType, type);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return false;
  ShowItem(kIdName, false);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdStateSpin)) spin->SetBuddy(ItemAs<QLineEdit>(kIdState));
  if (auto* spin = ItemAs<ui::SpinButton>(kIdCountSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(count_.count));
    spin->SetRange(count_.minimum, kStateRecords);
  }
  // All records are loaded, not just those below the count, because StoreLines writes every one
  // back.
  for (int s = 0; s < kStateRecords; ++s) {
    // Each state owns seven consecutive lines: state 2 starts 14 lines into the text block, and
    // its text is at offset 20.
    const int t = kMultiStateLines.text + kTextLines * s;
    StateTextRecord& text = StateTextTable[size_t(s)];
    text.margin = LineNumber(t);
    text.fontSize = LineNumber(t + 1);
    text.fontColor = LineNumber(t + 2);
    text.lineSpacing = LineNumber(t + 3);
    text.wordSpacing = LineNumber(t + 4);
    text.alignment = LineNumber(t + 5);
    text.text = Image()[size_t(t + 6)];
    // Colours take four lines a state, so state 3 starts 12 lines into their block.
    const int c = kMultiStateLines.colour + kColourLines * s;
    StateColorRecord& colour = StateColorTable[size_t(s)];
    colour.border = LineNumber(c);
    colour.pattern = LineNumber(c + 1);
    colour.background = LineNumber(c + 2);
    colour.patternIndex = LineNumber(c + 3);
  }
  // StateCount reads the count field, so the lines must be in the controls before it is asked.
  LoadLines();
  const int count = StateCount();
  // The stored state is pulled into 0 to count - 1: a stored 9 with 4 states opens at state 3.
  curState_ = std::max(0, LineNumber(shownLine));
  if (curState_ >= count) curState_ = count - 1;
  SetStateSpinRange(count);
  // From here on OnStateChanged and OnCountChecked act. Set any earlier, notifications from
  // filling the fields would work on tables that are not loaded yet.
  ready_ = true;
  ShowStateColors(curState_);
  // The state field shows the state through its change handling.
  SetItemText(kIdState, std::to_string(curState_));
  // LoadLines may already have put the same text in the field, and a QLineEdit reports no change
  // for equal text, so the handler is also called directly.
  OnStateChanged();
  return true;
}

// A count out of range leaves the spin as it was. The upper end is the last state: 8 states give 0
// to 7.
void MultiStatePage::SetStateSpinRange(int count) {
  if (count < count_.minimum || count > kStateRecords) return;
  if (auto* spin = ItemAs<ui::SpinButton>(kIdStateSpin)) spin->SetRange(0, count - 1);
}

// curState_ is taken from the field without comparing it to the count; OnCountChecked corrects a
// state that is now too high afterwards. Pages that are no StateFollower are passed over.
void MultiStatePage::RefillStateLists(int count) {
  int state = 0;
  if (DigitsValue(ItemText(kIdState), &state)) curState_ = state;
  if (Sheet() == nullptr) return;
  for (int i = 1; i < Sheet()->PageCount(); ++i)
    if (auto* follower = dynamic_cast<StateFollower*>(Sheet()->Page(i))) follower->RefillStates(count, curState_);
}

void MultiStatePage::ShowStateInPages() {
  if (Sheet() == nullptr) return;
  for (int i = 1; i < Sheet()->PageCount(); ++i)
    if (auto* follower = dynamic_cast<StateFollower*>(Sheet()->Page(i))) follower->ShowStateRecords(curState_);
}

// Walks all records rather than the count, so that the shapes of states above it are hidden too.
void MultiStatePage::ShowOnly(int state) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  parts::SetPropertyByPath(*part, StateShape(state) + ".Visible", true);
  for (int s = 0; s < kStateRecords; ++s)
    if (s != state) parts::SetPropertyByPath(*part, StateShape(s) + ".Visible", false);
}

// A state past the end puts the last one in the field and returns; the changed text then comes
// back through OnStateChanged. With 5 states, typing 8 leaves 4. The state must not be negative,
// which DigitsValue ensures for typed text.
void MultiStatePage::SetStateVisible(int state) {
  const int count = StateCount();
  if (state >= count) {
    SetItemText(kIdState, std::to_string(count - 1));
    FocusAndSelect(kIdState);
    return;
  }
  ShowOnly(state);
  // Must come before ShowStateColors: the colour handlers store into the record of curState_, so
  // the other order would copy the new state's colours over those of the old one.
  curState_ = state;
  ShowStateColors(state);
  ApplyStateTextStyle(StateTextTable[size_t(state)]);
}

// The record is held by reference while the handlers write to it. Each handler stores just its own
// field, so the colours still to be shown are intact.
void MultiStatePage::ShowStateColors(int state) {
  if (state < 0 || state >= kStateRecords) return;
  const StateColorRecord& colour = StateColorTable[size_t(state)];
  // Each colour button tells the page once more; its handler then applies the same colour.
  SetItemColor(kIdBackColour, draw::Color(uint32_t(colour.background)));
  SetItemColor(kIdBorderColour, draw::Color(uint32_t(colour.border)));
  SetItemColor(kIdPatternColour, draw::Color(uint32_t(colour.pattern)));
  SetItemSel(kIdPattern, colour.patternIndex);
}

// Changes the live part only. The record keeps its text in GBK, and the shape is given UTF-16.
void MultiStatePage::ApplyStateTextStyleAt(int state, const StateTextRecord& record) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  const std::string text = StateShape(state) + ".txt1.";
  parts::SetPropertyByPath(*part, text + "text", gbk::ToUtf16(record.text));
  parts::SetPropertyByPath(*part, text + "border", record.margin);
  parts::SetPropertyByPath(*part, text + "fontsize", record.fontSize);
  parts::SetPropertyByPath(*part, text + "fontcolor", record.fontColor);
  parts::SetPropertyByPath(*part, text + "LineInterval", record.lineSpacing);
  parts::SetPropertyByPath(*part, text + "WordInterval", record.wordSpacing);
  parts::SetPropertyByPath(*part, text + "TextAlign", record.alignment);
}

// Works on curState_ and leaves the table alone; the text page stores the alignment in the record
// itself.
void MultiStatePage::ApplyStateTextAlign(int alignment) {
  if (vx::VxUnit* part = Part())
    parts::SetPropertyByPath(*part, StateShape(curState_) + ".txt1.TextAlign", int32_t(alignment));
}

// Text that is no plain number, an emptied field included, is replaced by 0 before the message
// opens, and this call then ends without showing a state itself.
void MultiStatePage::OnStateChanged() {
  if (!ready_) return;
  int state = 0;
  if (!DigitsValue(ItemText(kIdState), &state)) {
    SetItemText(kIdState, "0");
    Dialogs().MessageBox(kStateMessage, caption_, mb::kOk | mb::kIconError);
    FocusAndSelect(kIdState);
    return;
  }
  SetStateVisible(state);
}

// Parses the text itself, because StateCount would quietly read a bad entry as 1 and the user
// would get no message.
bool MultiStatePage::CountAccepted() {
  int count = 0;
  if (DigitsValue(ItemText(count_.count), &count) && count >= count_.minimum && count <= kStateRecords) return true;
  Dialogs().MessageBox(CountMessage(count_.minimum), caption_, mb::kOk | mb::kIconError);
  FocusAndSelect(count_.count);
  return false;
}

// Once the count is accepted, the spin range and the lists follow it. Going from 10 states to 6
// while state 8 is shown moves the field to state 5.
bool MultiStatePage::OnCountChecked() {
  if (!ready_) return true;
  if (!CountAccepted()) return false;
  const int count = StateCount();
  SetStateSpinRange(count);
  RefillStateLists(count);
  int state = 0;
  DigitsValue(ItemText(kIdState), &state);
  if (state >= count) {
    SetItemText(kIdState, std::to_string(count - 1));
    // The refill above passed on the old state, so the pages are told again after the correction.
    ShowStateInPages();
  }
  return true;
}

// The control decides both the record field and the property path, and the two choices have to
// match. Any control other than the border and pattern buttons counts as the background.
void MultiStatePage::OnColour(int control) {
  const int32_t colour = int32_t(ItemColor(control));
  StateColorRecord& record = StateColorTable[size_t(std::clamp(curState_, 0, kStateRecords - 1))];
  const char* path = control == kIdBorderColour ? ".rc1.backColor" : control == kIdPatternColour ? ".rc2.frontColor" : ".rc2.backColor";
  (control == kIdBorderColour ? record.border : control == kIdPatternColour ? record.pattern : record.background) = colour;
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, StateShape(curState_) + path, colour);
}

// The record keeps the combo index, while the shape is given the code from IndexToPattern; the two
// numbers are not interchangeable.
void MultiStatePage::OnPattern() {
  const int index = ItemSel(kIdPattern);
  patternCode_ = IndexToPattern(index);
  StateColorTable[size_t(std::clamp(curState_, 0, kStateRecords - 1))].patternIndex = index;
  if (vx::VxUnit* part = Part()) ApplyShapePattern(*part, patternCode_, curState_);
}

void MultiStatePage::OnAppearance() {
  // Stays in scope until ApplyGalleryLook has ended, since that copies each state's picture over
  // the clipboard.
  ClipboardKeeper keeper;
  if (!RunAppearanceGallery(this)) return;
  ApplyGalleryLook();
}

// Before OpenStates has finished this does nothing, so pages that open earlier cannot rebuild the
// part.
void MultiStatePage::RebuildStateShapes(int state, int fit, int position, int margin) {
  if (ready_) RebuildPictureOf(*this, state, fit, position, margin, kMultiStateLook);
}

void MultiStatePage::RebuildExternPicture(int state) { RemovePictureOf(*this, state, kMultiStateLook); }

// The first page that holds a picture for the state puts it on the clipboard and ends the search;
// false means that none had one.
bool MultiStatePage::CopyStatePicture(int state) const {
  if (Sheet() == nullptr) return false;
  for (int i = 1; i < Sheet()->PageCount(); ++i)
    if (auto* follower = dynamic_cast<StateFollower*>(Sheet()->Page(i)); follower != nullptr && follower->CopyStatePicture(state))
      return true;
  return false;
}

// Puts the pictures, colours and texts of all records onto the newly pasted outline. The shown
// state is read first, so that it can be brought back after the loop.
void MultiStatePage::ApplyGalleryLook() {
  if (PasteOutline() == nullptr) return;
  int shown = 0;
  DigitsValue(ItemText(kIdState), &shown);
  for (int s = 0; s < kStateRecords; ++s) {
    // The rebuild is passed only the placement; the picture itself travels over the clipboard, so
    // nothing else may be copied between the two calls.
    if (CopyStatePicture(s)) {
      const StatePictureRecord& picture = StatePictureTable[size_t(s)];
      RebuildStateShapes(s, picture.fit, picture.position, picture.margin);
    }
    // The rebuilt part is another unit, locked.
    vx::VxUnit* part = Part();
    if (part == nullptr) return;
    Unlock(*part);
    const StateColorRecord& colour = StateColorTable[size_t(s)];
    const std::string shape = StateShape(s);
    parts::SetPropertyByPath(*part, shape + ".rc1.backColor", colour.border);
    parts::SetPropertyByPath(*part, shape + ".rc2.frontColor", colour.pattern);
    parts::SetPropertyByPath(*part, shape + ".rc2.backColor", colour.background);
    ApplyShapePattern(*part, IndexToPattern(colour.patternIndex), s);
    ApplyStateTextStyleAt(s, StateTextTable[size_t(s)]);
  }
  // After the rebuilt state shapes, which come back shown.
  ShowOnly(shown);
  SetItemText(kIdState, std::to_string(shown));
  ShowStateInPages();
  // Each round unlocked the part to change it, so the finished unit is locked again.
  if (vx::VxUnit* rebuilt = Part()) Lock(*rebuilt);
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
}

bool MultiStatePage::CheckTexts(const parts::PartPropertyImage& lines) {
  if (!GeneralPage::CheckTexts(lines)) return false;
  // Every record is written, and a line break would split the part's list: the texts of
  // the states above the count are checked as well.
  for (int s = 0; s < kStateRecords; ++s)
    if (CheckLineBreak(StateTextTable[size_t(s)].text, "文字页面-状态" + std::to_string(s) + "文本")) return false;
  // Only the states in use are applied to the part, and the minimum keeps a larger number in the
  // field from running past the table.
  const int count = std::min(StateCount(), kStateRecords);
  for (int s = 0; s < count; ++s) ApplyStateTextStyleAt(s, StateTextTable[size_t(s)]);
  return true;
}

// The offsets mirror those read in OpenStates and in the picture page's OnInitDialog. A change of
// order on one side needs the same change on the other, or values land in the wrong fields at the
// next opening.
void MultiStatePage::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  auto put = [&lines](int line, int32_t value) { lines[size_t(line)] = std::to_string(value); };
  for (int s = 0; s < kStateRecords; ++s) {
    const StateColorRecord& colour = StateColorTable[size_t(s)];
    const int c = kMultiStateLines.colour + kColourLines * s;
    put(c, colour.border);
    put(c + 1, colour.pattern);
    put(c + 2, colour.background);
    put(c + 3, colour.patternIndex);
  }
  for (int s = 0; s < kStateRecords; ++s) {
    const StatePictureRecord& picture = StatePictureTable[size_t(s)];
    // Five lines a state: state 1 has its margin at offset 5 and its name at offset 9.
    const int p = kMultiStateLines.picture + kPictureLines * s;
    put(p, picture.margin);
    put(p + 1, picture.source);
    put(p + 2, picture.fit);
    put(p + 3, picture.position);
    lines[size_t(p + 4)] = picture.name;
  }
  for (int s = 0; s < kStateRecords; ++s) {
    const StateTextRecord& text = StateTextTable[size_t(s)];
    const int t = kMultiStateLines.text + kTextLines * s;
    put(t, text.margin);
    put(t + 1, text.fontSize);
    put(t + 2, text.fontColor);
    put(t + 3, text.lineSpacing);
    put(t + 4, text.wordSpacing);
    put(t + 5, text.alignment);
    lines[size_t(t + 6)] = text.text;
  }
}

}  // namespace kv::pages
