// A program folder of the test's own with the macro folder as the program ships it (the
// shipped files copied from the build's program folder), for the build driver's tests.
#pragma once
#include <filesystem>
#include <string>

#include "macrobuild/macro_builder.h"
#include "tests/support/test_files.h"

namespace kv::macro::test {

struct MacroFolder {
  MacroFolder() {
    std::filesystem::create_directories(program.path() / "macro");
    for (const char* name : kShippedMacroFiles)
      std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "macro" / name,
                                 program.path() / "macro" / name);
  }
  std::filesystem::path Path(const std::string& name) const { return program.path() / "macro" / name; }
  std::string Read(const std::string& name) const { return kv::test::ReadFile(Path(name)); }
  std::string ProgramDir() const { return program.path().string(); }

  kv::test::TempDir program{"kv_macro_program"};
};

}  // namespace kv::macro::test
