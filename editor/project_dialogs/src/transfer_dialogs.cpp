// The data-transfer list and entry dialogs.
#include "project/tables.h"
#include "project/transfer_dialogs.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdlib>

#include "address_dialogs/address_input_dialog.h"
#include "common/format.h"
#include "editor/shell/address_text.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/keys.h"
#include "platform/ui/spin_button.h"
#include "project/address_slots.h"
#include "project/link_records.h"
#include "project/macro_records.h"
#include "widgets/dialog_edit_field.h"
#include "widgets/settings_host.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdCancel;
using kv::ui::kIdOk;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

// These numbers index g_addressSlots, the working slots that are shared beyond this dialog. An
// address is loaded into its slot, edited or checked there, and copied into the transfer entry
// only when OnOK accepts everything.
constexpr int kTriggerSlot = 0;
constexpr int kSourceSlot = 1;
constexpr int kTargetSlot = 2;

// The interval row and the trigger row are laid out on the same spot, so only one of them may be
// visible at a time; ShowMode sees to that. The spin button is not in this table. OnInitDialog
// adds it at x 86, right where the interval edit ends (46 + 40) and before the unit label at 98,
// so moving the edit means moving the spin button too.
kv::ui::DialogTemplate EntryTemplate() {
  return {kDlgDataTransfer,
          "资料传输",
          230,
          170,
          {
              {ControlKind::GroupBox, kIdStatic, {6, 4, 218, 50}, "传输方式"},
              {ControlKind::Radio, dt::kTimed, {14, 18, 40, 10}, "计时", cs::kGroup},
              {ControlKind::Radio, dt::kTriggered, {60, 18, 40, 10}, "触发"},
              {ControlKind::Static, dt::kIntervalLabel, {14, 36, 30, 10}, "间隔："},
              {ControlKind::Edit, dt::kInterval, {46, 34, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, dt::kIntervalUnit, {98, 36, 10, 10}, "s"},
              {ControlKind::Static, dt::kTriggerLabel, {14, 36, 30, 10}, "触发位："},
              {ControlKind::Edit, dt::kTrigger, {46, 34, 100, 13}, ""},
              {ControlKind::Button, dt::kTriggerKeypad, {150, 34, 16, 14}, "..."},
              {ControlKind::Static, kIdStatic, {10, 64, 40, 10}, "地址类型："},
              {ControlKind::ComboBox, dt::kDataType, {52, 62, 60, 60}, ""},
              {ControlKind::Static, kIdStatic, {120, 64, 40, 10}, "字/位数："},
              {ControlKind::Edit, dt::kCount, {160, 62, 40, 13}, "", cs::kNumber},
              {ControlKind::Static, kIdStatic, {10, 86, 40, 10}, "源地址："},
              {ControlKind::Edit, dt::kSource, {52, 84, 100, 13}, ""},
              {ControlKind::Button, dt::kSourceKeypad, {156, 84, 16, 14}, "..."},
              {ControlKind::Static, kIdStatic, {10, 106, 40, 10}, "目标地址："},
              {ControlKind::Edit, dt::kTarget, {52, 104, 100, 13}, ""},
              {ControlKind::Button, dt::kTargetKeypad, {156, 104, 16, 14}, "..."},
              {ControlKind::Button, kIdOk, {110, 146, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {168, 146, 50, 14}, "取消"},
          }};
}

// The "新建" button carries kIdOk and the "关闭" button kIdCancel, so creating an entry arrives in
// OnOK and closing the list in OnCancel.
kv::ui::DialogTemplate ListTemplate() {
  return {kDlgDataTransferList, "资料传输列表", 360, 160,
          {
              {ControlKind::ListBox, dt::kList, {6, 6, 348, 124}, "", cs::kVScroll},
              {ControlKind::Button, kIdOk, {6, 138, 50, 14}, "新建", cs::kDefault},
              {ControlKind::Button, dt::kDelete, {62, 138, 50, 14}, "删除"},
              {ControlKind::Button, dt::kChange, {118, 138, 50, 14}, "更改"},
              {ControlKind::Button, kIdCancel, {304, 138, 50, 14}, "关闭"},
          }};
}

std::string AddressText(const StoredAddress& a) {
  return FormatAddressText(a.link, a.station, a.device, a.type, a.number, OpenProjectLinkRecords());
}

// The value of a text of decimal digits; -1 for an empty text, another character or a
// value past the 32-bit range.
long DigitsValue(const std::string& text) {
  // Nine digits at most keep the value at or below 999999999, which fits a 32-bit long, so atol
  // cannot overflow. The limit counts characters: "0000000005" has ten and gives -1.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atol(text.c_str());
}

void Warn(const char* message) { ShowShellMessage(message, mb::kOk | mb::kIconExclamation); }

// The warning, then the edit focused with its text selected.
void RefuseEdit(kv::ui::Dialog& dialog, int id, const char* message) {
  Warn(message);
  dialog.FocusItem(id);
  if (auto* edit = dialog.ItemAs<QLineEdit>(id)) edit->selectAll();
}

}  // namespace

// Mode 1 is described by its interval and any other mode by its trigger address, so callers pass
// only entries in use. A word transfer every 5 seconds with count 4 ends in "传输方式: 字，时间触发: 频率5s，
// 传输数据大小=4".
std::string TransferLineText(const DataTransferEntry& e) {
  static const char* const kWays[] = {"传输方式: 位，", "传输方式: 字，", "传输方式: 双字，"};
  // A data type outside 0 to 2 leaves this part of the line empty instead of reading past the
  // array.
  const std::string way = e.dataType >= 0 && e.dataType <= 2 ? kWays[e.dataType] : "";
  const std::string trigger = e.mode == 1 ? "时间触发: 频率" + std::to_string(e.intervalSeconds) + "s"
                                          : "地址触发: 地址" + AddressText(e.triggerAddress);
  return "源地址:" + AddressText(e.sourceAddress) + "-->目标地址:" + AddressText(e.targetAddress) + "， " + way + trigger +
         "， 传输数据大小=" + std::to_string(e.count);
}

// ---------------------------------------------------------------------------------------
// The entry dialog

AddrCpy::AddrCpy(DataTransferList& list, int index, bool existing)
    : Dialog(EntryTemplate()), list_(list), index_(index), existing_(existing) {
  // The radio buttons change only mode_ and what is visible. The entry in the list stays as it was
  // until OnOK, so Cancel has nothing to undo.
  OnCommand(dt::kTimed, [this] {
    mode_ = 1;
    ShowMode();
  });
  OnCommand(dt::kTriggered, [this] {
    mode_ = 2;
    ShowMode();
  });
  // Each keypad button is tied to one slot and the edit that shows it; the two must stay paired,
  // because OnKeypad copies the text of the slot into that edit.
  OnCommand(dt::kTriggerKeypad, [this] { OnKeypad(kTriggerSlot, dt::kTrigger); });
  OnCommand(dt::kSourceKeypad, [this] { OnKeypad(kSourceSlot, dt::kSource); });
  OnCommand(dt::kTargetKeypad, [this] { OnKeypad(kTargetSlot, dt::kTarget); });
}

bool AddrCpy::OnInitDialog() {
  Dialog::OnInitDialog();
  // The order of these items defines the stored dataType: 0 is a bit, 1 a word, 2 a double word.
  // They have to be in the box before a selection is set below.
  for (const char* type : {"位", "字", "双字"}) AddItemString(dt::kDataType, type);
  // The range 1 to 20 is the same one OnOK accepts for a timed entry; change both together.
  kv::ui::AddSpinButton(*this, dt::kIntervalSpin, dt::kInterval, 1, 20, {86, 34, 10, 13});
  const bool used = index_ >= 0 && index_ < kDataTransfers;
  if (existing_ && used) {
    const DataTransferEntry& e = list_.entries[size_t(index_)];
    // Any stored mode other than 2 opens as timed, so mode_ is 1 or 2 from here on and one of the
    // two radio buttons is ticked.
    mode_ = e.mode == 2 ? 2 : 1;
    SetItemInt(dt::kInterval, e.intervalSeconds);
    // The slots are loaded first because the edit texts below are read back from them with
    // SlotText.
    LoadAddressSlot(e.triggerAddress, kTriggerSlot);
    LoadAddressSlot(e.sourceAddress, kSourceSlot);
    LoadAddressSlot(e.targetAddress, kTargetSlot);
    SetItemText(dt::kTrigger, SlotText(kTriggerSlot));
    SetItemText(dt::kSource, SlotText(kSourceSlot));
    SetItemText(dt::kTarget, SlotText(kTargetSlot));
    SetItemSel(dt::kDataType, e.dataType);
    SetItemInt(dt::kCount, e.count);
  } else {
    // Every slot starts as bit 0 of the internal memory, whatever another page left there.
    mode_ = 1;
    SetItemText(dt::kInterval, "1");
    SetItemSel(dt::kDataType, 0);
    // The slots and the edits receive the same address, so a new entry starts with text and slot
    // in agreement.
    for (int slot : {kTriggerSlot, kSourceSlot, kTargetSlot}) StoreAddressSlot("LB0", slot, 0, 100, "1", "LB", "0");
    for (int edit : {dt::kTrigger, dt::kSource, dt::kTarget}) SetItemText(edit, "LB0");
    SetItemText(dt::kCount, "1");
  }
  // This has to come after both branches, since it shows the row that belongs to the mode_ they
  // set.
  ShowMode();
  return true;
}

// Only visibility changes here, not the texts. A hidden interval edit is still read by OnOK.
void AddrCpy::ShowMode() {
  CheckRadioButton(dt::kTimed, dt::kTriggered, mode_ == 1 ? dt::kTimed : dt::kTriggered);
  for (int id : {dt::kIntervalLabel, dt::kInterval, dt::kIntervalSpin, dt::kIntervalUnit}) ShowItem(id, mode_ == 1);
  for (int id : {dt::kTriggerLabel, dt::kTrigger, dt::kTriggerKeypad}) ShowItem(id, mode_ == 2);
}

// No selection (-1) counts as a bit, like item 0. Words and double words share the word kind, so
// the address check does not tell them apart.
int32_t AddrCpy::AddressKind() const { return ItemSel(dt::kDataType) <= 0 ? kAddressBit : kAddressWord; }

// The trigger is a bit whatever the data type says; source and target follow the data type chosen
// at that moment. The edit is rewritten only when the keypad reports success.
void AddrCpy::OnKeypad(int slot, int edit) {
  const int32_t kind = slot == kTriggerSlot ? kAddressBit : AddressKind();
  if (RunAddressKeypad(slot, kind)) SetItemText(edit, SlotText(slot));
}

// Enter and Escape are handled here and do not reach the base class; other keys do.
bool AddrCpy::PreTranslateKey(int virtualKey, unsigned modifiers) {
  if (virtualKey == kv::ui::vk::kReturn) {
    OnOK();
    return true;
  }
  if (virtualKey == kv::ui::vk::kEscape) {
    OnCancel();
    return true;
  }
  return Dialog::PreTranslateKey(virtualKey, modifiers);
}

// All checks come before the first write to the entry, so a refused dialog stays open and leaves
// the list unchanged. The address checks must also run before the slots are compared and stored
// further down.
void AddrCpy::OnOK() {
  const kv::LinkSettings* links = OpenProjectLinkRecords();
  // The trigger address is checked only when it is used. A timed entry still stores whatever its
  // trigger slot holds.
  if (mode_ == 2) {
    DialogEditField field(*this, dt::kTrigger);
    if (!CheckAddressEntry(ItemText(dt::kTrigger), kTriggerSlot, kAddressBit, &field, "触发地址", links)) return;
  }
  // The interval is read in both modes because both store it, but only a timed entry is refused
  // for it: "", "0" and "21" all fail. A triggered entry with an empty interval gets -1 here and
  // stores 0.
  const long interval = DigitsValue(ItemText(dt::kInterval));
  if (mode_ == 1 && (interval < 1 || interval > 20)) {
    RefuseEdit(*this, dt::kInterval, "请输入正确的时间间隔!");
    return;
  }
  const long count = DigitsValue(ItemText(dt::kCount));
  if (count < 1 || count > 32) {
    // A double word gets the wording for words; only a bit, or no selection, gets the one for
    // bits.
    RefuseEdit(*this, dt::kCount, ItemSel(dt::kDataType) <= 0 ? "位数在1-32之间!" : "字数在1-32之间!");
    return;
  }
  DialogEditField source(*this, dt::kSource);
  if (!CheckAddressEntry(ItemText(dt::kSource), kSourceSlot, AddressKind(), &source, "源地址", links)) return;
  DialogEditField target(*this, dt::kTarget);
  if (!CheckAddressEntry(ItemText(dt::kTarget), kTargetSlot, AddressKind(), &target, "目标地址", links)) return;
  const AddressSlot& from = g_addressSlots[kSourceSlot];
  const AddressSlot& to = g_addressSlots[kTargetSlot];
  // A transfer is refused when both ends have the same nonzero link and the same station. Two
  // addresses on link 0 pass, and so do two stations on one link.
  if (from.link == to.link && from.link != 0 && from.station == to.station) {
    Warn("源地址和目标地址不能为同一PLC!");
    return;
  }
  if (index_ < 0 || index_ >= kDataTransfers) return;
  DataTransferEntry& e = list_.entries[size_t(index_)];
  // A mode of 1 or 2 also marks the entry as used; the list dialog treats mode 0 as free.
  e.mode = mode_;
  // A triggered entry keeps what its interval edit holds, as far as it is a number.
  e.intervalSeconds = int32_t(std::max(interval, 0L));
  // No selection is stored as 0, a bit, which matches the kind the addresses were checked against.
  e.dataType = std::max(0, ItemSel(dt::kDataType));
  e.count = int32_t(count);
  e.triggerAddress = SlotAddress(kTriggerSlot);
  e.sourceAddress = SlotAddress(kSourceSlot);
  e.targetAddress = SlotAddress(kTargetSlot);
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// The list dialog

DataTransferListDialog::DataTransferListDialog(SettingsHost& frame) : Dialog(ListTemplate()), frame_(frame) {
  OnCommand(dt::kChange, [this] { OnChange(); });
  OnNotify(dt::kList, kv::ui::Notify::DblClick, [this] { OnChange(); });
  OnCommand(dt::kDelete, [this] { OnDelete(); });
}

// Lines are added only for used entries, while the other handlers take a line number as an entry
// index. That holds as long as the used entries stand together from index 0.
bool DataTransferListDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  const DataTransferList& list = Tables().transfers;
  for (int i = 0; i < kDataTransfers; ++i)
    if (list.entries[size_t(i)].mode != 0) AddItemString(dt::kList, TransferLineText(list.entries[size_t(i)]));
  ShowButtons();
  return true;
}

void DataTransferListDialog::ShowButtons() {
  const bool any = Tables().transfers.count > 0;
  ShowItem(dt::kDelete, any);
  ShowItem(dt::kChange, any);
}

// The line is removed and inserted again, so the callers set the selection afterwards. The index
// must name both an existing line and an entry.
void DataTransferListDialog::RefreshLine(int index) {
  DeleteItemString(dt::kList, index);
  InsertItemString(dt::kList, index, TransferLineText(Tables().transfers.entries[size_t(index)]));
}

// This is the handler of the "新建" button. It does not call EndDialog, so the list stays open for
// more entries.
void DataTransferListDialog::OnOK() {
  DataTransferList& list = Tables().transfers;
  if (list.count >= kDataTransfers) {
    ShowShellMessage("最大只能输入10项!", mb::kOk | mb::kIconExclamation);
    return;
  }
  // The new entry goes right behind the used ones; a negative count is taken as 0 so that it never
  // becomes an index.
  const int index = std::max(list.count, 0);
  AddrCpy entry(list, index, false);
  // The entry dialog writes to the table only when it is accepted, so the count goes up only then
  // and a cancelled entry leaves no trace.
  if (entry.DoModal() == kIdOk) {
    AddItemString(dt::kList, TransferLineText(list.entries[size_t(index)]));
    ++list.count;
  }
  SetItemSel(dt::kList, ItemCount(dt::kList) - 1);
  ShowButtons();
}

void DataTransferListDialog::OnChange() {
  const int line = ItemSel(dt::kList);
  DataTransferList& list = Tables().transfers;
  // The bound is the smaller of the count and the table size, so neither a missing selection (-1)
  // nor a count that is too large reaches the entries.
  if (line < 0 || line >= std::min(list.count, kDataTransfers)) return;
  AddrCpy entry(list, line, true);
  if (entry.DoModal() == kIdOk) RefreshLine(line);
  SetItemSel(dt::kList, line);
}

void DataTransferListDialog::OnDelete() {
  const int line = ItemSel(dt::kList);
  DataTransferList& list = Tables().transfers;
  if (line < 0 || line >= std::min(list.count, kDataTransfers)) return;
  DeleteTransferEntry(list, line);
  for (int i = kDataTransfers - 1; i >= 0; --i) {
    if (list.entries[size_t(i)].mode != 0 && i < ItemCount(dt::kList)) RefreshLine(i);
    else if (i < ItemCount(dt::kList)) DeleteItemString(dt::kList, i);
  }
  SetItemSel(dt::kList, line == 0 ? 0 : line - 1);
  ShowButtons();
}

// The entries are edited directly in the project tables, so closing discards nothing. The project
// is marked as modified on every close, whether or not an entry changed.
void DataTransferListDialog::OnCancel() {
  frame_.SetProjectModified();
  EndDialog(kIdCancel);
}

// Closing the window takes the same path as the button, so the project is marked here too.
void DataTransferListDialog::OnClose() { OnCancel(); }

int ShowDataTransferList(SettingsHost& frame) {
  DataTransferListDialog dialog(frame);
  return dialog.DoModal();
}

}  // namespace kv::project
