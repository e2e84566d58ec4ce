// The bounded reader and the transactional writer: what each refuses, and what a write
// keeps of the file it replaces. Hostile layouts (links in the file's place, in place of
// its folder or of a folder above it, FIFOs, folders, devices, huge sparse files, empty
// files, names with a newline) are rows of the tables below.
#include "common/file_io.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <set>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using kv::FileLinks;
using kv::FileStatus;
using kv::test::TempDir;

namespace {

const std::string kContent("abc\0def", 7);

std::string RegularFile(const TempDir& dir) {
  kv::test::WriteFile(dir / "a.bin", kContent);
  return dir / "a.bin";
}

// A file of 1.5 GB that takes no room on disk: only its length says how large it is.
void MakeSparseFile(const std::string& path) { ASSERT_TRUE(kv::test::MakeSparseFile(path)); }

struct ReadCase {
  const char* name;
  std::string (*make)(const TempDir& dir);  // the path to read
  size_t limit;
  FileLinks links;
  FileStatus status;
  std::string bytes;
};

const ReadCase kReadCases[] = {
    {"RegularFile", RegularFile, 100, FileLinks::kFollow, FileStatus::kOk, kContent},
    {"FileOfExactlyTheLimit", RegularFile, 7, FileLinks::kFollow, FileStatus::kOk, kContent},
    {"FileOverTheLimit", RegularFile, 6, FileLinks::kFollow, FileStatus::kTooLarge, ""},
    {"EmptyFile",
     [](const TempDir& dir) {
       kv::test::WriteFile(dir / "empty", "");
       return dir / "empty";
     },
     0, FileLinks::kFollow, FileStatus::kOk, ""},
    {"MissingFile", [](const TempDir& dir) { return dir / "none"; }, 100, FileLinks::kFollow, FileStatus::kMissing, ""},
    {"BelowAFile", [](const TempDir& dir) { return RegularFile(dir) + "/x"; }, 100, FileLinks::kFollow,
     FileStatus::kMissing, ""},
    {"Folder",
     [](const TempDir& dir) {
       fs::create_directory(dir / "sub");
       return dir / "sub";
     },
     100, FileLinks::kFollow, FileStatus::kNotRegular, ""},
    // A pipe without a writer would block an ordinary open for ever.
    {"Fifo",
     [](const TempDir& dir) {
       ::mkfifo((dir / "pipe").c_str(), 0600);
       return dir / "pipe";
     },
     100, FileLinks::kFollow, FileStatus::kNotRegular, ""},
    // A device that never ends would fill memory.
    {"Device", [](const TempDir&) { return std::string("/dev/zero"); }, 100, FileLinks::kFollow,
     FileStatus::kNotRegular, ""},
    {"SparseFileOfOneAndAHalfGigabytes",
     [](const TempDir& dir) {
       MakeSparseFile(dir / "huge");
       return dir / "huge";
     },
     kv::kDefaultReadLimit, FileLinks::kFollow, FileStatus::kTooLarge, ""},
    {"NameWithANewline",
     [](const TempDir& dir) {
       kv::test::WriteFile(dir / "two\nlines", kContent);
       return dir / "two\nlines";
     },
     100, FileLinks::kFollow, FileStatus::kOk, kContent},
    {"LinkToAFile",
     [](const TempDir& dir) {
       fs::create_symlink(RegularFile(dir), dir / "link");
       return dir / "link";
     },
     100, FileLinks::kFollow, FileStatus::kOk, kContent},
    {"LinkToAFileRefused",
     [](const TempDir& dir) {
       fs::create_symlink(RegularFile(dir), dir / "link");
       return dir / "link";
     },
     100, FileLinks::kRefuse, FileStatus::kLink, ""},
    {"LinkToADeviceRefused",
     [](const TempDir& dir) {
       fs::create_symlink("/dev/zero", dir / "zero");
       return dir / "zero";
     },
     100, FileLinks::kRefuse, FileStatus::kLink, ""},
    // The folders of a path the caller names are the caller's choice.
    {"LinkInAParentFolder",
     [](const TempDir& dir) {
       RegularFile(dir);
       fs::create_directory_symlink(dir.path(), dir / "up");
       return dir / "up/a.bin";
     },
     100, FileLinks::kRefuse, FileStatus::kOk, kContent},
};

class ReadFileTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFileTest, ReadsOnlyBoundedRegularFiles) {
  const ReadCase& c = GetParam();
  TempDir dir("kv_file_io");
  std::string path = c.make(dir);
  std::string text = "stale";
  EXPECT_EQ(kv::ReadFileBounded(path, text, c.limit, c.links), c.status);
  EXPECT_EQ(text, c.bytes);
  std::vector<uint8_t> bytes{1, 2};
  EXPECT_EQ(kv::ReadFileBounded(path, bytes, c.limit, c.links), c.status);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
  kv::FileBytes file;
  file.Resize(3);
  EXPECT_EQ(kv::ReadFileBounded(path, file, c.limit, c.links), c.status);
  EXPECT_EQ(file.view(), c.bytes);
  if (c.links == FileLinks::kFollow) {
    EXPECT_EQ(kv::ReadWholeFile(path, text, c.limit), c.status == FileStatus::kOk);
  }
  int fd = 7;
  uint64_t size = 99;
  EXPECT_EQ(kv::OpenFileBounded(path, c.limit, fd, size, c.links), c.status);
  if (c.status == FileStatus::kOk) {
    EXPECT_EQ(size, c.bytes.size());
    EXPECT_GE(fd, 0);
    ::close(fd);
  } else {
    EXPECT_EQ(fd, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadFileTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel's own files state a size of 0 and hold more: the read goes on past the stated
// size, under the limit still.
TEST(ReadFileTest, ReadsPastTheStatedSizeUnderTheLimit) {
  std::string text;
  ASSERT_EQ(kv::ReadFileBounded("/proc/self/status", text, kv::kDefaultReadLimit), FileStatus::kOk);
  EXPECT_EQ(text.rfind("Name:", 0), 0u) << text;
  EXPECT_EQ(text.back(), '\n');
  text = "stale";
  EXPECT_EQ(kv::ReadFileBounded("/proc/self/status", text, 16), FileStatus::kTooLarge);
  EXPECT_EQ(text, "");
  // Storage that is not cleared takes the bytes read past the stated size too.
  kv::FileBytes file;
  ASSERT_EQ(kv::ReadFileBounded("/proc/self/status", file, kv::kDefaultReadLimit), FileStatus::kOk);
  EXPECT_EQ(file.view().substr(0, 5), "Name:");
  EXPECT_EQ(file.view().back(), '\n');
  EXPECT_EQ(kv::ReadFileBounded("/proc/self/status", file, 16), FileStatus::kTooLarge);
  EXPECT_TRUE(file.empty());
}

TEST(FileStatusTest, EveryFailureHasItsOwnText) {
  const FileStatus failures[] = {FileStatus::kMissing,     FileStatus::kNotRegular, FileStatus::kTooLarge,
                                 FileStatus::kReadFailed,  FileStatus::kWriteFailed, FileStatus::kLink};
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

// One write into a prepared folder: the path written, the link rule, what it returns, and
// what the folder holds afterwards.
struct WriteCase {
  const char* name;
  std::string (*make)(const TempDir& dir);  // prepares the folder, returns the path
  FileLinks links;
  FileStatus status;
  const char* written;     // the file that must hold "new" afterwards ("" for none)
  const char* untouched;   // a file that must still hold "old" ("" for none)
  const char* linkStays;   // a link that must still be a link ("" for none)
};

std::string WithOld(const TempDir& dir, const char* name) {
  kv::test::WriteFile(dir / name, "old");
  return dir / name;
}

const WriteCase kWriteCases[] = {
    {"NewFile", [](const TempDir& dir) { return dir / "new.txt"; }, FileLinks::kRefuse, FileStatus::kOk, "new.txt", "", ""},
    {"ExistingFile", [](const TempDir& dir) { return WithOld(dir, "keep"); }, FileLinks::kRefuse, FileStatus::kOk, "keep",
     "", ""},
    // Nothing is written through a link someone left in the file's place, nor is it replaced.
    {"LinkRefused",
     [](const TempDir& dir) {
       fs::create_symlink(WithOld(dir, "victim"), dir / "target");
       return dir / "target";
     },
     FileLinks::kRefuse, FileStatus::kLink, "", "victim", "target"},
    // A user who saves a file reached through a link saves the file it names.
    {"LinkFollowedToItsFile",
     [](const TempDir& dir) {
       fs::create_symlink(WithOld(dir, "real"), dir / "target");
       return dir / "target";
     },
     FileLinks::kFollow, FileStatus::kOk, "real", "", "target"},
    {"ChainOfLinksFollowed",
     [](const TempDir& dir) {
       fs::create_directory(dir / "elsewhere");
       fs::create_symlink(WithOld(dir, "elsewhere/real"), dir / "elsewhere/middle");
       fs::create_symlink("elsewhere/middle", dir / "target");
       return dir / "target";
     },
     FileLinks::kFollow, FileStatus::kOk, "elsewhere/real", "", "elsewhere/middle"},
    {"DanglingLinkFollowedMakesItsFile",
     [](const TempDir& dir) {
       fs::create_symlink("made", dir / "target");
       return dir / "target";
     },
     FileLinks::kFollow, FileStatus::kOk, "made", "", "target"},
    {"LinkInAParentFolder",
     [](const TempDir& dir) {
       fs::create_directory(dir / "real");
       fs::create_directory_symlink(dir / "real", dir / "alias");
       return dir / "alias/file";
     },
     FileLinks::kRefuse, FileStatus::kOk, "real/file", "", "alias"},
    {"Folder",
     [](const TempDir& dir) {
       fs::create_directory(dir / "folder");
       return dir / "folder";
     },
     FileLinks::kFollow, FileStatus::kNotRegular, "", "", ""},
    {"Fifo",
     [](const TempDir& dir) {
       ::mkfifo((dir / "pipe").c_str(), 0600);
       return dir / "pipe";
     },
     FileLinks::kFollow, FileStatus::kNotRegular, "", "", ""},
    {"Device", [](const TempDir&) { return std::string("/dev/null"); }, FileLinks::kFollow, FileStatus::kNotRegular, "",
     "", ""},
    {"LinkToADevice",
     [](const TempDir& dir) {
       fs::create_symlink("/dev/null", dir / "null");
       return dir / "null";
     },
     FileLinks::kRefuse, FileStatus::kLink, "", "", "null"},
    {"MissingFolder", [](const TempDir& dir) { return dir / "missing/file"; }, FileLinks::kFollow,
     FileStatus::kWriteFailed, "", "", ""},
    {"EmptyName", [](const TempDir&) { return std::string(); }, FileLinks::kFollow, FileStatus::kWriteFailed, "", "", ""},
    {"NameWithANewline", [](const TempDir& dir) { return dir / "two\nlines"; }, FileLinks::kRefuse, FileStatus::kOk,
     "two\nlines", "", ""},
};

class WriteFileTest : public ::testing::TestWithParam<WriteCase> {};

// Synced or not, a write replaces the same files and leaves the others alone.
TEST_P(WriteFileTest, ReplacesOnlyWhatItMay) {
  const WriteCase& c = GetParam();
  for (const kv::FileSync sync : {kv::FileSync::kDurable, kv::FileSync::kCached}) {
    SCOPED_TRACE(sync == kv::FileSync::kDurable ? "durable" : "cached");
    TempDir dir("kv_file_io");
    const std::string path = c.make(dir);
    std::set<fs::path> before;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) before.insert(e.path());
    EXPECT_EQ(sync == kv::FileSync::kDurable ? kv::WriteFileReplacing(path, "new", c.links)
                                             : kv::WriteFileReplacing(path, "new", sync, c.links),
              c.status);
    if (*c.written) {
      EXPECT_EQ(kv::test::ReadFile(dir / c.written), "new");
    }
    if (*c.untouched) {
      EXPECT_EQ(kv::test::ReadFile(dir / c.untouched), "old");
    }
    if (*c.linkStays) {
      EXPECT_TRUE(fs::is_symlink(dir / c.linkStays));
    }
    // No temporary stays, and nothing but the written file is new.
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
      if (!before.count(e.path())) {
        EXPECT_EQ(e.path(), fs::path(dir / c.written));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFileTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A new file gets 0666 less the process's mask, as an ordinary open would give it.
TEST(WriteFilePermissionsTest, NewFileGetsTheOrdinaryPermissions) {
  const struct {
    mode_t umask;
    unsigned perms;
  } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {002, 0664}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.umask);
    TempDir dir("kv_file_io");
    mode_t mask = ::umask(c.umask);
    EXPECT_EQ(kv::WriteFileReplacing(dir / "new.txt", "hello"), FileStatus::kOk);
    const mode_t after = ::umask(mask);
    EXPECT_EQ(after, c.umask) << "the writer leaves the mask as it found it";
    EXPECT_EQ(kv::test::ReadFile(dir / "new.txt"), "hello");
    EXPECT_EQ(PermsOf(dir / "new.txt"), fs::perms(c.perms));
    EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file stays";
  }
}

TEST(WriteFilePermissionsTest, NewFileGetsTheAskedPermissionsWhateverTheUmask) {
  TempDir dir("kv_file_io");
  mode_t mask = ::umask(077);
  EXPECT_EQ(kv::WriteFileReplacing(dir / "public", "rule", 0644), FileStatus::kOk);
  kv::test::WriteFile(dir / "private", "old");
  fs::permissions(dir / "private", fs::perms(0600));
  EXPECT_EQ(kv::WriteFileReplacing(dir / "private", "new", 0644), FileStatus::kOk);
  ::umask(mask);
  EXPECT_EQ(PermsOf(dir / "public"), fs::perms(0644));
  EXPECT_EQ(PermsOf(dir / "private"), fs::perms(0600)) << "an existing file keeps its permissions";
}

// A replaced file keeps its mode: a private settings file stays private.
TEST(WriteFilePermissionsTest, ReplacedFileKeepsItsPermissions) {
  TempDir dir("kv_file_io");
  for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0755)}) {
    kv::test::WriteFile(dir / "keep", "old");
    fs::permissions(dir / "keep", mode);
    EXPECT_TRUE(kv::WriteFileAtomically(dir / "keep", "new", 3));
    EXPECT_EQ(kv::test::ReadFile(dir / "keep"), "new");
    EXPECT_EQ(PermsOf(dir / "keep"), mode);
  }
  EXPECT_EQ(EntriesIn(dir.path()), 1u) << "no temporary file stays";
}

// A save that was killed leaves its temporary; the next save of the same file removes it.
// A temporary that a save in progress holds (locked) and those of other files stay.
TEST(WriteFileTemporariesTest, NextSaveRemovesWhatAKilledSaveLeft) {
  TempDir dir("kv_file_io");
  kv::test::WriteFile(dir / "project.kvp", "old");
  kv::test::WriteFile(dir / "project.kvp.saving-Ab12Cd", "half of a killed save");
  kv::test::WriteFile(dir / "project.kvp.saving-Ef34Gh", "a save in progress");
  kv::test::WriteFile(dir / "other.kvp.saving-Ij56Kl", "another file's");
  kv::test::WriteFile(dir / "project.kvp.saving-toolongname", "not one of ours");
  const int busy = ::open((dir / "project.kvp.saving-Ef34Gh").c_str(), O_RDONLY);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);
  EXPECT_EQ(kv::WriteFileReplacing(dir / "project.kvp", "new"), FileStatus::kOk);
  ::close(busy);
  EXPECT_EQ(kv::test::ReadFile(dir / "project.kvp"), "new");
  EXPECT_FALSE(fs::exists(dir / "project.kvp.saving-Ab12Cd"));
  EXPECT_TRUE(fs::exists(dir / "project.kvp.saving-Ef34Gh"));
  EXPECT_TRUE(fs::exists(dir / "other.kvp.saving-Ij56Kl"));
  EXPECT_TRUE(fs::exists(dir / "project.kvp.saving-toolongname"));
  EXPECT_EQ(EntriesIn(dir.path()), 4u);
}

// A file written in pieces holds them all in order; pieces that give up, or a write that
// fails while the pieces go on, leave the old file and no temporary.
TEST(WriteFileInPiecesTest, AllPiecesOrTheOldFile) {
  TempDir dir("kv_file_io");
  const std::string path = dir / "project.kvp";
  kv::test::WriteFile(path, "old");
  auto three = [](const kv::FilePieceWriter& write) { return write("one ") && write("") && write("two three"); };
  EXPECT_EQ(kv::WriteFileReplacingInPieces(path, three), FileStatus::kOk);
  EXPECT_EQ(kv::test::ReadFile(path), "one two three");

  kv::test::WriteFile(path, "old");
  auto givesUp = [](const kv::FilePieceWriter& write) { return write("half") && false; };
  EXPECT_EQ(kv::WriteFileReplacingInPieces(path, givesUp), FileStatus::kWriteFailed);
  EXPECT_EQ(kv::test::ReadFile(path), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);

  // Files may not grow beyond 4 bytes here, so the second piece fails; the pieces go on
  // and say they are done.
  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  struct rlimit small = limit;
  small.rlim_cur = 4;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto ignoresFailure = [](const kv::FilePieceWriter& write) {
    write("fits");
    write("too long");
    return true;
  };
  const FileStatus status = kv::WriteFileReplacingInPieces(path, ignoresFailure);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  std::signal(SIGXFSZ, previous);
  EXPECT_EQ(status, FileStatus::kWriteFailed);
  EXPECT_EQ(kv::test::ReadFile(path), "old");
  EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// Names below a trusted folder, as an archive or an image names its files: nothing in the
// name may be a link, so nothing outside the folder is ever read or written.
struct BelowCase {
  const char* name;
  const char* relative;
  FileStatus read;   // what ReadFileBelow gives
  FileStatus write;  // what WriteFileBelow gives
  FileStatus folder; // what MakeFolderBelow gives
};

// The layout every row starts from: inside/ is the trusted folder; outside/victim must
// never change.
void MakeLayout(const TempDir& dir) {
  fs::create_directories(dir / "inside/sub");
  fs::create_directories(dir / "outside/deeper");
  kv::test::WriteFile(dir / "outside/victim", "old");
  kv::test::WriteFile(dir / "outside/deeper/a.bin", "old");
  kv::test::WriteFile(dir / "inside/sub/a.bin", kContent);
  kv::test::WriteFile(dir / "inside/sub/empty", "");
  kv::test::WriteFile(dir / "inside/sub/two\nlines", kContent);
  kv::test::WriteFile(dir / "inside/plain", "x");
  fs::create_symlink(dir / "outside/victim", dir / "inside/sub/link");
  fs::create_directory_symlink(dir / "outside", dir / "inside/linkdir");
  fs::create_symlink("/dev/null", dir / "inside/sub/null");
  ::mkfifo((dir / "inside/sub/pipe").c_str(), 0600);
  MakeSparseFile(dir / "inside/sub/huge");
}

const BelowCase kBelowCases[] = {
    {"PlainFile", "sub/a.bin", FileStatus::kOk, FileStatus::kOk, FileStatus::kNotRegular},
    {"ZeroBytes", "sub/empty", FileStatus::kOk, FileStatus::kOk, FileStatus::kNotRegular},
    {"NameWithANewline", "sub/two\nlines", FileStatus::kOk, FileStatus::kOk, FileStatus::kNotRegular},
    {"MissingFoldersAreMade", "new/deeper/file", FileStatus::kMissing, FileStatus::kOk, FileStatus::kOk},
    {"LinkInPlaceOfTheFile", "sub/link", FileStatus::kLink, FileStatus::kLink, FileStatus::kLink},
    {"LinkInPlaceOfTheFolder", "linkdir/victim", FileStatus::kLink, FileStatus::kLink, FileStatus::kLink},
    {"LinkInPlaceOfAParent", "linkdir/deeper/a.bin", FileStatus::kLink, FileStatus::kLink, FileStatus::kLink},
    {"LinkToADevice", "sub/null", FileStatus::kLink, FileStatus::kLink, FileStatus::kLink},
    {"Fifo", "sub/pipe", FileStatus::kNotRegular, FileStatus::kNotRegular, FileStatus::kNotRegular},
    {"FolderInPlaceOfTheFile", "sub", FileStatus::kNotRegular, FileStatus::kNotRegular, FileStatus::kOk},
    {"FileInPlaceOfAFolder", "plain/x", FileStatus::kNotRegular, FileStatus::kNotRegular, FileStatus::kNotRegular},
    {"SparseFileOfOneAndAHalfGigabytes", "sub/huge", FileStatus::kTooLarge, FileStatus::kOk, FileStatus::kNotRegular},
    {"ClimbsOut", "../outside/victim", FileStatus::kReadFailed, FileStatus::kWriteFailed, FileStatus::kWriteFailed},
    {"Rooted", "/outside/victim", FileStatus::kReadFailed, FileStatus::kWriteFailed, FileStatus::kWriteFailed},
    {"EmptyPart", "sub//a.bin", FileStatus::kReadFailed, FileStatus::kWriteFailed, FileStatus::kWriteFailed},
    {"EmptyName", "", FileStatus::kReadFailed, FileStatus::kWriteFailed, FileStatus::kWriteFailed},
};

class BelowTest : public ::testing::TestWithParam<BelowCase> {};

TEST_P(BelowTest, StaysInsideTheFolder) {
  const BelowCase& c = GetParam();
  {
    TempDir dir("kv_file_io");
    MakeLayout(dir);
    std::vector<uint8_t> bytes{1};
    EXPECT_EQ(kv::ReadFileBelow(dir / "inside", c.relative, bytes, kv::kDefaultReadLimit), c.read);
    if (c.read != FileStatus::kOk) {
      EXPECT_TRUE(bytes.empty());
    }
  }
  TempDir dir("kv_file_io");
  MakeLayout(dir);
  EXPECT_EQ(kv::WriteFileBelow(dir / "inside", c.relative, "new"), c.write);
  if (c.write == FileStatus::kOk) {
    EXPECT_EQ(kv::test::ReadFile(fs::path(dir / "inside") / c.relative), "new");
  }
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/victim"), "old");
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/deeper/a.bin"), "old");
  EXPECT_EQ(EntriesIn(dir / "outside"), 2u);
  EXPECT_TRUE(fs::is_symlink(dir / "inside/sub/link"));
  EXPECT_TRUE(fs::is_symlink(dir / "inside/linkdir"));
}

TEST_P(BelowTest, FolderIsMadeOnlyInsideTheFolder) {
  const BelowCase& c = GetParam();
  TempDir dir("kv_file_io");
  MakeLayout(dir);
  EXPECT_EQ(kv::MakeFolderBelow(dir / "inside", c.relative), c.folder);
  if (c.folder == FileStatus::kOk) {
    EXPECT_TRUE(fs::is_directory(fs::path(dir / "inside") / c.relative));
  }
  EXPECT_EQ(EntriesIn(dir / "outside"), 2u);
  EXPECT_EQ(EntriesIn(dir / "outside/deeper"), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BelowTest, ::testing::ValuesIn(kBelowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveFilesBelowTest, EmptiesTheFolderAndNothingElse) {
  TempDir dir("kv_file_io");
  MakeLayout(dir);
  kv::test::WriteFile(dir / "inside/sub/deeper/more", "x");
  EXPECT_EQ(kv::RemoveFilesBelow(dir.path(), "inside"), FileStatus::kOk);
  // Every file and link inside is gone, the folders stay; what the links named is intact.
  std::vector<std::string> left;
  for (const auto& e : fs::recursive_directory_iterator(dir / "inside")) left.push_back(e.path().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{dir / "inside/sub", dir / "inside/sub/deeper"}));
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/victim"), "old");
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/deeper/a.bin"), "old");
}

TEST(RemoveFolderBelowTest, TakesTheTreeButNothingALinkNames) {
  TempDir dir("kv_file_io");
  MakeLayout(dir);
  kv::test::WriteFile(dir / "inside/sub/deeper/more", "x");
  EXPECT_EQ(kv::RemoveFolderBelow(dir.path(), "inside"), FileStatus::kOk);
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "inside")));
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/victim"), "old");
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/deeper/a.bin"), "old");
}

TEST(RemoveFilesBelowTest, RefusesAFolderThatIsALinkOrMissing) {
  TempDir dir("kv_file_io");
  MakeLayout(dir);
  struct Case { const char* name; const char* relative; FileStatus status; } cases[] = {
      {"link in place of the folder", "inside/linkdir", FileStatus::kLink},
      {"link in place of a parent", "inside/linkdir/deeper", FileStatus::kLink},
      {"missing folder", "inside/none", FileStatus::kMissing},
      {"a file, not a folder", "inside/plain", FileStatus::kNotRegular},
      {"climbs out", "inside/../outside", FileStatus::kWriteFailed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kv::RemoveFilesBelow(dir.path(), c.relative), c.status) << c.name;
    EXPECT_EQ(kv::RemoveFolderBelow(dir.path(), c.relative), c.status) << c.name;
  }
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/victim"), "old");
  EXPECT_EQ(kv::test::ReadFile(dir / "outside/deeper/a.bin"), "old");
  EXPECT_TRUE(fs::exists(dir / "inside/sub/a.bin"));
}

}  // namespace
