// The flow block's general page.
#include "pages/motion/pipe.h"

#include <QComboBox>

#include <algorithm>
#include <string>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/buttons/multistate_page.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using F = pipe;

namespace {

// The page edits a flow block and shows it as a merged row of rectangles in the preview. Settings
// without a directly bound control live in members that the line table saves. A change of
// orientation or block count builds the pipe anew, while colours, style and border only repaint
// its cells by name. Opening takes the part's identity and loads the lines before the first build,
// because each build makes a new element that must receive that identity.
constexpr PageLine kPipeLines[] = {
    {0, LineForm::kFlag, F::kIdNoBorder},
    {10, LineForm::kText, F::kIdBlocks},
    {11, LineForm::kMember, F::kOrientation},
    {12, LineForm::kMember, F::kSpeed},
    {13, LineForm::kMember, F::kFlowFrontColour},
    {14, LineForm::kMember, F::kPipeFrontColour},
    {15, LineForm::kMember, F::kBorderColour},
    {16, LineForm::kAddress, F::kIdTrigger, F::kTriggerSlot},
    {21, LineForm::kChoice, F::kIdDirection},
    {22, LineForm::kMember, F::kFlowBackColour},
    {23, LineForm::kMember, F::kPipeBackColour},
    {24, LineForm::kChoice, F::kIdStyle},
    {25, LineForm::kZero, 0, 35},
};

constexpr PageCheck kPipeChecks[] = {
    {PageCheck::Kind::kBitAddress, 0, F::kIdTrigger, F::kTriggerSlot, "触发地址"},
};

constexpr AddressField kPipeAddresses[] = {
    {F::kIdTrigger, F::kIdKeypad, F::kTriggerSlot, kAddressBit},
};

// The colour buttons and the members that keep their colours.
struct PipeColour {
  int control;
  int member;
};
// Used twice: the constructor connects each button to its member, and OnInitDialog shows the
// loaded member's colour on the button.
constexpr PipeColour kPipeColours[] = {
    {F::kIdBorder, F::kBorderColour},       {F::kIdPipeFront, F::kPipeFrontColour},
    {F::kIdFlowFront, F::kFlowFrontColour}, {F::kIdFlowBack, F::kFlowBackColour},
    {F::kIdPipeBack, F::kPipeBackColour},
};

// The position is the stored speed: 0 fast, 1 normal, 2 slow.
constexpr int kSpeedRadios[] = {F::kIdFast, F::kIdNormal, F::kIdSlow};
constexpr const char* kDirections[2][2] = {{"向左", "向右"}, {"向上", "向下"}};

// The cells of a pipe 120 long and 20 thick.
constexpr double kPipeAt = 20, kPipeSide = 60, kPipeLength = 120, kPipeThickness = 20;

// The text spells out the limit 30, while the checks use kMaxBlocks, so the two have to change
// together.
constexpr const char* kCountMessage = "块数在1-30之间";

ui::DialogTemplate PipeTemplate() {
  return {293,
          "一般",
          260,
          200,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 60, 10}, "流动块前景色："},
           {ControlKind::ColorPicker, F::kIdFlowFront, {190, 6, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 26, 60, 10}, "流动块背景色："},
           {ControlKind::ColorPicker, F::kIdFlowBack, {190, 24, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 44, 60, 10}, "管道前景色："},
           {ControlKind::ColorPicker, F::kIdPipeFront, {190, 42, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 62, 60, 10}, "管道背景色："},
           {ControlKind::ColorPicker, F::kIdPipeBack, {190, 60, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 80, 60, 10}, "边  框  色："},
           {ControlKind::ColorPicker, F::kIdBorder, {190, 78, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 98, 60, 10}, "样      式："},
           {ControlKind::ComboBox, F::kIdStyle, {190, 96, 62, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 104, 45, 10}, "触发地址："},
           {ControlKind::Edit, F::kIdTrigger, {52, 102, 48, 12}, ""},
           {ControlKind::Button, F::kIdKeypad, {101, 100, 16, 16}, "..."},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 120, 110, 28}, "显示方式："},
           {ControlKind::Radio, F::kIdHorizontal, {14, 132, 40, 10}, "水平", cs::kGroup},
           {ControlKind::Radio, F::kIdVertical, {60, 132, 40, 10}, "竖直"},
           {ControlKind::Static, ui::kIdStatic, {125, 116, 60, 10}, "流动方向："},
           {ControlKind::ComboBox, F::kIdDirection, {190, 114, 62, 60}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 134, 60, 10}, "流动块数："},
           {ControlKind::Edit, F::kIdBlocks, {190, 132, 30, 12}, ""},
           {ControlKind::CheckBox, F::kIdNoBorder, {7, 156, 60, 10}, "无边线"},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 168, 245, 26}, "流动速度："},
           {ControlKind::Radio, F::kIdFast, {14, 179, 40, 10}, "快速", cs::kGroup},
           {ControlKind::Radio, F::kIdNormal, {70, 179, 40, 10}, "普通"},
           {ControlKind::Radio, F::kIdSlow, {126, 179, 40, 10}, "缓慢"}}};
}

}  // namespace

pipe::pipe(parts::PartPropertyImage& image)
    : GeneralPage(PipeTemplate(), image, kPipeLines, kPipeChecks, kPipeAddresses) {
  AddCustomControl(kIdBlocksSpin, new ui::SpinButton(), {220, 132, 10, 12});
  OnCommand(kIdHorizontal, [this] { OnOrientation(0); });
  OnCommand(kIdVertical, [this] { OnOrientation(1); });
  // s is captured by value because the handler runs long after the loop variable is gone; the
  // colour handlers copy c for the same reason.
  for (int s = 0; s < 3; ++s) OnCommand(kSpeedRadios[s], [this, s] { OnSpeed(s); });
  for (const PipeColour& c : kPipeColours) OnCommand(c.control, [this, c] { OnColour(c.control, c.member); });
  OnCommand(kIdNoBorder, [this] { OnNoBorder(); });
  OnNotify(kIdStyle, ui::Notify::SelChange, [this] { OnStyle(); });
  OnNotify(kIdBlocks, ui::Notify::Changed, [this] { OnBlocksChanged(); });
}

// Text that is not a number counts as 0, which RebuildPipe ignores and CheckValues refuses.
int pipe::BlockCount() const {
  int count = 0;
  return DigitsValue(ItemText(kIdBlocks), &count) ? count : 0;
}

// Any orientation but 1 gets the left and right entries. The first entry is selected again, so
// changing the orientation drops the earlier choice of direction.
void pipe::FillDirections(int orientation) {
  ResetItemContent(kIdDirection);
  for (const char* d : kDirections[orientation == 1 ? 1 : 0]) AddItemString(kIdDirection, d);
  SetItemSel(kIdDirection, 0);
}

bool pipe::OnInitDialog() {
  if (auto* style = ItemAs<QComboBox>(kIdStyle)) FillPatternCombo(style);
  if (auto* spin = ItemAs<ui::SpinButton>(kIdBlocksSpin)) {
    spin->SetBuddy(ItemAs<QLineEdit>(kIdBlocks));
    spin->SetRange(1, kMaxBlocks);
  }
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  // Taken from the part as opened, before RebuildPipe clears the preview and puts a new element in
  // its place.
  identity_.Take(*Part());
  // The direction list has its entries before the lines choose one of them.
  FillDirections(LineNumber(11));
  LoadLines();
  // A stored value other than 1 becomes 0, so the member always matches one of the two radio
  // buttons.
  SetMember(kOrientation, Member(kOrientation) == 1 ? 1 : 0);
  // A stored speed of 7, for example, becomes 2, the slow one.
  SetMember(kSpeed, std::clamp(Member(kSpeed), 0, 2));
  CheckItem(kIdHorizontal, Orientation() == 0 ? 1 : 0);
  CheckItem(kIdVertical, Orientation() == 1 ? 1 : 0);
  for (int s = 0; s < 3; ++s) CheckItem(kSpeedRadios[s], s == Member(kSpeed) ? 1 : 0);
  // Set after LoadLines, whose writing of the block count would otherwise already run
  // OnBlocksChanged.
  opened_ = true;
  RebuildPipe(Orientation(), BlockCount());
  for (const PipeColour& c : kPipeColours) SetItemColor(c.control, draw::Color(uint32_t(Member(c.member))));
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
  return true;
}

void pipe::RebuildPipe(int orientation, int count) {
  // Returning before the reset leaves the pipe shown so far, and cells_, as they were.
  if (count <= 0) return;
  ResetPreview(Preview());
  vx::VxDocument* document = Preview().Document();
  vx::VxSheet* sheet = Preview().ActiveSheet();
  if (document == nullptr || sheet == nullptr) return;
  const bool across = orientation != 1;
  // Each block takes three cells, two filled and one gap. Three blocks give 9 cells, each 120 / 9,
  // about 13.3, long.
  const int cells = 3 * count;
  const double w = kPipeLength / cells;
  // Places a rectangle by its distance along the pipe; an upright pipe swaps the coordinates and
  // the sides.
  auto rect = [&](double along, double length) {
    return across ? vx::VxCreateUnit(*document, sheet, u"rect", kPipeAt + along, kPipeSide, length, kPipeThickness)
                  : vx::VxCreateUnit(*document, sheet, u"rect", kPipeSide, kPipeAt + along, kPipeThickness, length);
  };
  // The body spans the whole length and is created before the cells that cover it.
  if (vx::VxUnit* body = rect(0, kPipeLength)) body->SetName(u"pipe1");
  // The names start at pipe2, since pipe1 is the body: three blocks end at pipe10. SetOnCells
  // builds the same names, so the numbering must agree in both places.
  for (int k = 0; k < cells; ++k)
    if (vx::VxUnit* cell = rect(k * w, w)) cell->SetName(u"pipe" + gbk::ToUtf16(std::to_string(k + 2)));
  sheet->ClearSelection();
  // The merge call is given no list of units, so body and cells are all selected for it first.
  for (int i = 0; i < sheet->UnitCount(); ++i) sheet->Select(sheet->UnitAt(i));
  vx::VxElement* part = vx::VxMergeElement(*document, sheet);
  if (part == nullptr) return;
  identity_.Give(*part);
  Unlock(*part);
  // Set before ApplyLook, because SetOnCells runs over this count and would otherwise use the
  // previous pipe's.
  cells_ = cells;
  ApplyLook();
  sheet->ClearSelection();
}

// Writes one property through paths such as "pipe4.FrontColor". In which, bit 1 stands for the
// block cells and bit 2 for the gaps, so 3 means both; body adds pipe1.
void pipe::SetOnCells(const char* property, int32_t value, int which, bool body) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  const std::string tail = std::string(".") + property;
  if (body) parts::SetPropertyByPath(*part, "pipe1" + tail, value);
  for (int k = 0; k < cells_; ++k) {
    // Cell k is unit k + 1 of the pipe: every third unit is a gap between two blocks.
    const int kind = (k + 1) % 3 == 0 ? 2 : 1;
    // For k = 0, 1, 2 the kinds are 1, 1, 2: pipe2 and pipe3 form a block and pipe4 is the gap
    // after it.
    if ((which & kind) != 0) parts::SetPropertyByPath(*part, "pipe" + std::to_string(k + 2) + tail, value);
  }
}

// Repaints from the members and controls, never from the old cells, so it serves a freshly merged
// pipe as well as a changed colour. Without a selected style the pattern is left alone.
void pipe::ApplyLook() {
  SetOnCells("LineColor", Member(kBorderColour), 3, true);
  SetOnCells("FrontColor", Member(kPipeFrontColour), 2, false);
  SetOnCells("FrontColor", Member(kFlowFrontColour), 1, false);
  SetOnCells("BackColor", Member(kFlowBackColour), 1, false);
  SetOnCells("BackColor", Member(kPipeBackColour), 2, false);
  if (ItemSel(kIdStyle) >= 0) SetOnCells("Pattern", IndexToPattern(ItemSel(kIdStyle)), 3, false);
  SetOnCells("LineType", ItemCheck(kIdNoBorder) != 0 ? 0 : 1, 3, true);
}

void pipe::OnOrientation(int orientation) {
  FillDirections(orientation);
  SetMember(kOrientation, orientation);
  RebuildPipe(orientation, BlockCount());
}

// The speed is only stored; the preview does not depend on it.
void pipe::OnSpeed(int speed) { SetMember(kSpeed, speed); }

void pipe::OnBlocksChanged() {
  if (!opened_) return;
  int count = 0;
  const bool digits = DigitsValue(ItemText(kIdBlocks), &count);
  if (!digits || count < 1 || count > kMaxBlocks) {
    // Text that is not digits and a number out of range get different messages.
    Dialogs().MessageBox(digits ? kCountMessage : "请输入数字!", "Kestrun", mb::kOk | mb::kIconExclamation);
    // The reset raises the change once more, which builds the pipe of three blocks.
    SetItemText(kIdBlocks, std::to_string(kDefaultBlocks));
    // The pipe was already built by the nested call, and count still holds the refused value.
    return;
  }
  RebuildPipe(Orientation(), count);
}

void pipe::OnColour(int control, int member) {
  // The member is set first because ApplyLook reads the colours from the members.
  SetMember(member, int32_t(ItemColor(control)));
  ApplyLook();
}

void pipe::OnNoBorder() { SetOnCells("LineType", ItemCheck(kIdNoBorder) != 0 ? 0 : 1, 3, true); }

void pipe::OnStyle() {
  if (ItemSel(kIdStyle) >= 0) SetOnCells("Pattern", IndexToPattern(ItemSel(kIdStyle)), 3, false);
  // Locked again, its cells still selectable.
  if (vx::VxUnit* part = Part()) {
    Lock(*part);
    part->put_SelectMode(0);
  }
}

// Checks the count again, since the edit may hold a value that never passed OnBlocksChanged. Text
// that is no number reads as 0 and gets the range message; the focus goes to the control at fault.
bool pipe::CheckValues() {
  const int count = BlockCount();
  if (count < 1 || count > kMaxBlocks) {
    Dialogs().MessageBox(kCountMessage, "Kestrun", mb::kOk | mb::kIconExclamation);
    FocusAndSelect(kIdBlocks);
    return false;
  }
  if (ItemSel(kIdStyle) < 0) {
    Dialogs().MessageBox("请选择样式", "Kestrun", mb::kOk | mb::kIconExclamation);
    FocusItem(kIdStyle);
    return false;
  }
  return true;
}

}  // namespace kv::pages
