// The compiler's view from the project tables.
#include "project/compiler_view.h"

#include <algorithm>
#include <memory>

namespace kv::project {
namespace {

void FillLinks(const ProjectTables& t, const kv::DeviceTable& devices, compiler::ProjectView& view) {
  kv::LinkSettings records[2];
  FillLinkRecords(t.links, records);
  view.linkSettings = {records[0], records[1]};
  for (size_t k = 0; k < 2; ++k) {
    const LinkSettings& l = t.links[k];
    // A maker and model without a record give a false flag and an empty driver name.
    const kv::DeviceRecord* device = kv::FindDevice(devices, l.deviceMaker, l.deviceModel);
    view.linkDevices[k] = {device != nullptr, device ? std::string(kv::FieldText(device->driverName)) : ""};
  }
}

// The compiled macros: records 0 .. compiled count - 1 with their variable lists, whose
// stored count is the number of variables plus one.
void FillMacros(const ProjectTables& t, compiler::ProjectView& view) {
  // Both lists are rebuilt from nothing, so filling the same view again leaves no old macros
  // behind.
  view.compiledMacros.clear();
  view.macroVariables.clear();
  const int compiled = std::clamp(t.macros.compiledCount, 0, kMacroSlots);
  for (int m = 0; m < compiled; ++m) {
    const MacroRecord& record = t.macros.entries[size_t(m)];
    const MacroVariableTable& table = t.macroVariables[size_t(m)];
    compiler::CompiledMacro macro{record.name, record.source, {}};
    std::vector<compiler::StoredAddress> addresses;
    // With variableRows 3 there are two variables; 0 and 1 both give none. The clamp keeps a wrong
    // count inside the array.
    const int count = std::clamp(table.variableRows - 1, 0, int(table.variables.size()));
    for (int i = 0; i < count; ++i) {
      const MacroVariable& v = table.variables[size_t(i)];
      const compiler::StoredAddress address{v.link, 0, v.station, v.number, v.type};
      macro.variables.push_back({v.name, v.dataType, v.wordLength, v.access, address});
      // The address is kept twice, in the macro and in a separate list with the same indexes.
      addresses.push_back(address);
    }
    view.compiledMacros.push_back(std::move(macro));
    // Pushed once per macro, even when empty, so that macroVariables[m] belongs to
    // compiledMacros[m].
    view.macroVariables.push_back(std::move(addresses));
  }
}

}  // namespace

void FillCompilerView(const ProjectTables& t, int sheetCount, int32_t panelType,
                      compiler::ProjectView& view, const kv::DeviceTable& devices) {
  // The view owns a constant copy, so later edits of t do not reach it until it is filled again.
  view.tables = std::make_shared<const ProjectTables>(t);
  view.sheetCount = sheetCount;
  view.panelType = panelType;

  FillLinks(t, devices, view);
  FillMacros(t, view);
  view.projectPath = t.system.projectPath;
}

}  // namespace kv::project
