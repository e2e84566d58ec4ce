// The history data collector's sheet and its general page.
#include "project/tables.h"
#include "project/collector_pages.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QLineEdit>

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/grid.h"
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

// Each address edit has a slot of its own: OnInitDialog loads it, the keypad and CheckAddressEntry
// are given its number, and OnApply stores what the slot then holds. If two edits shared a number,
// one address would replace the other.
constexpr int kCollectorReadSlot = 1, kCollectorTriggerSlot = 2, kCollectorNotifySlot = 3;
// The mode's controls: timed, triggered, hourly.
constexpr int kCollectorModeControls[3][4] = {
    {1027, hc::kInterval, 1213, 1036}, {1035, hc::kTrigger, hc::kTriggerKeypad, 0}, {1026, hc::kMinute, 1109, 1034}};
// The ids without a name are the limit's spin (1279), its label (1060) and the percent sign
// (1037), so the whole limit line goes away with the notify address.
constexpr int kCollectorNotifyControls[] = {hc::kNotifyAddress, hc::kNotifyKeypad, hc::kFullLimit, 1279, 1060, 1037};

// The spins are not part of this layout; OnInitDialog adds them beside their edits. Moving a
// numeric edit here means moving its spin there too: the length edit ends at 60 + 50 = 110, which
// is where its spin starts.
kv::ui::DialogTemplate CollectorGeneralTemplate() {
  kv::ui::DialogTemplate t{kPageCollectorGeneral, "一般", 260, 230, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::Static, kIdStatic, {8, 10, 50, 10}, "名称：");
  add(ControlKind::Edit, hc::kName, {60, 8, 120, 13}, "");
  add(ControlKind::Static, kIdStatic, {8, 28, 50, 10}, "取样长度：");
  add(ControlKind::Edit, hc::kLength, {60, 26, 50, 13}, "", cs::kNumber);
  add(ControlKind::Static, kIdStatic, {130, 28, 50, 10}, "取样总数：");
  add(ControlKind::Edit, hc::kTotal, {182, 26, 60, 13}, "", cs::kNumber);
  add(ControlKind::Static, kIdStatic, {8, 46, 50, 10}, "内存所需数：");
  // Read-only because the number is worked out by UpdateMemoryNeeded from the length, the total
  // and the items' data types.
  add(ControlKind::Edit, hc::kMemory, {60, 44, 80, 13}, "", cs::kReadOnly);
  add(ControlKind::Static, kIdStatic, {8, 64, 50, 10}, "读取地址：");
  add(ControlKind::Edit, hc::kReadAddress, {60, 62, 100, 13}, "");
  add(ControlKind::Button, hc::kReadKeypad, {164, 62, 16, 16}, "...");
  add(ControlKind::Radio, hc::kTimed, {8, 84, 40, 10}, "计时", cs::kGroup);
  add(ControlKind::Radio, hc::kTriggered, {56, 84, 40, 10}, "触发");
  add(ControlKind::Radio, hc::kHourly, {104, 84, 40, 10}, "整点");
  // From here to the minute label, three sets of controls lie on the same strip of the page.
  // ShowMode leaves one set visible, so a control added to this strip also needs its id in
  // kCollectorModeControls, or it would show through in the other modes.
  add(ControlKind::Static, 1027, {8, 102, 30, 10}, "时距");
  add(ControlKind::Edit, hc::kInterval, {40, 100, 50, 13}, "", cs::kNumber);
  add(ControlKind::Static, 1036, {104, 102, 20, 10}, "秒");
  add(ControlKind::Static, 1035, {8, 102, 30, 10}, "触发位");
  add(ControlKind::Edit, hc::kTrigger, {40, 100, 100, 13}, "");
  add(ControlKind::Button, hc::kTriggerKeypad, {144, 100, 16, 16}, "...");
  add(ControlKind::Static, 1026, {8, 102, 30, 10}, "于");
  add(ControlKind::Edit, hc::kMinute, {40, 100, 50, 13}, "", cs::kNumber);
  add(ControlKind::Static, 1034, {104, 102, 30, 10}, "分钟");
  add(ControlKind::CheckBox, hc::kStopWhenFull, {8, 124, 60, 10}, "停止取样");
  add(ControlKind::CheckBox, hc::kNotify, {8, 140, 40, 10}, "通知");
  add(ControlKind::Edit, hc::kNotifyAddress, {52, 138, 100, 13}, "");
  add(ControlKind::Button, hc::kNotifyKeypad, {156, 138, 16, 16}, "...");
  add(ControlKind::Static, 1060, {8, 158, 40, 10}, "满界限");
  add(ControlKind::Edit, hc::kFullLimit, {52, 156, 40, 13}, "", cs::kNumber);
  add(ControlKind::Static, 1037, {106, 158, 10, 10}, "%");
  // The note's run of blanks was its line break: the rest of the formula on a line of its own.
  add(ControlKind::Static, kIdStatic, {8, 180, 244, 30}, "备注：内存所需数=(20+全部数据项的数据类别所占字节\n数总和)*取样总数");
  return t;
}

// The data type is a position in kCollectorDataTypes: 0 and 2 are the 16-bit kinds and take 2
// bytes, while the 32-bit kinds and the float take 4. A value outside the list counts as 4 bytes
// as well.
int CollectorTypeBytes(int32_t dataType) { return dataType == 0 || dataType == 2 ? 2 : 4; }

// A name holding "<" or a double quote is cut before the first of them; true when cut.
bool CutCollectorName(kv::ui::Dialog& page, int id) {
  return CutNameAtIllegalCharacter(page, id, "密码不能输入非法字符:小于号(<)和双引号(\") ");
}

// The order is part of the stored data: the selected position is saved as channelDataType and is
// what CollectorTypeBytes and CollectorDisplayTypes test. A new type belongs at the end, with both
// of those functions brought into line.
constexpr const char* kCollectorDataTypes[] = {"16位正整数", "32位正整数", "16位整数", "32位整数", "浮点数"};

// The position in the returned list is what the item stores as displayType, so the same number
// means different things under different data types: 1 is hexadecimal for types 0 and 1 and has no
// entry for types 2, 3 and 4.
std::vector<const char*> CollectorDisplayTypes(int32_t dataType) {
  switch (dataType) {
    case 0: return {"16位十进制正整数", "16位十六进制数", "16位八进制数"};
    case 1: return {"32位十进制正整数", "32位十六进制数", "32位八进制数"};
    case 2: return {"16位十进制正整数"};
    case 3: return {"32位十进制正整数"};
    default: return {"32位浮点数"};
  }
}

// The two combo boxes start empty: OnInitDialog fills the data types once, and FillDisplayList
// refills the display types whenever an item is shown or its data type changes.
kv::ui::DialogTemplate CollectorItemsTemplate() {
  kv::ui::DialogTemplate t{kPageCollectorItems, "数据项", 260, 230, {}};
  auto add = [&](ControlKind kind, int id, kv::ui::DluRect r, const char* text, unsigned style = 0) {
    t.controls.push_back({kind, id, r, text, style});
  };
  add(ControlKind::Grid, hc::kItemGrid, {8, 8, 244, 90}, "");
  add(ControlKind::Static, kIdStatic, {8, 106, 50, 10}, "地址：");
  add(ControlKind::Edit, hc::kItemAddress, {60, 104, 50, 13}, "", cs::kReadOnly);
  add(ControlKind::Static, kIdStatic, {120, 106, 30, 10}, "名称：");
  add(ControlKind::Edit, hc::kItemName, {152, 104, 100, 13}, "");
  add(ControlKind::Static, kIdStatic, {8, 124, 50, 10}, "数据类别：");
  add(ControlKind::ComboBox, hc::kItemDataType, {60, 122, 80, 80}, "");
  add(ControlKind::Static, kIdStatic, {8, 142, 50, 10}, "显示类别：");
  add(ControlKind::ComboBox, hc::kItemDisplayType, {60, 140, 100, 80}, "");
  add(ControlKind::Static, kIdStatic, {8, 160, 50, 10}, "总 位 数：");
  add(ControlKind::Edit, hc::kItemDigits, {60, 158, 40, 13}, "", cs::kNumber);
  add(ControlKind::Static, kIdStatic, {120, 160, 50, 10}, "小数位数：");
  add(ControlKind::Edit, hc::kItemDecimals, {172, 158, 40, 13}, "", cs::kNumber);
  add(ControlKind::CheckBox, hc::kItemScale, {8, 178, 40, 10}, "缩放");
  // The labels 1060 and 1248 are hidden together with the gain and offset edits by ShowScale. The
  // general page uses 1060 for a label of its own; the two do not clash because each page looks up
  // its own controls.
  add(ControlKind::Static, 1060, {8, 196, 40, 10}, "增  益：");
  add(ControlKind::Edit, hc::kItemGain, {50, 194, 60, 13}, "");
  add(ControlKind::Static, 1248, {120, 196, 40, 10}, "偏移量：");
  add(ControlKind::Edit, hc::kItemOffset, {162, 194, 60, 13}, "");
  return t;
}

}  // namespace

// Bytes of one sample plus a fixed 20, times the number of samples. Three items of types 0, 1 and
// 4 take 2 + 4 + 4 = 10 bytes, so 100 samples need (10 + 20) * 100 = 3000. The types come from the
// project table and not from the items page's copy, which is why OnDataTypeChanged writes the
// table too.
int64_t CHistoryDataNormal::MemoryNeeded(int length, int64_t count) {
  const HistoryCollector& c = Tables().collector;
  int64_t bytes = 0;
  // The second bound keeps a length typed too large from reading past the channel array; a length
  // of 0 or less adds nothing and leaves the fixed 20.
  for (int i = 0; i < length && i < kHistoryChannels; ++i) bytes += CollectorTypeBytes(c.channels[size_t(i)].channelDataType);
  return (bytes + 20) * count;
}

// Connects the controls to their handlers. No value is loaded here; that waits for OnInitDialog,
// when the controls can be filled from the project table.
CHistoryDataNormal::CHistoryDataNormal(SettingsHost& frame) : CPropPageBase(CollectorGeneralTemplate()), frame_(frame) {
  const int radios[3] = {hc::kTimed, hc::kTriggered, hc::kHourly};
  // The loop's number is captured by value and becomes the stored sampling mode, so the order of
  // the radios array must match the rows of kCollectorModeControls.
  for (int m = 0; m < 3; ++m)
    OnCommand(radios[m], [this, m] {
      mode_ = m;
      ShowMode();
    });
  OnCommand(hc::kNotify, [this] { ShowNotify(); });
  // The clamp runs before the memory figure is worked out, so that the figure belongs to the
  // number left in the edit.
  OnNotify(hc::kLength, kv::ui::Notify::Changed, [this] {
    Clamp(hc::kLength, 1, kHistoryChannels);
    UpdateMemoryNeeded();
  });
  OnNotify(hc::kTotal, kv::ui::Notify::Changed, [this] {
    Clamp(hc::kTotal, 1, 100000);
    UpdateMemoryNeeded();
  });
  // The item grid follows the length when the edit loses focus and not at each keystroke, so
  // typing 12 does not first shrink the grid to one row. The pointer is null until SetItemsPage is
  // called.
  OnNotify(hc::kLength, kv::ui::Notify::KillFocus, [this] {
    if (items_ != nullptr) items_->RefreshItemGrid();
  });
  // These limits also stand in the spins and in the clamps of OnInitDialog, so a changed range has
  // to be changed in all three places.
  OnNotify(hc::kInterval, kv::ui::Notify::Changed, [this] { Clamp(hc::kInterval, 1, 3600); });
  OnNotify(hc::kMinute, kv::ui::Notify::Changed, [this] { Clamp(hc::kMinute, 1, 255); });
  OnNotify(hc::kFullLimit, kv::ui::Notify::Changed, [this] { Clamp(hc::kFullLimit, 1, 100); });
  // The edit is rewritten from the slot when the keypad reports success; otherwise its text stays
  // as it was. The read address is asked for as a word, the trigger and notify addresses below as
  // bits.
  OnCommand(hc::kReadKeypad, [this] {
    if (RunAddressKeypad(kCollectorReadSlot, kAddressWord)) SetItemText(hc::kReadAddress, SlotText(kCollectorReadSlot));
  });
  OnCommand(hc::kTriggerKeypad, [this] {
    if (RunAddressKeypad(kCollectorTriggerSlot, kAddressBit)) SetItemText(hc::kTrigger, SlotText(kCollectorTriggerSlot));
  });
  OnCommand(hc::kNotifyKeypad, [this] {
    if (RunAddressKeypad(kCollectorNotifySlot, kAddressBit))
      SetItemText(hc::kNotifyAddress, SlotText(kCollectorNotifySlot));
  });
}

// Keeps a number being typed within low and high. Until ready_ is set at the end of OnInitDialog
// it does nothing, so a change reported while the page is still being filled is not treated as the
// user's entry.
void CHistoryDataNormal::Clamp(int id, int64_t low, int64_t high) {
  if (!ready_) return;
  DialogEditField field(*this, id);
  ClampNumberEntry(ItemText(id), low, high, &field);
}

// Fills the page from the project table. The slots are loaded before their texts are shown, and
// the mode and notify box are set before ShowMode and ShowNotify read them; ready_ comes last and
// turns the clamping on.
bool CHistoryDataNormal::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  kv::ui::AddSpinButton(*this, 1277, hc::kLength, 1, kHistoryChannels, {110, 26, 10, 13});
  kv::ui::AddSpinButton(*this, 1278, hc::kTotal, 1, 100000, {242, 26, 10, 13});
  kv::ui::AddSpinButton(*this, 1213, hc::kInterval, 1, 3600, {90, 100, 10, 13});
  kv::ui::AddSpinButton(*this, 1109, hc::kMinute, 1, 255, {90, 100, 10, 13});
  kv::ui::AddSpinButton(*this, 1279, hc::kFullLimit, 1, 100, {92, 156, 10, 13});
  const HistoryCollector& c = Tables().collector;
  // A damaged project's values are shown within the spins' ranges, so that OK stores
  // only what the panel can take.
  SetItemInt(hc::kLength, std::clamp(c.sampleLength, 1, kHistoryChannels));
  SetItemInt(hc::kTotal, std::clamp(c.sampleTotal, 1, 100000));
  SetItemInt(hc::kInterval, std::clamp(c.intervalSeconds, 1, 3600));
  SetItemInt(hc::kMinute, std::clamp(c.hourMinutes, 1, 255));
  SetItemText(hc::kName, gbk::ToUtf8(c.collectorName));
  SetItemInt(hc::kFullLimit, std::clamp(c.fullLimitPercent, 1, 100));
  // An unknown mode falls back to 0, the timed one. ShowMode uses mode_ as an index into a
  // three-entry array, so it has to stay within 0 to 2.
  mode_ = c.samplingMode >= 0 && c.samplingMode <= 2 ? c.samplingMode : 0;
  CheckItem(hc::kStopWhenFull, c.stopWhenFull == 1 ? 1 : 0);
  CheckItem(hc::kNotify, c.notifyWhenFull == 1 ? 1 : 0);
  LoadAddressSlot(c.readAddress, kCollectorReadSlot);
  LoadAddressSlot(c.triggerBit, kCollectorTriggerSlot);
  LoadAddressSlot(c.notifyBit, kCollectorNotifySlot);
  SetItemText(hc::kReadAddress, SlotText(kCollectorReadSlot));
  SetItemText(hc::kTrigger, SlotText(kCollectorTriggerSlot));
  SetItemText(hc::kNotifyAddress, SlotText(kCollectorNotifySlot));
  ShowMode();
  ShowNotify();
  UpdateMemoryNeeded();
  ready_ = true;
  return true;
}

// Brings the radios and the visible controls into line with mode_. The spins 1213 and 1109 are in
// the table too, so OnInitDialog must have added them before this runs.
void CHistoryDataNormal::ShowMode() {
  const int radios[3] = {hc::kTimed, hc::kTriggered, hc::kHourly};
  CheckRadioButton(hc::kTimed, hc::kHourly, radios[mode_]);
  // Each control belongs to one row of the table, so one pass settles them all: it is shown when
  // its row is the current mode and hidden otherwise. The 0 that pads the trigger row is no
  // control and is skipped.
  for (int m = 0; m < 3; ++m)
    for (int id : kCollectorModeControls[m])
      if (id != 0) ShowItem(id, m == mode_);
}

// The address, its keypad and the fill limit are hidden while the notify box is clear, but they
// keep their contents, so ticking the box again brings back what was there.
void CHistoryDataNormal::ShowNotify() {
  const bool on = ItemCheck(hc::kNotify) != 0;
  for (int id : kCollectorNotifyControls) ShowItem(id, on);
}

// Reads the edit as it stands, which may be in the middle of typing: an empty text gives 0.
// Callers therefore limit the result themselves before using it as a row count or an index.
int CHistoryDataNormal::SamplingLength() const { return int(std::atol(ItemText(hc::kLength).c_str())); }

// Also called by the items page, since a data type changed there alters the size of a sample. The
// product is kept in 64 bits from end to end, so a large total does not overflow on the way to the
// edit.
void CHistoryDataNormal::UpdateMemoryNeeded() {
  const int length = SamplingLength();
  const int64_t count = std::atoll(ItemText(hc::kTotal).c_str());
  SetItemText(hc::kMemory, std::to_string(MemoryNeeded(length, count)));
}

// All checks come before the first write to the collector, so a refused entry leaves these fields
// of the table as they were. Returning false reports the refusal to the sheet.
bool CHistoryDataNormal::OnApply() {
  const kv::LinkSettings* links = OpenProjectLinkRecords();
  DialogEditField read(*this, hc::kReadAddress);
  if (!CheckAddressEntry(ItemText(hc::kReadAddress), kCollectorReadSlot, kAddressWord, &read, "读取地址", links))
    return false;
  // The trigger address is checked in mode 1 alone, where its edit is visible; a message about a
  // hidden field would leave the user nothing to correct. The notify address is treated the same
  // way through its check box.
  if (mode_ == 1) {
    DialogEditField trigger(*this, hc::kTrigger);
    if (!CheckAddressEntry(ItemText(hc::kTrigger), kCollectorTriggerSlot, kAddressBit, &trigger, "触发位地址", links))
      return false;
  }
  if (ItemCheck(hc::kNotify) != 0) {
    DialogEditField notify(*this, hc::kNotifyAddress);
    if (!CheckAddressEntry(ItemText(hc::kNotifyAddress), kCollectorNotifySlot, kAddressBit, &notify, "通知地址",
                           links))
      return false;
  }
  // A name that had to be cut stops the apply, so the user sees the shortened text and confirms it
  // with another OK.
  if (CutCollectorName(*this, hc::kName)) return false;
  const std::string name = ItemText(hc::kName);
  HistoryCollector& c = Tables().collector;
  c.sampleLength = int32_t(std::atol(ItemText(hc::kLength).c_str()));
  c.sampleTotal = int32_t(std::atol(ItemText(hc::kTotal).c_str()));
  c.intervalSeconds = int32_t(std::atol(ItemText(hc::kInterval).c_str()));
  c.hourMinutes = int32_t(std::atol(ItemText(hc::kMinute).c_str()));
  c.fullLimitPercent = int32_t(std::atol(ItemText(hc::kFullLimit).c_str()));
  c.samplingMode = mode_;
  c.stopWhenFull = ItemCheck(hc::kStopWhenFull) != 0 ? 1 : 0;
  c.notifyWhenFull = ItemCheck(hc::kNotify) != 0 ? 1 : 0;
  c.collectorName = gbk::FromUtf8(name);
  // The addresses are taken from the slots and not from the edits' text. All three are stored
  // whatever the mode, so a trigger address set earlier outlives a switch to timed sampling.
  c.readAddress = SlotAddress(kCollectorReadSlot);
  c.triggerBit = SlotAddress(kCollectorTriggerSlot);
  c.notifyBit = SlotAddress(kCollectorNotifySlot);
  // The items page edits a copy of the channels; this is where the whole copy goes into the
  // project, in one piece with the general settings.
  if (items_ != nullptr) c.channels = items_->Items();
  frame_.FillCollectorNode();
  frame_.SetProjectModified();
  return CPropPageBase::OnApply();
}

// The handlers write each edit straight into the current item of this page's copy. Those that test
// ready_ ignore changes made while another item is being shown, which would otherwise be taken for
// typing.
CHistoryData2::CHistoryData2(CHistoryDataNormal& general)
    : CPropPageBase(CollectorItemsTemplate()), general_(general) {
  OnNotify(hc::kItemGrid, kv::ui::Notify::Clicked, [this] { OnGridClick(); });
  OnNotify(hc::kItemName, kv::ui::Notify::Changed, [this] {
    if (!ready_) return;
    Current().channelName = gbk::FromUtf8(ItemText(hc::kItemName));
    // Keeps the grid's name column in step with the typing. The row is tested because a shorter
    // sampling length can leave row_ beyond the end of the grid.
    if (auto* grid = ItemAs<kv::ui::Grid>(hc::kItemGrid); grid != nullptr && row_ < grid->Rows())
      grid->SetTextMatrix(row_, 1, ItemText(hc::kItemName));
  });
  OnNotify(hc::kItemName, kv::ui::Notify::KillFocus, [this] { CutCollectorName(*this, hc::kItemName); });
  OnNotify(hc::kItemDataType, kv::ui::Notify::SelChange, [this] { OnDataTypeChanged(); });
  OnNotify(hc::kItemDisplayType, kv::ui::Notify::SelChange, [this] {
    if (ready_) Current().displayType = ItemSel(hc::kItemDisplayType);
  });
  OnNotify(hc::kItemDigits, kv::ui::Notify::Changed, [this] {
    if (!ready_) return;
    DialogEditField field(*this, hc::kItemDigits);
    ClampNumberEntry(ItemText(hc::kItemDigits), 1, 10, &field);
    // The text is read again after the clamp, so that the item gets the corrected number and not
    // the one first typed.
    Current().totalDigits = int32_t(std::atol(ItemText(hc::kItemDigits).c_str()));
  });
  OnNotify(hc::kItemDecimals, kv::ui::Notify::Changed, [this] {
    if (!ready_) return;
    DialogEditField field(*this, hc::kItemDecimals);
    ClampNumberEntry(ItemText(hc::kItemDecimals), 0, 9, &field);
    Current().decimals = int32_t(std::atol(ItemText(hc::kItemDecimals).c_str()));
  });
  OnCommand(hc::kItemScale, [this] {
    if (!ready_) return;
    ShowScale();
    Current().scaling = ItemCheck(hc::kItemScale) != 0 ? 1 : 0;
  });
  // Gain and offset are parsed when the edit loses focus, since a half-typed number such as a lone
  // minus sign would be refused at each keystroke.
  OnNotify(hc::kItemGain, kv::ui::Notify::KillFocus, [this] { ParseScale(hc::kItemGain); });
  OnNotify(hc::kItemOffset, kv::ui::Notify::KillFocus, [this] { ParseScale(hc::kItemOffset); });
}

// Writes a whole number with its point moved left by the given places, the reverse of
// ParseDecimal: 150 with 2 places gives 1.50, and -5 with 2 gives -0.05. With no places the number
// is written as it is.
std::string CHistoryData2::DecimalForm(int32_t mantissa, int32_t decimals) {
  if (decimals <= 0) return std::to_string(mantissa);
  const bool negative = mantissa < 0;
  // Widened to 64 bits before the sign is dropped, because the lowest 32-bit value has no positive
  // counterpart in 32 bits.
  std::string digits = std::to_string(negative ? -int64_t(mantissa) : int64_t(mantissa));
  // Zeros are put in front until there is one digit more than the decimal places, so that one
  // stands before the point. For 5 with 2 places, 2 + 1 - 1 = 2 zeros give 005, and the point then
  // makes it 0.05.
  if (digits.size() <= size_t(decimals)) digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
  digits.insert(digits.size() - size_t(decimals), ".");
  return negative ? "-" + digits : digits;
}

// Splits a text into a whole number and its count of decimal places, so no binary fraction is
// involved: 2.50 becomes 250 and 2, and -0.5 becomes -5 and 1. On failure both outputs are left
// untouched.
bool CHistoryData2::ParseDecimal(std::string_view text, int32_t* mantissa, int32_t* decimals) {
  const std::string t(text);
  if (IsIntegerText(t)) {
    *mantissa = int32_t(std::atol(t.c_str()));
    *decimals = 0;
    return true;
  }
  if (!IsRealNumberText(t)) return false;
  const size_t point = t.find('.');
  if (point == std::string::npos) return false;
  // Dropping the point leaves the digits of the mantissa, and the length after the point is the
  // number of places. Trailing zeros count, so 2.50 is shown again as 2.50.
  const std::string joined = t.substr(0, point) + t.substr(point + 1);
  *mantissa = int32_t(std::atol(joined.c_str()));
  *decimals = int32_t(t.size() - point - 1);
  return true;
}

// The order matters: the copy of the channels is taken before the grid is filled from it, and the
// grid before ShowItemFields reads the item's address out of it. The first item, row 1, is the
// current one at the start.
bool CHistoryData2::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  kv::ui::AddSpinButton(*this, 1173, hc::kItemDigits, 1, 10, {100, 158, 10, 13});
  kv::ui::AddSpinButton(*this, 1133, hc::kItemDecimals, 0, 9, {212, 158, 10, 13});
  for (const char* type : kCollectorDataTypes) AddItemString(hc::kItemDataType, type);
  const HistoryCollector& c = Tables().collector;
  if (auto* grid = ItemAs<kv::ui::Grid>(hc::kItemGrid)) {
    grid->SetCols(2);
    grid->SetFixedRows(1);
    grid->SetFixedCols(0);
    grid->SetColWidth(0, 1000);
    grid->SetColWidth(1, 4100);
    // One row more than there are items, because row 0 holds the headings. RefreshItemGrid then
    // sets the count again from the length in the general page's edit.
    grid->SetRows(std::clamp(c.sampleLength, 0, kHistoryChannels) + 1);
    grid->SetTextMatrix(0, 0, "地址");
    grid->SetTextMatrix(0, 1, "名称");
  }
  items_ = c.channels;
  RefreshItemGrid();
  row_ = 1;
  ShowItemFields();
  ready_ = true;
  ShowScale();
  return true;
}

// Rebuilds the rows from this page's copy, for the length now in the general page's edit, applied
// or not. Items beyond that length stay in the copy and come back if the length grows again.
void CHistoryData2::RefreshItemGrid() {
  auto* grid = ItemAs<kv::ui::Grid>(hc::kItemGrid);
  if (grid == nullptr) return;
  const int length = std::clamp(general_.SamplingLength(), 0, kHistoryChannels);
  grid->SetRows(length + 1);
  int offset = 0;
  for (int r = 1; r <= length; ++r) {
    const HistoryChannel& item = items_[size_t(r - 1)];
    grid->SetRowHeight(r, 350);
    grid->SetTextMatrix(r, 0, "LH" + std::to_string(offset));
    grid->SetTextMatrix(r, 1, gbk::ToUtf8(item.channelName));
    // The LH addresses count 16-bit words, so an item moves the next one on by 1 or 2. Types 0, 1
    // and 0 get LH0, LH1 and LH3.
    offset += CollectorTypeBytes(item.channelDataType) / 2;
  }
}

void CHistoryData2::FillDisplayList(int32_t dataType) {
  ResetItemContent(hc::kItemDisplayType);
  for (const char* entry : CollectorDisplayTypes(dataType)) AddItemString(hc::kItemDisplayType, entry);
}

// Loads the current item into the fields. The display list depends on the data type, so it is
// filled before its selection is set. The address is read from the grid, which must be up to date
// by then.
void CHistoryData2::ShowItemFields() {
  const HistoryChannel& item = Current();
  if (auto* grid = ItemAs<kv::ui::Grid>(hc::kItemGrid); grid != nullptr && row_ < grid->Rows())
    SetItemText(hc::kItemAddress, grid->TextMatrix(row_, 0));
  SetItemText(hc::kItemName, gbk::ToUtf8(item.channelName));
  SetItemSel(hc::kItemDataType, item.channelDataType);
  FillDisplayList(item.channelDataType);
  SetItemSel(hc::kItemDisplayType, item.displayType);
  SetItemInt(hc::kItemDigits, item.totalDigits);
  SetItemInt(hc::kItemDecimals, item.decimals);
  CheckItem(hc::kItemScale, item.scaling == 1 ? 1 : 0);
  SetItemText(hc::kItemGain, DecimalForm(item.gain, item.gainDecimals));
  SetItemText(hc::kItemOffset, DecimalForm(item.offset, item.offsetDecimals));
}

void CHistoryData2::ShowScale() {
  const bool on = ItemCheck(hc::kItemScale) != 0;
  for (int id : {hc::kItemGain, hc::kItemOffset, 1060, 1248}) ShowItem(id, on);
}

// Makes the clicked row the current item. A click on the headings, row 0, or outside the rows
// changes nothing, since row_ - 1 is used as an index into the channels.
void CHistoryData2::OnGridClick() {
  auto* grid = ItemAs<kv::ui::Grid>(hc::kItemGrid);
  if (grid == nullptr || grid->Row() < 1 || grid->Row() >= grid->Rows()) return;
  row_ = grid->Row();
  // Lowered while the fields are loaded, so that the guarded handlers do not write half-loaded
  // values back into the item.
  ready_ = false;
  ShowItemFields();
  ready_ = true;
  ShowScale();
  FocusItem(hc::kItemName);
  if (auto* edit = ItemAs<QLineEdit>(hc::kItemName)) edit->selectAll();
}

// A new data type changes the width of the item, and with it the addresses after it, the display
// choices and the memory figure. If the first item goes from type 0 to type 1, the second moves
// from LH1 to LH2.
void CHistoryData2::OnDataTypeChanged() {
  const int type = ItemSel(hc::kItemDataType);
  if (type < 0) return;
  Current().channelDataType = type;
  Tables().collector.channels[size_t(row_ - 1)].channelDataType = type;
  RefreshItemGrid();
  FillDisplayList(type);
  // The old display type is a position in the former list and may not exist in the new one: type 0
  // offers three entries, type 2 just one. Both the box and the item therefore go back to the
  // first.
  SetItemSel(hc::kItemDisplayType, 0);
  Current().displayType = 0;
  general_.UpdateMemoryNeeded();
}

// A text that is no number is reported and selected for retyping, and the item keeps its former
// value. A good one is stored as mantissa and places, in the gain or the offset according to the
// edit's id.
void CHistoryData2::ParseScale(int id) {
  int32_t mantissa = 0, decimals = 0;
  if (!ParseDecimal(ItemText(id), &mantissa, &decimals)) {
    ShowShellMessage("数据类别不匹配", mb::kOk | mb::kIconExclamation);
    FocusItem(id);
    if (auto* edit = ItemAs<QLineEdit>(id)) edit->selectAll();
    return;
  }
  HistoryChannel& item = Current();
  (id == hc::kItemGain ? item.gain : item.offset) = mantissa;
  (id == hc::kItemGain ? item.gainDecimals : item.offsetDecimals) = decimals;
}

// The two pages refer to each other: the items page takes the general one in its constructor, and
// SetItemsPage gives the link back before the sheet runs. Both are locals that the sheet uses by
// pointer, so they must live until DoModal returns.
int RunCollectorSheet(SettingsHost& frame, std::string_view caption) {
  kv::ui::PropertySheet sheet(0, std::string(caption));
  // The general page's OnApply copies the items page's channels into the project, and that copy is
  // filled in the items page's OnInitDialog. The items page thus has to be set up even if the user
  // never turns to it.
  sheet.SetMakeAllPagesAtOpen();
  sheet.SetNoApply();
  CHistoryDataNormal general(frame);
  CHistoryData2 items(general);
  general.SetItemsPage(&items);
  sheet.AddPage(&general);
  sheet.AddPage(&items);
  return sheet.DoModal();
}

}  // namespace kv::project
