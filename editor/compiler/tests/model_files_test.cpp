// The font, firmware images and link programs a compile copies: the image trailer, which
// images each kind of panel model row takes, the link-program folders, and every failure
// with its numbered line and nothing half-copied.
#include "compiler/model_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/crc16.h"
#include "compiler/compile_run.h"
#include "engine/api/document.h"
#include "tests/support/small_disk.h"
#include "tests/support/test_files.h"
#include "transfer/panel_models.h"

namespace kv::compiler::test {
namespace {

namespace fs = std::filesystem;

// Bytes with the image trailer: "QV" and the CRC of the bytes, low byte first.
std::string WithTrailer(std::string bytes) {
  // The CRC covers the payload alone, taken before the marker is added, so the 4-byte trailer is
  // not part of its own check.
  const uint16_t crc = Crc16Modbus(bytes.data(), bytes.size());
  return bytes + "QV" + char(crc & 0xFF) + char(crc >> 8);
}

// A program folder of its own with the images of rows 0, 2 and 30 and the link programs
// of the device "FX" in both folders.
class ModelFilesTest : public ::testing::Test {
 protected:
  // Tests also call this directly to undo their damage: each file is written again in full and
  // existing folders are accepted. It does not empty the compile folder, so a test that lists that
  // folder has to clear it first.
  void SetUp() override {
    // The request shares this table object, so a panel row or link that a test sets through
    // `tables_` later reaches the next run.
    request_.project.tables = tables_;
    request_.project.folders.programDir = (dir_ / "app");
    request_.project.folders.workFolder = (dir_ / "work");
    for (const char* folder : {"app/dat", "app/dat2019", "app/Driver", "app/DriverF", "work/Compile"})
      fs::create_directories(dir_.path() / folder);
    Put("dat/ziku.xbin", "font");
    Put("dat/zikuQM85.dat", WithTrailer("row 0"));
    Put("dat/zikuQM83.dat", WithTrailer("row 2, 3A"));
    Put("dat2019/zikuQM835a.dat", WithTrailer("row 2, 5A"));
    Put("dat2019/zikuQM1075a.dat", WithTrailer("row 30"));
    // Each program holds its folder and link number, such as "DriverF2", so a test can tell from
    // the copied bytes which source was taken.
    for (const char* folder : {"Driver", "DriverF"})
      for (const char* link : {"1", "2"}) Put(std::string(folder) + "/FX_" + link + ".bin", std::string(folder) + link);
    for (LinkDevice& d : request_.project.linkDevices) d = {true, "FX"};
  }
  void Put(const std::string& name, const std::string& bytes) { kv::test::WriteFile(dir_ / ("app/" + name), bytes); }
  std::string Compiled(const std::string& name) const {
    return kv::test::ReadFile(request_.project.folders.CompileFolder() + "/" + name);
  }
  std::vector<std::string> CompiledNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(request_.project.folders.CompileFolder()))
      names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. Sorted by byte, capitals come before small letters
    // and "QVRamQM60.dat" before "QVRamQM605A.dat", and the expected lists are written in that
    // order.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs the step; the output and debug lines it posted.
  bool Step(bool (*step)(CompileRun&), int row) {
    // The row has to be in the shared tables before the step runs, since the step function gets
    // nothing but the run.
    tables_->system.panelModel = row;
    CompileRun run(request_, events_, flags_);
    const bool ok = step(run);
    output_.clear();
    debug_.clear();
    // Draining the queue to its end keeps events of one step out of the next one's results. Kinds
    // other than output and debug lines are dropped.
    for (CompileEvent e; events_.TryTake(e);) {
      if (e.kind == CompileEventKind::OutputLine) output_.push_back(e.text);
      if (e.kind == CompileEventKind::DebugLog) debug_ += e.text + "\n";
    }
    return ok;
  }

  kv::test::TempDir dir_{"kv_model_files"};
  std::shared_ptr<project::ProjectTables> tables_ = std::make_shared<project::ProjectTables>();
  CompileRequest request_;
  CompileEventQueue events_;
  CompileFlags flags_;
  std::vector<std::string> output_;
  std::string debug_;
};

TEST_F(ModelFilesTest, TheTrailerIsTheMarkerAndTheCrcLowByteFirst) {
  // The CRC of "abc" is 0x5749, so 0x49 comes before 0x57.
  EXPECT_EQ(WithTrailer("abc").substr(3), std::string("QV\x49\x57", 4));
  Put("good.dat", WithTrailer("abc"));
  EXPECT_TRUE(VerifyImageTrailer((dir_ / "app/good.dat")));
  std::string changed = WithTrailer("abc");
  changed[1] = 'B';
  // Each entry breaks one condition. The last one keeps the right CRC bytes for "abc" and spoils
  // just the marker, so a check of the CRC alone would wrongly accept it.
  const std::pair<const char*, std::string> bad[] = {
      {"one byte changed", changed}, {"empty", ""}, {"under 4 bytes", "QV"}, {"no marker", "abcXV\x49\x57"}};
  for (const auto& [name, bytes] : bad) {
    SCOPED_TRACE(name);
    Put("bad.dat", bytes);
    EXPECT_FALSE(VerifyImageTrailer((dir_ / "app/bad.dat")));
  }
  EXPECT_FALSE(VerifyImageTrailer((dir_ / "app/missing.dat")));
}

TEST_F(ModelFilesTest, EachRowTakesItsImages) {
  // The copies get other names than their sources: row 0 reads dat/zikuQM85.dat and writes
  // QVRamQM01.dat. Row 2 takes one image from each of the two folders.
  struct Case {
    int row;
    std::vector<std::string> files;
  } cases[] = {
      {0, {"QVRamQM01.dat", "ziku.xbin"}},
      {2, {"QVRamQM60.dat", "QVRamQM605A.dat", "ziku.xbin"}},
      {30, {"QVRamQM935A.dat", "ziku.xbin"}},  // a second-generation image only
      {31, {"ziku.xbin"}},                     // neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // Without an empty folder, the QVRamQM01.dat of row 0 would still be listed when row 2 is
    // compared.
    fs::remove_all(request_.project.folders.CompileFolder());
    fs::create_directories(request_.project.folders.CompileFolder());
    ASSERT_TRUE(Step(CopyModelImages, c.row)) << debug_;
    EXPECT_EQ(CompiledNames(), c.files);
    EXPECT_TRUE(output_.empty());
  }
  // Row 31 ran last and left just the font, so row 30 is copied once more to compare contents,
  // trailer included.
  ASSERT_TRUE(Step(CopyModelImages, 30));
  EXPECT_EQ(Compiled("QVRamQM935A.dat"), WithTrailer("row 30")) << "copied as it is";
  EXPECT_EQ(Compiled("ziku.xbin"), "font");
}

TEST_F(ModelFilesTest, AMissingOrDamagedImageEndsTheStepWithItsNumber) {
  const std::string warning = "警告：固件驱动文件已损坏，请重新安装软件或联系工程师！ (请双击系统参数检查型号是否正确.)";
  std::string changed = WithTrailer("row 30");
  // Flipping one bit keeps the length and the marker, so only the CRC can reveal the change. The
  // case table keeps a pointer into this string, which therefore has to outlive it.
  changed[0] ^= 1;
  // The bracketed number tells the failure apart: 30 and 32 are a missing and a damaged
  // first-generation image, 33 and 35 the same for the second generation. A null `bytes` removes
  // the file, while "" leaves an empty one that opens but fails the trailer check.
  struct Case {
    const char* name;
    int row;
    std::string file;  // replaced, or removed when `bytes` is null
    const char* bytes;
    std::string output;
    std::string debug;  // a part of the debug log
  } cases[] = {
      {"font missing", 0, "dat/ziku.xbin", nullptr, "警告：系统字库文件已损坏，请重新安装软件或联系工程师！",
       "[2] 加载字库出错，错误代码：2, 请重新安装软件或联系技术支持！"},
      {"first-generation image missing", 0, "dat/zikuQM85.dat", nullptr, "[30] " + warning,
       "[30] 加载固件驱动出错，错误代码：2, 请重新安装软件或联系技术支持！"},
      {"first-generation image empty", 0, "dat/zikuQM85.dat", "", "[32] " + warning, "check hmi loader failed."},
      {"first-generation image of 3 bytes", 2, "dat/zikuQM83.dat", "QV1", "[32] " + warning, "check hmi loader failed."},
      {"second-generation image missing", 2, "dat2019/zikuQM835a.dat", nullptr, "[33] " + warning, "[33] 加载固件驱动"},
      {"second-generation image changed", 30, "dat2019/zikuQM1075a.dat", changed.c_str(), "[35] " + warning,
       "check hmi loader failed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the file that the previous case removed or overwrote, so each case has a single
    // fault.
    SetUp();
    fs::remove_all(request_.project.folders.CompileFolder());
    fs::create_directories(request_.project.folders.CompileFolder());
    if (c.bytes) Put(c.file, c.bytes);
    else fs::remove(dir_ / ("app/" + c.file));
    EXPECT_FALSE(Step(CopyModelImages, c.row));
    EXPECT_EQ(output_, std::vector<std::string>{c.output});
    EXPECT_NE(debug_.find(c.debug), std::string::npos) << debug_;
    // Complete files copied before the failure may stay; only names that begin with ".tmp" count
    // as half-copied.
    for (const std::string& name : CompiledNames()) EXPECT_NE(name.find(".tmp"), 0u) << "nothing half-copied";
  }
}

// A compile folder on a full or read-only disk is no damaged installation: the line names
// the file that could not be written and why.
TEST_F(ModelFilesTest, AFullOrReadOnlyDiskSaysWhatFailedAndWhy) {
  const std::string compile = request_.project.folders.CompileFolder();
  const auto line = [&](const char* file, const char* why) {
    return std::vector<std::string>{"写入编译文件失败：" + compile + "/" + file + "（" + why + "）"};
  };
  {
    kv::test::SmallDisk disk(compile, 64 * 1024);
    // Mounting needs rights the test may not have; if it fails, the permission check after this
    // block is used instead.
    if (disk.Mounted()) {
      ASSERT_TRUE(disk.Fill());
      EXPECT_FALSE(Step(CopyModelImages, 0));
      EXPECT_EQ(output_, line("ziku.xbin", "磁盘空间不足"));
      // 28 is ENOSPC, the system's error number for a full disk.
      EXPECT_NE(debug_.find("写入编译文件失败，错误代码：28"), std::string::npos) << debug_;
      EXPECT_EQ(CompiledNames(), std::vector<std::string>{"filler"}) << "nothing half-copied";
      // The filler has to go while the disk is still writable, and with space free again the next
      // failure can only come from the read-only state.
      fs::remove(fs::path(compile) / "filler");
      ASSERT_TRUE(disk.MakeReadOnly());
      EXPECT_FALSE(Step(CopyModelImages, 2));
      EXPECT_EQ(output_, line("ziku.xbin", "磁盘是只读的"));
      EXPECT_FALSE(Step(CopyLinkPrograms, 0));
      EXPECT_EQ(output_, line("com1Prog.bin", "磁盘是只读的"));
      return;
    }
  }
  // Without the right to mount, a folder no one may write stands in for a read-only disk
  // (root writes there all the same).
  if (::geteuid() == 0) GTEST_SKIP() << "no small disk can be mounted here";
  // Read and execute let the owner list and enter the folder but create nothing in it.
  fs::permissions(compile, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(Step(CopyModelImages, 0));
  EXPECT_EQ(output_, line("ziku.xbin", "没有写入权限"));
  // The checks above are EXPECT and not ASSERT, so this line is reached and the folder made
  // writable again even when one fails.
  fs::permissions(compile, fs::perms::owner_all);
}

TEST_F(ModelFilesTest, LinkProgramsFromDriverOrDriverF) {
  // The compile folder is not cleared between rows, so row 32 also shows that "Driver1" left by
  // row 31 is replaced by "DriverF1".
  for (int row : {0, 31, 32, 33}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(Step(CopyLinkPrograms, row)) << debug_;
    const std::string folder = row == 32 || row == 33 ? "DriverF" : "Driver";
    EXPECT_EQ(Compiled("com1Prog.bin"), folder + "1");
    EXPECT_EQ(Compiled("com2Prog.bin"), folder + "2");
  }
}

TEST_F(ModelFilesTest, AMissingProgramOrDeviceEndsTheStep) {
  fs::remove(dir_ / "app/Driver/FX_1.bin");
  EXPECT_FALSE(Step(CopyLinkPrograms, 0));
  const std::string source = (dir_ / "app/Driver/FX_1.bin");
  // The second output line is the path of the program that could not be read; nothing is reported
  // for COM2, because the step ends at the first failure.
  EXPECT_EQ(output_, (std::vector<std::string>{"生成COM1驱动程序失败，请联系技术支持！", source}));
  EXPECT_NE(debug_.find("生成COM1驱动程序失败！错误代码:2\r\n" + source + "\r\n"), std::string::npos) << debug_;

  // Restores FX_1.bin, so that COM1 succeeds and the failure comes from link 2.
  SetUp();
  // With no device entry there is no driver name to build a path from, so the output is one line
  // and the debug log names the maker and model numbers instead.
  request_.project.linkDevices[1] = {};
  tables_->links[1].deviceMaker = 40;
  tables_->links[1].deviceModel = 3;
  EXPECT_FALSE(Step(CopyLinkPrograms, 0));
  EXPECT_EQ(output_, std::vector<std::string>{"生成COM2驱动程序失败，请联系技术支持！"});
  EXPECT_NE(debug_.find("设备服务 40, 型号 3"), std::string::npos) << debug_;
}


// What the build puts into the program folder: every image a model row names, with a good
// trailer, and both link programs of every driver name of the device list in both folders.
TEST(ProgramFolder, HoldsTheImagesOfEveryRowAndTheLinkProgramsOfEveryDevice) {
  const fs::path app = KV_PROGRAM_DIR;
  EXPECT_GT(fs::file_size(app / "dat" / kFontImageName), 0u);
  for (int row = 0; row < transfer::kPanelModelCount; ++row) {
    SCOPED_TRACE(row);
    // An empty name marks a row without a first-generation image; below, a hardware code of 0 does
    // the same for the second generation.
    if (const std::string name = transfer::Source3AName(row); !name.empty()) {
      EXPECT_TRUE(VerifyImageTrailer((app / "dat" / name).string())) << name;
    }
    if (transfer::HardwareCode5A(row) != 0) {
      EXPECT_TRUE(VerifyImageTrailer((app / "dat2019" / transfer::Source5AName(row)).string()))
          << transfer::Source5AName(row);
    }
  }
  std::ifstream devices(std::string(KV_SOURCE_DIR) + "/editor/shell/devices/devices.txt");
  std::set<std::string> drivers;
  for (std::string line; std::getline(devices, line);) {
    if (line.empty() || line[0] == '#') continue;
    // The driver name is the text after the last tab. The set keeps it once, however many devices
    // share it.
    drivers.insert(line.substr(line.rfind('\t') + 1));
  }
  // Guards against a list that could not be opened or read, with which the loop below would pass
  // without checking anything.
  EXPECT_GT(drivers.size(), 10u);
  for (const std::string& driver : drivers)
    for (const char* folder : {"Driver", "DriverF"})
      for (const char* link : {"_1.bin", "_2.bin"}) {
        const fs::path program = app / folder / (driver + link);
        // Stops the test here if the program is missing, since `file_size` would throw on it.
        ASSERT_TRUE(fs::is_regular_file(program)) << program;
        // The bound is strict: 51199 bytes is the largest size accepted.
        EXPECT_LT(fs::file_size(program), 51200u) << "the panel's link program buffer";
      }
}

}  // namespace
}  // namespace kv::compiler::test
