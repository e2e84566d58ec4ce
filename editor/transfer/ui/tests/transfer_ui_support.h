// Helpers of the transfer dialogs' tests: a program folder of the test's own (filled with
// copies of what the build put into the real one), compiled archives, the fake firmware
// library's controls.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "batchprog/download/tests/batch_test_files.h"
#include "tests/support/test_files.h"
#include "transfer/ui/firmware_update.h"

namespace kv::transfer::test {

using Entries = std::vector<std::pair<std::string, std::string>>;

// An empty folder that is the program folder while the object lives.
class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  std::string operator/(const std::string& name) const { return dir_ / name; }
  const std::filesystem::path& path() const { return dir_.path(); }
  // Copies a file of the build's program folder in, under its name or `as`.
  void CopyBuilt(const std::string& built, const std::string& as = {}) const;

 private:
  kv::test::TempDir dir_;
};

// A compiled archive as a compile writes it (under the archive password).
void WriteCompiledArchive(const std::string& path, const Entries& entries);

// The controls of the fake firmware library loaded in `library`.
struct FakeFirmware {
  explicit FakeFirmware(const FirmwareLibrary& library);
  void Set(int status, int timeOut, int restart) const { set(status, timeOut, restart); }
  std::string Calls() const { return calls(); }
  void Reset() const { reset(); }

  void (*set)(int, int, int) = nullptr;
  const char* (*calls)() = nullptr;
  void (*reset)() = nullptr;
};
// A program folder holding the fake library as "Common.so", bound into `library`.
void BindFakeFirmware(const ProgramFolder& folder, FirmwareLibrary& library);

// A fixed time of day (14:05:09) and the gate that holds a worker, of the batch program's tests.
using kv::batch::test::Gate;
inline std::tm FixedTime() { return kv::batch::test::Sunday(); }

}  // namespace kv::transfer::test
