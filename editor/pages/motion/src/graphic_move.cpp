// The graphic move's general page.
#include "pages/motion/graphic_move.h"

#include <algorithm>

#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "platform/ui/spin_button.h"
#include "project/tables.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using M = CMove;

namespace {

constexpr PageLine kMoveLines[] = {
    {0, LineForm::kText, M::kIdName},
    {522, LineForm::kText, M::kIdTotal},
    {523, LineForm::kChoice, M::kIdMoveDataType},
    {M::kShownLine, LineForm::kText, M::kIdState},
    {525, LineForm::kAddress, M::kIdMoveAddress, M::kWatchSlot},
    {530, LineForm::kChoice, M::kIdMode},
    {531, LineForm::kNumber, M::kIdFirstLow},
    {532, LineForm::kNumber, M::kIdFirstHigh},
    {533, LineForm::kNumber, M::kIdSecondLow},
    {534, LineForm::kNumber, M::kIdSecondHigh},
    {535, LineForm::kZero, 0, 15},
};

constexpr PageCheck kMoveChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, M::kIdMoveAddress, M::kWatchSlot, "监视地址"},
};

constexpr AddressField kMoveAddresses[] = {
    {M::kIdMoveAddress, M::kIdWatchKeypad, M::kWatchSlot, kAddressWord},
};

constexpr StateCountField kMoveCount{M::kIdTotal, M::kIdMoveDataType, 1};

// Each mode's text and the labels of its pairs; the axis each pair runs along ('X', 'Y',
// 'R' for the ratio range, 0 for a pair the mode does not use).
struct MoveMode {
  const char* text;
  const char* first[2];
  // ApplyMoveMode tests this only against 'X'; other letters take the screen's height as the
  // maximum.
  char firstAxis;
  const char* second[2];
  // Zero hides the second pair and leaves secondMax_ as it was.
  char secondAxis;
};

constexpr const char* kX[2] = {"X坐标下限", "X坐标上限"};
constexpr const char* kY[2] = {"Y坐标下限", "Y坐标上限"};
constexpr const char* kRatio[2] = {"比例下限", "比例上限"};

constexpr MoveMode kMoveModes[M::kModes] = {
    {"沿X轴做水平方向移动", {kX[0], kX[1]}, 'X', {"", ""}, 0},
    {"沿Y轴做垂直方向移动", {kY[0], kY[1]}, 'Y', {"", ""}, 0},
    {"可同时做X轴和Y轴方向移动", {kX[0], kX[1]}, 'X', {kY[0], kY[1]}, 'Y'},
    {"沿X轴按比例做水平方向移动", {kX[0], kX[1]}, 'X', {kRatio[0], kRatio[1]}, 'R'},
    {"沿Y轴按比例做垂直方向移动", {kY[0], kY[1]}, 'Y', {kRatio[0], kRatio[1]}, 'R'},
    {"沿X轴按比例做反水平方向移动", {kX[0], kX[1]}, 'X', {kRatio[0], kRatio[1]}, 'R'},
    {"沿Y轴按比例做反垂直方向移动", {kY[0], kY[1]}, 'Y', {kRatio[0], kRatio[1]}, 'R'},
};

// The pairs' labels, edits and spins: lower label, upper label, lower, lower spin, upper,
// upper spin.
constexpr int kFirstPair[] = {M::kIdFirstLowLabel, M::kIdFirstHighLabel, M::kIdFirstLow,
                              M::kIdFirstLowSpin, M::kIdFirstHigh, M::kIdFirstHighSpin};
// Same order as kFirstPair: SetPair and OnInitDialog index either array by position, with the
// edits at 2 and 4 and the spins at 3 and 5.
constexpr int kSecondPair[] = {M::kIdSecondLowLabel, M::kIdSecondHighLabel, M::kIdSecondLow,
                               M::kIdSecondLowSpin, M::kIdSecondHigh, M::kIdSecondHighSpin};

// Appends the page's own controls to the shared look controls. The four limit labels start empty
// because ApplyMoveMode writes their text for each mode. The number 263 is also the one the page
// is registered under.
ui::DialogTemplate MoveTemplate() {
  std::vector<ui::ControlSpec> c = MultiStateLookControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {7, 112, 45, 10}, "数据类别："},
      {ControlKind::ComboBox, M::kIdMoveDataType, {52, 110, 90, 60}, ""},
      {ControlKind::Static, M::kIdWatchLabel, {7, 130, 45, 10}, "监视地址："},
      {ControlKind::Edit, M::kIdMoveAddress, {52, 128, 90, 12}, ""},
      {ControlKind::Button, M::kIdWatchKeypad, {145, 126, 16, 16}, "..."},
      {ControlKind::Static, M::kIdCountLabel, {7, 148, 45, 10}, "总状态数："},
      {ControlKind::Edit, M::kIdTotal, {52, 146, 30, 12}, ""},
      {ControlKind::GroupBox, ui::kIdStatic, {7, 164, 256, 80}, "移动"},
      {ControlKind::Static, ui::kIdStatic, {14, 178, 30, 10}, "方式："},
      {ControlKind::ComboBox, M::kIdMode, {46, 176, 150, 120}, ""},
      {ControlKind::Static, M::kIdFirstLowLabel, {14, 196, 45, 10}, ""},
      {ControlKind::Edit, M::kIdFirstLow, {62, 194, 50, 12}, ""},
      {ControlKind::Static, M::kIdFirstHighLabel, {136, 196, 45, 10}, ""},
      {ControlKind::Edit, M::kIdFirstHigh, {184, 194, 50, 12}, ""},
      {ControlKind::Static, M::kIdSecondLowLabel, {14, 216, 45, 10}, ""},
      {ControlKind::Edit, M::kIdSecondLow, {62, 214, 50, 12}, ""},
      {ControlKind::Static, M::kIdSecondHighLabel, {136, 216, 45, 10}, ""},
      {ControlKind::Edit, M::kIdSecondHigh, {184, 214, 50, 12}, ""}};
  c.insert(c.end(), std::begin(own), std::end(own));
  return {263, "一般", 270, 250, std::move(c)};
}

}  // namespace

CMove::CMove(parts::PartPropertyImage& image)
    : MultiStatePage(MoveTemplate(), image, kMoveLines, kMoveChecks, kMoveAddresses, "图形移动", kMoveCount) {
  AddCustomControl(kIdStateSpin, new ui::SpinButton(), {192, 26, 10, 12});
  AddCustomControl(kIdCountSpin, new ui::SpinButton(), {82, 146, 10, 12});
  // Each limit's spin starts where its edit ends: 62 + 50 = 112 for the lower limits, 184 + 50 =
  // 234 for the upper ones. Moving an edit in the template means moving its spin here.
  AddCustomControl(kIdFirstLowSpin, new ui::SpinButton(), {112, 194, 10, 12});
  AddCustomControl(kIdFirstHighSpin, new ui::SpinButton(), {234, 194, 10, 12});
  AddCustomControl(kIdSecondLowSpin, new ui::SpinButton(), {112, 214, 10, 12});
  AddCustomControl(kIdSecondHighSpin, new ui::SpinButton(), {234, 214, 10, 12});
  OnNotify(kIdMode, ui::Notify::SelChange, [this] { ApplyMoveMode(); });
  OnNotify(kIdMoveDataType, ui::Notify::SelChange, [this] { OnDataType(); });
  // The flag tells OnLimit which pair's maximum applies. Text written by the page itself raises
  // this change too, not only typing.
  OnNotify(kIdFirstLow, ui::Notify::Changed, [this] { OnLimit(kIdFirstLow, true); });
  OnNotify(kIdFirstHigh, ui::Notify::Changed, [this] { OnLimit(kIdFirstHigh, true); });
  OnNotify(kIdSecondLow, ui::Notify::Changed, [this] { OnLimit(kIdSecondLow, false); });
  OnNotify(kIdSecondHigh, ui::Notify::Changed, [this] { OnLimit(kIdSecondHigh, false); });
}

// Two less than the width of screen 0, for example 798 for a width of 800. A width below 2 gives 0
// instead of a negative limit.
int CMove::ScreenRight() { return std::max(0, project::Tables().screens[0].width - 2); }
int CMove::ScreenBottom() { return std::max(0, project::Tables().screens[0].height - 2); }

// Entry 1 of the data type list has the unsigned 16-bit range; any other selection, none included,
// gets the signed maximum.
int CMove::RatioEnd() const { return ItemSel(kIdMoveDataType) == 1 ? 65535 : 32767; }

bool CMove::OnInitDialog() {
  ResetItemContent(kIdMode);
  for (const MoveMode& mode : kMoveModes) AddItemString(kIdMode, mode.text);
  const int pairs[] = {kIdFirstLow, kIdFirstHigh, kIdSecondLow, kIdSecondHigh};
  for (size_t k = 0; k < 4; ++k) {
    // k = 0 and 1 give positions 3 and 5 of the first pair, k = 2 and 3 the same positions of the
    // second.
    if (auto* spin = ItemAs<ui::SpinButton>(k < 2 ? kFirstPair[3 + 2 * k] : kSecondPair[3 + 2 * (k - 2)]))
      spin->SetBuddy(ItemAs<QLineEdit>(pairs[k]));
  }
  // On failure the limits are never marked ready, so OnLimit stays idle.
  if (!OpenStates(kShownLine)) return true;
  // A stored choice that selected nothing falls back to the first entry, before ApplyMoveMode
  // reads it.
  if (ItemSel(kIdMode) < 0) SetItemSel(kIdMode, 0);
  if (ItemSel(kIdMoveDataType) < 0) SetItemSel(kIdMoveDataType, 0);
  // The mode resets the limits to its ranges; the part's own limits come back after it.
  ApplyMoveMode();
  for (size_t k = 0; k < 4; ++k) SetItemText(pairs[k], std::to_string(LineNumber(531 + int(k))));
  limitsReady_ = true;
  return true;
}

// Resets one pair: both spins get the range 0 to maximum, the lower edit "0" and the upper edit
// high. The callers pass the same number for maximum and high.
void CMove::SetPair(bool first, int maximum, int high) {
  const int* pair = first ? kFirstPair : kSecondPair;
  for (int spin : {pair[3], pair[5]})
    if (auto* s = ItemAs<ui::SpinButton>(spin)) s->SetRange(0, maximum);
  SetItemText(pair[2], "0");
  SetItemText(pair[4], std::to_string(high));
}

void CMove::ApplyMoveMode() {
  // With nothing selected the index is -1, which the clamp turns into the first mode.
  const int index = std::clamp(ItemSel(kIdMode), 0, kModes - 1);
  const MoveMode& mode = kMoveModes[index];
  const bool second = mode.secondAxis != 0;
  for (int id : kSecondPair) ShowItem(id, second);
  for (int id : kFirstPair) ShowItem(id, true);
  SetItemText(kIdFirstLowLabel, mode.first[0]);
  SetItemText(kIdFirstHighLabel, mode.first[1]);
  if (second) {
    SetItemText(kIdSecondLowLabel, mode.second[0]);
    SetItemText(kIdSecondHighLabel, mode.second[1]);
  }
  // The maxima first, so that the reset values pass the limits' clamping.
  firstMax_ = mode.firstAxis == 'X' ? ScreenRight() : ScreenBottom();
  // On a screen of 800 by 480, mode 2 gets 798 and 478; mode 3 gets 798 and RatioEnd().
  if (mode.secondAxis == 'Y') secondMax_ = ScreenBottom();
  if (mode.secondAxis == 'R') secondMax_ = RatioEnd();
  SetPair(true, firstMax_, firstMax_);
  if (second) SetPair(false, secondMax_, secondMax_);
}

void CMove::OnDataType() {
  // The modes below 3 have no ratio pair, so the data type does not touch their limits.
  if (ItemSel(kIdMode) < 3) return;
  secondMax_ = RatioEnd();
  // Both ratio limits are overwritten, typed ones included: choosing entry 1 gives 0 and 65535.
  SetPair(false, secondMax_, secondMax_);
}

void CMove::OnLimit(int edit, bool first) {
  // Opening writes the edits several times, and this keeps those writes from being clamped.
  if (!limitsReady_) return;
  DialogEditField field(*this, edit);
  ClampNumberEntry(ItemText(edit), 0, first ? firstMax_ : secondMax_, &field);
}

}  // namespace kv::pages
