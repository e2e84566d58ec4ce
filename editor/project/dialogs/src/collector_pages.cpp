// The history data collector's sheet and its general page.
#include "project/tables.h"
#include "project/collector_pages.h"

#include <cstdlib>

#include <QLineEdit>

#include "address_dialogs/address_input_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/frame/dialog_edit_field.h"
#include "editor/shell/frame/main_frame.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/spin_button.h"
#include "project/address_slots.h"
#include "project/link_records.h"

namespace kv::project {
namespace {

using kv::ui::ControlKind;
using kv::ui::kIdStatic;
namespace cs = kv::ui::cs;

// Edits the project's history collector through dialog controls and three address slots.
// RunCollectorSheet builds the page and runs the sheet modally; OnInitDialog copies the collector
// record into controls and slots, and the handlers wired in the constructor keep visibility,
// number ranges and the memory figure in step while the user types. OnApply runs its checks first
// and writes the record after the last one has passed, so a refusal leaves the project as it was.
// mode_ selects the shown row and is the samplingMode stored on OK.
constexpr int kCollectorReadSlot = 1, kCollectorTriggerSlot = 2, kCollectorNotifySlot = 3;
// The mode's controls: timed, triggered, hourly.
constexpr int kCollectorModeControls[3][4] = {
    {1027, hc::kInterval, 1213, 1036}, {1035, hc::kTrigger, hc::kTriggerKeypad, 0}, {1026, hc::kMinute, 1109, 1034}};
// 1279 is the spin button that OnInitDialog creates, not a control of the template, so the first
// ShowNotify has to come after AddSpinButton. The same holds for 1213 and 1109 in the mode table
// and the first ShowMode.
constexpr int kCollectorNotifyControls[] = {hc::kNotifyAddress, hc::kNotifyKeypad, hc::kFullLimit, 1279, 1060, 1037};

// Labels that are hidden and shown at run time carry their own ids; the fixed ones share
// kIdStatic. A new control of a mode or of the notify group therefore needs an id here and an
// entry in the matching table above.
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
  add(ControlKind::Edit, hc::kMemory, {60, 44, 80, 13}, "", cs::kReadOnly);
  add(ControlKind::Static, kIdStatic, {8, 64, 50, 10}, "读取地址：");
  add(ControlKind::Edit, hc::kReadAddress, {60, 62, 100, 13}, "");
  add(ControlKind::Button, hc::kReadKeypad, {164, 62, 16, 16}, "...");
  // The three radios keep consecutive ids, 1017 to 1019, because ShowMode passes the first and
  // last to CheckRadioButton as a range.
  add(ControlKind::Radio, hc::kTimed, {8, 84, 40, 10}, "计时", cs::kGroup);
  add(ControlKind::Radio, hc::kTriggered, {56, 84, 40, 10}, "触发");
  add(ControlKind::Radio, hc::kHourly, {104, 84, 40, 10}, "整点");
  // The rows of the three modes lie on the same spot (y 100 to 102), so ShowMode must leave just
  // one of them visible.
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
  add(ControlKind::Static, kIdStatic, {8, 180, 244, 30}, "备注：内存所需数=(20+全部数据项的数据类别所占字节        数总和)*取样总数");
  return t;
}

// Types 0 and 2 take one 16-bit word; any other value, even an unknown one, counts as 4 bytes.
int CollectorTypeBytes(int32_t dataType) { return dataType == 0 || dataType == 2 ? 2 : 4; }

}  // namespace

// Uses the data types stored in the project's table, not anything typed on the page. With a length
// of 3, types 0, 2 and 1 and a count of 100 the result is (2 + 2 + 4 + 20) * 100 = 2800.
int64_t CHistoryDataNormal::MemoryNeeded(int length, int64_t count) {
  const HistoryCollector& c = Tables().collector;
  int64_t bytes = 0;
  // A length beyond the table stops at kHistoryChannels, and one of 0 or less adds no channel,
  // leaving 20 bytes per sample.
  for (int i = 0; i < length && i < kHistoryChannels; ++i) bytes += CollectorTypeBytes(c.channels[size_t(i)].channelDataType);
  return (bytes + 20) * count;
}

CHistoryDataNormal::CHistoryDataNormal(CMainFrame& frame) : CPropPageBase(CollectorGeneralTemplate()), frame_(frame) {
  const int radios[3] = {hc::kTimed, hc::kTriggered, hc::kHourly};
  // m is captured by value, since the handlers run long after the loop has ended.
  for (int m = 0; m < 3; ++m)
    OnCommand(radios[m], [this, m] {
      mode_ = m;
      ShowMode();
    });
  OnCommand(hc::kNotify, [this] { ShowNotify(); });
  // The clamp comes first, so that the memory figure is worked out from the entry as the clamp
  // leaves it.
  OnNotify(hc::kLength, kv::ui::Notify::Changed, [this] {
    Clamp(hc::kLength, 1, kHistoryChannels);
    UpdateMemoryNeeded();
  });
  OnNotify(hc::kTotal, kv::ui::Notify::Changed, [this] {
    Clamp(hc::kTotal, 1, 100000);
    UpdateMemoryNeeded();
  });
  OnNotify(hc::kInterval, kv::ui::Notify::Changed, [this] { Clamp(hc::kInterval, 1, 3600); });
  OnNotify(hc::kMinute, kv::ui::Notify::Changed, [this] { Clamp(hc::kMinute, 1, 255); });
  OnNotify(hc::kFullLimit, kv::ui::Notify::Changed, [this] { Clamp(hc::kFullLimit, 1, 100); });
  // The text is refreshed from the slot when the keypad reports success; otherwise the field keeps
  // what was typed. The trigger and notify keypads work alike but ask for a bit address instead of
  // a word.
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

// Does nothing until OnInitDialog has set ready_, so a change notification raised while the fields
// are being filled cannot alter a stored value that lies outside the range.
void CHistoryDataNormal::Clamp(int id, int64_t low, int64_t high) {
  if (!ready_) return;
  DialogEditField field(*this, id);
  ClampNumberEntry(ItemText(id), low, high, &field);
}

bool CHistoryDataNormal::OnInitDialog() {
  CPropPageBase::OnInitDialog();
  // The ranges repeat those of the Clamp calls in the constructor and must change together with
  // them. Each spin button starts where its edit ends, for example 60 + 50 = 110 for the length.
  kv::ui::AddSpinButton(*this, 1277, hc::kLength, 1, kHistoryChannels, {110, 26, 10, 13});
  kv::ui::AddSpinButton(*this, 1278, hc::kTotal, 1, 100000, {242, 26, 10, 13});
  kv::ui::AddSpinButton(*this, 1213, hc::kInterval, 1, 3600, {90, 100, 10, 13});
  kv::ui::AddSpinButton(*this, 1109, hc::kMinute, 1, 255, {90, 100, 10, 13});
  kv::ui::AddSpinButton(*this, 1279, hc::kFullLimit, 1, 100, {92, 156, 10, 13});
  const HistoryCollector& c = Tables().collector;
  SetItemInt(hc::kLength, c.sampleLength);
  SetItemInt(hc::kTotal, c.sampleTotal);
  SetItemInt(hc::kInterval, c.intervalSeconds);
  SetItemInt(hc::kMinute, c.hourMinutes);
  SetItemText(hc::kName, gbk::ToUtf8(c.collectorName));
  SetItemInt(hc::kFullLimit, c.fullLimitPercent);
  // mode_ indexes the radio array in ShowMode, so a stored mode outside 0..2 is taken as timed; OK
  // then stores 0 unless another mode is picked.
  mode_ = c.samplingMode >= 0 && c.samplingMode <= 2 ? c.samplingMode : 0;
  CheckItem(hc::kStopWhenFull, c.stopWhenFull == 1 ? 1 : 0);
  CheckItem(hc::kNotify, c.notifyWhenFull == 1 ? 1 : 0);
  // All three slots are loaded whatever the mode, because OnApply writes all three back; without
  // this a hidden address would be replaced by whatever the slot held before.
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

// Expects mode_ in 0..2. The 0 that pads the shorter triggered row is no control and is skipped.
void CHistoryDataNormal::ShowMode() {
  const int radios[3] = {hc::kTimed, hc::kTriggered, hc::kHourly};
  CheckRadioButton(hc::kTimed, hc::kHourly, radios[mode_]);
  for (int m = 0; m < 3; ++m)
    for (int id : kCollectorModeControls[m])
      if (id != 0) ShowItem(id, m == mode_);
}

void CHistoryDataNormal::ShowNotify() {
  const bool on = ItemCheck(hc::kNotify) != 0;
  for (int id : kCollectorNotifyControls) ShowItem(id, on);
}

// An empty entry reads as 0: no total gives 0 bytes, while no length with a total of 100 still
// gives 20 * 100 = 2000.
void CHistoryDataNormal::UpdateMemoryNeeded() {
  const int length = int(std::atol(ItemText(hc::kLength).c_str()));
  const int64_t count = std::atoll(ItemText(hc::kTotal).c_str());
  SetItemText(hc::kMemory, std::to_string(MemoryNeeded(length, count)));
}

bool CHistoryDataNormal::OnApply() {
  const kv::LinkSettings* links = OpenProjectLinkRecords();
  DialogEditField read(*this, hc::kReadAddress);
  if (!CheckAddressEntry(ItemText(hc::kReadAddress), kCollectorReadSlot, kAddressWord, &read, "读取地址", links))
    return false;
  // The trigger address is checked in triggered mode alone, so an unfinished entry in the hidden
  // field cannot block a timed or hourly collector. The notify address is treated the same way
  // when its box is not ticked.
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
  const std::string name = ItemText(hc::kName);
  // The name is cut at the first '<' or '"' and the caret put there: "ab<cd" leaves "ab". Both
  // characters are ASCII, so the cut cannot split a UTF-8 character.
  if (const size_t bad = name.find_first_of("<\""); bad != std::string::npos) {
    ShowShellMessage("密码不能输入非法字符:小于号(<)和双引号(\") ", mb::kOk | mb::kIconExclamation);
    const std::string kept = name.substr(0, bad);
    SetItemText(hc::kName, kept);
    FocusItem(hc::kName);
    // The caret counts UTF-16 units, not bytes: "历史" is 6 bytes in UTF-8 but position 2, hence the
    // conversion before size().
    if (auto* edit = ItemAs<QLineEdit>(hc::kName)) edit->setCursorPosition(QString::fromStdString(kept).size());
    return false;
  }
  // No check follows this point, so the record is replaced as a whole; a new check belongs above
  // it.
  HistoryCollector& c = Tables().collector;
  c.sampleLength = int32_t(std::atol(ItemText(hc::kLength).c_str()));
  c.sampleTotal = int32_t(std::atol(ItemText(hc::kTotal).c_str()));
  c.intervalSeconds = int32_t(std::atol(ItemText(hc::kInterval).c_str()));
  c.hourMinutes = int32_t(std::atol(ItemText(hc::kMinute).c_str()));
  c.fullLimitPercent = int32_t(std::atol(ItemText(hc::kFullLimit).c_str()));
  c.samplingMode = mode_;
  c.stopWhenFull = ItemCheck(hc::kStopWhenFull) != 0 ? 1 : 0;
  c.notifyWhenFull = ItemCheck(hc::kNotify) != 0 ? 1 : 0;
  // The table keeps the name in GBK, the reverse of the conversion in OnInitDialog.
  c.collectorName = gbk::FromUtf8(name);
  c.readAddress = SlotAddress(kCollectorReadSlot);
  c.triggerBit = SlotAddress(kCollectorTriggerSlot);
  c.notifyBit = SlotAddress(kCollectorNotifySlot);
  // The node is refilled and the view marked modified after the record holds its new values. The
  // frame may have no view, hence the test.
  frame_.FillCollectorNode();
  if (FrameView* view = frame_.View()) view->SetModified(true);
  return CPropPageBase::OnApply();
}

int RunCollectorSheet(CMainFrame& frame) {
  kv::ui::PropertySheet sheet(0, "历史数据");
  sheet.SetMakeAllPagesAtOpen();
  sheet.SetNoApply();
  // The sheet is given a pointer to this local page, so the page has to live until DoModal
  // returns.
  CHistoryDataNormal general(frame);
  sheet.AddPage(&general);
  sheet.AddEmptyPage("数据项");
  return sheet.DoModal();
}

}  // namespace kv::project
