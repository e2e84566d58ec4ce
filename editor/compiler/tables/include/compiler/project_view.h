// The compiler's read-only view of the project: the tables it reads besides the document,
// as the project model keeps them. The editor fills it from the project's tables
// (kv::project::FillCompilerView, editor/project); tests fill it in code. Texts are GBK bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "address/link_settings.h"

namespace kv::compiler {

// A project holds at most this many sheets (screens and windows).
inline constexpr int kMaxScreens = 65;

// One sheet of the project, in sheet order.
struct ScreenEntry {
  uint32_t backColor = 0xFFFFFF;  // 0x00BBGGRR
  int32_t pageKind = 0;           // 0 screen, 1 window
  // The size as the table stores it: the pixel count plus 1 (801 x 481 for 800 x 480).
  int32_t width = 801;
  int32_t height = 481;
  int32_t placement = 0;  // windows: 0 centred, 1 at X, Y
  int32_t x = 0;
  int32_t y = 0;
  bool titleBar = false;
  bool closeButton = false;
  std::string title;
  int32_t reserved = 0;  // the field after the placement, no dialog sets it; kept as stored

  int PixelWidth() const { return width - 1; }
  int PixelHeight() const { return height - 1; }
};

struct ScreenTable {
  std::vector<ScreenEntry> screens;
  // The panel's size, stored like a screen's.
  int32_t panelWidth = 801;
  int32_t panelHeight = 481;

  // The entry of sheet s, or null.
  const ScreenEntry* At(int s) const {
    return s >= 0 && size_t(s) < screens.size() ? &screens[size_t(s)] : nullptr;
  }
};

struct SystemSettings {
  int32_t panelType = 0;   // the panel model's type code
  int32_t panelModel = 0;  // the row of the panel model table (its font and firmware images)
  int32_t displayMode = 0;
  int32_t startScreen = 0;
  int32_t screenSaverMinutes = 0;
  int32_t blinkPeriod = 5;  // 0.1 s
  int32_t hiddenSetting1 = 10;
  int32_t hiddenSetting2 = 5;
  int32_t alarmSound = 0;  // 0 with sound, 1 silent
  int32_t touchSound = 0;
  std::array<uint32_t, 8> passwords{};  // user levels 0..7
  int32_t defaultUserLevel = 0;
  bool screenSaverScreenOn = false;
  int32_t screenSaverScreen = 0;
  bool loadScreenOn = false;
  int32_t loadScreen = 0;
  int32_t loadTimeIndex = 0;  // 0..9
  bool keepHistoryData = false;
  bool keepHistoryAlarms = false;
  bool keepInternalRegisters = false;
  bool showMousePointer = false;
  bool showLevelLock = false;
  int32_t keyboardLanguage = 0;  // 0 Chinese, 1 English
  bool com1HighSpeed = false;
  bool com2HighSpeed = false;
  bool topPasswordOn = false;
  std::string topPassword;
  bool uploadOn = false;
  bool authorityOperationOn = false;
  // Saved with the settings; chooses only the progress dialog's caption.
  bool normalCompileMode = true;
};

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

// One direction of the clock exchange with the PLC.
struct ClockDirection {
  int32_t startMode = 0;  // 0 by timer, 1 by trigger bit
  int32_t intervalSeconds = 60;
  StoredAddress data;     // the clock words
  StoredAddress trigger;  // the trigger bit
};

// The three clock switches, the two directions and their four addresses.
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

// The serial settings of one link as its link parameter file carries them; combo values are
// the index of the chosen entry.
struct LinkSerialSettings {
  int32_t plcFamily = 0;        // device number in the device table
  int32_t plcModel = 0;         // device kind in the device table
  int32_t addressInterval = 0;  // index into 1, 2, 4, 8, 16, 24, 32, 40, 48, 56, 64
  int32_t baudRate = 0;         // index into 1200 .. 115200, "187.5K"
  int32_t dataBits = 0;         // 0 = 7, 1 = 8
  int32_t parity = 0;           // 0 none, 1 even, 2 odd
  int32_t stopBits = 0;         // 0 = 1, 1 = 2
  int32_t panelStation = 0;
  int32_t plcStation = 0;
  int32_t commTimeMs = 0;
  int32_t retries = 0;      // 0..5
  int32_t addressMode = 0;  // 0 standard, 1 extended
};

// The device a link uses, from the device table: its link programs are
// "<driverName>_1.bin" and "<driverName>_2.bin".
struct LinkDevice {
  bool found = false;  // the link's family and model name a device of the table
  std::string driverName;
};

// One entry of the data transfers (PLC-to-PLC copies).
struct DataTransferEntry {
  int32_t mode = 0;  // 1 timed ("计时"), 2 triggered by a bit ("触发")
  int32_t intervalSeconds = 0;
  int32_t dataType = 0;  // 0 bit, 1 word, 2 double word
  int32_t count = 0;
  StoredAddress sourceAddress;
  StoredAddress targetAddress;
  StoredAddress triggerAddress;
};
inline constexpr size_t kMaxDataTransfers = 10;
struct DataTransferList {
  int32_t count = 0;  // as stored: a damaged project may claim more than the entries
  std::vector<DataTransferEntry> entries;
};

// The words of one recipe group the panel holds: its current-recipe words RWI1 to RWI4095.
inline constexpr int64_t kMaxRecipeGroupWords = 4095;

// The recipe block. Texts are GBK.
struct RecipeSettings {
  bool recipesEnabled = false;
  std::string recipeName;
  int32_t itemCount = 0;    // L, values per recipe
  int32_t recipeCount = 0;  // R
  int32_t dataType = 0;     // 0..4; types 1, 3 and 4 take two words per value
  int32_t writeToPlc = 0;
  int32_t readFromPlc = 0;
  int32_t readSameAsWrite = 0;
  StoredAddress writeAddress;
  StoredAddress readAddress;
  std::vector<std::string> recipeNames;  // recipe 0 first
  std::vector<uint16_t> recipeValues;    // in the recipe table's order

  // Words of one recipe and of the whole block.
  int64_t GroupWords() const { return int64_t(itemCount) * (dataType == 1 || dataType >= 3 ? 2 : 1); }
  int64_t TableWords() const { return GroupWords() * recipeCount; }
};

// The bit alarm area.
struct DigitalAlarmEntry {
  int32_t enabled = 0;  // the row is ticked
  std::string text;
  int32_t jumpScreen = 0;    // 0 none ("未启用"), else screen + 1
  int32_t returnScreen = 0;  // the same coding
};
inline constexpr size_t kMaxBitAlarms = 512;
struct DigitalAlarmTable {
  int32_t alarmCount = 0;  // N as stored: a damaged project may claim more than 512
  StoredAddress readAddress;
  int32_t scanSeconds = 0;
  std::vector<DigitalAlarmEntry> alarms;  // grid rows 1..N
};

// The analog alarm area: per word four limits (低低低, 低低, 高高, 高高高), each with its use
// flag, message and limit; the limit as the project keeps it, an integer text ("-0" for a
// negative limit above -1) and a text of fraction digits.
struct AnalogAlarmLimit {
  int32_t enabled = 0;
  std::string text;
  std::string integer;
  std::string fraction;
};
inline constexpr size_t kMaxAnalogAlarmWords = 32;
struct AnalogAlarmZones {
  int32_t sizeValue = 0;  // words as stored: a damaged project may claim more than 32
  StoredAddress readAddress;
  int32_t scanSeconds = 0;
  std::vector<AnalogAlarmLimit> limits;  // grid rows 1..4 x words
  std::vector<int32_t> dataTypes;        // NumericType of each word
};

// The history data collector and its 32 data items; gain and offset are a mantissa and a
// count of decimal places (value = mantissa / 10^places).
struct HistoryItem {
  std::string name;
  int32_t dataType = 0;
  int32_t totalDigits = 0;
  int32_t decimals = 0;
  int32_t scaling = 0;
  int32_t gain = 0;
  int32_t gainDecimals = 0;
  int32_t offset = 0;
  int32_t offsetDecimals = 0;
};
inline constexpr size_t kHistoryItems = 32;
struct HistoryCollector {
  bool exists = false;
  int32_t sampleLength = 0;
  int32_t sampleTotal = 0;
  int32_t samplingMode = 0;  // 0 timed, 1 triggered, 2 on the hour
  int32_t intervalSeconds = 0;
  int32_t hourMinutes = 0;
  int32_t stopWhenFull = 0;
  int32_t notifyWhenFull = 0;
  int32_t fullLimitPercent = 0;
  StoredAddress readAddress;
  StoredAddress triggerAddress;
  StoredAddress notifyAddress;
  std::array<HistoryItem, kHistoryItems> items{};
};

// Where a compile reads and writes.
struct CompileFolders {
  std::string programDir;  // the program folder ("BMP", "IDBin", "dat", "Driver", "macro" below it)
  std::string workFolder;  // the run's work folder; the compile writes into its "Compile"
  std::string CompileFolder() const { return workFolder + "/Compile"; }
  // The folder that holds the work folder, and the compile folder named below it: the
  // suite makes and owns both of those, so the file helpers that refuse a link anywhere
  // below a folder (common/file_io's "Below" forms) reach them from there.
  std::string WorkBase() const {
    const size_t slash = workFolder.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : workFolder.substr(0, slash);
  }
  std::string CompileBelowWorkBase() const { return workFolder.substr(workFolder.find_last_of('/') + 1) + "/Compile"; }
};

// A variable of a compiled macro: a panel word the macro reads and writes, kept in step with
// a PLC address.
struct MacroVariableEntry {
  std::string name;  // at most 10 bytes reach the panel
  int32_t dataType = 0;
  int32_t wordLength = 0;
  int32_t access = 0;  // 0 read, 1 write, 2 both
  StoredAddress address;
};

// A macro of the compiled-macro list, in list order.
struct CompiledMacro {
  std::string name;
  std::string source;
  std::vector<MacroVariableEntry> variables;
};

struct ProjectView {
  ScreenTable screenTable;
  SystemSettings systemSettings;
  std::array<LinkSettings, 2> linkSettings{};  // link 1, link 2
  std::array<LinkSerialSettings, 2> linkSerialSettings{};
  std::array<LinkDevice, 2> linkDevices{};
  DataTransferList dataTransferList;
  RecipeSettings recipeSettings;
  DigitalAlarmTable digitalAlarmTable;
  AnalogAlarmZones analogAlarmZones;
  HistoryCollector historyCollector;
  PanelStatusSettings panelStatusSettings{};
  PlcControlSettings plcControlSettings{};
  ClockSettings clockSettings;
  GlobalMacroList globalMacroList;
  InitMacroList initMacroList;
  // The address variables of each macro of the compiled macro list, in list order, without
  // the list's placeholder row: the validation checks each.
  std::vector<std::vector<StoredAddress>> macroVariables;
  // The compiled macros, which the compile builds and packs.
  std::vector<CompiledMacro> compiledMacros;
  CompileFolders folders;
  std::string projectPath;  // the project file
  bool debugMode = false;   // the editor was started with "/DEBUGMODE"
};

}  // namespace kv::compiler
