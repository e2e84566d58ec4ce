// The system parameter file.
#include "files/system_para_file.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string_view>

#include "common/byte_order.h"
#include "common/file_io.h"
#include "common/panel_clock.h"
#include "records/decimal_text.h"

namespace kv::compiler {
namespace {

// Offsets of the file.
constexpr size_t kStatusItems = 18;     // 10 items of 7 bytes
constexpr size_t kClockSwitches = 88;   // write, sync, download clock
constexpr size_t kWriteBlock = 91;      // 14 bytes
constexpr size_t kSyncBlock = 105;      // 14 bytes
constexpr size_t kPasswords = 120;      // 8 x 32 bits
constexpr size_t kClock = 160;          // 7 bytes
constexpr size_t kControlItems = 170;   // 10 items of 7 bytes
constexpr size_t kItemSize = 7;
constexpr size_t kGlobalMacros = 383;   // marker, count, one byte per macro
constexpr size_t kInitMacros = 465;
constexpr size_t kTopLevel = 491;       // "APSW", three switches, password
constexpr size_t kConditionMacros = 502;
constexpr size_t kOptions = 660;

// Names of the items in errors, as the settings dialogs call them.
std::string ItemName(std::string_view table, size_t i) {
  static constexpr const char* kStatus[] = {"当前画面序号", "当前配方序号", "当前用户等级"};
  static constexpr const char* kControl[] = {"控制画面切换", "控制更改配方", "控制写入配方", "控制当前权限等级"};
  const bool status = table == "HMI状态";
  const size_t named = status ? std::size(kStatus) : std::size(kControl);
  const std::string item = i < named ? (status ? kStatus[i] : kControl[i]) : "第" + std::to_string(i) + "项";
  return std::string(table) + "-" + item;
}

class Writer {
 public:
  Writer(SystemParaBytes& bytes, AddressEncoder& addresses) : b_(bytes), addresses_(addresses) {}

  void Byte(size_t at, int32_t value) { b_[at] = uint8_t(value); }
  void Text(size_t at, std::string_view text) {
    for (char c : text) b_[at++] = uint8_t(c);
  }
  void Address(size_t at, const StoredAddress& a, const std::string& entry) {
    PackedAddress packed{};
    std::string why = addresses_.Pack(a.link, a.station, a.type, a.number, &packed);
    if (!why.empty()) Fail(entry, why);
    std::copy(packed.begin(), packed.end(), &b_[at]);
  }
  void NoAddress(size_t at) { std::copy(kNoAddress.begin(), kNoAddress.end(), &b_[at]); }

  // A switch and its address, or the no-address form when the switch is not 1.
  void Item(size_t at, const PlcItem& item, const std::string& entry) {
    Byte(at, item.enabled);
    item.enabled == 1 ? Address(at + 1, item.address, entry) : NoAddress(at + 1);
  }

  // One direction of the clock exchange: its words, start mode, then the interval (timed)
  // or the trigger bit (triggered).
  void ClockBlock(size_t at, const ClockDirection& d, const std::string& entry) {
    Address(at, d.data, entry + "-数据地址");
    Byte(at + 6, d.startMode);
    if (d.startMode == 0) {
      Byte(at + 7, d.intervalSeconds);
      NoAddress(at + 8);
    } else if (d.startMode == 1) {
      Address(at + 8, d.trigger, entry + "-触发位地址");
    }
  }

  void MacroList(size_t at, std::string_view marker, const std::vector<MacroListEntry>& list,
                 size_t capacity, const std::string& entry) {
    Text(at, marker);
    if (list.size() > capacity) {
      Fail(entry, std::to_string(list.size()) + "个宏指令超过上限" + std::to_string(capacity) + "个");
      return;
    }
    at += marker.size();
    Byte(at++, int32_t(list.size()));
    for (const MacroListEntry& e : list) Byte(at++, e.macroIndex);
  }

  void Fail(const std::string& entry, const std::string& why) {
    if (error_.empty()) error_ = std::string(kSystemParaFileName) + " " + entry + ": " + why;
  }
  const std::string& Error() const { return error_; }

 private:
  SystemParaBytes& b_;
  AddressEncoder& addresses_;
  std::string error_;
};

}  // namespace

CalendarTime LocalCalendarTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

SystemParaFile BuildSystemParaFile(const ProjectView& project, AddressEncoder& addresses,
                                   const CalendarTime& now) {
  SystemParaFile file;
  SystemParaBytes& b = file.bytes;
  Writer w(b, addresses);
  const SystemSettings& s = project.systemSettings;

  w.Byte(0, s.panelType == 7 ? 3 : s.panelType);
  w.Byte(1, s.displayMode);
  w.Byte(2, s.startScreen);
  w.Byte(3, s.screenSaverMinutes);
  w.Byte(4, s.blinkPeriod);
  w.Byte(5, s.hiddenSetting1);
  w.Byte(6, s.hiddenSetting2);
  w.Byte(7, s.alarmSound);
  w.Byte(8, s.touchSound);

  for (size_t i = 0; i < kPlcItemCount; ++i)
    w.Item(kStatusItems + kItemSize * i, project.panelStatusSettings[i], ItemName("HMI状态", i));

  const ClockSettings& clock = project.clockSettings;
  w.Byte(kClockSwitches, clock.writeToPlc);
  w.Byte(kClockSwitches + 1, clock.syncWithPlc);
  w.Byte(kClockSwitches + 2, clock.downloadClock);
  if (b[kClockSwitches] == 1) w.ClockBlock(kWriteBlock, clock.write, "时钟-写时间到PLC");
  if (b[kClockSwitches + 1] == 1) w.ClockBlock(kSyncBlock, clock.sync, "时钟-与PLC时间同步");

  for (size_t i = 0; i < s.passwords.size(); ++i)
    WriteBe32(&b[kPasswords + 4 * i], s.passwords[i]);
  w.Byte(152, s.defaultUserLevel);

  if (b[kClockSwitches + 2] == 1) {
    const int32_t fields[] = {now.year, now.month, now.day, now.hour, now.minute, now.second,
                              kv::PanelWeekdayByte(now.weekday)};
    for (size_t i = 0; i < std::size(fields); ++i) w.Byte(kClock + i, fields[i] % 100);
  }

  for (size_t i = 0; i < kPlcItemCount; ++i)
    w.Item(kControlItems + kItemSize * i, project.plcControlSettings[i], ItemName("PLC控制", i));

  w.Byte(250, s.screenSaverScreenOn);
  w.Byte(251, s.screenSaverScreen);
  w.Byte(252, s.loadScreenOn);
  w.Byte(253, s.loadScreen);
  w.Byte(254, s.loadTimeIndex + 1);

  w.MacroList(kGlobalMacros, "GoableMacro", project.globalMacroList, kGlobalMacroCapacity, "全局宏");
  w.MacroList(kInitMacros, "InitMacro", project.initMacroList, kInitMacroCapacity, "初始化宏");
  w.Text(kTopLevel, "APSW");
  w.Byte(kTopLevel + 4, s.topPasswordOn);
  w.Byte(kTopLevel + 5, s.uploadOn);
  w.Byte(kTopLevel + 6, s.authorityOperationOn);
  std::optional<int32_t> password = DecimalValue(s.topPassword);
  if (!password) w.Fail("最高权限密码", OutOfRangeMessage(s.topPassword));
  WriteBe32(&b[kTopLevel + 7], uint32_t(password.value_or(0)));
  w.Text(kConditionMacros, "ConditionMacro");  // the count after it stays 0

  w.Byte(kOptions, s.keepHistoryData);
  w.Byte(kOptions + 1, s.keepHistoryAlarms);
  w.Byte(kOptions + 2, s.keepInternalRegisters);
  w.Byte(kOptions + 3, s.showMousePointer);
  w.Byte(kOptions + 4, s.com1HighSpeed);
  w.Byte(kOptions + 5, s.com2HighSpeed);
  w.Byte(kOptions + 6, s.showLevelLock);
  w.Byte(kOptions + 7, s.keyboardLanguage);

  file.error = w.Error();
  return file;
}

std::string WriteSystemParaFile(const ProjectView& project, AddressConverters& converters,
                                const CalendarTime& now) {
  AddressEncoder addresses(project.linkSettings.data(), converters);
  SystemParaFile file = BuildSystemParaFile(project, addresses, now);
  if (!file.error.empty()) return file.error;
  const std::string path = project.folders.CompileFolder() + "/" + kSystemParaFileName;
  if (!WriteFileAtomically(path, file.bytes.data(), file.bytes.size(), FileSync::kCached))
    return "创建系统参数文件错误! (" + path + ")";
  return {};
}

}  // namespace kv::compiler
