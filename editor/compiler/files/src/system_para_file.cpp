// The system parameter file.
#include "files/system_para_file.h"

#include <algorithm>
#include <ctime>
#include <iterator>
#include <span>
#include <string_view>

#include "common/byte_order.h"
#include "common/file_io.h"
#include "common/panel_clock.h"
#include "files/file_fields.h"
#include "records/decimal_text.h"

namespace kv::compiler {
namespace {

// Offsets of the file.
constexpr size_t kStatusItems = 18;     // 10 items of 7 bytes
// Follows directly on the status items: 18 + 10 * 7 = 88.
constexpr size_t kClockSwitches = 88;   // write, sync, download clock
constexpr size_t kWriteBlock = 91;      // 14 bytes
constexpr size_t kSyncBlock = 105;      // 14 bytes
// Ends at byte 151; the default user level is written right behind it at 152.
constexpr size_t kPasswords = 120;      // 8 x 32 bits
constexpr size_t kClock = 160;          // 7 bytes
constexpr size_t kControlItems = 170;   // 10 items of 7 bytes
constexpr size_t kItemSize = 7;
// The 11-letter marker puts the count at 394 and the first macro at 395, which leaves 70 bytes
// before the next list at 465.
constexpr size_t kGlobalMacros = 383;   // marker, count, one byte per macro
// With a 9-letter marker the count is at 474 and the macros start at 475, leaving 16 bytes before
// kTopLevel.
constexpr size_t kInitMacros = 465;
// Marker at 491 to 494, switches at 495 to 497 and password at 498 to 501, so the next section
// follows without a gap.
constexpr size_t kTopLevel = 491;       // "APSW", three switches, password
constexpr size_t kConditionMacros = 502;
constexpr size_t kOptions = 660;

// Names of the items in errors, as the settings dialogs call them.
std::string ItemName(std::string_view table, size_t i) {
  static constexpr const char* kStatus[] = {"当前画面序号", "当前配方序号", "当前用户等级"};
  static constexpr const char* kControl[] = {"控制画面切换", "控制更改配方", "控制写入配方", "控制当前权限等级"};
  // The table's display text itself selects the list of names, so the callers' literals have to
  // match it exactly.
  const bool status = table == "HMI状态";
  const size_t named = status ? std::size(kStatus) : std::size(kControl);
  // Items past the named ones are reported by their index counted from 0: the fourth status item
  // becomes "HMI状态-第3项".
  const std::string item = i < named ? (status ? kStatus[i] : kControl[i]) : "第" + std::to_string(i) + "项";
  return std::string(table) + "-" + item;
}

// Writes straight into the caller's array through references, so it must not outlive the file or
// the encoder.
class Writer {
 public:
  Writer(SystemParaBytes& bytes, AddressEncoder& addresses)
      : b_(bytes), fields_(kSystemParaFileName, bytes), addresses_(addresses) {}

  // One byte of 0..255; another value fails the file, naming the field.
  void Byte(size_t at, int64_t value, std::string_view field) { fields_.Byte(at, value, field); }
  // The two settings that no dialog sets, written as stored.
  void StoredByte(size_t at, int64_t value) { fields_.StoredByte(at, value); }
  // Writes no terminator and does not check the end of the array. The callers pass only short
  // literals.
  void Text(size_t at, std::string_view text) {
    for (char c : text) b_[at++] = uint8_t(c);
  }
  // Called only for addresses in use, so any refusal fails the file. The six bytes are copied
  // regardless, and the caller has to discard them when there is an error.
  void Address(size_t at, const project::StoredAddress& a, const std::string& entry) {
    PackedAddress packed{};
    std::string why = addresses_.Pack(a.link, a.station, a.type, a.number, &packed);
    if (!why.empty()) Fail(entry, why);
    std::copy(packed.begin(), packed.end(), &b_[at]);
  }
  void NoAddress(size_t at) { std::copy(kNoAddress.begin(), kNoAddress.end(), &b_[at]); }

  // A switch and its address, or the no-address form when the switch is not 1.
  void Item(size_t at, const project::PlcItem& item, const std::string& entry) {
    Byte(at, item.enabled, entry + "-使用");
    // Only the value 1 takes the address. A stored 2 is written as 2 but followed by the
    // no-address form.
    item.enabled == 1 ? Address(at + 1, item.address, entry) : NoAddress(at + 1);
  }

  // One direction of the clock exchange: its words, start mode, then the interval (timed)
  // or the trigger bit (triggered).
  void ClockBlock(size_t at, const project::ClockDirection& d, const project::StoredAddress& data,
                  const project::StoredAddress& trigger, const std::string& entry) {
    // The block's 14 bytes are the data address at 0, the mode at 6, the interval at 7 and the
    // trigger address at 8. A triggered block leaves the interval 0, and a mode other than 0 or 1
    // leaves bytes 7 to 13 at 0.
    Address(at, data, entry + "-数据地址");
    Byte(at + 6, d.clockStartMode, entry + "-启动方式");
    if (d.clockStartMode == 0) {
      Byte(at + 7, d.clockIntervalSeconds, entry + "-间隔时间");
      NoAddress(at + 8);
    } else if (d.clockStartMode == 1) {
      Address(at + 8, trigger, entry + "-触发位地址");
    }
  }

  void MacroList(size_t at, std::string_view marker, std::span<const project::MacroSlotRef> list,
                 const std::string& entry) {
    Text(at, marker);
    // The position moves on by the marker's length, so count and entries shift if a marker is
    // changed.
    at += marker.size();
    Byte(at++, int64_t(list.size()), entry + "-数目");
    for (size_t i = 0; i < list.size(); ++i)
      Byte(at++, list[i].macroIndex, entry + "-第" + std::to_string(i + 1) + "项-宏指令序号");
  }

  void Fail(const std::string& entry, const std::string& why) { fields_.Fail(entry, why); }
  const std::string& Error() const { return fields_.Error(); }

 private:
  SystemParaBytes& b_;
  FileFields fields_;
  AddressEncoder& addresses_;
};

}  // namespace

CalendarTime LocalCalendarTime() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  // The C library counts years from 1900 and months from 0, hence the two corrections. Its weekday
  // already starts with 0 for Sunday, as CalendarTime does.
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_wday};
}

SystemParaFile BuildSystemParaFile(const ProjectView& project, AddressEncoder& addresses,
                                   const CalendarTime& now) {
  SystemParaFile file;
  SystemParaBytes& b = file.bytes;
  Writer w(b, addresses);
  const project::SystemSettings& s = project.Tables().system;
  const project::AccessSettings& access = project.Tables().access;

  // Panel type 7 is written as type 3; other types keep their number.
  w.Byte(0, project.panelType == 7 ? 3 : project.panelType, "系统参数-人机类型");
  w.Byte(1, s.displayMode, "系统参数-显示方式");
  w.Byte(2, s.startScreen, "系统参数-起始画面");
  w.Byte(3, s.screenSaverMinutes, "系统参数-屏幕保护时间");
  w.Byte(4, s.blinkTenths, "系统参数-闪烁频率");
  w.StoredByte(5, s.panelSetting5);
  w.StoredByte(6, s.panelSetting6);
  w.Byte(7, s.alarmSound, "系统参数-报警声音");
  w.Byte(8, s.touchSound, "系统参数-触摸声音");

  const project::HmiStatusTable& status = project.Tables().hmiStatus;
  for (size_t i = 0; i < status.size(); ++i)
    w.Item(kStatusItems + kItemSize * i, status[i], ItemName("HMI状态", i));

  const project::ClockSettings& clock = project.Tables().clock;
  // The addresses come in pairs: 0 and 1 are data and trigger for writing, 2 and 3 for
  // synchronising.
  const auto& a = clock.clockAddresses;
  w.Byte(kClockSwitches, clock.clockSwitches[0], "时钟-写时间到PLC");
  w.Byte(kClockSwitches + 1, clock.clockSwitches[1], "时钟-与PLC时间同步");
  w.Byte(kClockSwitches + 2, clock.clockSwitches[2], "时钟-下载时钟");
  // A direction that is switched off leaves its 14 bytes at 0, without even the no-address form.
  if (b[kClockSwitches] == 1) w.ClockBlock(kWriteBlock, clock.directions[0], a[0], a[1], "时钟-写时间到PLC");
  if (b[kClockSwitches + 1] == 1) w.ClockBlock(kSyncBlock, clock.directions[1], a[2], a[3], "时钟-与PLC时间同步");

  for (size_t i = 0; i < s.levelPasswords.size(); ++i)
    WriteBe32(&b[kPasswords + 4 * i], uint32_t(s.levelPasswords[i]));
  w.Byte(152, s.defaultUserLevel, "系统参数-默认用户等级");

  if (b[kClockSwitches + 2] == 1) {
    // Only the last two digits of the year are sent: 2024 becomes 24. The other fields are below
    // 100 and pass unchanged.
    const int32_t fields[] = {now.year, now.month, now.day, now.hour, now.minute, now.second,
                              kv::PanelWeekdayByte(now.weekday)};
    for (size_t i = 0; i < std::size(fields); ++i) w.Byte(kClock + i, fields[i] % 100, "时钟-下载时钟");
  }

  const project::PlcControlTable& control = project.Tables().plcControl;
  for (size_t i = 0; i < control.size(); ++i)
    w.Item(kControlItems + kItemSize * i, control[i], ItemName("PLC控制", i));

  w.Byte(250, s.screenSaverScreenOn != 0, "系统参数-屏保画面");
  w.Byte(251, s.screenSaverScreen, "系统参数-屏保画面号");
  w.Byte(252, s.loadScreenOn != 0, "系统参数-加载画面");
  w.Byte(253, s.loadScreen, "系统参数-加载画面号");
  // Stored one higher than the setting, so 254 seconds is the most that fits and 255 fails the
  // file.
  w.Byte(254, s.loadScreenSeconds + 1, "系统参数-加载时间");

  // The marker's spelling is part of the file's data and must stay as it is.
  w.MacroList(kGlobalMacros, "GoableMacro", project.GlobalMacros(), "全局宏");
  w.MacroList(kInitMacros, "InitMacro", project.InitMacros(), "初始化宏");
  w.Text(kTopLevel, "APSW");
  w.Byte(kTopLevel + 4, access.topLevelPasswordOn != 0, "系统参数-最高权限密码");
  w.Byte(kTopLevel + 5, access.topLevelUpload != 0, "系统参数-允许上载");
  w.Byte(kTopLevel + 6, access.topLevelOperate != 0, "系统参数-权限操作");
  std::optional<int32_t> password = DecimalValue(access.topLevelPassword);
  // A password that does not convert fails the file, and 0 stands in its place so that the write
  // below still has a value.
  if (!password) w.Fail("最高权限密码", OutOfRangeMessage(access.topLevelPassword));
  WriteBe32(&b[kTopLevel + 7], uint32_t(password.value_or(0)));
  // The 14 letters end at byte 515, so the count is byte 516.
  w.Text(kConditionMacros, "ConditionMacro");  // the count after it stays 0

  w.Byte(kOptions, s.retainHistoryData != 0, "系统参数-历史数据");
  w.Byte(kOptions + 1, s.retainHistoryAlarms != 0, "系统参数-历史报警");
  w.Byte(kOptions + 2, s.retainInternalRegisters != 0, "系统参数-内部寄存器");
  w.Byte(kOptions + 3, s.showMousePointer != 0, "系统参数-显示鼠标");
  w.Byte(kOptions + 4, s.highSpeedLink1 != 0, "系统参数-COM1高速");
  w.Byte(kOptions + 5, s.highSpeedLink2 != 0, "系统参数-COM2高速");
  w.Byte(kOptions + 6, s.showLevelLock != 0, "系统参数-显示等级锁");
  // Written as stored, not reduced to 0 or 1 like the options before it.
  w.Byte(kOptions + 7, s.englishKeyboard, "系统参数-键盘语言");

  // Building goes on after a failure, so the error is collected only here, once all fields have
  // been tried.
  file.error = w.Error();
  return file;
}

std::string WriteSystemParaFile(const ProjectView& project, AddressConverters& converters,
                                const CalendarTime& now) {
  const LinkRecords links = project.Links();
  AddressEncoder addresses(links.data(), converters);
  SystemParaFile file = BuildSystemParaFile(project, addresses, now);
  // Leaves before the write, so bytes from a failed build do not reach the disk.
  if (!file.error.empty()) return file.error;
  const std::string path = project.folders.CompileFolder() + "/" + kSystemParaFileName;
  if (!WriteFileAtomically(path, file.bytes.data(), file.bytes.size(), FileSync::kCached))
    return "创建系统参数文件错误! (" + path + ")";
  return {};
}

}  // namespace kv::compiler
