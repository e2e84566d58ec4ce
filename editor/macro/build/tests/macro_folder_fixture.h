// A program folder of the test's own with the macro folder as the program ships it (the
// shipped files copied from the build's program folder) and a work folder, for the build
// driver's tests.
#pragma once
#include <filesystem>
#include <map>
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
  // A shipped file in the program folder.
  std::filesystem::path Path(const std::string& name) const { return program.path() / "macro" / name; }
  std::string Read(const std::string& name) const { return kv::test::ReadFile(Path(name)); }
  std::string ProgramDir() const { return program.path().string(); }
  std::string WorkDir() const { return work.path().string(); }

  // Every file below the program folder with its bytes (a link by its target).
  std::map<std::string, std::string> ProgramFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(program.path())) {
      const std::string relative = std::filesystem::relative(e.path(), program.path()).string();
      if (e.is_symlink()) files[relative] = "-> " + std::filesystem::read_symlink(e.path()).string();
      else if (e.is_regular_file()) files[relative] = kv::test::ReadFile(e.path());
      else files[relative] = "folder";
    }
    return files;
  }

  kv::test::TempDir program{"kv_macro_program"};
  kv::test::TempDir work{"kv_macro_work"};
};

}  // namespace kv::macro::test
