// The clock settings page and its sheet.
#include "project/tables.h"
#include "project/clock_page.h"

#include <cstdlib>

#include "address_dialogs/address_input_dialog.h"
#include "editor/shell/address_text.h"
#include "platform/ui/spin_button.h"
#include "project/address_slots.h"
#include "project/link_records.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

constexpr int kWriteIntervalSpin = 1253;
constexpr int kReadIntervalSpin = 1176;

// The controls of one direction, and the labels shown and hidden with them.
struct Direction {
  int box, dataType, length, address, addressKeypad, timed, triggered, interval, trigger, triggerKeypad;
  // Slot numbers in the shared address table: the write direction uses 0 and 1, the read direction
  // 2 and 3. OnInitDialog and OnApply copy these four slots by number, so they must match the
  // order of clockAddresses.
  int addressSlot, triggerSlot;
  int intervalLabel, intervalUnit, triggerLabel, group;
  int labels[3];  // 数据类型, 长度, the address's
  const char* title;
  const char* addressLabel;  // the address check's label
  const char* addressCaption;
};

// The index into this table is also the index into startModes_, directions and the first two
// clockSwitches, so the order of the two entries is part of the stored layout.
constexpr Direction kDirections[2] = {
    {ck::kWriteToPlc, ck::kWriteDataType, ck::kWriteLength, ck::kWriteAddress, ck::kWriteAddressKeypad,
     ck::kWriteTimed, ck::kWriteTriggered, ck::kWriteInterval, ck::kWriteTrigger, ck::kWriteTriggerKeypad, 0, 1, 1241,
     1294, 1250, 1225, {1222, 1223, 1224}, "写时间到PLC", "写入地址", "写入地址："},
    {ck::kSyncWithPlc, ck::kReadDataType, ck::kReadLength, ck::kReadAddress, ck::kReadAddressKeypad, ck::kReadTimed,
     ck::kReadTriggered, ck::kReadInterval, ck::kReadTrigger, ck::kReadTriggerKeypad, 2, 3, 1239, 1295, 1242, 1257,
     {1230, 1256, 1232}, "与PLC时间同步", "读取地址", "读取地址："},
};

kv::ui::DialogTemplate ClockTemplate() {
  kv::ui::DialogTemplate t{kPageClock, "时钟", 300, 250, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  for (int d = 0; d < 2; ++d) {
    const Direction& c = kDirections[d];
    // Both directions have the same layout, the second 112 units lower: y is 6 for the first and
    // 118 for the second.
    const int y = 6 + d * 112;
    add(ControlKind::CheckBox, c.box, {8, y, 100, 10}, c.title);
    add(ControlKind::Static, c.labels[0], {16, y + 18, 50, 10}, "数据类型：");
    add(ControlKind::ComboBox, c.dataType, {68, y + 16, 60, 60}, "");
    add(ControlKind::Static, c.labels[1], {140, y + 18, 40, 10}, "长    度：");
    add(ControlKind::ComboBox, c.length, {182, y + 16, 40, 60}, "");
    add(ControlKind::Static, c.labels[2], {16, y + 36, 50, 10}, c.addressCaption);
    add(ControlKind::Edit, c.address, {68, y + 34, 100, 13}, "");
    add(ControlKind::Button, c.addressKeypad, {172, y + 34, 16, 14}, "...");
    add(ControlKind::GroupBox, c.group, {12, y + 52, 280, 50}, "启动方式");
    add(ControlKind::Radio, c.timed, {20, y + 66, 40, 10}, "计时", cs::kGroup);
    add(ControlKind::Radio, c.triggered, {64, y + 66, 40, 10}, "触发");
    add(ControlKind::Static, c.intervalLabel, {20, y + 84, 40, 10}, "间  隔：");
    add(ControlKind::Edit, c.interval, {62, y + 82, 40, 13}, "", cs::kNumber);
    add(ControlKind::Static, c.intervalUnit, {114, y + 84, 10, 10}, "s");
    // The trigger controls take the same place as the interval controls above. ShowDirection shows
    // at most one of the two sets.
    add(ControlKind::Static, c.triggerLabel, {20, y + 84, 40, 10}, "触发位：");
    add(ControlKind::Edit, c.trigger, {62, y + 82, 100, 13}, "");
    add(ControlKind::Button, c.triggerKeypad, {166, y + 82, 16, 14}, "...");
  }
  add(ControlKind::CheckBox, ck::kDownloadClock, {8, 232, 120, 10}, "下载系统时钟到HMI");
  return t;
}

}  // namespace

CTimeSetting::CTimeSetting(SettingsHost& frame) : CPropPageBase(ClockTemplate()), frame_(frame) {
  for (int d = 0; d < 2; ++d) {
    const Direction& c = kDirections[d];
    // The handlers capture the index by value because they run long after the loop variable is
    // gone.
    OnCommand(c.box, [this, d] { ShowDirection(d); });
    OnCommand(c.timed, [this, d] {
      // The mode is kept in startModes_, and ShowDirection sets the radio buttons from it, so it
      // has to be stored before that call.
      startModes_[d] = 0;
      ShowDirection(d);
    });
    OnCommand(c.triggered, [this, d] {
      startModes_[d] = 1;
      ShowDirection(d);
    });
    OnCommand(c.addressKeypad, [this, d] {
      const Direction& k = kDirections[d];
      // A cancelled keypad leaves the field as it was. On success the text is formatted anew from
      // the slot.
      if (RunAddressKeypad(k.addressSlot, kAddressWord)) SetItemText(k.address, SlotText(k.addressSlot));
    });
    OnCommand(c.triggerKeypad, [this, d] {
      const Direction& k = kDirections[d];
      if (RunAddressKeypad(k.triggerSlot, kAddressBit)) SetItemText(k.trigger, SlotText(k.triggerSlot));
    });
  }
}

bool CTimeSetting::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  kv::ui::AddSpinButton(*this, kWriteIntervalSpin, ck::kWriteInterval, 1, 255, {102, 88, 10, 13});
  // The spin buttons are placed outside the template, so the second repeats its offset by hand: 88
  // + 112 is 200.
  kv::ui::AddSpinButton(*this, kReadIntervalSpin, ck::kReadInterval, 1, 255, {102, 200, 10, 13});
  const ClockSettings& clock = Tables().clock;
  // The slots are loaded before the loop below, which takes the field texts from them through
  // SlotText.
  for (int slot = 0; slot < 4; ++slot) LoadAddressSlot(clock.clockAddresses[size_t(slot)], slot);
  for (int d = 0; d < 2; ++d) {
    const Direction& c = kDirections[d];
    const ClockDirection& r = clock.directions[size_t(d)];
    // Each list has a single entry, so index 0 is its only valid selection.
    AddItemString(c.dataType, "16位BCD");
    AddItemString(c.length, "7");
    SetItemText(c.address, SlotText(c.addressSlot));
    SetItemText(c.trigger, SlotText(c.triggerSlot));
    SetItemSel(c.dataType, r.clockDataType);
    SetItemSel(c.length, r.clockLength);
    // Any stored mode other than 1 is treated as timed.
    startModes_[d] = r.clockStartMode == 1 ? 1 : 0;
    SetItemInt(c.interval, r.clockIntervalSeconds);
    CheckItem(c.box, clock.clockSwitches[size_t(d)] == 1 ? 1 : 0);
  }
  CheckItem(ck::kDownloadClock, clock.clockSwitches[2] == 1 ? 1 : 0);
  // Called last, since it reads the check boxes and the start modes set above.
  ShowDirection(0);
  ShowDirection(1);
  return true;
}

// Brings one direction's controls in line with its check box and start mode. Hidden fields keep
// their contents, so switching a direction off and on again loses nothing.
void CTimeSetting::ShowDirection(int d) {
  const Direction& c = kDirections[d];
  const bool on = ItemCheck(c.box) != 0;
  CheckRadioButton(c.timed, c.triggered, startModes_[d] == 1 ? c.triggered : c.timed);
  for (int id : {c.labels[0], c.labels[1], c.labels[2], c.dataType, c.length, c.address, c.addressKeypad, c.group,
                 c.timed, c.triggered})
    ShowItem(id, on);
  // Both are false when the direction is off, which hides the interval and the trigger controls
  // together.
  const bool timed = on && startModes_[d] == 0, triggered = on && startModes_[d] == 1;
  // Direction has no member for the spin button, so its id is chosen by index here.
  for (int id : {c.intervalLabel, c.interval, c.intervalUnit, d == 0 ? kWriteIntervalSpin : kReadIntervalSpin})
    ShowItem(id, timed);
  for (int id : {c.triggerLabel, c.trigger, c.triggerKeypad}) ShowItem(id, triggered);
}

bool CTimeSetting::OnApply() {
  const kv::LinkSettings* links = OpenProjectLinkRecords();
  // Both directions are checked before anything is written to the table. A bad address in the
  // second one therefore cannot leave the first half stored.
  for (int d = 0; d < 2; ++d) {
    const Direction& c = kDirections[d];
    // A direction that is switched off may hold an empty or unfinished address; it is not checked,
    // but its settings are still stored below.
    if (ItemCheck(c.box) == 0) continue;
    DialogEditField address(*this, c.address);
    if (!CheckAddressEntry(ItemText(c.address), c.addressSlot, kAddressWord, &address, c.addressLabel, links))
      return false;
    // The trigger address matters only in triggered mode, so a timed direction passes without one.
    if (startModes_[d] != 1) continue;
    DialogEditField trigger(*this, c.trigger);
    if (!CheckAddressEntry(ItemText(c.trigger), c.triggerSlot, kAddressBit, &trigger, "触发位地址", links)) return false;
  }
  ClockSettings& clock = Tables().clock;
  for (int d = 0; d < 2; ++d) {
    const Direction& c = kDirections[d];
    ClockDirection& r = clock.directions[size_t(d)];
    clock.clockSwitches[size_t(d)] = ItemCheck(c.box) != 0 ? 1 : 0;
    r.clockDataType = ItemSel(c.dataType);
    r.clockLength = ItemSel(c.length);
    r.clockStartMode = startModes_[d];
    // The interval is not checked: a text that is no number stores 0.
    r.clockIntervalSeconds = int32_t(std::atol(ItemText(c.interval).c_str()));
  }
  // The third switch belongs to the clock download and to neither direction.
  clock.clockSwitches[2] = ItemCheck(ck::kDownloadClock) != 0 ? 1 : 0;
  // All four slots are stored, including those of a direction that is switched off, so its
  // addresses are there when it is switched on again.
  for (int slot = 0; slot < 4; ++slot) clock.clockAddresses[size_t(slot)] = SlotAddress(slot);
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

int RunClockSheet(SettingsHost& frame) {
  kv::ui::PropertySheet sheet(0, "触摸屏 —— 时钟设置");
  sheet.SetTreeViewMode();
  sheet.SetHelpTopic("clock");
  CTimeSetting clock(frame);
  // The sheet receives the page's address, so the page has to stay alive until DoModal returns.
  sheet.AddPage(&clock);
  return sheet.DoModal();
}

}  // namespace kv::project
