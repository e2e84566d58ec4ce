// The project tables the compiler's tests start from.
#pragma once
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "project/tables.h"

namespace kv::compiler::test {

// Tables for a compile test: every address without a link (100), the panel's blink
// period 0.5 s and its two hidden settings 10 and 5, normal compile mode, a panel of
// 800 x 480; everything else zero or empty.
inline std::shared_ptr<project::ProjectTables> FixtureTables() {
  auto t = std::make_shared<project::ProjectTables>();
  t->system = {.projectPath = {}, .screenWidth = 801, .screenHeight = 481, .blinkTenths = 5, .panelSetting5 = 10,
               .panelSetting6 = 5, .compileMode = 1};
  for (project::PlcItem& item : t->hmiStatus) item.address.link = 100;
  for (project::PlcItem& item : t->plcControl) item.address.link = 100;
  for (project::StoredAddress& a : t->clock.clockAddresses) a.link = 100;
  for (project::StoredAddress* a : {&t->recipes.writeAddress, &t->recipes.readAddress, &t->collector.readAddress,
                                    &t->collector.triggerBit, &t->collector.notifyBit, &t->bitAlarms.readAddress,
                                    &t->analogAlarms.readAddress})
    a->link = 100;
  for (project::DataTransferEntry& e : t->transfers.entries)
    for (project::StoredAddress* a : {&e.triggerAddress, &e.sourceAddress, &e.targetAddress}) a->link = 100;
  return t;
}

// Appends a compiled macro with its variables to the macro table.
inline void AddCompiledMacro(project::ProjectTables& t, std::string name, std::string source,
                             const std::vector<project::MacroVariable>& variables = {}) {
  const size_t m = size_t(t.macros.compiledCount++);
  t.macros.entries[m].name = std::move(name);
  t.macros.entries[m].source = std::move(source);
  project::MacroVariableTable& table = t.macroVariables[m];
  table.variableRows = int32_t(variables.size()) + 1;  // the list's placeholder row too
  std::copy(variables.begin(), variables.end(), table.variables.begin());
}

}  // namespace kv::compiler::test
