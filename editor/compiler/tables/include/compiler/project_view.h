// The compiler's read-only view of the project: the project's own tables (project/tables.h)
// and what a compile adds to them (the document's sheet count, the panel's type code, the
// link devices, the folders). The editor fills it (kv::project::FillCompilerView,
// editor/project); tests fill it in code. Texts are GBK bytes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "address/link_settings.h"
#include "project/tables.h"

namespace kv::compiler {

// A project holds at most this many sheets (screens and windows).
inline constexpr int kMaxScreens = 65;

// One PLC address of a project table.
struct StoredAddress {
  int32_t link = 100;   // 0 the panel's own memory, 1 link 1, 2 link 2, 100 no address
  int32_t device = 0;   // device number on the link (not compiled)
  int32_t station = 0;  // station number (100 for the panel's own memory)
  std::string number;   // register number as typed, in the family's notation
  std::string type;     // register kind text ("LW", "4x", ...)
};

inline constexpr size_t kGlobalMacroCapacity = 64;
inline constexpr size_t kInitMacroCapacity = 16;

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
  // The project's tables as the compile began: shared by the copies of the view, never
  // changed while a compile reads them (the compile's worker reads its own snapshot).
  std::shared_ptr<const project::ProjectTables> tables = std::make_shared<const project::ProjectTables>();
  int sheetCount = 0;      // the document's sheets
  int32_t panelType = 0;   // the type code of the panel model (the tables keep its row)
  std::array<LinkSettings, 2> linkSettings{};  // link 1, link 2
  std::array<LinkSerialSettings, 2> linkSerialSettings{};
  std::array<LinkDevice, 2> linkDevices{};
  DataTransferList dataTransferList;
  RecipeSettings recipeSettings;
  DigitalAlarmTable digitalAlarmTable;
  AnalogAlarmZones analogAlarmZones;
  HistoryCollector historyCollector;
  // The address variables of each macro of the compiled macro list, in list order, without
  // the list's placeholder row: the validation checks each.
  std::vector<std::vector<StoredAddress>> macroVariables;
  // The compiled macros, which the compile builds and packs.
  std::vector<CompiledMacro> compiledMacros;
  CompileFolders folders;
  std::string projectPath;  // the project file
  bool debugMode = false;   // the editor was started with "/DEBUGMODE"

  const project::ProjectTables& Tables() const { return *tables; }
  // The screen table's entries of the document's sheets (at most the table's 200).
  std::span<const project::ScreenTableEntry> Screens() const {
    return std::span(tables->screens).first(size_t(std::clamp(sheetCount, 0, project::kScreenTableEntries)));
  }
  // The entry of sheet s, or null.
  const project::ScreenTableEntry* Screen(int s) const {
    return s >= 0 && s < int(Screens().size()) ? &tables->screens[size_t(s)] : nullptr;
  }
  // The used entries of the global and the initialisation macro list: as many as the
  // list's stored count, at most its capacity.
  std::span<const project::MacroSlotRef> GlobalMacros() const {
    return UsedEntries(tables->globalMacros, kGlobalMacroCapacity);
  }
  std::span<const project::MacroSlotRef> InitMacros() const {
    return UsedEntries(tables->initMacros, kInitMacroCapacity);
  }

 private:
  template <typename List>
  static std::span<const project::MacroSlotRef> UsedEntries(const List& list, size_t capacity) {
    return std::span(list.entries).first(std::min({size_t(std::max(list.count, 0)), capacity, list.entries.size()}));
  }
};

}  // namespace kv::compiler
