// The compiler's read-only view of the project tables that a compile reads. The compile
// spine fills one from the project before it starts (tests fill it in code); field names
// follow the project's own tables, so filling it is a copy field by field. Texts are GBK
// byte strings as the tables hold them; numbers are signed 32-bit; defaults are those of a
// new project.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "address/link_settings.h"

namespace kv::compiler {

// One PLC address of a project table.
struct StoredAddress {
  int32_t link = 100;   // 0 the panel's own memory, 1 link 1, 2 link 2, 100 no address
  int32_t device = 0;   // device number on the link (not compiled)
  int32_t station = 0;  // station number (100 for the panel's own memory)
  std::string number;   // register number as typed, in the family's notation
  std::string type;     // register kind text ("LW", "4x", ...)
};

// A switch and the address it works through.
struct PlcItem {
  int32_t enabled = 0;  // 1 switched on
  StoredAddress address;
};

inline constexpr size_t kPlcItemCount = 10;
// What the panel reports to the PLC: item 0 the current screen number, 1 the current
// recipe number, 2 the current user level; items 3..9 have no dialog and stay off.
using PanelStatusSettings = std::array<PlcItem, kPlcItemCount>;
// What the PLC steers: item 0 the screen ("控制画面切换"), 1 a recipe change ("控制更改配方"),
// 2 a recipe write ("控制写入配方"), 3 the current authority level ("控制当前权限等级").
using PlcControlSettings = std::array<PlcItem, kPlcItemCount>;

// Panel-wide settings.
struct SystemSettings {
  int32_t panelType = 0;           // panel type code of the model
  int32_t displayMode = 0;         // 0 horizontal, 1 vertical
  int32_t startScreen = 0;
  int32_t screenSaverMinutes = 1;  // screen saver and back-light time
  int32_t blinkTenths = 10;        // blink period in 0.1 s
  int32_t panelSetting5 = 10;      // two settings no dialog edits, compiled as stored
  int32_t panelSetting6 = 5;
  int32_t alarmSound = 1;          // 0 with sound, 1 silent
  int32_t touchSound = 0;
  std::array<int32_t, 8> levelPasswords{};  // user levels 1..8
  int32_t defaultUserLevel = 0;             // 0..7 for levels 1..8
  int32_t screenSaverScreenOn = 0, screenSaverScreen = 0;
  int32_t loadScreenOn = 0, loadScreen = 0;
  int32_t loadScreenSeconds = 0;   // index 0..9 for 1..10 s
  int32_t retainHistoryData = 0, retainHistoryAlarms = 0, retainInternalRegisters = 0;
  int32_t showMousePointer = 0, showLevelLock = 0;
  int32_t englishKeyboard = 0;     // 0 Chinese, 1 English
  int32_t highSpeedLink1 = 0, highSpeedLink2 = 0;
  int32_t topLevelPasswordOn = 0;  // "最高权限密码"
  int32_t topLevelUpload = 0;      // "使能上载"
  int32_t topLevelOperate = 0;     // "权限操作"
  std::string topLevelPassword;    // digits as typed
};

// One direction of the clock exchange with the PLC.
struct ClockDirection {
  int32_t startMode = 0;          // 0 by timer, 1 by trigger bit
  int32_t intervalSeconds = 60;
  StoredAddress data;             // the clock words
  StoredAddress trigger;          // the trigger bit
};

// The project table's three clock switches, its two directions and its four addresses.
struct ClockSettings {
  int32_t writeToPlc = 0;     // "写时间到PLC"
  int32_t syncWithPlc = 0;    // "与PLC时间同步"
  int32_t downloadClock = 0;  // "下载系统时钟到HMI"
  ClockDirection write;       // the panel's time written to the PLC
  ClockDirection sync;        // the panel's time read from the PLC
};

struct MacroListEntry {
  int32_t gridRow = -1;
  int32_t macroIndex = -1;  // index into the project's macro table
};
inline constexpr size_t kGlobalMacroCapacity = 64;
inline constexpr size_t kInitMacroCapacity = 16;
using GlobalMacroList = std::vector<MacroListEntry>;  // at most 64 entries
using InitMacroList = std::vector<MacroListEntry>;    // at most 16 entries

struct ProjectView {
  SystemSettings system;
  std::array<LinkSettings, kLinkCount> links{};  // link 1, link 2
  PanelStatusSettings panelStatus{};
  PlcControlSettings plcControl{};
  ClockSettings clock;
  GlobalMacroList globalMacros;
  InitMacroList initMacros;
};

}  // namespace kv::compiler
