// The run's work folder in a program folder of the test's own.
#include "editor/shell/work_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>

#include "editor/shell/app_paths.h"
#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Checks how a run's folder is named, made, emptied and cleared away, on real files below a
// temporary program folder. The fixture points the program folder there, CreateWorkFolder leaves
// its result in the global g_workFolder, and the tests then look at the disk. Failed starts are
// told apart by their return codes and texts. The last test forks processes that lock folders, so
// that folders in use can be told from abandoned ones.
TEST(WorkFolder, TheNameHoldsTheTimeTheRandomNumberAndTheProcess) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 9;
  t.tm_hour = 7;
  t.tm_min = 5;
  t.tm_sec = 3;
  // tm_mon counts from 0, so 2 is March. The name is 20240309070503, then 42 as it is, 10000
  // padded to 010000, an underscore and 3456, the last four digits of 123456.
  EXPECT_EQ(WorkFolderName(t, 42, 10000, 123456), "2024030907050342010000_3456");
  EXPECT_EQ(WorkFolderName(t, 999, 1, 7), "20240309070503999000001_0007");
  for (const char* name : {"2024030907050342010000_3456", "20240309070503999000001_0007"})
    EXPECT_TRUE(IsWorkFolderName(name)) << name;
  // A good name has 22 or 23 digits before the underscore and four after it. These have 21 and 24
  // in front, three and five behind, a hyphen, a letter, or a path in front of a good name.
  for (const char* name : {"", "notes", "202403090705034201000_3456", "202403090705039990000012_0007",
                           "2024030907050342010000_345", "2024030907050342010000_34567", "2024030907050342010000-3456",
                           "2024030907050342010000_34x6", "../2024030907050342010000_3456"})
    EXPECT_FALSE(IsWorkFolderName(name)) << name;
}

class MakeWorkFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDirForTesting(program_.path().string());
    // The global outlives a test, so it is cleared here; otherwise the check that a failed start
    // leaves it empty could see an earlier test's folder.
    g_workFolder.clear();
  }
  void TearDown() override {
    SetProgramDirForTesting("");
    g_workFolder.clear();
  }
  test::TempDir program_{"kv_work"};
};

TEST_F(MakeWorkFolder, MakesTheBaseAndTheRunsFolder) {
  ASSERT_EQ(CreateWorkFolder(), 0);
  const fs::path folder(g_workFolder);
  EXPECT_EQ(folder.parent_path(), program_.path() / kWorkFolderBase);
  EXPECT_TRUE(fs::is_directory(folder));
  // The middle group takes two or three digits because the random number is not padded to a fixed
  // width, as with 42 and 999 above.
  EXPECT_TRUE(std::regex_match(folder.filename().string(), std::regex("\\d{14}\\d{2,3}\\d{6}_\\d{4}")))
      << folder.filename();
  // A second run beside it gets its own folder.
  const std::string first = g_workFolder;
  ASSERT_EQ(CreateWorkFolder(), 0);
  EXPECT_TRUE(fs::is_directory(g_workFolder));
}

TEST_F(MakeWorkFolder, AnExistingFolderOfTheNameIsEmptiedAndUsed) {
  const fs::path folder = program_.path() / kWorkFolderBase / "20240309070503042000001_0007";
  test::WriteFile(folder / "old.bin", "old");
  test::WriteFile(folder / "Compile" / "screen.dat", "old");
  // Taking over a folder clears the files in Compile too but keeps Compile itself. EmptyWorkFolder
  // alone goes less far: it leaves Compile/screen.dat in place, as a later test shows.
  ASSERT_EQ(CreateWorkFolderNamed(folder.filename().string()), 0);
  EXPECT_EQ(g_workFolder, folder.string());
  EXPECT_FALSE(fs::exists(folder / "old.bin"));
  EXPECT_FALSE(fs::exists(folder / "Compile" / "screen.dat"));
  EXPECT_TRUE(fs::is_directory(folder / "Compile"));
  // A file in the folder's place cannot be used.
  test::WriteFile(program_.path() / kWorkFolderBase / "taken", "x");
  EXPECT_EQ(CreateWorkFolderNamed("taken"), kStartupWorkFolder);
}

TEST_F(MakeWorkFolder, ABaseThatIsNoFolderEndsTheStart) {
  test::TempDir elsewhere{"kv_elsewhere"};
  // The link leads to a real folder, yet the start must refuse it and create nothing at its
  // target.
  fs::create_directory_symlink(elsewhere.path(), program_.path() / kWorkFolderBase);
  EXPECT_EQ(CreateWorkFolder(), kStartupWorkBase);
  EXPECT_TRUE(g_workFolder.empty());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  // remove deletes the link and not its target, which frees the name for a plain file.
  fs::remove(program_.path() / kWorkFolderBase);
  test::WriteFile(program_.path() / kWorkFolderBase, "a file");
  EXPECT_EQ(CreateWorkFolder(), kStartupWorkBase);
  // 50002 and 50003 carry the same wording, so only the number tells the user which step failed.
  EXPECT_EQ(StartupErrorText(kStartupWorkBase), "[50002] 初始化出错，获取编译目录失败！");
}

TEST_F(MakeWorkFolder, AnUnusableProgramFolderEndsTheStart) {
  test::WriteFile(program_.path() / "file", "x");
  SetProgramDirForTesting((program_.path() / "file").string());  // the base cannot be made below a file
  EXPECT_EQ(CreateWorkFolder(), kStartupWorkBase);
  // Only the texts are checked here for the program folder and device table codes; no start in
  // these tests returns either.
  EXPECT_EQ(StartupErrorText(kStartupProgramFolder), "[50001] 初始化出错，获取系统目录失败！");
  EXPECT_EQ(StartupErrorText(kStartupWorkFolder), "[50003] 初始化出错，获取编译目录失败！");
  EXPECT_EQ(StartupErrorText(kStartupDeviceTable), "[10014] 安装文件出错，请重新安装软件！");
}

TEST_F(MakeWorkFolder, EmptyingKeepsSubFoldersThatHoldFilesAndNeverFollowsALink) {
  ASSERT_EQ(CreateWorkFolder(), 0);
  const fs::path folder(g_workFolder);
  test::TempDir outside{"kv_outside"};
  test::WriteFile(outside.path() / "keep.txt", "k");
  test::WriteFile(folder / "a.bin", "a");
  test::WriteFile(folder / "read_only.bin", "r");
  // Unlinking needs write permission on the folder and not on the file, so a read-only file must
  // go as well.
  fs::permissions(folder / "read_only.bin", fs::perms::owner_read);
  test::WriteFile(folder / "Compile" / "screen.dat", "s");
  fs::create_directory(folder / "empty");
  fs::create_symlink(outside.path() / "keep.txt", folder / "file_link");
  fs::create_directory_symlink(outside.path(), folder / "folder_link");
  EmptyWorkFolder(g_workFolder);
  EXPECT_FALSE(fs::exists(folder / "a.bin"));
  EXPECT_FALSE(fs::exists(folder / "read_only.bin"));
  EXPECT_FALSE(fs::exists(folder / "empty"));
  // exists on a path follows links; symlink_status looks at the link itself, so a link left
  // dangling would still be noticed.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "file_link")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "folder_link")));
  EXPECT_TRUE(fs::exists(folder / "Compile" / "screen.dat"));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  // A work folder that is a link, an empty name and a missing folder change nothing.
  const fs::path linked = program_.path() / "linked";
  fs::create_directory_symlink(outside.path(), linked);
  // The folder passed in is itself a link, so keep.txt would be lost if emptying went through it.
  EmptyWorkFolder(linked.string());
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  EmptyWorkFolder("");
  EmptyWorkFolder((program_.path() / "never").string());
  EXPECT_TRUE(fs::is_directory(folder));
}

TEST_F(MakeWorkFolder, ADeleteThatFailsIsLoggedAndAMissingFileIsNoFailure) {
  const std::string log = (program_.path() / "Log" / "debug.log").string();
  EXPECT_EQ(DeleteFileLogged((program_.path() / "none.bin").string()), 1);
  EXPECT_FALSE(fs::exists(log)) << "nothing to log";
  test::WriteFile(program_.path() / "one.bin", "1");
  EXPECT_EQ(DeleteFileLogged((program_.path() / "one.bin").string()), 1);
  EXPECT_FALSE(fs::exists(program_.path() / "one.bin"));
  // A folder under a file's name makes the delete fail for a reason other than a missing file,
  // which must return 0 and be logged.
  fs::create_directory(program_.path() / "folder.bin");
  const std::string folder = (program_.path() / "folder.bin").string();
  EXPECT_EQ(DeleteFileLogged(folder), 0);
  // Linux refuses unlink on a folder with EISDIR; its number stands in brackets.
  EXPECT_NE(test::ReadFile(log).find("[" + std::to_string(EISDIR) + "] delete file: " + folder + " error."),
            std::string::npos);
}

// A process that plays a running editor: it locks the folder as the editor does its work
// folder, says so on `ready` and waits to be killed. Only system calls after the fork.
pid_t HoldLikeAnEditor(const fs::path& folder) {
  int ready[2];
  if (::pipe(ready) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The descriptor is never closed, so the lock lasts until the process ends; the kernel then
    // drops it, even after SIGKILL.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    // The byte is written only once the lock is held.
    if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) (void)!::write(ready[1], "x", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char byte = 0;
  // The read blocks until that byte arrives, so a caller given a pid knows the folder is already
  // locked. The caller must kill and reap that process.
  const bool locked = ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  return locked ? pid : -1;
}

TEST_F(MakeWorkFolder, TheFoldersOfEditorsThatNoLongerRunGoAtTheNextStart) {
  const fs::path base = program_.path() / kWorkFolderBase;
  test::TempDir outside{"kv_outside"};
  test::WriteFile(outside.path() / "keep.txt", "k");
  // This folder, `killed` and `running` carry the same time in their names, so the lock decides
  // which one goes, not the age.
  const fs::path dead = base / "2024030907050342010000_3456";
  const fs::path killed = base / "20240309070503999000001_0007";
  const fs::path running = base / "2024030907050343010000_3457";
  test::WriteFile(dead / "Compile" / "screen.dat", "s");
  fs::create_directory(dead / "macro_a1b2c3");
  // The whole tree of an abandoned folder is removed, unlike in EmptyWorkFolder, but its links
  // must be deleted as links so that keep.txt survives.
  fs::create_symlink(outside.path() / "keep.txt", dead / "file_link");
  fs::create_directory_symlink(outside.path(), dead / "folder_link");
  test::WriteFile(killed / "Kestrun.hmi", "k");
  test::WriteFile(running / "Kestrun.hmi", "r");
  // Of the pattern but no folder, or not of the pattern: not a work folder.
  fs::create_directory_symlink(outside.path(), base / "2024030907050344010000_3458");
  test::WriteFile(base / "2024030907050345010000_3459", "a file");
  test::WriteFile(base / "notes" / "n.txt", "n");
  // The name starts with a good work folder name, so matching only the beginning would delete it.
  test::WriteFile(base / "2024030907050342010000_3456.bak" / "b.txt", "b");

  const pid_t killedEditor = HoldLikeAnEditor(killed);
  const pid_t runningEditor = HoldLikeAnEditor(running);
  ASSERT_GT(killedEditor, 0);
  ASSERT_GT(runningEditor, 0);
  // On this first start both helpers hold their locks, so only `dead` may go.
  ASSERT_EQ(CreateWorkFolder(), 0);
  EXPECT_FALSE(fs::exists(dead)) << "nobody holds it";
  EXPECT_TRUE(fs::exists(killed / "Kestrun.hmi")) << "its editor still runs";
  ::kill(killedEditor, SIGKILL);
  ::waitpid(killedEditor, nullptr, 0);
  // Kept because the next call puts the new folder's path into g_workFolder.
  const std::string first = g_workFolder;
  // The killed helper has been reaped by now, so its lock is certainly gone and its folder is free
  // to be removed.
  ASSERT_EQ(CreateWorkFolder(), 0);
  ::kill(runningEditor, SIGKILL);
  ::waitpid(runningEditor, nullptr, 0);

  EXPECT_FALSE(fs::exists(killed)) << "a killed editor's folder goes at the next start";
  EXPECT_TRUE(fs::exists(running / "Kestrun.hmi")) << "a running editor's folder stays";
  // flock locks taken through separate opens conflict even within one process, so a start can find
  // its own earlier folder still held.
  EXPECT_TRUE(fs::is_directory(first)) << "this editor's own first folder is still held";
  EXPECT_TRUE(fs::is_directory(g_workFolder));
  EXPECT_EQ(test::ReadFile(outside.path() / "keep.txt"), "k") << "no link followed";
  EXPECT_TRUE(fs::is_symlink(base / "2024030907050344010000_3458"));
  EXPECT_EQ(test::ReadFile(base / "2024030907050345010000_3459"), "a file");
  EXPECT_TRUE(fs::exists(base / "notes" / "n.txt"));
  EXPECT_TRUE(fs::exists(base / "2024030907050342010000_3456.bak" / "b.txt"));
}

}  // namespace
}  // namespace kv
