// The rows of the usage table that tell where PLC addresses are used: a part's rows by its
// kind's layout (parts/part_layout.h), the project-wide settings' rows, and the address
// search over the table. The view's builders (CSmView::BuildAddressUsageTable and the part
// readers) stand on these. Table texts are GBK; search texts and output lines UTF-8.
#pragma once
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "editor/shell/editing_tables.h"
#include "parts/part_layout.h"
#include "project/tables.h"

namespace kv::view {

// The address of a row as listed and searched: register type followed by the number
// (LW and 100 give LW100), without link or station.
std::string RowAddress(const UsageRow& row);

// Appends the rows of a part of `kind` whose property lines are `lines` (place 0, the
// screen and part given); `keep`, when set, picks the blocks. Check codes stay as the
// table holds them.
void AppendPartRows(int32_t kind, std::span<const std::string> lines, int screen, int part, UsageTable& usage,
                    const std::function<bool(const parts::BlockInUse&)>& keep = {});

// Appends the rows of the project-wide settings (place 1), in this order: macro
// variables, data transfers, recipe, bit and analog alarm areas, clock, panel status
// ("HIM状态"), PLC control, history data.
void AppendProjectAddresses(const project::ProjectTables& tables, UsageTable& usage);

// The output lines of an address search: every row from 1 on whose address holds the
// search text (letter case counts; an empty text is in every address), as
// "位置: <screen>-<category>-<label> - <address>", or "位置: 工程管理器 -..." for a
// project-wide row. `matches` receives the rows listed.
std::vector<std::string> SearchAddressRows(const UsageTable& usage, const std::string& searchText,
                                           const std::function<std::string(int screen)>& sheetName,
                                           std::vector<int>* matches);

}  // namespace kv::view
