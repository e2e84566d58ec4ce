// The compiled system parameters of the open project, for the settings sheets' tests.
// The compiler's headers before Qt, whose "slots" keyword would take a member's name.
#include "compiler/compile_start.h"
#include "files/parameter_files.h"
#include "files/system_para_file.h"

#include "settings_sheet_support.h"

namespace kv::test {

std::array<uint8_t, 1024> CompiledSystemPara(int sheets, std::string* error) {
  const compiler::ProjectView view = compiler::CompileViewOf(project::Tables(), sheets, 0);
  AddressConverters converters;
  const compiler::LinkRecords links = view.Links();
  compiler::AddressEncoder addresses(links.data(), converters);
  const compiler::SystemParaFile file = compiler::BuildSystemParaFile(view, addresses, {});
  *error = file.error;
  return file.bytes;
}

namespace {

// A parameter file the compile builds from the open project's tables.
template <class Build>
std::vector<uint8_t> CompiledParameterFile(int sheets, std::string* error, Build build) {
  const compiler::ProjectView view = compiler::CompileViewOf(project::Tables(), sheets, 0);
  AddressConverters converters;
  const compiler::LinkRecords links = view.Links();
  compiler::AddressEncoder addresses(links.data(), converters);
  compiler::ParameterFile file = build(view, addresses);
  *error = file.error;
  return file.bytes;
}

}  // namespace

std::vector<uint8_t> CompiledHistoryFile(int sheets, std::string* error) {
  return CompiledParameterFile(sheets, error, compiler::BuildHistoryFile);
}

std::vector<uint8_t> CompiledRecipeFile(int sheets, std::string* error) {
  return CompiledParameterFile(sheets, error, compiler::BuildRecipeFile);
}

}  // namespace kv::test
