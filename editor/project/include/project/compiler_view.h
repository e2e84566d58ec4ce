// The compiler's view of the project (editor/compiler/tables) filled from the project's
// tables: the one way the compile gets its tables.
#pragma once
#include <cstdint>

#include "compiler/project_view.h"
#include "editor/shell/device_table.h"
#include "project/tables.h"

namespace kv::project {

// Screens 0 .. sheetCount - 1 (at most the screen table's 200), the panel settings and
// model row, both link records with their serial settings and their devices in `devices`,
// the status, control and clock addresses, the data transfers, the recipe (its names and
// words as far as the table holds them), the alarm areas, the history collector, the used
// entries of both macro lists and the project path. Counts are taken as stored, so that
// the compile can refuse a damaged one. `panelType` is the type code of the project's
// panel model (the panel model table's, which these tables store only as its row); the
// folders and the debug mode are the caller's.
void FillCompilerView(const ProjectTables& tables, int sheetCount, int32_t panelType,
                      compiler::ProjectView& view, const kv::DeviceTable& devices = kv::g_deviceTable);

}  // namespace kv::project
