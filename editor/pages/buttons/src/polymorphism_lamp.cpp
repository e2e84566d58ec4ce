// The multi-state lamp's general page.
#include "pages/buttons/polymorphism_lamp.h"

#include "editor/shell/address_text.h"
#include "platform/ui/spin_button.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CPolymorphismLamp;

namespace {

// Sets up the general page of the multi-state lamp: the shared look controls plus data type, watch
// address and state count, with tables that tie them to the part's lines. The handling of states,
// colours and count is inherited, so this page only adds the two spin buttons and opens the
// states.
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
  std::vector<ui::ControlSpec> c = MultiStateLookControls();
  const ui::ControlSpec own[] = {
      {ControlKind::Static, ui::kIdStatic, {7, 116, 45, 10}, "数据类别："},
      {ControlKind::ComboBox, I::kIdDataType, {52, 114, 90, 60}, ""},
      {ControlKind::Static, I::kIdWatchLabel, {7, 136, 45, 10}, "监视地址："},
      {ControlKind::Edit, I::kIdWatchAddress, {52, 134, 90, 12}, ""},
      {ControlKind::Button, I::kIdWatchKeypad, {145, 132, 16, 16}, "..."},
      {ControlKind::Static, I::kIdCountLabel, {7, 156, 45, 10}, "总状态数："},
      {ControlKind::Edit, I::kIdCount, {52, 154, 30, 12}, ""}};
  c.insert(c.end(), std::begin(own), std::end(own));
  return {255, "一般", 241, 200, std::move(c)};
}

}  // namespace

CPolymorphismLamp::CPolymorphismLamp(parts::PartPropertyImage& image)
    : MultiStatePage(LampTemplate(), image, kLampLines, kLampChecks, kLampAddresses, "多态指示灯") {
  // OpenStates looks these up by id to connect them to their fields. The count field starts at 52
  // and is 30 wide, so its spin starts at 82.
  AddCustomControl(kIdStateSpin, new ui::SpinButton(), {192, 26, 10, 12});
  AddCustomControl(kIdCountSpin, new ui::SpinButton(), {82, 154, 10, 12});
}

// The result of OpenStates is not needed, as nothing after it depends on the loaded lines.
bool CPolymorphismLamp::OnInitDialog() {
  OpenStates(kShownLine);
  return true;
}

}  // namespace kv::pages
