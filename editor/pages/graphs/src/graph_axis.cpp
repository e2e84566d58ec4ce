// The graphs' axis pages.
#include "pages/graphs/graph_axis.h"

#include <QLineEdit>
#include <vector>

#include "common/gbk.h"
#include "editor/shell/number_checks.h"
#include "pages/graphs/graph.h"
#include "pages/graphs/range_entry.h"
#include "platform/dialog_service.h"
#include "platform/ui/spin_button.h"
#include "widgets/dialog_edit_field.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using X = CGraphXYAxle;

// The controls of one axis that its check boxes show and hide: the axis/scale colour (A)
// with its scale box S, the grid colour (Gc) with its grid box G, the divisions (D) and the
// labels box L while S or G is ticked, the label fields (F) while L is ticked as well.
struct CGraphXYAxle::Axis {
  // The three check boxes. ShowAxis reads their ticks, and the constructor ties a click on any of
  // them to it.
  int scale, grid, labels;
  std::vector<int> colour, gridColour, divisions, labelFields;
  // The digits edits of the range's format, 0 without one.
  int total, decimals;
};

namespace {

// The colour buttons' numbers (Member).
enum : int { kXColour = 0, kXGridColour = 1, kYColour = 2, kYGridColour = 3 };

constexpr struct {
  int control;
  int member;
  int trendLine, xyLine;
} kAxisColours[] = {{X::kIdXColour, kXColour, 69, 69},
                {X::kIdXGridColour, kXGridColour, 70, 70},
                {X::kIdYColour, kYColour, 77, 81},
                {X::kIdYGridColour, kYGridColour, 78, 82}};

constexpr PageLine kTrendAxisLines[] = {
    {67, LineForm::kFlag, X::kIdXScale},       {68, LineForm::kFlag, X::kIdXGrid},
    {69, LineForm::kMember, kXColour},         {70, LineForm::kMember, kXGridColour},
    {71, LineForm::kText, X::kIdXMain},        {72, LineForm::kText, X::kIdXMinor},
    {73, LineForm::kFlag, X::kIdXLabels},      {74, LineForm::kChoice, X::kIdXFont},
    {75, LineForm::kFlag, X::kIdYScale},       {76, LineForm::kFlag, X::kIdYGrid},
    {77, LineForm::kMember, kYColour},         {78, LineForm::kMember, kYGridColour},
    {79, LineForm::kText, X::kIdYMain},        {80, LineForm::kText, X::kIdYMinor},
    {81, LineForm::kFlag, X::kIdYLabels},      {82, LineForm::kChoice, X::kIdYFont},
    {83, LineForm::kTextMember, X::kYMin},     {84, LineForm::kTextMember, X::kYMax},
    {85, LineForm::kText, X::kIdYTotal},       {86, LineForm::kText, X::kIdYDecimals},
};

constexpr PageLine kXYAxisLines[] = {
    {67, LineForm::kFlag, X::kIdXScale},       {68, LineForm::kFlag, X::kIdXGrid},
    {69, LineForm::kMember, kXColour},         {70, LineForm::kMember, kXGridColour},
    {71, LineForm::kText, X::kIdXMain},        {72, LineForm::kText, X::kIdXMinor},
    {73, LineForm::kFlag, X::kIdXLabels},      {74, LineForm::kChoice, X::kIdXFont},
    {75, LineForm::kTextMember, X::kXMin},     {76, LineForm::kTextMember, X::kXMax},
    {77, LineForm::kText, X::kIdXTotal},       {78, LineForm::kText, X::kIdXDecimals},
    {79, LineForm::kFlag, X::kIdYScale},       {80, LineForm::kFlag, X::kIdYGrid},
    {81, LineForm::kMember, kYColour},         {82, LineForm::kMember, kYGridColour},
    {83, LineForm::kText, X::kIdYMain},        {84, LineForm::kText, X::kIdYMinor},
    {85, LineForm::kFlag, X::kIdYLabels},      {86, LineForm::kChoice, X::kIdYFont},
    {87, LineForm::kTextMember, X::kYMin},     {88, LineForm::kTextMember, X::kYMax},
    {89, LineForm::kText, X::kIdYTotal},       {90, LineForm::kText, X::kIdYDecimals},
};

// The spins: their edit and range.
constexpr struct {
  // These limits are repeated by the constructor's `divisions` table and by the digits checks, so
  // a changed range has to be changed there as well.
  int spin, edit, low, high;
  // True for the X axis's digits, whose edits the trend template does not create.
  bool xyOnly;
} kAxisSpins[] = {{X::kIdXMainSpin, X::kIdXMain, 3, 10, false},     {X::kIdXMinorSpin, X::kIdXMinor, 0, 3, false},
              {X::kIdXTotalSpin, X::kIdXTotal, 1, 10, true},    {X::kIdXDecimalsSpin, X::kIdXDecimals, 0, 2, true},
              {X::kIdYMainSpin, X::kIdYMain, 3, 10, false},     {X::kIdYMinorSpin, X::kIdYMinor, 0, 3, false},
              {X::kIdYTotalSpin, X::kIdYTotal, 1, 10, false},   {X::kIdYDecimalsSpin, X::kIdYDecimals, 0, 2, false}};

// One axis's group of the template from `x`; `range`: the axis has a range and format.
struct AxisIds {
  const char* title;
  const char* gridTitle;
  // The initialisers in AxisTemplate are positional and all of these are plain ints, so two
  // swapped ids would compile without complaint. The order there must match this one exactly.
  int scale, grid, colourLabel, colour, gridColourLabel, gridColour, mainLabel, main, minorLabel, minor, labels,
      fontLabel, font, minLabel, maxLabel, totalLabel, decimalsLabel, min, max, total, decimals;
};

void AddAxisGroup(ui::DialogTemplate& t, int x, const AxisIds& a, bool range) {
  // Positions are relative to the group's left edge: with x = 122 the scale box at 5 lands at 127.
  // Both axes thus share one layout.
  auto add = [&](ControlKind kind, int id, ui::DluRect rect, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, {x + rect.x, rect.y, rect.cx, rect.cy}, text, style});
  };
  add(ControlKind::GroupBox, ui::kIdStatic, {0, 4, 114, 222}, a.title);
  add(ControlKind::CheckBox, a.scale, {5, 16, 48, 10}, "显示刻度");
  add(ControlKind::CheckBox, a.grid, {55, 16, 57, 10}, a.gridTitle);
  add(ControlKind::Static, a.colourLabel, {5, 34, 55, 10}, "轴/刻度颜色：");
  add(ControlKind::ColorPicker, a.colour, {62, 32, 44, 14}, "");
  add(ControlKind::Static, a.gridColourLabel, {5, 52, 55, 10}, "格 线 颜 色：");
  add(ControlKind::ColorPicker, a.gridColour, {62, 50, 44, 14}, "");
  add(ControlKind::Static, a.mainLabel, {5, 70, 55, 10}, "主 分 割 数：");
  add(ControlKind::Edit, a.main, {62, 68, 30, 12}, "", cs::kNumber);
  add(ControlKind::Static, a.minorLabel, {5, 86, 55, 10}, "次 分 割 数：");
  add(ControlKind::Edit, a.minor, {62, 84, 30, 12}, "", cs::kNumber);
  add(ControlKind::CheckBox, a.labels, {5, 102, 80, 10}, "显示刻度标示");
  add(ControlKind::Static, a.fontLabel, {5, 118, 55, 10}, "字    体：");
  add(ControlKind::ComboBox, a.font, {62, 116, 40, 60}, "");
  // The trend graph's X axis ends here. Its range ids are still passed in but get no controls.
  if (!range) return;
  add(ControlKind::Static, a.minLabel, {5, 134, 55, 10}, "最 小 值：");
  add(ControlKind::Edit, a.min, {62, 132, 46, 12}, "");
  add(ControlKind::Static, a.maxLabel, {5, 150, 55, 10}, "最 大 值：");
  add(ControlKind::Edit, a.max, {62, 148, 46, 12}, "");
  add(ControlKind::Static, a.totalLabel, {5, 166, 55, 10}, "总 位 数：");
  add(ControlKind::Edit, a.total, {62, 164, 30, 12}, "", cs::kNumber);
  add(ControlKind::Static, a.decimalsLabel, {5, 182, 55, 10}, "小数位数：");
  add(ControlKind::Edit, a.decimals, {62, 180, 30, 12}, "", cs::kNumber);
}

ui::DialogTemplate AxisTemplate(bool xy) {
  ui::DialogTemplate t{xy ? 453 : 243, "XY轴", 241, 230, {}};
  AddAxisGroup(t, 4,
               {"X轴", "显示Y轴格线", X::kIdXScale, X::kIdXGrid, X::kIdXColourLabel, X::kIdXColour,
                X::kIdXGridColourLabel, X::kIdXGridColour, X::kIdXMainLabel, X::kIdXMain, X::kIdXMinorLabel,
                X::kIdXMinor, X::kIdXLabels, X::kIdXFontLabel, X::kIdXFont, X::kIdXMinLabel, X::kIdXMaxLabel,
                X::kIdXTotalLabel, X::kIdXDecimalsLabel, X::kIdXMin, X::kIdXMax, X::kIdXTotal, X::kIdXDecimals},
               xy);
  // The first group covers 4 to 118 and this one 122 to 236, within the page's width of 241. The
  // grid captions cross over: the X group's box names the Y axis's grid lines, and this group's
  // box names the X axis's.
  AddAxisGroup(t, 122,
               {"Y轴", "显示X轴格线", X::kIdYScale, X::kIdYGrid, X::kIdYColourLabel, X::kIdYColour,
                X::kIdYGridColourLabel, X::kIdYGridColour, X::kIdYMainLabel, X::kIdYMain, X::kIdYMinorLabel,
                X::kIdYMinor, X::kIdYLabels, X::kIdYFontLabel, X::kIdYFont, X::kIdYMinLabel, X::kIdYMaxLabel,
                X::kIdYTotalLabel, X::kIdYDecimalsLabel, X::kIdYMin, X::kIdYMax, X::kIdYTotal, X::kIdYDecimals},
               true);
  return t;
}

void AxisError(const char* text) { Dialogs().MessageBox(text, "错误", mb::kOk | mb::kIconExclamation); }

}  // namespace

// Returns one of two static descriptions, so the references and the pointers captured by the
// constructor's handlers stay valid for the life of the program. The trend one has 0 for its
// digits edits, which tells the constructor to attach no digits checks.
const CGraphXYAxle::Axis& CGraphXYAxle::XAxis(bool xy) {
  static const Axis trend{kIdXScale,
                          kIdXGrid,
                          kIdXLabels,
                          {kIdXColourLabel, kIdXColour},
                          {kIdXGridColourLabel, kIdXGridColour},
                          {kIdXMainLabel, kIdXMinorLabel, kIdXMain, kIdXMinor, kIdXMainSpin, kIdXMinorSpin},
                          {kIdXFontLabel, kIdXFont},
                          0,
                          0};
  // Built from lists of `trend`, which therefore has to be defined above it.
  static const Axis withRange{kIdXScale,
                              kIdXGrid,
                              kIdXLabels,
                              trend.colour,
                              trend.gridColour,
                              trend.divisions,
                              {kIdXFontLabel, kIdXFont, kIdXMinLabel, kIdXMaxLabel, kIdXTotalLabel, kIdXDecimalsLabel,
                               kIdXMin, kIdXMax, kIdXTotal, kIdXDecimals, kIdXTotalSpin, kIdXDecimalsSpin},
                              kIdXTotal,
                              kIdXDecimals};
  return xy ? withRange : trend;
}

const CGraphXYAxle::Axis& CGraphXYAxle::YAxis() {
  static const Axis y{kIdYScale,
                      kIdYGrid,
                      kIdYLabels,
                      {kIdYColourLabel, kIdYColour},
                      {kIdYGridColourLabel, kIdYGridColour},
                      {kIdYMainLabel, kIdYMinorLabel, kIdYMain, kIdYMinor, kIdYMainSpin, kIdYMinorSpin},
                      {kIdYFontLabel, kIdYFont, kIdYMinLabel, kIdYMaxLabel, kIdYTotalLabel, kIdYDecimalsLabel,
                       kIdYMin, kIdYMax, kIdYTotal, kIdYDecimals, kIdYTotalSpin, kIdYDecimalsSpin},
                      kIdYTotal,
                      kIdYDecimals};
  return y;
}

CGraphXYAxle::CGraphXYAxle(parts::PartPropertyImage& image) : CGraphXYAxle(image, false) {}

CGraphXYAxle::CGraphXYAxle(parts::PartPropertyImage& image, bool xy)
    : PartPage(AxisTemplate(xy), image, xy ? std::span<const PageLine>(kXYAxisLines) : std::span<const PageLine>(kTrendAxisLines)),
      xy_(xy) {
  for (const auto& c : kAxisColours)
    OnCommand(c.control, [this, &c] { SetMember(c.member, int32_t(ItemColor(c.control))); });
  // A click on any of the three boxes works out the whole axis again, since what is shown depends
  // on their combination. The handlers copy the pointer, not the loop's variable.
  for (const Axis* axis : {&XAxis(xy), &YAxis()}) {
    for (int box : {axis->scale, axis->grid, axis->labels}) OnCommand(box, [this, axis] { ShowAxis(*axis); });
    if (axis->total == 0) continue;
    OnNotify(axis->total, ui::Notify::Changed, [this, axis] { OnTotalDigitsChange(axis->total, axis->decimals); });
    OnNotify(axis->decimals, ui::Notify::Changed, [this, axis] { OnDecimalsChange(axis->total, axis->decimals); });
  }
  const struct {
    int edit, low, high;
  } divisions[] = {{kIdXMain, 3, 10}, {kIdXMinor, 0, 3}, {kIdYMain, 3, 10}, {kIdYMinor, 0, 3}};
  // `d` is captured by value because `divisions` is local to the constructor, while the handlers
  // run long after it has returned. The colour handlers above can hold a reference because their
  // table is static.
  for (const auto& d : divisions)
    OnNotify(d.edit, ui::Notify::Changed, [this, d] {
      if (!ready_) return;
      DialogEditField field(*this, d.edit);
      ClampNumberEntry(gbk::FromUtf8(ItemText(d.edit)), d.low, d.high, &field);
    });
}

CGraph_XYAXIS_XY::CGraph_XYAXIS_XY(parts::PartPropertyImage& image) : CGraphXYAxle(image, true) {}

bool CGraphXYAxle::OnInitDialog() {
  PartPage::OnInitDialog();
  // Set before the values arrive, so their field checks run on what the part holds.
  ready_ = true;
  for (const auto& s : kAxisSpins) {
    if (s.xyOnly && !xy_) continue;
    ui::SpinButton* spin = ui::AddSpinButton(*this, s.spin, s.edit, s.low, s.high, {});
    if (auto* edit = ItemAs<QLineEdit>(s.edit))
      spin->setGeometry(edit->geometry().right() + 1, edit->geometry().top(), 12, edit->geometry().height());
  }
  // The sizes are filled in before LoadLines, which sets the stored choice and needs the entries
  // to be there.
  for (int font : {kIdXFont, kIdYFont}) {
    ResetItemContent(font);
    for (const char* size : {"8", "12", "16", "24"}) AddItemString(font, size);
  }
  LoadLines();
  for (const auto& c : kAxisColours) SetItemColor(c.control, draw::Color(Member(c.member)));
  // LoadLines leaves the limits in the text members, in GBK, so they are converted and put into
  // the edits here. The X limits have edits in the XY graph alone.
  SetItemText(kIdYMin, gbk::ToUtf8(TextMember(kYMin)));
  SetItemText(kIdYMax, gbk::ToUtf8(TextMember(kYMax)));
  if (xy_) {
    SetItemText(kIdXMin, gbk::ToUtf8(TextMember(kXMin)));
    SetItemText(kIdXMax, gbk::ToUtf8(TextMember(kXMax)));
  }
  // Has to follow LoadLines, as it reads the check boxes that the load has just set.
  ShowAxis(XAxis(xy_));
  ShowAxis(YAxis());
  return true;
}

// Shows the controls that the ticks call for. With the grid and labels ticked but not the scale,
// the axis colour is hidden while the grid colour, divisions, labels box and label fields show.
// With neither scale nor grid, just those two boxes remain.
void CGraphXYAxle::ShowAxis(const Axis& axis) {
  const bool scale = ItemCheck(axis.scale) != 0, grid = ItemCheck(axis.grid) != 0;
  // The labels box keeps its tick while hidden, so that tick alone must not bring the label fields
  // up.
  const bool labelled = (scale || grid) && ItemCheck(axis.labels) != 0;
  for (int id : axis.colour) ShowItem(id, scale);
  for (int id : axis.gridColour) ShowItem(id, grid);
  for (int id : axis.divisions) ShowItem(id, scale || grid);
  ShowItem(axis.labels, scale || grid);
  for (int id : axis.labelFields) ShowItem(id, labelled);
}

// A total above 10 is replaced: "12" becomes "10". A total below the decimals, such as 1 with 2
// decimals, is reported but left in the field. Equal counts pass. After either message the field
// gets the focus back with its text selected.
void CGraphXYAxle::OnTotalDigitsChange(int total, int decimals) {
  if (!ready_) return;
  const long t = ItemInt(total), d = ItemInt(decimals);
  if (t > 10) {
    SetItemText(total, "10");
    AxisError("请输入一个1和10之间的整数");
  } else if (t < d) {
    AxisError("请输入一个比小数位数大的整数");
  } else {
    return;
  }
  FocusAndSelect(total);
}

void CGraphXYAxle::OnDecimalsChange(int total, int decimals) {
  if (!ready_) return;
  const long t = ItemInt(total), d = ItemInt(decimals);
  // The comparison with the total comes first: a total of 1 with 2 decimals gets the first
  // message, a total of 5 with 3 decimals the second. Either way the decimals go back to "0".
  const char* refusal = t < d ? "请输入一个比总位数小的整数" : d < 0 || d > 2 ? "请输入一个0到2的整数" : nullptr;
  if (refusal != nullptr) {
    SetItemText(decimals, "0");
    AxisError(refusal);
    FocusAndSelect(decimals);
    return;
  }
  const std::string text = ItemText(decimals);
  // A longer text can still read as an allowed number, as "00" does; the field keeps its first
  // character.
  if (text.size() > 1) SetItemText(decimals, text.substr(0, 1));
}

// Checks one limit of an axis, reading both edits under the data type now chosen on the general
// page. An accepted text goes into the member that StoreLines writes out; a refused one leaves the
// member with its former value.
bool CGraphXYAxle::CheckRange(int minEdit, int maxEdit, int minMember, int maxMember, bool isMin, const char* axis,
                              const char* caption, const char* emptyMinCaption) {
  // The names are held in local strings because the entry below is given their c_str pointers,
  // which are good only while the strings live.
  const std::string minName = std::string(axis) + "-最小值", maxName = std::string(axis) + "-最大值";
  // The trend graph's maximum check names the fault without the exclamation mark.
  const char* above = !xy_ && !isMin ? "最小值大于最大值" : "最小值大于最大值!";
  const RangeEntry range{minEdit, maxEdit, minName.c_str(), maxName.c_str(), caption, emptyMinCaption, above};
  std::string accepted;
  if (!CheckRangeEntry(*this, GraphDataType(Sheet()), range, isMin, &accepted)) return false;
  SetTextMember(isMin ? minMember : maxMember, accepted);
  return true;
}

bool CGraphXYAxle::CheckYMin() {
  return CheckRange(kIdYMin, kIdYMax, kYMin, kYMax, true, "Y轴", xy_ ? "XY曲线图-XY轴" : "曲线图-XY轴", "曲线图-XY轴");
}

bool CGraphXYAxle::CheckYMax() {
  const char* caption = xy_ ? "XY曲线图-XY轴" : "曲线图-XY轴";
  return CheckRange(kIdYMin, kIdYMax, kYMin, kYMax, false, "Y轴", caption, caption);
}

bool CGraphXYAxle::CheckXMin() {
  return CheckRange(kIdXMin, kIdXMax, kXMin, kXMax, true, "X轴", "XY曲线图-XY轴", "XY曲线图-XY轴");
}

bool CGraphXYAxle::CheckXMax() {
  return CheckRange(kIdXMin, kIdXMax, kXMin, kXMax, false, "X轴", "XY曲线图-XY轴", "XY曲线图-XY轴");
}

void CGraphXYAxle::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  // The buttons as they stand: a pick's own command may not have run yet.
  for (const auto& c : kAxisColours) lines[size_t(xy_ ? c.xyLine : c.trendLine)] = std::to_string(int32_t(ItemColor(c.control)));
}

// Called by CGraph::CheckAddresses when the sheet is checked. The X limits are left out for the
// trend graph, which has no edits for them. The first refusal ends the check, but limits accepted
// before it stay in their members.
bool CGraphXYAxle::CheckRanges() {
  if (xy_ && (!CheckXMin() || !CheckXMax())) return false;
  return CheckYMin() && CheckYMax();
}

}  // namespace kv::pages
