// The multi-state lamp's general page.
#include "pages/buttons/polymorphism_lamp.h"

#include "editor/shell/address_text.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CPolymorphismLamp;

namespace {

constexpr PageLine kLampLines[] = {
    {0, LineForm::kText, I::kIdName},
    {522, LineForm::kText, I::kIdCount},
    {523, LineForm::kChoice, I::kIdDataType},
    {I::kShownLine, LineForm::kText, I::kIdState},
    {525, LineForm::kAddress, I::kIdWatchAddress, I::kWatchSlot},
    {530, LineForm::kZero, 0, 20},
};

constexpr PageCheck kLampChecks[] = {
    {PageCheck::Kind::kWordAddress, 0, I::kIdWatchAddress, I::kWatchSlot, "监视地址"},
};

constexpr AddressField kLampAddresses[] = {
    {I::kIdWatchAddress, I::kIdWatchKeypad, I::kWatchSlot, kAddressWord},
};

ui::DialogTemplate LampTemplate() {
  return {255,
          "一般",
          241,
          200,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, I::kIdStateLabel, {125, 28, 35, 10}, "状  态："},
           {ControlKind::Edit, I::kIdState, {162, 26, 30, 12}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 46, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, I::kIdBorderColour, {162, 44, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 62, 35, 10}, "图样色："},
           {ControlKind::ColorPicker, I::kIdPatternColour, {162, 60, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, I::kIdBackColour, {162, 76, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 94, 35, 10}, "样  式："},
           {ControlKind::ComboBox, I::kIdPattern, {162, 92, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 116, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, I::kIdDataType, {52, 114, 90, 60}, ""},
           {ControlKind::Static, I::kIdWatchLabel, {7, 136, 45, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdWatchAddress, {52, 134, 90, 12}, ""},
           {ControlKind::Button, I::kIdWatchKeypad, {145, 132, 16, 16}, "..."},
           {ControlKind::Static, I::kIdCountLabel, {7, 156, 45, 10}, "总状态数："},
           {ControlKind::Edit, I::kIdCount, {52, 154, 30, 12}, ""}}};
}

}  // namespace

CPolymorphismLamp::CPolymorphismLamp(parts::PartPropertyImage& image)
    : MultiStatePage(LampTemplate(), image, kLampLines, kLampChecks, kLampAddresses, "多态指示灯") {
  AddCustomControl(kIdStateSpin, new ui::SpinButton(), {192, 26, 10, 12});
  AddCustomControl(kIdCountSpin, new ui::SpinButton(), {82, 154, 10, 12});
}

bool CPolymorphismLamp::OnInitDialog() {
  ResetItemContent(kIdDataType);
  for (const char* type : {"16位整数(无符号)", "32位整数(无符号)"}) AddItemString(kIdDataType, type);
  if (!OpenStates(kShownLine)) return true;
  ShowItem(kIdName, false);
  return true;
}

}  // namespace kv::pages
