// Every project record at once, in the order the editor writes and reads them:
//   save: screens, system settings, recipes (when recipesEnabled is not 0), collector (when
//         collectorCount is not 0), bit alarms, analog alarms, transfers and macro lists,
//         macro table, then the format stamp and the lock text;
//   open: system settings (their switches say which records exist), screens, recipes, bit
//         alarms (by the format version), analog alarms, collector, transfers and macro
//         lists, macro table, lock text.
#pragma once
#include <optional>

#include "project/record_codec.h"
#include "project/tables.h"

namespace vx {
class VxDocument;
}

namespace kv::project {

// Builds every record first: a value that does not fit refuses the save with its table,
// entry and field named, and leaves the document as it was.
std::optional<RecordError> SaveProjectRecords(const ProjectTables& tables, vx::VxDocument& document);
// The first refusal the save of a project of `sheets` pages would meet, building every
// record and storing none; nothing when the save would go through.
std::optional<RecordError> CheckProjectRecords(const ProjectTables& tables, int sheets);
// Fills the tables from a document whose stamp gave `formatVersion` (1, 2 or 3).
void LoadProjectRecords(ProjectTables& tables, const vx::VxDocument& document, int formatVersion);

// What a project starts from before it is opened or made: no recipes, no collector, no
// macros or transfers, every alarm entry empty.
void ClearRecordTables(ProjectTables& tables);

}  // namespace kv::project
