// The bit lamp's general page.
#include "pages/buttons/bitpilotlamp.h"

#include "common/gbk.h"
#include "pages/buttons/gallery_look.h"
#include "editor/shell/address_text.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CBitPilotLamp;

namespace {

constexpr PageLine kLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kMember, LookMember(0, kLookBorder)},
    {11, LineForm::kMember, LookMember(0, kLookFore)},
    {12, LineForm::kMember, LookMember(0, kLookBack)},
    {13, LineForm::kMember, LookMember(0, kLookStyle)},
    {14, LineForm::kMember, LookMember(1, kLookBorder)},
    {15, LineForm::kMember, LookMember(1, kLookFore)},
    {16, LineForm::kMember, LookMember(1, kLookBack)},
    {17, LineForm::kMember, LookMember(1, kLookStyle)},
    {18, LineForm::kChoice, I::kIdDataClass},
    {19, LineForm::kChoice, I::kIdBit},
    {20, LineForm::kAddress, I::kIdMonitorAddress, I::kMonitorSlot},
    {25, LineForm::kMember, kMemberState},
    {56, LineForm::kZero, 0, 24},
};

constexpr PageCheck kChecks[] = {
    {PageCheck::Kind::kBitAddress, 0, I::kIdMonitorAddress, I::kMonitorSlot, "监视地址", I::kIdDataClass},
};

constexpr AddressField kAddresses[] = {
    {I::kIdMonitorAddress, I::kIdMonitorKeypad, I::kMonitorSlot, kAddressBit, I::kIdDataClass},
};

ui::DialogTemplate Template() {
  return {232,
          "一般",
          241,
          200,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 110, 92}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {155, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Button, I::kIdAppearance, {125, 8, 50, 14}, "外形"},
           {ControlKind::Static, I::kIdStateLabel, {125, 28, 35, 10}, "状  态："},
           {ControlKind::Button, kIdState1, {162, 26, 20, 14}, "1"},
           {ControlKind::Button, kIdState0, {186, 26, 20, 14}, "0"},
           {ControlKind::Static, ui::kIdStatic, {125, 46, 35, 10}, "边框色："},
           {ControlKind::ColorPicker, kIdBorderColor, {162, 44, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 62, 35, 10}, "图样色："},
           {ControlKind::ColorPicker, kIdForeColor, {162, 60, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 78, 35, 10}, "背景色："},
           {ControlKind::ColorPicker, kIdBackColor, {162, 76, 44, 14}, ""},
           {ControlKind::Static, ui::kIdStatic, {125, 94, 35, 10}, "样  式："},
           {ControlKind::ComboBox, kIdStyle, {162, 92, 72, 120}, ""},
           {ControlKind::Static, ui::kIdStatic, {7, 116, 45, 10}, "数据类别："},
           {ControlKind::ComboBox, I::kIdDataClass, {52, 114, 70, 60}, ""},
           {ControlKind::Static, I::kIdMonitorLabel, {7, 136, 45, 10}, "监视地址："},
           {ControlKind::Edit, I::kIdMonitorAddress, {52, 134, 90, 12}, ""},
           {ControlKind::Button, I::kIdMonitorKeypad, {145, 132, 16, 16}, "..."},
           {ControlKind::Static, I::kIdBitLabel, {7, 156, 45, 10}, "位 编 号：", cs::kHidden},
           {ControlKind::ComboBox, I::kIdBit, {52, 154, 50, 120}, "", cs::kHidden}}};
}

}  // namespace

CBitPilotLamp::CBitPilotLamp(parts::PartPropertyImage& image)
    : TwoStatePage(Template(), image, kLines, kChecks, kAddresses, {true, true}) {
  OnNotify(kIdDataClass, ui::Notify::SelChange, [this] { OnSelchangeDataClass(); });
  OnCommand(kIdAppearance, [this] { OnAppearance(*this); });
}

bool CBitPilotLamp::OnInitDialog() {
  ResetItemContent(kIdDataClass);
  for (const char* dataClass : {"位", "字的位", "双字的位"}) AddItemString(kIdDataClass, dataClass);
  TwoStatePage::OnInitDialog();
  if (!Loaded()) return true;
  ShowItem(kIdName, false);
  if (ShowBitList(LineNumber(18)) && LineNumber(18) != 0) SetItemSel(kIdBit, LineNumber(19));
  return true;
}

// False means a class outside 0 to 2, and then no control is touched. Class 0 returns true
// although it hides the list, so callers test for 0 themselves before they select a bit.
bool CBitPilotLamp::ShowBitList(int dataClass) {
  if (dataClass < 0 || dataClass > 2) return false;
  const bool list = dataClass != 0;
  ShowItem(kIdBitLabel, list);
  ShowItem(kIdBit, list);
  if (list) {
    ResetItemContent(kIdBit);
    for (int bit = 0; bit < (dataClass == 1 ? 16 : 32); ++bit) AddItemString(kIdBit, std::to_string(bit));
  }
  return true;
}

void CBitPilotLamp::OnSelchangeDataClass() {
  const int dataClass = ItemSel(kIdDataClass);
  // The former bit may not exist in the new list, as 20 does among 32 bits but not among 16, so
  // the choice starts again at 0.
  if (ShowBitList(dataClass) && dataClass != 0) SetItemSel(kIdBit, 0);
  // A new data class needs a new monitor address.
  ClearAddressSlot(kMonitorSlot);
  SetItemText(kIdMonitorAddress, "");
}

}  // namespace kv::pages
