// The project's tables: everything that belongs to the whole project and not to one part
// (screens and windows, panel settings, the two links, status and control addresses, the
// clock, recipes, the history collector, the alarm areas, data transfers and macros). One
// program-wide instance lives for the whole run of the editor; a new or opened project
// overwrites its contents. The record writers and readers store the tables as fixed-width
// GBK text in the project document. Texts are GBK byte strings.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "address/link_settings.h"

namespace kv::project {

// A PLC address as the tables keep it.
struct StoredAddress {
  int32_t link = 0;     // 0 internal memory, 1 link 1, 2 link 2, 100 no address
  int32_t device = 0;   // 1 for every address the address check stores
  int32_t station = 0;  // station before ":" in extended mode; 100 for internal memory
  std::string number;   // register number
  std::string type;     // register kind

  bool operator==(const StoredAddress&) const = default;
};

// ---- screens -------------------------------------------------------------------------
inline constexpr int kScreenTableEntries = 200;

// Entry i belongs to sheet i of the document (screens and windows in sheet order).
struct ScreenTableEntry {
  int32_t backgroundKind = 0;  // 0 solid colour, 1 pattern, 2 picture
  int32_t backColor = 0;       // 24-bit colour, red in the low byte
  int32_t pattern = 0;
  int32_t patternBackColor = 0;
  int32_t patternFrontColor = 0;
  std::string pictureName;
  int32_t pictureMode = 0;  // 0 picture with sheet pattern 1, 1 with pattern 254
  int32_t pictureOff = 0;   // 1 clears the sheet's picture
  int32_t pageKind = 0;     // 0 screen, 1 pop-up window
  int32_t width = 0;        // pixels plus one (801 for 800)
  int32_t height = 0;
  int32_t placement = 0;  // window: 0 centred, 1 at posX, posY
  int32_t reserved = 0;   // kept and stored
  int32_t posX = 0;
  int32_t posY = 0;
  int32_t titleBar = 0;
  int32_t closeButton = 0;
  std::string title;  // window title

  bool operator==(const ScreenTableEntry&) const = default;
};
using ScreenTable = std::array<ScreenTableEntry, kScreenTableEntries>;

// The background colour a new screen gets from its dialog.
inline constexpr int32_t kNewScreenColor = 0xFF9900;

// ---- panel settings ------------------------------------------------------------------
struct SystemSettings {
  std::string projectPath;     // the open project file
  int32_t panelModel = 0;      // row of the panel model table
  int32_t displayMode = 0;     // 0 horizontal, 1 vertical (width and height exchanged)
  int32_t screenWidth = 0;     // panel size in pixels plus one
  int32_t screenHeight = 0;
  int32_t startScreen = 0;     // a sheet, never a window
  int32_t screenSaverMinutes = 0;  // 0..60; 0 backlight always on
  int32_t blinkTenths = 0;         // 0..50
  int32_t panelSetting5 = 0;       // handed to the compiled system parameters unchanged
  int32_t panelSetting6 = 0;
  int32_t alarmSound = 0;  // 0 with sound, 1 without
  int32_t touchSound = 0;
  std::array<int32_t, 8> levelPasswords{};  // user levels 1..8, at most 8 digits each
  int32_t defaultUserLevel = 0;             // 0..7 for levels 1..8
  int32_t screenSaverScreenOn = 0;
  int32_t screenSaverScreen = 0;
  int32_t loadScreenOn = 0;
  int32_t loadScreen = 0;
  int32_t loadScreenSeconds = 0;  // 0..9 for 1..10 s
  int32_t compileMode = 0;        // 1 normal, 0 fast compile
  int32_t customWidth = 0;        // pixel size of a panel model of custom size
  int32_t customHeight = 0;
  int32_t retainHistoryData = 0;  // kept over power failure
  int32_t retainHistoryAlarms = 0;
  int32_t retainInternalRegisters = 0;
  int32_t showMousePointer = 0;
  int32_t showLevelLock = 0;
  int32_t englishKeyboard = 0;  // 1 English, 0 Chinese on-screen keyboard
  int32_t highSpeedLink1 = 0;
  int32_t highSpeedLink2 = 0;
  int32_t collectorCount = 0;  // history data collectors, 0 or 1
  int32_t recipesEnabled = 0;  // 1 when the project has its recipe block

  bool operator==(const SystemSettings&) const = default;
};

// Reading the project back from the panel and the top-authority password.
struct AccessSettings {
  int32_t uploadNeedsPassword = 0;
  std::string uploadPassword;  // at most 10 characters
  int32_t topLevelPasswordOn = 0;
  int32_t topLevelUpload = 0;
  int32_t topLevelOperate = 0;
  std::string topLevelPassword;  // at most 8 characters

  bool operator==(const AccessSettings&) const = default;
};

// One PLC link; index 0 is link 1.
struct LinkSettings {
  std::string linkNumber;  // "1" or "2"
  std::string linkName;
  int32_t connectionKind = 0;
  int32_t deviceMaker = 0;  // device number in the device table: the PLC family
  int32_t deviceModel = 0;  // device kind in the device table: the model
  int32_t port = 0;
  int32_t addressInterval = 0;  // index into 1, 2, 4, 8, 16, 24, 32, 40, 48, 56, 64
  int32_t baudRate = 0;         // index into 1200 .. 115200, 187.5K
  int32_t dataBits = 0;         // 0 = 7, 1 = 8
  int32_t parity = 0;           // 0 none, 1 even, 2 odd
  int32_t stopBits = 0;         // 0 = 1, 1 = 2
  int32_t panelStation = 0;
  int32_t plcStation = 0;
  int32_t commTimeMs = 0;
  int32_t retries = 0;      // 0..5
  int32_t addressMode = 0;  // 0 standard, 1 extended (addresses carry a station)

  bool operator==(const LinkSettings&) const = default;
};

// The two link records the address helpers read: family, model, PLC station and address
// mode of each link; everything else zero.
void FillLinkRecords(const std::array<LinkSettings, 2>& links, kv::LinkSettings (&records)[2]);

// An address the panel writes to or reads from the PLC, with its switch.
struct PlcItem {
  int32_t enabled = 0;
  StoredAddress address;

  bool operator==(const PlcItem&) const = default;
};
inline constexpr int kPlcItemCount = 10;
// 0 current screen, 1 current recipe, 2 current user level; 3..9 stored only.
using HmiStatusTable = std::array<PlcItem, kPlcItemCount>;
// 0 screen change, 1 recipe change, 2 recipe write, 3 authority level; 4..9 stored only.
using PlcControlTable = std::array<PlcItem, kPlcItemCount>;

struct ClockDirection {
  int32_t clockDataType = 0;
  int32_t clockLength = 0;
  int32_t clockStartMode = 0;  // 0 by timer, 1 by trigger bit
  int32_t clockIntervalSeconds = 0;

  bool operator==(const ClockDirection&) const = default;
};

struct ClockSettings {
  // 0 write the panel time to the PLC, 1 take the PLC's time, 2 download the PC clock.
  std::array<int32_t, 3> clockSwitches{};
  std::array<ClockDirection, 2> directions{};  // 0 write to the PLC, 1 read from it
  // 0 write address, 1 write trigger bit, 2 read address, 3 read trigger bit.
  std::array<StoredAddress, 4> clockAddresses{};

  bool operator==(const ClockSettings&) const = default;
};

// ---- recipes and history ---------------------------------------------------------------
inline constexpr int kRecipeCount = 200;
inline constexpr int kRecipeWords = 102400;
// The words of one recipe the panel holds: its current-recipe words RWI1 to RWI4095.
inline constexpr int64_t kMaxRecipeGroupWords = 4095;

struct RecipeTable {
  std::string recipeName;         // at most 20 characters
  std::string recipeDescription;  // at most 40 characters
  int32_t itemCount = 0;
  int32_t recipeCount = 0;  // at most 200
  int32_t dataType = 0;     // 0..4: 16-bit unsigned, 32-bit unsigned, 16-bit, 32-bit, float
  int32_t writeToPlc = 0;
  int32_t readFromPlc = 0;
  int32_t readSameAsWrite = 0;
  StoredAddress writeAddress;
  StoredAddress readAddress;
  std::array<std::string, kRecipeCount> recipeNames{};
  // Recipe r, item i, word w at (r * itemCount + i) * words per item + w.
  std::array<uint16_t, kRecipeWords> recipeValues{};

  bool operator==(const RecipeTable&) const = default;
};

struct HistoryChannel {
  std::string channelName;  // at most 30 characters
  int32_t channelDataType = 0;
  int32_t displayType = 0;
  int32_t totalDigits = 0;
  int32_t decimals = 0;
  int32_t scaling = 0;
  int32_t gain = 0;  // gain / 10^gainDecimals
  int32_t gainDecimals = 0;
  int32_t offset = 0;
  int32_t offsetDecimals = 0;

  bool operator==(const HistoryChannel&) const = default;
};
inline constexpr int kHistoryChannels = 32;

struct HistoryCollector {
  std::string collectorName;  // at most 20 characters
  int32_t sampleLength = 0;
  int32_t sampleTotal = 0;
  int32_t samplingMode = 0;  // 0 timer, 1 trigger bit, 2 on the hour
  int32_t intervalSeconds = 0;
  int32_t hourMinutes = 0;
  int32_t stopWhenFull = 0;
  int32_t notifyWhenFull = 0;
  int32_t fullLimitPercent = 0;
  StoredAddress readAddress;
  StoredAddress triggerBit;
  StoredAddress notifyBit;
  std::array<HistoryChannel, kHistoryChannels> channels{};

  bool operator==(const HistoryCollector&) const = default;
};

// ---- alarm areas (entry 0 exists and is never used) -------------------------------------
inline constexpr int kBitAlarms = 512;
inline constexpr int kAnalogLimits = 128;

struct DigitalAlarmEntry {
  int32_t alarmCheckBox = 0;
  std::string alarmText;  // at most 30 characters
  uint16_t jumpScreen = 0;
  uint16_t returnScreen = 0;

  bool operator==(const DigitalAlarmEntry&) const = default;
};

struct DigitalAlarmArea {
  int32_t sizeIndex = 0;
  int32_t scanSeconds = 0;
  StoredAddress readAddress;
  std::array<DigitalAlarmEntry, kBitAlarms + 1> entries{};  // 1..512

  bool operator==(const DigitalAlarmArea&) const = default;
};

struct AnalogAlarmEntry {
  int32_t limitCheckBox = 0;
  std::string limitText;      // at most 30 characters
  std::string limitInteger;   // integer part with its sign ("-0" above -1), at most 10
  std::string limitFraction;  // fraction digits, at most 5
  int32_t groupDataType = 0;  // NumericType, kept at the first entry of each group of four

  bool operator==(const AnalogAlarmEntry&) const = default;
};

struct AnalogAlarmArea {
  int32_t sizeIndex = 0;
  int32_t scanSeconds = 0;
  StoredAddress readAddress;
  std::array<AnalogAlarmEntry, kAnalogLimits + 1> entries{};  // 1..128

  bool operator==(const AnalogAlarmArea&) const = default;
};

// ---- data transfer and macros ----------------------------------------------------------
struct DataTransferEntry {
  int32_t mode = 0;  // 0 unused, 1 timed, 2 triggered by a bit
  int32_t intervalSeconds = 0;
  int32_t dataType = 0;  // 0 bit, 1 word, 2 double word
  int32_t count = 0;
  StoredAddress triggerAddress;
  StoredAddress sourceAddress;
  StoredAddress targetAddress;

  bool operator==(const DataTransferEntry&) const = default;
};
inline constexpr int kDataTransfers = 10;

struct DataTransferList {
  std::array<DataTransferEntry, kDataTransfers> entries{};
  int32_t count = 0;  // entries 0 .. count - 1 are used

  bool operator==(const DataTransferList&) const = default;
};

// A macro chosen in a row of a macro list dialog; -1 and -1 when empty.
struct MacroSlotRef {
  int32_t row = -1;
  int32_t macroIndex = -1;

  bool operator==(const MacroSlotRef&) const = default;
};

struct GlobalMacroList {
  std::array<MacroSlotRef, 65> entries{};
  int32_t count = 0;  // 0..64
  int32_t hasGlobalMacros = 0;

  bool operator==(const GlobalMacroList&) const = default;
};

struct InitMacroList {
  std::array<MacroSlotRef, 16> entries{};
  int32_t count = 0;  // 0..16
  int32_t hasInitMacros = 0;

  bool operator==(const InitMacroList&) const = default;
};

struct MacroRecord {
  int32_t number = 0;
  std::string name;    // 1..40 digits, ASCII letters and '_'
  std::string source{};  // C source, any text
  std::array<int32_t, 5> reserved{};
  std::string reservedText1{};  // at most 10 characters
  std::string reservedText2{};  // at most 8 characters

  bool operator==(const MacroRecord&) const = default;
};

inline constexpr int kMacroSlots = 200;

// Compiled macros in slots 0, 1, ...; macros not yet compiled from slot 199 down.
struct MacroTable {
  std::array<MacroRecord, kMacroSlots> entries{};  // not "slots": Qt code includes this header
  int32_t compiledCount = 0;
  int32_t uncompiledCount = 0;

  bool operator==(const MacroTable&) const = default;
};

struct MacroVariable {
  std::string name;  // at most 10 characters
  int32_t dataType = 0;
  int32_t wordLength = 0;
  int32_t access = 0;  // 0 read, 1 write, 2 both
  int32_t link = 0;
  int32_t station = 0;
  std::string type;
  std::string number;

  bool operator==(const MacroVariable&) const = default;
};

struct MacroVariableTable {
  int32_t variableRows = 0;  // variables + 1, or 0 when never stored
  std::array<MacroVariable, 50> variables{};

  bool operator==(const MacroVariableTable&) const = default;
};

// ---- all of them -----------------------------------------------------------------------
struct ProjectTables {
  ScreenTable screens{};
  SystemSettings system;
  AccessSettings access;
  std::array<LinkSettings, 2> links{};
  HmiStatusTable hmiStatus{};
  PlcControlTable plcControl{};
  ClockSettings clock;
  RecipeTable recipes;
  HistoryCollector collector;
  DigitalAlarmArea bitAlarms;
  AnalogAlarmArea analogAlarms;
  DataTransferList transfers;
  GlobalMacroList globalMacros;
  InitMacroList initMacros;
  MacroTable macros;
  std::array<MacroVariableTable, kMacroSlots> macroVariables{};
  std::string projectLock;  // "0" or empty: not protected; "1" and a verifier: protected

  bool operator==(const ProjectTables&) const = default;
};

// The editor's tables (made on first use, never freed).
ProjectTables& Tables();

// The new-project defaults; fields the reset does not name keep their values (the wizard
// and the record readers set them). `levelPasswords` are the defaults of the eight user
// level passwords (kv::LevelPasswordDefaults() of the settings file).
void ResetProjectTables(ProjectTables& tables, const std::array<int32_t, 8>& levelPasswords);
// The same for the program's tables with the settings file's level passwords.
void ResetProjectTables();

// The panel switches the main frame sets once at start-up, before the first reset:
// retention off, mouse pointer and level lock shown, Chinese keyboard.
void SetStartupSystemOptions(SystemSettings& system);

// What a new screen's entry holds: a solid background of the new-screen colour and the
// panel's size.
ScreenTableEntry NewScreenEntry(const SystemSettings& system);

}  // namespace kv::project
