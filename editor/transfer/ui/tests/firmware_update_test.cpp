// The firmware update without widgets: binding the outside library by name, one poll of
// it in its order, the busy bar's steps and the worker's calls, on the fake library.
#include <gtest/gtest.h>

#include "transfer/ui/firmware_update.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Checks the update's logic by comparing return values with the log of calls the fake library
// keeps. Binding is all or nothing: after a failure the module is unloaded and no entry point
// stays set, while a bound library is left as it is. A bound library then serves both the worker,
// which passes the image and starts the update, and the poll, which asks how it went. The fake
// keeps its answers and its log in globals, so a test resets them between cases.
TEST(FirmwareBinding, EachFailureHasItsNumberAndLeavesNothingBound) {
  struct Case {
    const char* name;
    const char* module;  // built file copied as Common.so; null: none; "": junk
    FirmwareBinding binding;
    const char* message;
  } cases[] = {
      {"every entry point", "kv_fake_firmware.so", FirmwareBinding::Bound, ""},
      {"no library file", nullptr, FirmwareBinding::FileMissing, "D5缺少文件，请重新安装软件！"},
      {"a file that does not load", "", FirmwareBinding::LoadFailed, "D6缺少文件，请重新安装软件！"},
      {"one entry point missing", "kv_fake_firmware_partial.so", FirmwareBinding::ExportMissing,
       "D7缺少文件，请重新安装软件！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProgramFolder program;
    if (c.module && *c.module) program.CopyBuilt(c.module, "Common.so");
    if (c.module && !*c.module) kv::test::WriteFile(program / "Common.so", "not a module");
    FirmwareLibrary library;
    std::string detail;
    EXPECT_EQ(BindFirmwareLibrary(library, &detail), c.binding);
    EXPECT_EQ(FirmwareBindingMessage(c.binding), c.message);
    EXPECT_EQ(library.Complete(), c.binding == FirmwareBinding::Bound);
    EXPECT_EQ(library.module.IsLoaded(), c.binding == FirmwareBinding::Bound) << "unloaded after a failure";
    // The partial module still exports the other seven functions, yet init is null: entry points
    // that do exist are dropped along with the missing one.
    if (c.binding == FirmwareBinding::ExportMissing) {
      EXPECT_NE(detail.find("RQ_GetRestart"), std::string::npos) << detail;
      EXPECT_EQ(library.init, nullptr);
    }
    if (c.binding == FirmwareBinding::FileMissing) {
      EXPECT_NE(detail.find("Common.so"), std::string::npos) << detail;
    }
  }
}

TEST(FirmwareBinding, ABoundLibraryStaysAndIsNotLoadedAgain) {
  test::ProgramFolder program;
  FirmwareLibrary library;
  test::BindFakeFirmware(program, library);
  // Linux keeps a loaded module mapped after its file is removed. A second attempt to load would
  // report FileMissing, so Bound shows that the file was not looked for again.
  std::filesystem::remove(program / "Common.so");
  EXPECT_EQ(BindFirmwareLibrary(library), FirmwareBinding::Bound) << "kept from the first binding";
}

// Status 3 is settled by one status read, while 1 and 2 take two. Only status 2 goes on to ask for
// the restart, and without one the poll itself reports a time-out to the library.
TEST(FirmwarePoll, TimeOutFirstThenStatusThenRestart) {
  test::ProgramFolder program;
  FirmwareLibrary library;
  test::BindFakeFirmware(program, library);
  const test::FakeFirmware fake(library);
  struct Case {
    const char* name;
    int status, timeOut, restart;
    FirmwarePoll poll;
    const char* calls;
  } cases[] = {
      {"still running", 1, 0, 0, FirmwarePoll::Running, "GetTimeOut GetStatus GetStatus"},
      {"ended well", 3, 0, 0, FirmwarePoll::Succeeded, "GetTimeOut GetStatus"},
      {"status 2 with a restart", 2, 0, 1, FirmwarePoll::Succeeded, "GetTimeOut GetStatus GetStatus GetRestart"},
      {"status 2 without a restart", 2, 0, 0, FirmwarePoll::NotRestarted,
       "GetTimeOut GetStatus GetStatus GetRestart SetTimeOut(1)"},
      {"a time-out reads no status", 3, 1, 1, FirmwarePoll::TimedOut, "GetTimeOut"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed before Set, because it zeroes the answers too. It also clears the log that the
    // previous case left behind.
    fake.Reset();
    fake.Set(c.status, c.timeOut, c.restart);
    EXPECT_EQ(PollFirmwareUpdate(library), c.poll);
    EXPECT_EQ(fake.Calls(), c.calls);
  }
}

TEST(FirmwareBusyBar, StepsOf15UpToFullThenAgain) {
  std::vector<uint32_t> steps;
  uint32_t step = 0;
  // Each result feeds the next call. The function itself returns 105 for the full step; limiting
  // it to 100 is left to the dialog's bar, and from 105 the next step is 15.
  for (int i = 0; i < 9; ++i) steps.push_back(step = NextBusyStep(step));
  EXPECT_EQ(steps, (std::vector<uint32_t>{15, 30, 45, 60, 75, 90, 105, 15, 30}));
}

TEST(FirmwareWorker, HandsTheImageToTheLibraryAndStartsIt) {
  test::ProgramFolder program;
  FirmwareLibrary library;
  test::BindFakeFirmware(program, library);
  // Only the address matters: the fake notes whether the owner is null, not what it points to.
  int owner = 0;
  // Called directly on the test's thread, so the log is complete on return and needs no waiting.
  // Its 4000 is the length of the vector.
  EXPECT_EQ(FirmwareUpdateWork(library, std::vector<uint8_t>(4000, 0x5A), &owner), 1);
  EXPECT_EQ(test::FakeFirmware(library).Calls(), "Init(4660,1256,block,owner) ResetBuffer(4000) Start");
}

}  // namespace
}  // namespace kv::transfer
