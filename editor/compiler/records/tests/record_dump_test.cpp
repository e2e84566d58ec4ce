// The debug dump: one file per encoded record in the program folder's "IDBin", named by
// kind, screen and the encoding's number in the run; a dump that fails changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "editor/compiler/records/tests/record_fixture.h"
#include "tests/support/test_files.h"

namespace kv::compiler::test {
namespace {

namespace fs = std::filesystem;

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
  return names;
}

TEST(RecordDumpName, KindWordsAndNumbers) {
  EXPECT_EQ(RecordDumpName(1, 3, 12), "位按钮_P0003_I0001_0012.bin");
  EXPECT_EQ(RecordDumpName(4, 0, 1), "功能按钮_F0000_I0004_0001.bin");
  EXPECT_EQ(RecordDumpName(16, 120, 123456), "数值显示_P0120_I0016_123456.bin");
  EXPECT_EQ(RecordDumpName(5, 0, 1), "");
  EXPECT_EQ(RecordDumpName(79, 2, 7), "流动块_L0002_I0079_0007.bin");
}

// Of the kinds from 17 on only the ASCII display, the meter and the flow block are dumped;
// the others still count.
TEST_F(RecordTest, LaterKindsDumpOnlyAsciiDisplayMeterAndFlowBlock) {
  kv::test::TempDir temp("kv_dump");
  RecordDump dump(temp.path().string());
  for (int32_t kind : {17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 77, 78, 79, 80, 81})
    ASSERT_TRUE(Encode(kind, Lines{}, 4, 1, &dump).Ok()) << kind;
  const std::set<std::string> expected = {"ASC显示_P0004_I0017_0001.bin", "仪表_P0004_I0019_0002.bin",
                                          "流动块_L0004_I0079_0020.bin"};
  EXPECT_EQ(FilesIn(temp.path()), expected);
}

// Every encoding counts, also those of kinds without a record; only encoded kinds leave
// a file, and the twelfth encoding of the run lands under number 12.
TEST_F(RecordTest, TwelfthEncodingOfTheRun) {
  kv::test::TempDir program("kv_dump");
  SetProgramDirForTesting(program.path().string());
  RecordDump dump;
  EXPECT_EQ(dump.Folder(), (program.path() / "IDBin").string());
  SetProgramDirForTesting(KV_PROGRAM_DIR);  // the converters come from the build

  Lines lines{{65, "2"}, {66, "0"}};
  lines.Address(68, 0, 0, "LB", "3");
  const int32_t kinds[] = {5, 14, 18, 4, 0, 12, 50, 7, 1, 3, 2};
  for (int32_t kind : kinds) ASSERT_TRUE(Encode(kind, lines, 1, 0, &dump).Ok());
  EncodedPart part = Encode(1, lines, 3, 9, &dump);
  ASSERT_TRUE(part.Ok());
  const std::set<std::string> expected = {
      "位按钮_P0001_I0001_0009.bin",   "位按钮_P0003_I0001_0012.bin", "位指示灯_P0001_I0014_0002.bin",
      "功能按钮_F0001_I0004_0004.bin", "数字输入_P0001_I0012_0006.bin", "消息显示_P0001_I0007_0008.bin",
      "画面按钮_P0001_I0003_0010.bin", "字按钮_P0001_I0002_0011.bin"};
  EXPECT_EQ(FilesIn(program.path() / "IDBin"), expected);
  const std::string bytes = kv::test::ReadFile(program.path() / "IDBin" / "位按钮_P0003_I0001_0012.bin");
  ASSERT_EQ(bytes.size(), kPartRecordSize);
  PartRecord written{};
  std::memcpy(written.data(), bytes.data(), written.size());
  EXPECT_EQ(Differences(written, part.record), "");
}

TEST_F(RecordTest, FailedDumpChangesNothing) {
  kv::test::TempDir temp("kv_dump");
  kv::test::WriteFile(temp.path() / "IDBin", "a file where the folder should be");
  RecordDump blocked((temp.path() / "IDBin").string());
  Lines lines{{45, "3"}};
  EncodedPart dumped = Encode(4, lines, 0, 0, &blocked);
  EncodedPart plain = Encode(4, lines);
  EXPECT_TRUE(dumped.Ok());
  EXPECT_EQ(Differences(dumped.record, plain.record), "");
  EXPECT_EQ(FilesIn(temp.path()), std::set<std::string>{"IDBin"});
  EXPECT_FALSE(blocked.Write("x.bin", plain.record));
}

// A part that fails leaves no dump.
TEST_F(RecordTest, FailedPartIsNotDumped) {
  kv::test::TempDir temp("kv_dump");
  RecordDump dump(temp.path().string());
  EXPECT_FALSE(Encode(1, Lines{{65, "99999999999"}}, 0, 0, &dump).Ok());
  EXPECT_TRUE(FilesIn(temp.path()).empty());
}

}  // namespace
}  // namespace kv::compiler::test
