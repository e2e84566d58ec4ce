// "systemPara.dat" byte for byte: a project with everything on and one with every switch
// off against files written by hand, then the clock, type code and macro list edges, the
// refusals and the file write.
#include "files/system_para_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/compiler/records/tests/record_fixture.h"
#include "editor/compiler/tests/fixture_tables.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {
namespace {

// Follows an item's zero switch byte to fill its seven bytes, and also stands in the trigger's
// place in a timed clock block.
const std::string kNoAddr = "64 00 00 00 00 00";
// Offsets are decimal text because each pair is two strings. These bytes are expected whatever the
// project's switches say.
const std::string kMarkers[][2] = {
    {"383", "47 6F 61 62 6C 65 4D 61 63 72 6F"},              // GoableMacro
    {"465", "49 6E 69 74 4D 61 63 72 6F"},                    // InitMacro
    {"491", "41 50 53 57"},                                   // APSW
    {"502", "43 6F 6E 64 69 74 69 6F 6E 4D 61 63 72 6F"},     // ConditionMacro
};

// The parameters are not in the struct's member order: number goes before type, and the second
// member is fixed at 1. In the file At(1, 2, "4x", "200") reads 01 02 44 00 00 C8: link, station,
// kind letter, then the number in three bytes, high byte first.
project::StoredAddress At(int32_t link, int32_t station, std::string type, std::string number) {
  return {link, 1, station, std::move(number), std::move(type)};
}

// Sunday 9 June 2024, 13:45:30.
const CalendarTime kNow{2024, 6, 9, 13, 45, 30, 0};

// Every item with its switch off: its address in the no-address form, and the markers.
ByteRuns SwitchedOffRuns() {
  ByteRuns runs;
  // Two lists of ten items, seven bytes each. Item 2 of the first starts at 18 + 14 = 32 and item
  // 3 of the second at 170 + 21 = 191, which is where the full project's runs put them.
  for (size_t i = 0; i < 10; ++i) {
    runs.push_back({18 + 7 * i, "00 " + kNoAddr});
    runs.push_back({170 + 7 * i, "00 " + kNoAddr});
  }
  for (const auto& [at, hex] : kMarkers) runs.push_back({std::stoul(at), hex});
  return runs;
}

// Bytes that no run names stay zero. The caller's runs go on last so that a switched-on item
// replaces its no-address form; in the other order the defaults would wipe it out.
SystemParaBytes File(const ByteRuns& runs) {
  SystemParaBytes bytes{};
  ApplyRuns(bytes, SwitchedOffRuns());
  ApplyRuns(bytes, runs);
  return bytes;
}

// A test takes a view from Project() or Full(), changes the tables behind it through t_, and then
// calls Build, which returns the bytes and error text without touching the disk.
class SystemParaTest : public RecordTest {
 protected:
  SystemParaFile Build(const ProjectView& project, const CalendarTime& now = kNow) {
    // The encoder is given a pointer into this local, so it has to live until the build below has
    // returned.
    const LinkRecords links = project.Links();
    AddressEncoder addresses(links.data(), converters_);
    return BuildSystemParaFile(project, addresses, now);
  }
  // A view of fresh tables, which t_ changes.
  ProjectView Project() {
    ProjectView p;
    // Each call replaces t_, so later changes reach only the newest view. Call this before setting
    // up any table.
    t_ = FixtureTables();
    p.tables = t_;
    for (size_t k = 0; k < 2; ++k) {
      t_->links[k].deviceMaker = links_[k].plcFamily;
      t_->links[k].deviceModel = links_[k].plcModel;
    }
    return p;
  }
  // The write direction (0) or the sync direction (1) of the clock: its start mode,
  // interval, words and trigger bit.
  void Clock(size_t d, int32_t mode, int32_t seconds, project::StoredAddress data, project::StoredAddress trigger) {
    t_->clock.directions[d].clockStartMode = mode;
    t_->clock.directions[d].clockIntervalSeconds = seconds;
    // Each direction owns two neighbouring slots, data then trigger: 0 and 1 for write, 2 and 3
    // for sync.
    t_->clock.clockAddresses[2 * d] = std::move(data);
    t_->clock.clockAddresses[2 * d + 1] = std::move(trigger);
  }
  // Everything switched on.
  ProjectView Full() {
    ProjectView p = Project();
    p.panelType = 7;
    // This reference points into the tables that Project() has just made; taken before that call
    // it would refer to the previous ones.
    project::SystemSettings& s = t_->system;
    s.displayMode = 1;
    s.startScreen = 2;
    s.screenSaverMinutes = 5;
    s.blinkTenths = 10;
    s.touchSound = 1;
    // Eight four-byte numbers, high byte first, from byte 120 to 151: 22 becomes 00 00 00 16.
    s.levelPasswords = {1, 22, 333, 4444, 55555, 666666, 7777777, 88888888};
    s.defaultUserLevel = 3;
    s.screenSaverScreenOn = 1;
    s.screenSaverScreen = 4;
    s.loadScreenOn = 2;  // any switch other than 0 is on
    s.loadScreen = 5;
    // Byte 254 is expected to be 0A, one more than the 9 stored here.
    s.loadScreenSeconds = 9;
    s.retainHistoryData = s.retainHistoryAlarms = s.retainInternalRegisters = 1;
    s.showMousePointer = s.showLevelLock = s.highSpeedLink1 = 1;
    s.englishKeyboard = 1;
    t_->access.topLevelPasswordOn = t_->access.topLevelUpload = 1;
    // Stored as text but written as a number: 12345678 is 00 BC 61 4E at bytes 498 to 501.
    t_->access.topLevelPassword = "12345678";
    t_->hmiStatus[0] = {1, At(1, 2, "4x", "100")};
    // Has an address but is switched off, so the expected file keeps the no-address form at byte
    // 25.
    t_->hmiStatus[1] = {0, At(1, 2, "4x", "101")};
    t_->hmiStatus[2] = {1, At(0, 100, "LW", "50")};
    t_->plcControl[3] = {1, At(1, 2, "4x", "7")};
    // The order is write, sync, download, matching bytes 88 to 90.
    t_->clock.clockSwitches = {1, 1, 1};
    // Start mode 0 is timed: the interval is written as 3C and the trigger given here is left out.
    Clock(0, 0, 60, At(1, 2, "4x", "200"), At(1, 2, "0x", "9"));
    // Start mode 1 is triggered: the trigger is written and the interval of 30 becomes 00.
    Clock(1, 1, 30, At(2, 3, "4x", "300"), At(2, 3, "0x", "5"));
    t_->globalMacros.count = 3;
    // Just the second number of an entry reaches the file, so these three give 03 00 05 2C with
    // the count in front.
    t_->globalMacros.entries[0] = {1, 0};
    t_->globalMacros.entries[1] = {2, 5};
    t_->globalMacros.entries[2] = {3, 44};
    t_->initMacros.count = 1;
    t_->initMacros.entries[0] = {1, 2};
    return p;
  }
  std::shared_ptr<project::ProjectTables> t_;
};

TEST_F(SystemParaTest, EverythingOn) {
  SystemParaFile file = Build(Full());
  ASSERT_EQ(file.error, "");
  const SystemParaBytes want = File({
      {0, "03 01 02 05 0A 0A 05 00 01"},
      {18, "01 01 02 44 00 00 64"}, {32, "01 00 64 57 00 00 32"},
      {88, "01 01 01"},
      {91, "01 02 44 00 00 C8 00 3C " + kNoAddr},
      {105, "02 03 44 00 01 2C 01 00 02 03 59 00 00 05"},
      {120, "00 00 00 01 00 00 00 16 00 00 01 4D 00 00 11 5C 00 00 D9 03 00 0A 2C 2A 00 76 AD F1 05 4C 56 38"},
      {152, "03"},
      {160, "18 06 09 0D 2D 1E 07"},  // Sunday is 7
      {191, "01 01 02 44 00 00 07"},
      {250, "01 04 01 05 0A"},
      {394, "03 00 05 2C"}, {474, "01 02"},
      {495, "01 01 00 00 BC 61 4E"},
      {660, "01 01 01 01 01 00 01 01"},
  });
  EXPECT_EQ(Differences(file.bytes, want), "");
}

// The non-zero bytes are the items' no-address forms, the markers, the settings of bytes
// 0..8, 152, 250..254 and 660..667 as set, and the passwords.
TEST_F(SystemParaTest, EverySwitchOff) {
  ProjectView p = Project();
  // Only the last level has a password, which lands at 120 + 4 * 7 = 148.
  t_->system.levelPasswords = {0, 0, 0, 0, 0, 0, 0, 9};
  // Both directions are fully set up while their switches are off, to show that the switch alone
  // keeps the blocks empty.
  Clock(0, 1, 60, At(1, 2, "4x", "200"), At(1, 2, "0x", "9"));
  Clock(1, 1, 60, At(1, 2, "4x", "200"), At(1, 2, "0x", "9"));
  SystemParaFile file = Build(p);
  ASSERT_EQ(file.error, "");
  EXPECT_EQ(Differences(file.bytes, File({{0, "00 00 00 00 05 0A 05 00 00"}, {148, "00 00 00 09"}, {254, "01"}})), "");
}

TEST_F(SystemParaTest, ClockBlocks) {
  // The bytes of a case are just what it adds to the switched-off file. The year is written as its
  // last two digits, so 2024 gives 18 hex and 2105 gives 05.
  struct Case {
    const char* name;
    int32_t writeOn, writeMode, syncOn, syncMode, download, weekday, year;
    ByteRuns bytes;
  } cases[] = {
      {"timed write: interval, then no trigger", 1, 0, 0, 0, 0, 0, 2024,
       {{88, "01"}, {91, "01 02 44 00 00 C8 00 3C " + kNoAddr}}},
      {"triggered write: trigger bit, no interval", 1, 1, 0, 0, 0, 0, 2024,
       {{88, "01"}, {91, "01 02 44 00 00 C8 01 00 01 02 59 00 00 09"}}},
      {"other start mode: address and mode only", 1, 2, 0, 0, 0, 0, 2024,
       {{88, "01"}, {91, "01 02 44 00 00 C8 02"}}},
      {"timed sync", 0, 0, 1, 0, 0, 0, 2024, {{89, "01"}, {105, "01 02 44 00 00 C8 00 3C " + kNoAddr}}},
      {"download clock, Sunday as 7", 0, 0, 0, 0, 1, 0, 2024, {{90, "01"}, {160, "18 06 09 0D 2D 1E 07"}}},
      {"download clock on a Saturday of 2105", 0, 0, 0, 0, 1, 6, 2105, {{90, "01"}, {160, "05 06 09 0D 2D 1E 06"}}},
      {"switches of 2 write no block", 2, 0, 2, 0, 2, 0, 2024, {{88, "02 02 02"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectView p = Project();
    // A clock block needs a switch of exactly 1, unlike the load screen's, where 2 counts as on.
    // The switch byte itself keeps the 2.
    t_->clock.clockSwitches = {c.writeOn, c.syncOn, c.download};
    Clock(0, c.writeMode, 60, At(1, 2, "4x", "200"), At(1, 2, "0x", "9"));
    Clock(1, c.syncMode, 60, At(1, 2, "4x", "200"), At(1, 2, "0x", "9"));
    CalendarTime now = kNow;
    now.weekday = c.weekday;
    now.year = c.year;
    SystemParaFile file = Build(p, now);
    ASSERT_EQ(file.error, "");
    ByteRuns runs = {{0, "00 00 00 00 05 0A 05 00 00"}, {254, "01"}};
    runs.insert(runs.end(), c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(Differences(file.bytes, File(runs)), "");
  }
}

TEST_F(SystemParaTest, PanelTypeSevenIsWrittenAsThree) {
  for (auto [type, byte] : {std::pair{7, 3}, {3, 3}, {6, 6}, {8, 8}, {0, 0}}) {
    ProjectView p = Project();
    p.panelType = type;
    EXPECT_EQ(Build(p).bytes[0], byte) << type;
  }
  // A code beyond the byte is refused, not cut to its low byte.
  ProjectView p = Project();
  // 263 is 256 + 7, so its low byte would pass for the valid type 7.
  p.panelType = 263;
  EXPECT_EQ(Build(p).error, "systemPara.dat 系统参数-人机类型: 263超出范围0~255");
}

// A list carries as many entries as its stored count says, at most its capacity: a
// damaged count above it (the global list has room for a 65th entry) writes the capacity,
// a negative one none.
TEST_F(SystemParaTest, MacroListsUpToTheirCapacity) {
  for (const int32_t over : {0, 1, 1000}) {
    SCOPED_TRACE(over);
    ProjectView p = Project();
    // Entry 65 carries 164 and would land at byte 395 + 64 = 459, which is checked to be zero
    // below.
    for (int32_t i = 0; i < 65; ++i) t_->globalMacros.entries[size_t(i)] = {i + 1, 100 + i};
    for (int32_t i = 0; i < 16; ++i) t_->initMacros.entries[size_t(i)] = {i + 1, 200 + i};
    t_->globalMacros.count = 64 + over;
    t_->initMacros.count = 16 + over;
    SystemParaFile file = Build(p);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.bytes[394], 64);
    for (size_t i = 0; i < 64; ++i) EXPECT_EQ(file.bytes[395 + i], 100 + i) << i;
    EXPECT_EQ(file.bytes[474], 16);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(file.bytes[475 + i], 200 + i) << i;
    EXPECT_EQ(file.bytes[459], 0);
    // The sixteen init entries end at byte 490, so a seventeenth would overwrite the first letter
    // of this marker.
    EXPECT_EQ(file.bytes[491], 'A');
    // The first byte after the last marker, which ends at 515.
    EXPECT_EQ(file.bytes[516], 0);
  }
  ProjectView p = Project();
  // The entry holds 7 so that a list written in spite of its negative count would show. The count
  // byte must be 0, not the FF that -1 would be cut to.
  t_->globalMacros = {.entries = {{{1, 7}}}, .count = -1};
  t_->initMacros = {.entries = {{{1, 7}}}, .count = -1};
  SystemParaFile file = Build(p);
  EXPECT_EQ(file.bytes[394], 0);
  EXPECT_EQ(file.bytes[395], 0);
  EXPECT_EQ(file.bytes[474], 0);
}

TEST_F(SystemParaTest, RefusalsNameTheEntry) {
  struct Case {
    const char* name;
    std::function<void(project::ProjectTables&)> change;
    std::string named;
  } cases[] = {
      {"top-level password beyond 32 bits",
       [](project::ProjectTables& t) { t.access.topLevelPassword = "99999999999"; }, "最高权限密码"},
      {"status item of a kind without a letter",
       [](project::ProjectTables& t) { t.hmiStatus[1] = {1, At(1, 2, "D", "1")}; }, "HMI状态-当前配方序号"},
      {"control item 5", [](project::ProjectTables& t) { t.plcControl[5] = {1, At(2, 2, "M", "1")}; },
       "PLC控制-第5项"},
      {"clock trigger bit", [](project::ProjectTables& t) {
         t.clock.clockSwitches[1] = 1;
         // Mode 1 is needed here, because a timed direction does not write its trigger.
         t.clock.directions[1] = {.clockStartMode = 1, .clockIntervalSeconds = 60};
         // A valid data address, so that the refusal can only come from the trigger.
         t.clock.clockAddresses[2] = At(1, 2, "4x", "1");
         // 2 to the power 32, one more than 32 bits can hold.
         t.clock.clockAddresses[3] = At(0, 0, "LW", "4294967296");
       }, "时钟-与PLC时间同步-触发位地址"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectView p = Project();
    c.change(*t_);
    SystemParaFile file = Build(p);
    // Searching backwards from position 0 can match only at the start, so this checks the prefix.
    EXPECT_EQ(file.error.rfind("systemPara.dat ", 0), 0u) << file.error;
    EXPECT_NE(file.error.find(c.named), std::string::npos) << file.error;
  }
  // A switched-off item is not converted at all.
  ProjectView p = Project();
  // The same kind of address is refused above when the item is on.
  t_->hmiStatus[1] = {0, At(1, 2, "D", "1")};
  EXPECT_EQ(Build(p).error, "");
}

TEST_F(SystemParaTest, WritesTheFileOrSaysWhyNot) {
  kv::test::TempDir work("kv_syspara");
  ProjectView p = Full();
  p.folders.workFolder = work.path().string();
  const std::string compile = p.folders.CompileFolder();
  // The writer does not create folders, as the last case here shows, so the test has to.
  std::filesystem::create_directories(compile);
  kv::test::WriteFile(compile + "/systemPara.dat", "old");
  ASSERT_EQ(WriteSystemParaFile(p, converters_, kNow), "");
  const std::string written = kv::test::ReadFile(compile + "/systemPara.dat");
  // Uses the same kNow as the write; another time would change the download clock bytes from 160
  // on.
  const SystemParaBytes built = Build(p).bytes;
  EXPECT_EQ(written, std::string(built.begin(), built.end()));

  ProjectView bad = p;
  // A copied view still shares its tables, so the bad password goes into a separate copy and p
  // stays valid for the last case.
  auto badTables = std::make_shared<project::ProjectTables>(*t_);
  badTables->access.topLevelPassword = "99999999999";
  bad.tables = badTables;
  // Removes the good file first, so that its absence afterwards proves the refused build wrote
  // nothing.
  std::filesystem::remove(compile + "/systemPara.dat");
  EXPECT_NE(WriteSystemParaFile(bad, converters_, kNow), "");
  EXPECT_FALSE(std::filesystem::exists(compile + "/systemPara.dat"));

  p.folders.workFolder = work / "NoSuchFolder";
  EXPECT_EQ(WriteSystemParaFile(p, converters_, kNow),
            "创建系统参数文件错误! (" + p.folders.CompileFolder() + "/systemPara.dat)");
  EXPECT_FALSE(std::filesystem::exists(p.folders.workFolder));
}

}  // namespace
}  // namespace kv::compiler::test
