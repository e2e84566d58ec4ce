// The graphs' general page: the sampling settings, the colours and the apply of the sheet.
#include "pages/graphs/graph.h"

#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "pages/graphs/graph_axis.h"
#include "pages/graphs/graph_pen.h"
#include "pages/numbers/numeric_types.h"
#include "parts/property_path.h"
#include "platform/ui/spin_button.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using G = CGraph;

namespace {

// Lines 0 and 42 to 66 and the reserved lines; the pens' lines are the pens page's, the
// axes' the axis page's, 1 to 9 the visibility page's.
#define KV_GRAPH_COMMON_LINES                                            \
  {0, LineForm::kText, G::kIdName}, {42, LineForm::kMember, G::kBorder}, \
      {43, LineForm::kMember, G::kBack}, {44, LineForm::kChoice, G::kIdDataType},            \
      {45, LineForm::kAddress, G::kIdReadTrigger, G::kReadTriggerSlot},                      \
      {50, LineForm::kAddress, G::kIdReadAddress, G::kReadSlot}, {55, LineForm::kText, G::kIdGroups}, \
      {56, LineForm::kText, G::kIdPoints}, {58, LineForm::kFlag, G::kIdMarks},               \
      {59, LineForm::kFlag, G::kIdLines}, {60, LineForm::kMember, G::kBase},                 \
      {61, LineForm::kText, G::kIdSampleTime},                                               \
      {62, LineForm::kAddress, G::kIdClearTrigger, G::kClearTriggerSlot}

constexpr PageLine kTrendGeneralLines[] = {KV_GRAPH_COMMON_LINES, {57, LineForm::kMember, G::kDirection},
                                    {87, LineForm::kZero, 0, 13}};
// Line 57 of the XY graph is an empty text (StoreLines).
constexpr PageLine kXYGeneralLines[] = {KV_GRAPH_COMMON_LINES, {91, LineForm::kZero, 0, 9}};
#undef KV_GRAPH_COMMON_LINES

// Both triggers are bit addresses and the read address is a word address. kGeneralAddresses states
// the same kinds again for the same edits and slots, so the two tables have to change together.
constexpr PageCheck kGeneralChecks[] = {
    {PageCheck::Kind::kBitAddress, 0, G::kIdReadTrigger, G::kReadTriggerSlot, "读取之触发位地址"},
    {PageCheck::Kind::kWordAddress, 0, G::kIdReadAddress, G::kReadSlot, "读取地址"},
    {PageCheck::Kind::kBitAddress, 0, G::kIdClearTrigger, G::kClearTriggerSlot, "清除之触发位地址"},
};

constexpr AddressField kGeneralAddresses[] = {
    {G::kIdReadTrigger, G::kIdReadTriggerKeypad, G::kReadTriggerSlot, kAddressBit},
    {G::kIdReadAddress, G::kIdReadAddressKeypad, G::kReadSlot, kAddressWord},
    {G::kIdClearTrigger, G::kIdClearTriggerKeypad, G::kClearTriggerSlot, kAddressBit},
};

// The colour buttons: the member of each and the preview's sub-unit that shows it (the
// frame and the plot area, as the look draws them); the border colour has none.
constexpr struct {
  int control;
  int member;
  // The image line StoreLines writes the button's colour to. It has to equal the line that the
  // common table binds to the same member.
  int line;
  const char* path;
} kGeneralColours[] = {{G::kIdBorderColor, G::kBorder, 42, nullptr},
                {G::kIdBackColor, G::kBack, 43, "rect1.backcolor"},
                {G::kIdBaseColor, G::kBase, 60, "er.backcolor"}};

ui::DialogTemplate GraphTemplate(bool xy) {
  ui::DialogTemplate t{xy ? 452 : 240,
                       "一般",
                       241,
                       230,
                       {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
                        {ControlKind::Edit, G::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
                        {ControlKind::Static, ui::kIdStatic, {125, 12, 45, 10}, "边框色："},
                        {ControlKind::ColorPicker, G::kIdBorderColor, {172, 10, 44, 14}, ""},
                        {ControlKind::Static, ui::kIdStatic, {125, 32, 45, 10}, "背景色："},
                        {ControlKind::ColorPicker, G::kIdBackColor, {172, 30, 44, 14}, ""},
                        {ControlKind::Static, ui::kIdStatic, {125, 52, 45, 10}, "底        色："},
                        {ControlKind::ColorPicker, G::kIdBaseColor, {172, 50, 44, 14}, ""},
                        {ControlKind::CheckBox, G::kIdMarks, {125, 70, 60, 10}, "画点标记"},
                        {ControlKind::CheckBox, G::kIdLines, {125, 84, 60, 10}, "画连接线"},
                        {ControlKind::Static, ui::kIdStatic, {7, 104, 60, 10}, "数  据 类 别："},
                        {ControlKind::ComboBox, G::kIdDataType, {70, 102, 90, 100}, ""},
                        {ControlKind::Static, ui::kIdStatic, {7, 122, 60, 10}, "读取之触发位："},
                        {ControlKind::Edit, G::kIdReadTrigger, {70, 120, 90, 12}, ""},
                        {ControlKind::Button, G::kIdReadTriggerKeypad, {163, 118, 16, 16}, "..."},
                        {ControlKind::Static, ui::kIdStatic, {7, 140, 60, 10}, "读  取 地 址："},
                        {ControlKind::Edit, G::kIdReadAddress, {70, 138, 90, 12}, ""},
                        {ControlKind::Button, G::kIdReadAddressKeypad, {163, 136, 16, 16}, "..."},
                        {ControlKind::Static, ui::kIdStatic, {7, 158, 60, 10}, "清除之触发位："},
                        {ControlKind::Edit, G::kIdClearTrigger, {70, 156, 90, 12}, ""},
                        {ControlKind::Button, G::kIdClearTriggerKeypad, {163, 154, 16, 16}, "..."},
                        {ControlKind::Static, ui::kIdStatic, {7, 176, 60, 10}, "数  据 组 数："},
                        {ControlKind::Edit, G::kIdGroups, {70, 174, 30, 12}, "", cs::kNumber},
                        {ControlKind::Static, ui::kIdStatic, {120, 176, 60, 10}, "每组数据点数："},
                        {ControlKind::Edit, G::kIdPoints, {183, 174, 30, 12}, ""},
                        {ControlKind::Static, ui::kIdStatic, {7, 194, 60, 10}, "采样时间："},
                        {ControlKind::Edit, G::kIdSampleTime, {70, 192, 30, 12}, ""},
                        {ControlKind::Static, ui::kIdStatic, {112, 194, 20, 10}, "x1s"}}};
  if (!xy) {
    t.controls.push_back({ControlKind::Static, ui::kIdStatic, {7, 212, 60, 10}, "方        向："});
    t.controls.push_back({ControlKind::Radio, G::kIdLeftToRight, {70, 211, 50, 10}, "从左到右", cs::kGroup});
    t.controls.push_back({ControlKind::Radio, G::kIdRightToLeft, {125, 211, 50, 10}, "从右到左"});
  }
  return t;
}

// The number of a text of one to three digits, -1 for any other.
int SmallCount(const std::string& text) {
  // The length is tested before std::stoi, so the value is at most 999 and cannot overflow. "1000"
  // gives -1, which lies below the lower limits CheckCount is called with and so is refused as out
  // of range.
  if (text.empty() || text.size() > 3 || !IsDigitsText(text)) return -1;
  return std::stoi(text);
}

}  // namespace

// The pens' accepted limits in GBK, two for each pen: pen n's minimum at 2(n-1) and its maximum
// right after it. There is one array for the whole program, and CGraphPen::OnInitDialog refills it
// from the image, so it holds the values of the pens page opened last.
std::array<std::string, 16>& PenRangeTexts() {
  static std::array<std::string, 16> texts;
  return texts;
}

// Reads the list as it stands, so the range checks of the pens and axis pages follow a type just
// picked and not yet applied. The general page has to be page 0; without it the result is -1.
int GraphDataType(ui::PropertySheet* sheet) {
  auto* general = sheet != nullptr && sheet->PageCount() > 0 ? dynamic_cast<CGraph*>(sheet->Page(0)) : nullptr;
  return general != nullptr ? general->ItemSel(CGraph::kIdDataType) : -1;
}

CGraph::CGraph(parts::PartPropertyImage& image) : CGraph(image, false) {}

CGraph::CGraph(parts::PartPropertyImage& image, bool xy)
    : GeneralPage(GraphTemplate(xy), image, xy ? std::span<const PageLine>(kXYGeneralLines) : std::span<const PageLine>(kTrendGeneralLines),
                  kGeneralChecks, kGeneralAddresses),
      xy_(xy) {
  // Capturing c by reference is sound because kGeneralColours has static storage and outlives the
  // page.
  for (const auto& c : kGeneralColours) OnCommand(c.control, [this, &c] { OnColour(c.control, c.member, c.path); });
  // The pens page follows the count when the field is left, not at each keystroke.
  OnNotify(kIdGroups, ui::Notify::KillFocus, [this] { ShowPenGroups(int(ItemInt(kIdGroups))); });
  OnNotify(kIdGroups, ui::Notify::Changed, [this] {
    // ready_ is false until OnInitDialog has filled the controls, so changes made by the load
    // itself are not corrected.
    if (!ready_) return;
    DialogEditField field(*this, kIdGroups);
    ClampNumberEntry(gbk::FromUtf8(ItemText(kIdGroups)), 1, kMaxPens, &field);
  });
  OnNotify(kIdPoints, ui::Notify::Changed, [this] { OnPointsChange(); });
  OnNotify(kIdSampleTime, ui::Notify::Changed, [this] { OnSampleTimeChange(); });
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] { OnDataTypeChange(); });
  if (!xy) {
    OnCommand(kIdLeftToRight, [this] { SetMember(kDirection, 0); });
    OnCommand(kIdRightToLeft, [this] { SetMember(kDirection, 1); });
  }
}

CGraph_xy::CGraph_xy(parts::PartPropertyImage& image) : CGraph(image, true) {}

bool CGraph::OnInitDialog() {
  // The type names go in before the stored choice is loaded, since an entry can be selected only
  // once the list holds it.
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  GeneralPage::OnInitDialog();
  // The groups and points spins go round at their ends; the sample time's stops.
  const struct {
    int spin, edit, low, high;
    bool wrap;
  } spins[] = {{kIdGroupsSpin, kIdGroups, 1, kMaxPens, true},
               {kIdPointsSpin, kIdPoints, 2, 255, true},
               {kIdSampleTimeSpin, kIdSampleTime, xy_ ? 2 : 1, 255, false}};
  for (const auto& s : spins) {
    auto* edit = ItemAs<QLineEdit>(s.edit);
    ui::SpinButton* spin = ui::AddSpinButton(*this, s.spin, s.edit, s.low, s.high, {});
    spin->SetWrap(s.wrap);
    if (edit != nullptr) spin->setGeometry(edit->geometry().right() + 1, edit->geometry().top(), 12, edit->geometry().height());
  }
  LoadLines();
  // A stored type the list does not hold is its first.
  if (ItemSel(kIdDataType) < 0) SetItemSel(kIdDataType, 0);
  // Another direction checks neither radio and is written back as it is.
  if (!xy_) {
    CheckItem(kIdLeftToRight, Member(kDirection) == 0 ? 1 : 0);
    CheckItem(kIdRightToLeft, Member(kDirection) == 1 ? 1 : 0);
  }
  // The colours' lines are bound to members and not to controls, so after LoadLines the buttons
  // still have to be given their colours.
  for (const auto& c : kGeneralColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  ready_ = true;
  return true;
}

// Keeps the picked colour in the member and, where there is a path, sets it on the live part too,
// so that the preview shows it. The border colour has no path and changes the member alone.
void CGraph::OnColour(int control, int member, const char* path) {
  const int32_t value = int32_t(ItemColor(control));
  SetMember(member, value);
  if (vx::VxUnit* part = Part(); part != nullptr && path != nullptr) parts::SetPropertyByPath(*part, path, value);
}

// Checks a count while it is typed and puts `reset` in place of a refused one. For the points,
// limits 2 to 255: an empty text and "abc" each get their own message, while "300" and "1000" (-1
// from SmallCount) get the range message, and all four become "60". `reset` must itself lie within
// the limits, because writing it can bring the change handler here again.
void CGraph::CheckCount(int edit, int low, int high, const char* reset, const char* what) {
  if (!ready_) return;
  const std::string text = ItemText(edit);
  const int n = SmallCount(text);
  std::string message;
  if (text.empty()) message = std::string("请输入一个") + what;
  else if (!IsDigitsText(text)) message = std::string("请输入一个正确的") + what;
  else if (n < low || n > high) message = "请输入一个" + std::to_string(low) + "-" + std::to_string(high) + "之间的" + what;
  else return;
  ShowShellMessage(message + ",否则初始值为:" + reset, mb::kOk | mb::kIconExclamation);
  SetItemText(edit, reset);
  FocusAndSelect(edit);
}

void CGraph::OnPointsChange() { CheckCount(kIdPoints, 2, 255, "60", "数据点数"); }

void CGraph::OnSampleTimeChange() { CheckCount(kIdSampleTime, 1, 255, "1", "采样时间"); }

// The pages are found by position: general 0, pens 1, axis 2. A sheet without a pens page in
// second place gives null, which the callers accept.
CGraphPen* CGraph::Pens() const {
  ui::PropertySheet* sheet = Sheet();
  return sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CGraphPen*>(sheet->Page(1)) : nullptr;
}

// Shows pens 2 to `count` and hides the rest; with 3, pens 2 and 3 appear and 4 to 8 go. Pen 1
// needs no handling as the count is at least 1. A count outside 1 to kMaxPens leaves the page as
// it is. CGraphPen::OnInitDialog also calls this, with the stored count.
void CGraph::ShowPenGroups(int count) {
  CGraphPen* pens = Pens();
  if (pens == nullptr || count < 1 || count > kMaxPens) return;
  for (int n = 2; n <= kMaxPens; ++n) {
    const PenControls& p = CGraphPen::Controls()[size_t(n - 1)];
    // The style list belongs in this row: the template leaves it visible for pens 5 to 8, so this
    // is where it gets hidden.
    for (int id : {p.group, p.labels[0], p.labels[1], p.labels[2], p.labels[3], p.minimum, p.maximum, p.style, p.colour})
      pens->ShowItem(id, n <= count);
  }
}

void CGraph::OnDataTypeChange() {
  // Puts the last accepted limits back into the edits, so a limit typed but not yet checked is
  // dropped when the type changes.
  if (CGraphPen* pens = Pens()) pens->ShowRangeTexts();
}

// Checks all eight pens, shown or not, and stops at the first refusal. Each check resets the
// result, so it has to be read before the next one: 1 means the minimum was refused, 2 the
// maximum. The checks also move accepted texts into PenRangeTexts, from which the pens page stores
// its lines.
bool CGraph::ValidatePens() {
  CGraphPen* pens = Pens();
  if (pens == nullptr) return true;
  for (int n = 1; n <= kMaxPens; ++n) {
    pens->CheckPenMin(n);
    if (pens->CheckResult() == 1) return false;
    pens->CheckPenMax(n);
    if (pens->CheckResult() == 2) return false;
  }
  return true;
}

// The axis page's ranges are checked from here, ahead of the addresses, and a refused range ends
// the check at once. A sheet without an axis page goes straight to the addresses.
bool CGraph::CheckAddresses() {
  ui::PropertySheet* sheet = Sheet();
  auto* axis = sheet != nullptr && sheet->PageCount() > 2 ? dynamic_cast<CGraphXYAxle*>(sheet->Page(2)) : nullptr;
  if (axis != nullptr && !axis->CheckRanges()) return false;
  return GeneralPage::CheckAddresses();
}

bool CGraph::CheckValues() { return ValidatePens(); }

void CGraph::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  // The buttons as they stand: a pick's own command may not have run yet.
  for (const auto& c : kGeneralColours) lines[size_t(c.line)] = std::to_string(int32_t(ItemColor(c.control)));
  if (xy_) lines[57] = "";
}

bool CGraph::OnApply() {
  ui::PropertySheet* sheet = Sheet();
  // A page that never loaded its part would close the sheet as if it had saved it.
  if (sheet == nullptr || !Loaded()) return false;
  // CheckValues is handed over as a callback, so the pens are checked as part of applying the
  // sheet. On a refusal the page returns false and PartPage::OnApply is not reached.
  if (!ApplySheetLines(*sheet, Image(), [this] { return CheckValues(); })) return false;
  return PartPage::OnApply();
}

}  // namespace kv::pages
