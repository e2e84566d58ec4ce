// The bar and tank graphs' general page.
#include "pages/meters/histogram.h"

#include <QComboBox>

#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "galleries/tank_style_dialog.h"
#include "pages/clipboard_keeper.h"
#include "pages/meters/datainput_range.h"
#include "pages/meters/gauge_range.h"
#include "pages/numbers/numeric_types.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "view/part_editing.h"
#include "widgets/style_combos.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using H = CHistogram;

namespace {

// Runs one dialog for two kinds of part, the bar graph and the tank graph, with tank_ deciding
// which controls show and where the bar sits in the part's property tree. OnInitDialog fills the
// controls from the stored lines and pushes colours and bar position into the preview part; later
// edits of colour, pattern and direction go to that part at once. The limits and the midpoint are
// different: their texts reach the page's members when CheckAddresses accepts them. StoreLines
// then takes colours from the pickers.
constexpr PageLine kHistogramLines[] = {
    {0, LineForm::kText, H::kIdName},
    {10, LineForm::kMember, H::kBack},
    {11, LineForm::kChoice, H::kIdDataType},
    {12, LineForm::kAddress, H::kIdAddress, H::kAddressSlot},
    {17, LineForm::kChoice, H::kIdPattern},
    {18, LineForm::kMember, H::kBarColour},
    {19, LineForm::kMember, H::kBarBack},
    {20, LineForm::kFlag, H::kIdBipolar},
    {21, LineForm::kTextMember, H::kMinText},
    {22, LineForm::kTextMember, H::kMaxText},
    {23, LineForm::kTextMember, H::kMidText},
    {42, LineForm::kMember, H::kDirection},
    {43, LineForm::kZero, 0, 34},
};

constexpr PageCheck kHistogramChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, H::kIdAddress, H::kAddressSlot, "监视地址"},
};

constexpr AddressField kHistogramAddresses[] = {
    {H::kIdAddress, H::kIdKeypad, H::kAddressSlot, kAddressWord},
};

// Ties each picker to its member and to a path inside the bar; the path is relative, so it must go
// through BarPath before use.
constexpr struct {
  int control, member;
  const char* path;
} kBarColours[] = {{H::kIdBackColor, H::kBack, "RECT_BACK.backColor"},
                   {H::kIdBarColor, H::kBarColour, "RECT_BANG.frontColor"},
                   {H::kIdBarBackColor, H::kBarBack, "RECT_BANG.backColor"}};

// The position here is the stored direction number and also the row of boxes in ApplyDirection: up
// 0, down 1, left 2, right 3. Reordering one means reordering the others.
constexpr int kDirectionRadios[] = {H::kIdUp, H::kIdDown, H::kIdLeft, H::kIdRight};
// The midpoint's label is not in this list, so OnInitDialog hides it separately for a tank.
constexpr int kBarOnly[] = {H::kIdUp, H::kIdDown, H::kIdLeft, H::kIdRight, H::kIdDirectionGroup,
                            H::kIdBipolar, H::kIdBipolarGroup, H::kIdMid};
constexpr int kTankOnly[] = {H::kIdTankBackLabel, H::kIdTankPatternLabel, H::kIdTankFrontLabel, H::kIdTankStyle,
                             H::kIdTankBackColor, H::kIdTankFrontColor, H::kIdTankPattern};

// Bar and tank controls share the same space: the direction group starts at y 70 and the tank
// style button at y 72. OnInitDialog has to hide one of the two sets, or they would be drawn over
// each other.
ui::DialogTemplate HistogramTemplate() {
  return {125,
          "一般",
          241,
          250,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Edit, H::kIdName, {125, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Static, H::kIdBackLabel, {125, 8, 55, 10}, "背景色："},
           {ControlKind::ColorPicker, H::kIdBackColor, {185, 6, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 24, 55, 10}, "柱图样色："},
           {ControlKind::ColorPicker, H::kIdBarColor, {185, 22, 44, 14}, ""},
           {ControlKind::Static, H::kIdBarBackLabel, {125, 40, 55, 10}, "柱图样背景色："},
           {ControlKind::ColorPicker, H::kIdBarBackColor, {185, 38, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 56, 34, 10}, "柱 图 样："},
           {ControlKind::ComboBox, H::kIdPattern, {160, 54, 74, 120}, ""},
           {ControlKind::GroupBox, H::kIdDirectionGroup, {125, 70, 109, 40}, "方向"},
           {ControlKind::Radio, H::kIdUp, {131, 82, 45, 10}, "往上", cs::kGroup},
           {ControlKind::Radio, H::kIdDown, {180, 82, 45, 10}, "往下"},
           {ControlKind::Radio, H::kIdLeft, {131, 96, 45, 10}, "往左"},
           {ControlKind::Radio, H::kIdRight, {180, 96, 45, 10}, "往右"},
           {ControlKind::Button, H::kIdTankStyle, {125, 72, 80, 14}, "选择罐体风格"},
           {ControlKind::Static, H::kIdTankBackLabel, {125, 89, 55, 10}, "罐体背景色："},
           {ControlKind::ColorPicker, H::kIdTankBackColor, {185, 87, 44, 14}, ""},
           {ControlKind::Static, H::kIdTankFrontLabel, {125, 104, 55, 10}, "罐体前景色："},
           {ControlKind::ColorPicker, H::kIdTankFrontColor, {185, 102, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 118, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, H::kIdDataType, {52, 116, 82, 100}, ""},
           {ControlKind::Static, H::kIdTankPatternLabel, {138, 121, 38, 10}, "罐体填充："},
           {ControlKind::ComboBox, H::kIdTankPattern, {178, 119, 56, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 136, 45, 10}, "监视地址："},
           {ControlKind::Edit, H::kIdAddress, {52, 134, 90, 12}, ""},
           {ControlKind::Button, H::kIdKeypad, {145, 132, 16, 16}, "..."},
           {ControlKind::Static, ui::kIdStatic, {7, 154, 45, 10}, "最 小 值："},
           {ControlKind::Edit, H::kIdMin, {52, 152, 70, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 154, 45, 10}, "最 大 值："},
           {ControlKind::Edit, H::kIdMax, {170, 152, 64, 12}, ""},
           {ControlKind::GroupBox, H::kIdBipolarGroup, {7, 170, 227, 34}, ""},
           {ControlKind::CheckBox, H::kIdBipolar, {12, 184, 50, 10}, "两极柱"},
           {ControlKind::Static, H::kIdMidLabel, {80, 184, 30, 10}, "中点："},
           {ControlKind::Edit, H::kIdMid, {110, 182, 70, 12}, ""}}};
}

void ShowHistogramMessage(const char* text) { Dialogs().MessageBox(text, H::kCaption, mb::kOk | mb::kIconExclamation); }

}  // namespace

CHistogram::CHistogram(parts::PartPropertyImage& image)
    : GeneralPage(HistogramTemplate(), image, kHistogramLines, kHistogramChecks, kHistogramAddresses) {
  // The index is captured by value, so each radio keeps its own direction: the third one stores 2.
  for (int d = 0; d < int(std::size(kDirectionRadios)); ++d)
    OnCommand(kDirectionRadios[d], [this, d] {
      SetMember(kDirection, d);
      ApplyDirection();
    });
  // Capturing the row by reference is sound because the table has static storage and outlives the
  // page.
  for (const auto& c : kBarColours) OnCommand(c.control, [this, &c] { OnColour(c.control, c.member, c.path); });
  OnNotify(kIdDataType, ui::Notify::SelChange, [this] {
    // Choosing a type replaces both limits with that type's full range, so type 0 fills in 0 and
    // 65535. Whatever the user had typed there is lost; the members keep their old texts until the
    // next check.
    if (const GaugeRange* range = GaugeRangeOf(ItemSel(kIdDataType))) {
      SetItemText(kIdMin, range->low);
      SetItemText(kIdMax, range->high);
    }
  });
  OnCommand(kIdBipolar, [this] {
    ShowItem(kIdMid, ItemCheck(kIdBipolar) != 0);
    ShowItem(kIdMidLabel, ItemCheck(kIdBipolar) != 0);
  });
  OnNotify(kIdPattern, ui::Notify::SelChange,
           [this] { SetOnPart(BarPath("RECT_BANG.pattern"), int32_t(IndexToPattern(ItemSel(kIdPattern)))); });
  OnNotify(kIdTankPattern, ui::Notify::SelChange,
           [this] { SetOnPart("GuanTiFill.pattern", int32_t(IndexToPattern(ItemSel(kIdTankPattern)))); });
  // The tank's own fill has no entry among the page lines. It lives in the part alone, which is
  // why LoadTankColours reads it back from there. Its paths start at the part itself and so bypass
  // BarPath.
  OnCommand(kIdTankBackColor, [this] { SetOnPart("GuanTiFill.backcolor", int32_t(ItemColor(kIdTankBackColor))); });
  OnCommand(kIdTankFrontColor, [this] { SetOnPart("GuanTiFill.frontcolor", int32_t(ItemColor(kIdTankFrontColor))); });
  OnCommand(kIdTankStyle, [this] { OnTankStyle(); });
}

// A tank nests the bar one level deeper: "RECT_BANG.pattern" becomes "BG0000.RECT_BANG.pattern",
// while a bar graph uses the path unchanged.
std::string CHistogram::BarPath(const char* path) const { return (tank_ ? "BG0000." : "") + std::string(path); }

void CHistogram::SetOnPart(const std::string& path, const parts::PropertyValue& value) {
  // Without a part in the preview the change is dropped silently.
  if (vx::VxUnit* part = Part()) parts::SetPropertyByPath(*part, path, value);
}

bool CHistogram::OnInitDialog() {
  // Has to be set before anything below calls BarPath, or the paths would lack the tank's prefix.
  tank_ = g_currentKind == 29;
  // The lists are filled before LoadLines so that a stored selection has entries to land on.
  for (int id : {kIdPattern, kIdTankPattern})
    if (auto* combo = ItemAs<QComboBox>(id)) FillPatternCombo(combo);
  ResetItemContent(kIdDataType);
  for (const char* name : NumericTypeNames()) AddItemString(kIdDataType, name);
  GeneralPage::OnInitDialog();
  if (!Loaded()) return true;
  LoadLines();
  for (int id : kBarOnly) ShowItem(id, !tank_);
  for (int id : kTankOnly) ShowItem(id, tank_);
  if (tank_) {
    ShowItem(kIdMidLabel, false);
    SetItemText(kIdBarBackLabel, "水柱填充色：");
    SetItemText(kIdBackLabel, "水柱背景色：");
    // Must come before the colour loop below. It replaces the kBarBack and kBack members with the
    // part's own colours; otherwise the loop would paint the stored lines' values over the tank.
    LoadTankColours();
  }
  // Brings picker and preview part into line with the members, so all three start out equal.
  for (const auto& c : kBarColours) {
    SetItemColor(c.control, draw::Color(Member(c.member)));
    SetOnPart(BarPath(c.path), int32_t(Member(c.member)));
  }
  // A stored value outside the four directions is pulled to the nearest: 7 becomes 3 (right), -1
  // becomes 0 (up).
  const int direction = std::clamp(Member(kDirection), 0, 3);
  for (int d = 0; d < 4; ++d) CheckItem(kDirectionRadios[d], d == direction ? 1 : 0);
  ApplyDirection();
  SetItemText(kIdMin, gbk::ToUtf8(TextMember(kMinText)));
  SetItemText(kIdMax, gbk::ToUtf8(TextMember(kMaxText)));
  SetItemText(kIdMid, gbk::ToUtf8(TextMember(kMidText)));
  // For a tank both midpoint controls were hidden above and must stay so, whatever the bipolar box
  // holds.
  if (!tank_) {
    ShowItem(kIdMid, ItemCheck(kIdBipolar) != 0);
    ShowItem(kIdMidLabel, ItemCheck(kIdBipolar) != 0);
  }
  Preview().SetRange(0, 0);
  Preview().SetRange(1, 0);
  Preview().SetRange(2, 92);
  Preview().SetRange(3, 74);
  return true;
}

void CHistogram::OnColour(int control, int member, const char* path) {
  // The member is set first because the next line sends the member, not the picker, to the part.
  SetMember(member, int32_t(ItemColor(control)));
  SetOnPart(BarPath(path), int32_t(Member(member)));
}

// Places the bar in one half of its area, against the side it grows from. It writes the part's
// geometry directly, so it runs again whenever the direction changes.
void CHistogram::ApplyDirection() {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  // The area the bar moves in: the outline's inner rectangle, or the background laid over
  // it when the outline has none.
  const std::string area = parts::FindUnitByPath(*part, BarPath("RECT_BASE.SHAPE0.rc2")) != nullptr
                               ? BarPath("RECT_BASE.SHAPE0.rc2")
                               : BarPath("RECT_BACK");
  const double l = parts::GetNumberByPath(*part, area + ".left"), t = parts::GetNumberByPath(*part, area + ".top");
  const double w = parts::GetNumberByPath(*part, area + ".width"), h = parts::GetNumberByPath(*part, area + ".height");
  // With an area at left 10, top 20, width 40 and height 100, up gives {10, 70, 40, 50}, the lower
  // half, and down gives {10, 20, 40, 50}, the upper half. Left takes the right half and right the
  // left half.
  const double boxes[4][4] = {{l, t + h / 2, w, h / 2}, {l, t, w, h / 2}, {l + w / 2, t, w / 2, h}, {l, t, w / 2, h}};
  const double* box = boxes[std::clamp(Member(kDirection), 0, 3)];
  const char* sides[] = {"RECT_BANG.left", "RECT_BANG.top", "RECT_BANG.width", "RECT_BANG.height"};
  // The order of sides must match the order of values in a box: left, top, width, height.
  for (int i = 0; i < 4; ++i) parts::SetPropertyByPath(*part, BarPath(sides[i]), box[i]);
}

// Here the part is the source and the page follows, the reverse of OnColour. It serves both at
// start and after a new outline is pasted. The bar's front colour is not read, so the page's own
// choice stands.
void CHistogram::LoadTankColours() {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  auto colour = [&](const char* path) { return draw::Color(uint32_t(parts::GetNumberByPath(*part, path))); };
  SetMember(kBarBack, int32_t(colour("BG0000.RECT_BANG.backColor")));
  SetMember(kBack, int32_t(colour("BG0000.RECT_BACK.backColor")));
  SetItemColor(kIdBarBackColor, draw::Color(Member(kBarBack)));
  SetItemColor(kIdBackColor, draw::Color(Member(kBack)));
  SetItemColor(kIdTankBackColor, colour("GuanTiFill.backcolor"));
  SetItemColor(kIdTankFrontColor, colour("GuanTiFill.frontcolor"));
  SetItemSel(kIdTankPattern, PatternToIndex(int(parts::GetNumberByPath(*part, "GuanTiFill.pattern"))));
}

void CHistogram::OnTankStyle() {
  // The chooser hands its outline over on the engine's clipboard; the user's comes back.
  ClipboardKeeper keeper;
  // The keeper is declared first and so is destroyed last, after the chooser has closed and
  // PasteOutline has run. Restoring the clipboard earlier would take the outline away before it is
  // pasted.
  TankStyleDialog chooser(this);
  if (chooser.DoModal() != ui::kIdOk) return;
  if (PasteOutline() == nullptr) return;
  // The new outline brings its own colours and pattern; without this the pickers would show the
  // old ones, and StoreLines would save them.
  LoadTankColours();
}

bool CHistogram::CheckRange(bool minimumFirst) {
  const bool ok =
      CheckGaugeRange(*this, ItemSel(kIdDataType), {kIdMin, kIdMax, kMinText, kMaxText, kCaption}, minimumFirst);
  // Records which pass failed, not which field is wrong: minimum 9 with maximum 5 already fails
  // the first pass and gives kMinRefused.
  checkResult_ = ok ? kPassed : minimumFirst ? kMinRefused : kMaxRefused;
  return ok;
}

// A midpoint matters just for a bar graph with the bipolar box ticked; otherwise the field is
// hidden and its content is neither checked nor stored. The limits are read with plain conversions
// that report no errors, so CheckRange has to come first.
bool CHistogram::CheckMidValue() {
  if (tank_ || ItemCheck(kIdBipolar) == 0) return true;
  const std::string mid = gbk::FromUtf8(ItemText(kIdMid));
  auto refuse = [&](const char* text) {
    ShowHistogramMessage(text);
    FocusAndSelect(kIdMid);
    return false;
  };
  if (mid.empty()) return refuse("请给中心点输入一个数值!");
  const bool real = ItemSel(kIdDataType) == kNumericFloat;
  const double low = real ? std::atof(ItemText(kIdMin).c_str()) : double(std::atoll(ItemText(kIdMin).c_str()));
  const double high = real ? std::atof(ItemText(kIdMax).c_str()) : double(std::atoll(ItemText(kIdMax).c_str()));
  double value = 0;
  // The integer form is tried first, then the real form; text that fits neither is refused before
  // any comparison.
  if (IsIntegerText(mid))
    value = double(std::atoll(mid.c_str()));
  else if (IsRealNumberText(mid))
    value = std::atof(mid.c_str());
  else
    return refuse("数值输入有误:\n\n中心点值");
  // Both limits are allowed values: with 0 to 100, the midpoints 0 and 100 pass and 101 is
  // refused.
  if (value < low) return refuse("中心点值应该大于等于最小值");
  if (value > high) return refuse("中心点值应该小于等于最大值");
  SetTextMember(kMidText, mid);
  return true;
}

bool CHistogram::CheckAddresses() {
  if (!Loaded()) return false;
  // Two passes, as each stores one end's text in its member. The second does not run if the first
  // refuses, so the user gets one message at a time.
  if (!CheckRange(true) || !CheckRange(false)) return false;
  ui::PropertySheet* sheet = Sheet();
  // The range page is looked up by its position in the sheet. If there is no second page, or it is
  // of another class, the pointer is null and its limits are skipped.
  auto* range = sheet != nullptr && sheet->PageCount() > 1 ? dynamic_cast<CDatainputRange*>(sheet->Page(1)) : nullptr;
  const int type = ItemSel(kIdDataType);
  if (range != nullptr && range->Shown() && (!range->ValidateLowLimit(type) || !range->ValidateHighLimit(type)))
    return false;
  if (!CheckMidValue()) return false;
  // The base check runs last, once the values on this page and the range page have passed.
  return GeneralPage::CheckAddresses();
}

void CHistogram::StoreLines(parts::PartPropertyImage& lines) const {
  // The base has to write first, because the lines below replace some of what it stores.
  GeneralPage::StoreLines(lines);
  lines[10] = std::to_string(int32_t(ItemColor(kIdBackColor)));
  lines[18] = std::to_string(int32_t(ItemColor(kIdBarColor)));
  lines[19] = std::to_string(int32_t(ItemColor(kIdBarBackColor)));
  // A tank hides the bipolar box, so a leftover tick must not be saved as a setting.
  if (tank_) lines[20] = "0";
}

}  // namespace kv::pages
