// The timer page.
#include "pages/macro/timer_page.h"

#include <algorithm>
#include <cstdlib>

#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "project/tables.h"
#include "view/part_editing.h"
#include "view/sm_view.h"

namespace kv::pages {

namespace {

using kv::ui::ControlKind;

// The lines the table moves; lines 10 to 39 are written empty.
constexpr PageLine kTimerLines[] = {
    {0, LineForm::kText, CMacrTimer::kIdCount},
    {1, LineForm::kChoice, CMacrTimer::kIdMacro},
    {2, LineForm::kChoice, CMacrTimer::kIdMode},
    {3, LineForm::kText, CMacrTimer::kIdPeriod},
    {4, LineForm::kAddress, CMacrTimer::kIdAddress, CMacrTimer::kSlot},
    {9, LineForm::kChoice, CMacrTimer::kIdFunction},
};

// The `when` field can only name a check box, and the trigger address depends on a list, so the
// row stays unconditional and OnApply decides whether CheckAddresses runs at all.
constexpr PageCheck kTimerChecks[] = {
    {PageCheck::Kind::kBitAddress, 0, CMacrTimer::kIdAddress, CMacrTimer::kSlot, "触发地址"},
};

constexpr AddressField kTimerAddress[] = {
    {CMacrTimer::kIdAddress, CMacrTimer::kIdKeypad, CMacrTimer::kSlot, kAddressBit},
};

ui::DialogTemplate TimerTemplate() {
  using T = CMacrTimer;
  return {kDlgTimer,
          "定时器",
          250,
          150,
          {{ControlKind::GroupBox, ui::kIdStatic, {7, 5, 236, 70}, "控制"},
           {ControlKind::Static, ui::kIdStatic, {15, 20, 45, 10}, "执行方式："},
           {ControlKind::ComboBox, T::kIdMode, {62, 18, 80, 60}, ""},
           {ControlKind::Static, T::kIdAddressLabel, {150, 20, 25, 10}, "地址："},
           {ControlKind::Edit, T::kIdAddress, {175, 18, 45, 13}, ""},
           {ControlKind::Button, T::kIdKeypad, {222, 18, 16, 13}, "..."},
           {ControlKind::Static, ui::kIdStatic, {15, 38, 45, 10}, "频率："},
           {ControlKind::Edit, T::kIdPeriod, {62, 36, 50, 13}, ""},
           {ControlKind::Static, ui::kIdStatic, {115, 38, 35, 10}, "x100ms"},
           {ControlKind::Static, ui::kIdStatic, {15, 56, 45, 10}, "执行次数："},
           {ControlKind::Edit, T::kIdCount, {62, 54, 50, 13}, ""},
           {ControlKind::GroupBox, ui::kIdStatic, {7, 80, 236, 60}, "功能"},
           {ControlKind::Static, ui::kIdStatic, {15, 95, 45, 10}, "功能类型："},
           {ControlKind::ComboBox, T::kIdFunction, {62, 93, 80, 40}, ""},
           {ControlKind::Static, T::kIdMacroLabel, {15, 115, 45, 10}, "名    称："},
           {ControlKind::ComboBox, T::kIdMacro, {62, 113, 120, 80}, ""}}};
}

}  // namespace

CMacrTimer::CMacrTimer(parts::PartPropertyImage& image)
    : PartPage(TimerTemplate(), image, kTimerLines, kTimerChecks, kTimerAddress) {
  // Switching to mode 1 also blanks the address edit, so the user enters the trigger address
  // afresh after the choice.
  OnNotify(kIdMode, ui::Notify::SelChange, [this] {
    ShowModeControls();
    if (ItemSel(kIdMode) == 1) SetItemText(kIdAddress, "");
  });
  OnNotify(kIdFunction, ui::Notify::SelChange, [this] { ShowModeControls(); });
  // Both reset texts equal the values a new timer opens with in OnInitDialog.
  OnNotify(kIdPeriod, ui::Notify::Changed, [this] { CheckDigits(kIdPeriod, "10"); });
  OnNotify(kIdCount, ui::Notify::Changed, [this] { CheckDigits(kIdCount, "0"); });
}

// The lists are filled before LoadLines because choice lines are restored as selection indexes,
// which need their entries to exist.
bool CMacrTimer::OnInitDialog() {
  initialised_ = true;
  PartPage::OnInitDialog();
  AddItemString(kIdMode, "始终执行");
  AddItemString(kIdMode, "地址触发");
  AddItemString(kIdFunction, "宏指令");
  const project::MacroTable& macros = project::Tables().macros;
  for (int p = 0; p < std::clamp(macros.compiledCount, 0, project::kMacroSlots); ++p)
    AddItemString(kIdMacro, gbk::ToUtf8(macros.entries[size_t(p)].name));
  if (g_editExisting != 0) {
    LoadLines();
  } else {
    // Address slots are reached by number, not through the page, so a new timer clears its slot
    // instead of starting with an address left there.
    ClearAddressSlot(kSlot);
    SetItemText(kIdPeriod, "10");
    SetItemText(kIdCount, "0");
    SetItemSel(kIdMode, 0);
    SetItemSel(kIdFunction, 0);
    SetItemSel(kIdMacro, ItemCount(kIdMacro) > 0 ? 0 : -1);
  }
  ShowModeControls();
  return true;
}

// Derives visibility from the current selections alone, so it must run after they are set, at
// opening as well as on each list change. With no selection (-1) both groups are hidden.
void CMacrTimer::ShowModeControls() {
  const bool byAddress = ItemSel(kIdMode) == 1;
  for (int id : {int(kIdAddressLabel), int(kIdKeypad), int(kIdAddress)}) ShowItem(id, byAddress);
  const bool macro = ItemSel(kIdFunction) == 0;
  ShowItem(kIdMacroLabel, macro);
  ShowItem(kIdMacro, macro);
}

// The reset text is itself all digits, so a change notice raised by SetItemText ends at the first
// test and shows no second message.
void CMacrTimer::CheckDigits(int edit, const char* reset) {
  if (!initialised_ || IsDigitsText(ItemText(edit))) return;
  ShowShellMessage("请输入数字！", mb::kOk);
  SetItemText(edit, reset);
}

void CMacrTimer::StoreLines(parts::PartPropertyImage& lines) const {
  PartPage::StoreLines(lines);
  for (size_t i = 10; i < 40; ++i) lines[i].clear();
}

bool CMacrTimer::OnApply() {
  if (project::Tables().macros.compiledCount <= 0) {
    ShowShellMessage("没有宏指令,不能使用定时器!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  // In mode 0 the address is hidden and unused, so an empty one must not block the apply.
  if (ItemSel(kIdMode) == 1 && !CheckAddresses()) return false;
  // Text that is no number reads as 0 and is refused by the lower bound. The unit is 100 ms, so 25
  // means 2.5 s and the limits are 0.1 s and 60 s.
  const long period = std::atol(ItemText(kIdPeriod).c_str());
  if (period < 1 || period > 600) {
    ShowShellMessage("时间设置在1-600之间!", mb::kOk | mb::kIconExclamation);
    FocusAndSelect(kIdPeriod);
    return false;
  }
  StoreLines(Image());
  // An edited timer takes its lines at once; a new one takes them where the user places it.
  if (g_editExisting != 0 && g_pSmView != nullptr && g_currentUnit != nullptr) {
    // The document is marked modified only once the write has succeeded.
    if (!g_pSmView->WritePartProperties()) return false;
    g_pSmView->SetModified(true);
  }
  // Goes past PartPage::OnApply, which would run the address check whatever the mode.
  return CPropPageBase::OnApply();
}

}  // namespace kv::pages
