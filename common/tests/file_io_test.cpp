// The bounded reader and the transactional writer: what each refuses, and what a write
// keeps of the file it replaces.
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <iterator>
#include <set>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using kv::FileStatus;

namespace {

struct ReadCase {
  const char* name;
  std::string (*make)(const kv::test::TempDir& dir);  // the path to read
  size_t limit;
  FileStatus status;
  std::string bytes;
};

std::string RegularFile(const kv::test::TempDir& dir) {
  kv::test::WriteFile(dir / "a.bin", std::string("abc\0def", 7));
  return dir / "a.bin";
}

const ReadCase kReadCases[] = {
    {"RegularFile", RegularFile, 100, FileStatus::kOk, std::string("abc\0def", 7)},
    {"FileOfExactlyTheLimit", RegularFile, 7, FileStatus::kOk, std::string("abc\0def", 7)},
    {"FileOverTheLimit", RegularFile, 6, FileStatus::kTooLarge, ""},
    {"EmptyFile",
     [](const kv::test::TempDir& dir) {
       kv::test::WriteFile(dir / "empty", "");
       return dir / "empty";
     },
     0, FileStatus::kOk, ""},
    {"MissingFile", [](const kv::test::TempDir& dir) { return dir / "none"; }, 100, FileStatus::kMissing, ""},
    {"BelowAFile", [](const kv::test::TempDir& dir) { return RegularFile(dir) + "/x"; }, 100, FileStatus::kMissing, ""},
    {"Folder",
     [](const kv::test::TempDir& dir) {
       fs::create_directory(dir / "sub");
       return dir / "sub";
     },
     100, FileStatus::kNotRegular, ""},
    // A pipe without a writer would block an ordinary open for ever.
    {"Fifo",
     [](const kv::test::TempDir& dir) {
       ::mkfifo((dir / "pipe").c_str(), 0600);
       return dir / "pipe";
     },
     100, FileStatus::kNotRegular, ""},
    // A device that never ends would fill memory.
    {"Device", [](const kv::test::TempDir&) { return std::string("/dev/zero"); }, 100, FileStatus::kNotRegular, ""},
    {"LinkToAFile",
     [](const kv::test::TempDir& dir) {
       fs::create_symlink(RegularFile(dir), dir / "link");
       return dir / "link";
     },
     100, FileStatus::kOk, std::string("abc\0def", 7)},
};

class ReadFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTest, ReadsOnlyBoundedRegularFiles) {
  const ReadCase& c = GetParam();
  kv::test::TempDir dir("kv_file_io");
  std::string path = c.make(dir);
  std::string text = "stale";
  EXPECT_EQ(kv::ReadFileBounded(path, text, c.limit), c.status);
  EXPECT_EQ(text, c.bytes);
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_EQ(kv::ReadFileBounded(path, bytes, c.limit), c.status);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  EXPECT_EQ(kv::ReadWholeFile(path, text, c.limit), c.status == FileStatus::kOk);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFileTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStatusTest, EveryFailureHasItsOwnText) {
  const FileStatus failures[] = {FileStatus::kMissing, FileStatus::kNotRegular, FileStatus::kTooLarge,
                                 FileStatus::kReadFailed, FileStatus::kWriteFailed};
  std::set<std::string> texts;
  for (FileStatus s : failures) texts.insert(kv::FileStatusText(s));
  EXPECT_EQ(texts.size(), std::size(failures));
  EXPECT_EQ(texts.count(""), 0u);
  EXPECT_STREQ(kv::FileStatusText(FileStatus::kOk), "");
}

fs::perms PermsOf(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

size_t EntriesIn(const fs::path& folder) {
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A new file gets 0666 less the process's mask, as an ordinary open would give it.
TEST(WriteFileTest, NewFileGetsTheOrdinaryPermissions) {
  const struct {
    mode_t umask;
    unsigned perms;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    kv::test::TempDir dir("kv_file_io");
    mode_t mask = ::umask(c.umask);
    EXPECT_EQ(kv::WriteFileReplacing(dir / "new.txt", "hello"), FileStatus::kOk);
    const mode_t after = ::umask(mask);
    EXPECT_EQ(after, c.umask) << "the writer leaves the mask as it found it";
    EXPECT_EQ(kv::test::ReadFile(dir / "new.txt"), "hello");
    EXPECT_EQ(PermsOf(dir / "new.txt"), fs::perms(c.perms));
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file stays";
  }
}

TEST(WriteFileTest, NewFileGetsTheAskedPermissionsWhateverTheUmask) {
  kv::test::TempDir dir("kv_file_io");
  mode_t mask = ::umask(077);
  EXPECT_EQ(kv::WriteFileReplacing(dir / "public", "rule", 0644), FileStatus::kOk);
  kv::test::WriteFile(dir / "private", "old");
  fs::permissions(dir / "private", fs::perms(0600));
  EXPECT_EQ(kv::WriteFileReplacing(dir / "private", "new", 0644), FileStatus::kOk);
  ::umask(mask);
  EXPECT_EQ(PermsOf(dir / "public"), fs::perms(0644));
  EXPECT_EQ(PermsOf(dir / "private"), fs::perms(0600)) << "an existing file keeps its permissions";
}

TEST(WriteFileTest, ReplacedFileKeepsItsPermissions) {
  kv::test::TempDir dir("kv_file_io");
  kv::test::WriteFile(dir / "keep", "old");
  fs::permissions(dir / "keep", fs::perms(0640));
  EXPECT_TRUE(kv::WriteFileAtomically(dir / "keep", "new", 3));
  EXPECT_EQ(kv::test::ReadFile(dir / "keep"), "new");
  EXPECT_EQ(PermsOf(dir / "keep"), fs::perms(0640));
}

// A link in the target's place is replaced by the new file; what it names stays as it was.
TEST(WriteFileTest, LinkIsReplacedNotWrittenThrough) {
  kv::test::TempDir dir("kv_file_io");
  kv::test::WriteFile(dir / "victim", "precious");
  fs::create_symlink(dir / "victim", dir / "target");
  EXPECT_EQ(kv::WriteFileReplacing(dir / "target", "written"), FileStatus::kOk);
  EXPECT_EQ(kv::test::ReadFile(dir / "victim"), "precious");
  EXPECT_FALSE(fs::is_symlink(dir / "target"));
  EXPECT_EQ(kv::test::ReadFile(dir / "target"), "written");
}

TEST(WriteFileTest, RefusalsLeaveEverythingAsItWas) {
  kv::test::TempDir dir("kv_file_io");
  fs::create_directory(dir / "folder");
  EXPECT_EQ(kv::WriteFileReplacing(dir / "folder", "x"), FileStatus::kNotRegular);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(kv::WriteFileReplacing(dir / "missing/file", "x"), FileStatus::kWriteFailed);
  EXPECT_EQ(kv::WriteFileReplacing("", "x"), FileStatus::kWriteFailed);
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

}  // namespace
