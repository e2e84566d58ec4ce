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

// The device a link uses, from the device table: its link programs are
// "<driverName>_1.bin" and "<driverName>_2.bin".
struct LinkDevice {
  bool found = false;  // the link's family and model name a device of the table
  std::string driverName;
};

// What the panel's parameter files hold at most.
inline constexpr size_t kMaxDataTransfers = 10;
// The words of one recipe group the panel holds: its current-recipe words RWI1 to RWI4095.
inline constexpr int64_t kMaxRecipeGroupWords = 4095;
inline constexpr size_t kMaxBitAlarms = 512;
inline constexpr size_t kMaxAnalogAlarmWords = 32;
inline constexpr size_t kHistoryItems = 32;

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
  std::array<LinkDevice, 2> linkDevices{};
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
  // The rows 1..N of the bit alarm area (its entry 0 is never used) and the rows
  // 1..4 x words of the analog one, as far as the areas hold them.
  std::span<const project::DigitalAlarmEntry> BitAlarms() const { return Rows(tables->bitAlarms, 1); }
  std::span<const project::AnalogAlarmEntry> AnalogLimits() const { return Rows(tables->analogAlarms, 4); }
  // The recipe block and the history data collector are compiled when the project has them.
  bool RecipesEnabled() const { return tables->system.recipesEnabled == 1; }
  bool CollectorExists() const { return tables->system.collectorCount == 1; }

 private:
  template <typename List>
  static std::span<const project::MacroSlotRef> UsedEntries(const List& list, size_t capacity) {
    return std::span(list.entries).first(std::min({size_t(std::max(list.count, 0)), capacity, list.entries.size()}));
  }
  // The rows of an alarm area: `perEntry` rows for each of its stored size.
  template <typename Area>
  static std::span<const typename decltype(Area::entries)::value_type> Rows(const Area& area, int64_t perEntry) {
    const int64_t rows = std::clamp<int64_t>(perEntry * area.sizeIndex, 0, int64_t(area.entries.size()) - 1);
    return std::span(area.entries).subspan(1, size_t(rows));
  }
};

}  // namespace kv::compiler
