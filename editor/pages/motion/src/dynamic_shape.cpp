// The dynamic circle's and dynamic rectangle's general page.
#include "pages/motion/dynamic_shape.h"

#include <algorithm>

#include "editor/shell/address_text.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "parts/property_path.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using D = DynamicShapePage;

namespace {

// Line 22 is the rectangle's fixed corner and "0" on the circle.
constexpr PageLine kShapeLines[] = {
    {0, LineForm::kText, D::kIdName},
    {10, LineForm::kFlag, D::kIdPlace},
    {11, LineForm::kFlag, D::kIdSize},
    {12, LineForm::kChoice, D::kIdDataType},
    {13, LineForm::kAddress, D::kIdAddress, D::kAddressSlot},
    {18, LineForm::kFlag, D::kIdFilled},
    {19, LineForm::kMember, D::kFill},
    {20, LineForm::kFlag, D::kIdOutlined},
    {21, LineForm::kMember, D::kLine},
    {22, LineForm::kMember, D::kCorner},
    {23, LineForm::kZero, 0, 17},
};

constexpr PageCheck kShapeChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, D::kIdAddress, D::kAddressSlot, "监视地址"},
};

constexpr AddressField kShapeAddresses[] = {
    {D::kIdAddress, D::kIdKeypad, D::kAddressSlot, kAddressWord},
};

constexpr int kCornerRadios[] = {D::kIdTopLeft, D::kIdTopRight, D::kIdBottomLeft, D::kIdBottomRight};

// The page keeps a reference to its look and not a copy, so both looks are constants that last as
// long as the program.
constexpr D::Look kCircleLook{
    251, "圆心", "半径", {"16位整数(无符号)", "32位整数(无符号)"}, "圆", false, 80};
constexpr D::Look kRectLook{250, "位置", "大小", {"16位正整数", "32位正整数"}, "框", true, 82};

// Builds the dialog both shapes share, with the texts of `look`. The corner controls are added for
// the rectangle alone, so code that touches them has to ask `look.corner` first.
ui::DialogTemplate DynamicShapeTemplate(const D::Look& look) {
  ui::DialogTemplate t{look.dialog,
                       "一般",
                       241,
                       200,
                       {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
                        {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
                        {ControlKind::Edit, D::kIdName, {160, 6, 60, 12}, "", cs::kHidden},
                        {ControlKind::GroupBox, ui::kIdStatic, {125, 4, 109, 42}, "控制"},
                        {ControlKind::CheckBox, D::kIdPlace, {132, 16, 90, 10}, look.place},
                        {ControlKind::CheckBox, D::kIdSize, {132, 30, 90, 10}, look.size},
                        {ControlKind::GroupBox, ui::kIdStatic, {125, 50, 109, 74}, look.fillGroup},
                        {ControlKind::CheckBox, D::kIdFilled, {132, 62, 50, 10}, "实心"},
                        {ControlKind::Static, D::kIdFillLabel, {132, 76, 45, 10}, "背景色："},
                        {ControlKind::ColorPicker, D::kIdFillColor, {180, 74, 44, 14}, ""},
                        {ControlKind::CheckBox, D::kIdOutlined, {132, 92, 50, 10}, "描边"},
                        {ControlKind::Static, D::kIdLineLabel, {132, 106, 45, 10}, "边框色："},
                        {ControlKind::ColorPicker, D::kIdLineColor, {180, 104, 44, 14}, ""},
                        {ControlKind::Static, ui::kIdStatic, {7, 104, 45, 10}, "数据类别："},
                        {ControlKind::ComboBox, D::kIdDataType, {52, 102, 70, 100}, ""},
                        {ControlKind::Static, ui::kIdStatic, {7, 122, 45, 10}, "监视地址："},
                        {ControlKind::Edit, D::kIdAddress, {52, 120, 90, 12}, ""},
                        {ControlKind::Button, D::kIdKeypad, {145, 118, 16, 16}, "..."}}};
  // The group starts hidden; ShowCorner reveals it when the two check boxes call for it.
  if (look.corner) {
    t.controls.push_back({ControlKind::GroupBox, D::kIdCornerGroup, {7, 140, 227, 40}, "固定点", cs::kHidden});
    // Only the first radio carries kGroup, so that the four form one group.
    t.controls.push_back({ControlKind::Radio, D::kIdTopLeft, {14, 152, 50, 10}, "左上", cs::kGroup | cs::kHidden});
    t.controls.push_back({ControlKind::Radio, D::kIdTopRight, {70, 152, 50, 10}, "右上", cs::kHidden});
    t.controls.push_back({ControlKind::Radio, D::kIdBottomLeft, {14, 166, 50, 10}, "左下", cs::kHidden});
    t.controls.push_back({ControlKind::Radio, D::kIdBottomRight, {70, 166, 50, 10}, "右下", cs::kHidden});
  }
  return t;
}

}  // namespace

// The base class is constructed before `look_`, which is why the template is made from the
// parameter and not from the member.
DynamicShapePage::DynamicShapePage(const Look& look, parts::PartPropertyImage& image)
    : GeneralPage(DynamicShapeTemplate(look), image, kShapeLines, kShapeChecks, kShapeAddresses), look_(look) {
  OnCommand(kIdFilled, [this] { ShowFill(); });
  OnCommand(kIdOutlined, [this] { ShowOutline(); });
  OnCommand(kIdFillColor, [this] { OnColour({kIdFillColor, kFill, "BackColor"}); });
  OnCommand(kIdLineColor, [this] { OnColour({kIdLineColor, kLine, "LineColor"}); });
  // The circle has no corner controls, so the commands below are connected for the rectangle only.
  if (!look.corner) return;
  OnCommand(kIdPlace, [this] { ShowCorner(); });
  OnCommand(kIdSize, [this] { ShowCorner(); });
  // The index is captured by value, so each radio stores its own place in the list as the corner.
  for (int c = 0; c < int(std::size(kCornerRadios)); ++c) OnCommand(kCornerRadios[c], [this, c] { SetMember(kCorner, c); });
}

// Without a shape in the preview this does nothing, so the Show methods can be called regardless.
// The shape is selected just for the change, and the preview is left with no selection.
void DynamicShapePage::SetOnShape(const char* name, int32_t value) {
  vx::VxUnit* shape = Part();
  if (shape == nullptr) return;
  vx::VxSheet* sheet = Preview().ActiveSheet();
  sheet->Select(shape);
  parts::SetPropertyByPath(*shape, name, value);
  sheet->ClearSelection();
}

bool DynamicShapePage::OnInitDialog() {
  ResetItemContent(kIdDataType);
  for (const char* type : look_.types) AddItemString(kIdDataType, type);
  GeneralPage::OnInitDialog();
  // When nothing was loaded, the controls are left as the base class set them up.
  if (!Loaded()) return true;
  if (vx::VxUnit* shape = Part()) shape->put_Height(look_.previewHeight);
  LoadLines();
  SetItemColor(kIdFillColor, draw::Color(uint32_t(Member(kFill))));
  SetItemColor(kIdLineColor, draw::Color(uint32_t(Member(kLine))));
  // Both calls read the colour pickers, so they come after the pickers have been given the stored
  // colours.
  ShowFill();
  ShowOutline();
  // A stored corner outside 0 to 3 is pulled to the nearest end, 7 to 3 for instance, so that
  // exactly one radio gets checked. On the circle it is forced to 0.
  SetMember(kCorner, look_.corner ? std::clamp(Member(kCorner), 0, 3) : 0);
  if (look_.corner) {
    for (int c = 0; c < 4; ++c) CheckItem(kCornerRadios[c], c == Member(kCorner) ? 1 : 0);
    ShowCorner();
  }
  return true;
}

void DynamicShapePage::ShowFill() {
  const bool on = ItemCheck(kIdFilled) != 0;
  ShowItem(kIdFillLabel, on);
  ShowItem(kIdFillColor, on);
  SetOnShape("Pattern", on ? 1 : 0);
  // The colour is passed on only while the fill is on. Switching it off leaves the picker as it
  // is, so ticking the box again brings the same colour back.
  if (on) SetOnShape("BackColor", int32_t(ItemColor(kIdFillColor)));
}

// Works like ShowFill for the border: LineType switches it on or off, and the picker keeps its
// colour meanwhile.
void DynamicShapePage::ShowOutline() {
  const bool on = ItemCheck(kIdOutlined) != 0;
  ShowItem(kIdLineLabel, on);
  ShowItem(kIdLineColor, on);
  SetOnShape("LineType", on ? 1 : 0);
  if (on) SetOnShape("LineColor", int32_t(ItemColor(kIdLineColor)));
}

void DynamicShapePage::ShowCorner() {
  // With the place following the word too, or the size fixed, no corner is offered. Hiding the
  // group does not change the corner member, so the last choice remains when the group reappears.
  const bool on = ItemCheck(kIdSize) != 0 && ItemCheck(kIdPlace) == 0;
  ShowItem(kIdCornerGroup, on);
  for (int id : kCornerRadios) ShowItem(id, on);
}

CMovingCircle::CMovingCircle(parts::PartPropertyImage& image) : DynamicShapePage(kCircleLook, image) {}
CMovingRect::CMovingRect(parts::PartPropertyImage& image) : DynamicShapePage(kRectLook, image) {}

}  // namespace kv::pages
