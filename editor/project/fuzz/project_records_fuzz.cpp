// The readers of every project record on any bytes: tables with texts inside their widths
// and counts inside their tables, and for whatever the writer then accepts, write -> read
// -> write gives the same record.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "project/alarm_records.h"
#include "project/macro_records.h"
#include "project/recipe_records.h"
#include "project/record_codec.h"
#include "project/record_places.h"
#include "project/screen_records.h"

// Feeds the same bytes to one record reader after another and traps as soon as a result breaks a
// bound or does not survive rewriting. Screen and system settings records are checked directly;
// the others go through roundTrip, which takes a reader, a writer, a bounds test and a second
// reader. The table sets are static and reused between inputs, so roundTrip resets them from
// `blank` before each read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::project;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static auto tables = std::make_unique<ProjectTables>();
  static auto again = std::make_unique<ProjectTables>();
  static const auto blank = std::make_unique<const ProjectTables>();

  ScreenTableEntry entry, back;
  ReadScreenRecord(text, entry);
  if (entry.pictureName.size() > 50 || entry.title.size() > 40) __builtin_trap();
  std::string first, second;
  // A writer returns an error or nothing, so `!` means the record was accepted. Refused values
  // need no round trip, but once a record is written, its second writing must succeed too.
  if (!WriteScreenRecord(entry, 0, first)) {
    ReadScreenRecord(first, back);
    if (WriteScreenRecord(back, 0, second) || second != first) __builtin_trap();
  }

  ReadSystemSettingsRecord(text, *tables);
  if (tables->links[1].linkName.size() > 20 || tables->access.topLevelPassword.size() > 8) __builtin_trap();
  if (!WriteSystemSettingsRecord(*tables, first)) {
    // This record has a fixed size, so an accepted one of another length is a failure even if it
    // reads back the same.
    if (first.size() != kSystemSettingsRecordSize) __builtin_trap();
    ReadSystemSettingsRecord(first, *again);
    if (WriteSystemSettingsRecord(*again, second) || second != first) __builtin_trap();
  }
  (void)FormatVersionOfStamp(text);

  // Reads, checks the table's bounds, writes what it read and reads that again (with the
  // current layout, which the writers write).
  const auto roundTrip = [&](auto read, auto write, auto bounded, auto readAgain) {
    *tables = *blank;
    read(text, *tables);
    if (!bounded(*tables)) __builtin_trap();
    if (!write(*tables, first)) {
      *again = *blank;
      // `again` starts blank as well, so a field the reader fails to restore shows up as a
      // difference instead of being hidden by an older value.
      readAgain(first, *again);
      if (write(*again, second) || second != first) __builtin_trap();
    }
  };
  const auto recipes = [](std::string_view r, ProjectTables& t) { ReadRecipeRecord(r, t.recipes); };
  // Recipes have one layout, so the same reader serves for both passes.
  roundTrip(recipes,
            [](const ProjectTables& t, std::string& out) { return WriteRecipeRecord(t.recipes, out); },
            [](const ProjectTables& t) {
              // The cast makes the whole product 64-bit, so large counts cannot wrap around and
              // pass. 10 recipes of 20 items at 2 words each need 400 words; with no recipes, an
              // itemCount of 0 or more passes.
              const RecipeTable& r = t.recipes;
              return r.recipeCount >= 0 && r.recipeCount <= kRecipeCount && r.itemCount >= 0 &&
                     int64_t(r.recipeCount) * r.itemCount * RecipeWordsPerItem(r.dataType) <= kRecipeWords;
            },
            recipes);
  const auto collector = [](std::string_view r, ProjectTables& t) { ReadHistoryRecord(r, t.collector); };
  roundTrip(collector,
            [](const ProjectTables& t, std::string& out) { return WriteHistoryRecord(t.collector, out); },
            [](const ProjectTables& t) { return t.collector.collectorName.size() <= 20; }, collector);
  // Version 2 stands for the older layout, which version 1 shares, and 3 for the current one.
  for (const int version : {2, 3}) {
    // Versions 1 and 2 fill the unused entry 0, which version 3 writes and never reads.
    roundTrip([version](std::string_view r, ProjectTables& t) {
                ReadDigitalAlarmRecord(r, version, t.bitAlarms);
                // Without this reset the first writing would carry the old entry 0 and the second
                // would not, and the comparison would trap on a correct reader.
                t.bitAlarms.entries[0] = {};
              },
              [](const ProjectTables& t, std::string& out) { return WriteDigitalAlarmRecord(t.bitAlarms, out); },
              [](const ProjectTables& t) { return t.bitAlarms.entries[512].alarmText.size() <= 30; },
              [](std::string_view r, ProjectTables& t) { ReadDigitalAlarmRecord(r, 3, t.bitAlarms); });
    // Like the bit alarms' test of entry 512, the bound looks at the last alarm, 128, whose text
    // comes from the far end of its list.
    roundTrip([version](std::string_view r, ProjectTables& t) { ReadAnalogAlarmRecord(r, version, t.analogAlarms); },
              [](const ProjectTables& t, std::string& out) { return WriteAnalogAlarmRecord(t.analogAlarms, out); },
              [](const ProjectTables& t) { return t.analogAlarms.entries[128].limitInteger.size() <= 10; },
              [](std::string_view r, ProjectTables& t) { ReadAnalogAlarmRecord(r, 3, t.analogAlarms); });
  }
  const auto transfers = [](std::string_view r, ProjectTables& t) { ReadTransferAndMacroRecord(r, t); };
  roundTrip(transfers,
            [](const ProjectTables& t, std::string& out) { return WriteTransferAndMacroRecord(t, out); },
            [](const ProjectTables& t) {
              // The record gives each count two digits, so it can announce 99 entries; the reader
              // has to stop at the list's capacity, 64 or 16.
              return t.globalMacros.count >= 0 && t.globalMacros.count <= kGlobalMacroCapacity &&
                     t.initMacros.count >= 0 && t.initMacros.count <= kInitMacroCapacity;
            },
            transfers);
  const auto macros = [](std::string_view r, ProjectTables& t) { ReadMacroListRecord(r, t); };
  roundTrip(macros,
            [](const ProjectTables& t, std::string& out) { return WriteMacroListRecord(t, out); },
            [](const ProjectTables& t) {
              const MacroTable& m = t.macros;
              // Compiled macros fill the slots from the front and uncompiled ones from the back,
              // so it is their sum that must fit: 120 and 90 would overlap in 200 slots.
              if (m.compiledCount < 0 || m.uncompiledCount < 0 || m.compiledCount + m.uncompiledCount > kMacroSlots)
                return false;
              // A list of n variables is stored as n + 1 rows, which is why 50 variables allow 51.
              for (const MacroVariableTable& v : t.macroVariables)
                if (v.variableRows < 0 || v.variableRows > kMacroVariables + 1) return false;
              return true;
            },
            macros);
  return 0;
}
