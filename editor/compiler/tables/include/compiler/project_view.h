// The compiler's read-only view of the project: the project's own tables (project/tables.h)
// and what a compile adds to them (the document's sheet count, the panel's type code, the
// link devices, the folders), with the parts of the tables a compile reads as spans into
// them. The compile commands make it (CompileViewOf, compiler/compile_start.h); tests fill
// it in code. Texts are GBK bytes.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "address/link_settings.h"
#include "project/tables.h"

namespace kv::compiler {

// A project holds at most this many sheets (screens and windows).
inline constexpr int kMaxScreens = 65;

// The entries of the global and the initialisation macro list the panel takes.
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

// The two link records the address helpers read.
using LinkRecords = std::array<LinkSettings, 2>;

struct ProjectView {
  // A snapshot of the project's tables, taken when the compile command began: the
  // command's view and its worker's share it, and nothing changes it, so the worker reads
  // it while the editor goes on changing its own tables.
  std::shared_ptr<const project::ProjectTables> tables = std::make_shared<const project::ProjectTables>();
  int sheetCount = 0;      // the document's sheets
  int32_t panelType = 0;   // the type code of the panel model (the tables keep its row)
  std::array<LinkDevice, 2> linkDevices{};  // link 1, link 2
  CompileFolders folders;
  bool debugMode = false;  // the editor was started with "/DEBUGMODE"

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
  // The compiled macros, in list order: the macro table's records 0 .. compiled count - 1.
  std::span<const project::MacroRecord> CompiledMacros() const {
    return std::span(tables->macros.entries).first(size_t(std::clamp(tables->macros.compiledCount, 0, project::kMacroSlots)));
  }
  // The variables of compiled macro m: its table's stored rows less the placeholder row.
  std::span<const project::MacroVariable> MacroVariables(size_t m) const {
    const project::MacroVariableTable& table = tables->macroVariables[m];
    return std::span(table.variables).first(size_t(std::clamp(table.variableRows - 1, 0, int(table.variables.size()))));
  }
  // The link records of the project's two links (family, model, PLC station, address mode).
  LinkRecords Links() const {
    LinkSettings records[2];
    project::FillLinkRecords(tables->links, records);
    return {records[0], records[1]};
  }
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
