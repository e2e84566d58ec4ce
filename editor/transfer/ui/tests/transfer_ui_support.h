// Helpers of the transfer dialogs' tests: a program folder of the test's own (filled with
// copies of what the build put into the real one), compiled archives, the fake firmware
// library's controls.
#pragma once
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "batchprog/download/tests/batch_test_files.h"
#include "tests/support/test_files.h"
#include "transfer/ui/firmware_update.h"
#include "transfer/ui/secret_store.h"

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

// A secret store held in memory: a session's keyring, or with `why` set one that is not
// there (every call Unavailable with that reason). Installed for its lifetime.
class FakeSecretStore : public SecretStore {
 public:
  FakeSecretStore() { SetSecretStoreForTesting(this); }
  ~FakeSecretStore() override { SetSecretStoreForTesting(nullptr); }
  SecretStatus Store(const std::string& key, const std::string&, const std::string& secret, std::string* why) override {
    if (!Reachable(why)) return SecretStatus::Unavailable;
    secrets[key] = secret;
    return SecretStatus::Ok;
  }
  SecretStatus Lookup(const std::string& key, std::string* secret, std::string* why) override {
    if (!Reachable(why)) return SecretStatus::Unavailable;
    const auto found = secrets.find(key);
    if (found == secrets.end()) return SecretStatus::NotFound;
    *secret = found->second;
    return SecretStatus::Ok;
  }
  SecretStatus Clear(const std::string& key, std::string* why) override {
    if (!Reachable(why)) return SecretStatus::Unavailable;
    secrets.erase(key);
    return SecretStatus::Ok;
  }
  std::map<std::string, std::string> secrets;
  std::string unavailable;  // the reason of a store that is not there; "" when it is

 private:
  bool Reachable(std::string* why) const {
    if (!unavailable.empty()) *why = unavailable;
    return unavailable.empty();
  }
};

// A fixed time of day (14:05:09) and the gate that holds a worker, of the batch program's tests.
using kv::batch::test::Gate;
inline std::tm FixedTime() { return kv::batch::test::Sunday(); }

}  // namespace kv::transfer::test
