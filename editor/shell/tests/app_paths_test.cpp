// Program paths, path texts, and copying and deleting folders inside a program folder of
// the test's own.
#include "editor/shell/app_paths.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Checks the path helpers on real files inside a temporary folder that the fixture makes the
// program directory, because the helpers build their paths from it and deletion is confined to it.
// The copy and delete tests build a small tree with Touch, run a helper, and then compare both its
// result and what is left on disk. Log reads the debug log, where the helpers note refusals and
// links they left out. The functions that only take path texts apart need no files and are tested
// without the fixture.
class Paths : public ::testing::Test {
 protected:
  void SetUp() override { SetProgramDirForTesting(program_.path().string()); }
  void TearDown() override { SetProgramDirForTesting(""); }
  std::string P(const std::string& relative) const { return (program_.path() / relative).string(); }
  // Tests pass nested names without making the folders first, so they rely on WriteFile to create
  // missing parents.
  void Touch(const std::string& relative, const std::string& text = "x") { test::WriteFile(P(relative), text); }
  std::string Log() const { return test::ReadFile(program_.path() / "Log" / "debug.log"); }

  // As a member it exists before SetUp and is destroyed after TearDown, so the program directory
  // never names a folder that is already gone.
  test::TempDir program_{"kv_paths"};
};

TEST_F(Paths, FilesBesideTheEditor) {
  const std::string dir = program_.path().string();
  EXPECT_EQ(GetAppDirectory(), dir);
  EXPECT_EQ(GetHelpFilePath(), dir + "/Kestrun.chm");
  EXPECT_EQ(GetPartTemplatePath(12), dir + "/Default/12.dll");
  EXPECT_EQ(GetPartGalleryPath(), dir + "/Default/qvpp.dll");
  EXPECT_EQ(GetVerticalLibraryPath(), dir + "/RQVertical.dll");
  EXPECT_EQ(GetGraphLibraryPath(), dir + "/RQGraph.dll");
  EXPECT_EQ(GetSystemDirectoryPath(), "");
  EXPECT_EQ(IsWow64(), 0);
  EXPECT_EQ(CheckWebAddress("https://example.org"), 1);
  EXPECT_EQ(CheckWebAddress(""), 0);
  g_debugMode = 1;
  EXPECT_EQ(GetDebugMode(), 1);
  // The mode is a global, so it is put back for the tests that run later in this process.
  g_debugMode = 0;
}

TEST(PathText, NamesTitlesAndFoldersWithEitherSeparator) {
  // The last separator of either kind ends the folder, and the title stops at the first dot of the
  // name: "pump.old.dll" gives "pump". A path without a separator has an empty folder.
  struct Case {
    std::string path, name, title, folder;
  } cases[] = {
      {"D:\\a\\b.dll", "b.dll", "b", "D:\\a"},
      {"b.dll", "b.dll", "b", ""},
      {"\\\\server\\share\\c.qvhmi", "c.qvhmi", "c", "\\\\server\\share"},
      {"D:\\x\\pump.old.dll", "pump.old.dll", "pump", "D:\\x"},
      {"D:\\x\\readme", "readme", "readme", "D:\\x"},
      {"/home/工程/泵站.qvhmi", "泵站.qvhmi", "泵站", "/home/工程"},
      {"/srv\\mixed/name.tar.gz", "name.tar.gz", "name", "/srv\\mixed"},
      {"folder/", "", "", "folder"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetFileNameFromPath(c.path), c.name) << c.path;
    EXPECT_EQ(GetFileTitleFromPath(c.path), c.title) << c.path;
    EXPECT_EQ(GetDirectoryFromPath(c.path), c.folder) << c.path;
  }
  // Folders and titles come from the first 259 bytes only.
  const std::string deep = "/" + std::string(270, 'a') + "/file.txt";
  // The first 259 bytes are the slash and 258 letters. The only separator left is at position 0
  // with nothing before it, so the folder is empty and the title is the 258 letters.
  EXPECT_EQ(GetDirectoryFromPath(deep), "");
  EXPECT_EQ(GetFileTitleFromPath(deep).size(), 258u);
}

TEST_F(Paths, CopyDirectoryCopiesTreesAndKeepsPermissions) {
  Touch("USB/driver.rules", "rule");
  Touch("USB/bin/Faldrin", "#!/bin/sh\n");
  ::chmod(P("USB/bin/Faldrin").c_str(), 0755);
  // The destination already exists with an older file, so the copy has to merge into the folder
  // and overwrite.
  Touch("copy/driver.rules", "old");
  EXPECT_EQ(CopyDirectory(P("USB"), P("copy")), 1);
  EXPECT_EQ(test::ReadFile(P("copy/driver.rules")), "rule");
  EXPECT_EQ(test::ReadFile(P("copy/bin/Faldrin")), "#!/bin/sh\n");
  struct stat st{};
  ASSERT_EQ(::stat(P("copy/bin/Faldrin").c_str(), &st), 0);
  // The mask leaves just the permission bits; the execute bits must survive or the copied program
  // could not be started.
  EXPECT_EQ(st.st_mode & 0777, 0755u);

  // The destination's parent must exist; nothing is copied otherwise.
  EXPECT_EQ(CopyDirectory(P("USB"), P("missing/parent/copy")), 0);
  EXPECT_FALSE(fs::exists(P("missing")));
  EXPECT_NE(Log().find("cannot make"), std::string::npos);
  // An empty folder copies nothing.
  fs::create_directory(P("empty"));
  // The result is 0 as for a failed copy, so a caller cannot tell an empty source from an error by
  // it.
  EXPECT_EQ(CopyDirectory(P("empty"), P("empty2")), 0);
}

TEST_F(Paths, CopyDirectoryLeavesLinksOut) {
  test::TempDir outside{"kv_outside"};
  test::WriteFile(outside.path() / "secret", "s");
  Touch("src/a.txt");
  fs::create_symlink(outside.path() / "secret", P("src/link"));
  fs::create_directory_symlink(outside.path(), P("src/dirlink"));
  // Links that are left out do not turn the copy into a failure.
  EXPECT_EQ(CopyDirectory(P("src"), P("dst")), 1);
  EXPECT_TRUE(fs::exists(P("dst/a.txt")));
  // symlink_status looks at the entry itself; plain exists would follow a link and miss one whose
  // target is gone.
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("dst/link"))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("dst/dirlink"))));
  EXPECT_NE(Log().find("link left out"), std::string::npos);
}

TEST_F(Paths, DeleteDirectoryEmptiesOrRemovesTrees) {
  // Flag 0 deletes the files and keeps the folders; flag 1 removes the folders too. The tree is
  // written again for each flag.
  for (int flag : {0, 1}) {
    Touch("Kestrun/run/a.bin");
    Touch("Kestrun/run/sub/b.bin");
    EXPECT_EQ(DeleteDirectory(P("Kestrun/run"), flag), 1) << flag;
    EXPECT_FALSE(fs::exists(P("Kestrun/run/a.bin")));
    EXPECT_FALSE(fs::exists(P("Kestrun/run/sub/b.bin")));
    EXPECT_EQ(fs::exists(P("Kestrun/run/sub")), flag == 0) << flag;
    EXPECT_EQ(fs::exists(P("Kestrun/run")), flag == 0) << flag;
  }
  // A folder that does not exist counts as deleted, so the result is 1.
  EXPECT_EQ(DeleteDirectory(P("Kestrun/never"), 1), 1);  // nothing to delete
  EXPECT_EQ(DeleteDirectory(P("Kestrun") + "\\", 1), 1);  // the system's separator
  EXPECT_FALSE(fs::exists(P("Kestrun")));
}

TEST_F(Paths, DeleteDirectoryNeverLeavesTheProgramFolderNorFollowsLinks) {
  test::TempDir outside{"kv_outside"};
  // This file must survive every call below; it shows whether a deletion went through a link.
  test::WriteFile(outside.path() / "keep.txt", "k");
  Touch("work/file");
  fs::create_directory_symlink(outside.path(), P("work/into_outside"));
  fs::create_directory_symlink(outside.path(), P("linked_work"));
  struct Case {
    const char* name;
    // "work/../.." begins with the program folder's path but leads to its parent, so comparing the
    // start of the text would not be enough. A "/" after a link's name makes the system follow the
    // link, which is why that form has a row of its own.
    std::string folder;
  } refused[] = {
      {"empty", ""},
      {"root", "/"},
      {"the program folder itself", program_.path().string()},
      {"outside", outside.path().string()},
      {"outside through ..", P("work/../..")},
      {"a folder that is a link", P("linked_work")},
      {"through a link", P("linked_work/")},
  };
  for (const Case& c : refused) EXPECT_EQ(DeleteDirectory(c.folder, 1), 0) << c.name;
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  // A link inside is deleted as a link.
  EXPECT_EQ(DeleteDirectory(P("work"), 1), 1);
  EXPECT_FALSE(fs::exists(P("work")));
  EXPECT_TRUE(fs::exists(outside.path() / "keep.txt"));
  EXPECT_NE(Log().find("refused"), std::string::npos);
}

TEST_F(Paths, DeleteFilesWithSuffixSparesFolders) {
  for (const char* name : {"macro/a.bin", "macro/B.BIN", "macro/.bin", "macro/a.bin.txt", "macro/sub.bin/c.bin",
                           "macro/sub/d.bin", "macro/makefile"})
    Touch(name);
  fs::create_symlink(P("macro/a.bin.txt"), P("macro/link.bin"));
  // The suffix is matched without regard to case (B.BIN), and a name that is nothing but the
  // suffix counts. Subfolders are not entered, nor removed when their own name matches. For
  // link.bin the link goes and its target a.bin.txt stays.
  DeleteFilesWithSuffix(".bin", P("macro"));
  for (const char* gone : {"macro/a.bin", "macro/B.BIN", "macro/.bin"}) EXPECT_FALSE(fs::exists(P(gone))) << gone;
  EXPECT_FALSE(fs::exists(fs::symlink_status(P("macro/link.bin"))));
  for (const char* kept : {"macro/a.bin.txt", "macro/sub.bin/c.bin", "macro/sub/d.bin", "macro/makefile"})
    EXPECT_TRUE(fs::exists(P(kept))) << kept;
  // The suffix is compared as plain text and needs no dot, so a full file name works too.
  DeleteFilesWithSuffix("makefile", P("macro"));
  EXPECT_FALSE(fs::exists(P("macro/makefile")));
  DeleteFilesWithSuffix(".bin", P("no such folder"));  // nothing happens
}

TEST_F(Paths, IsFileLockedByOpenAndAdvisoryLock) {
  Touch("free.txt");
  Touch("readonly.txt");
  ::chmod(P("readonly.txt").c_str(), 0444);
  EXPECT_FALSE(IsFileLocked(P("free.txt")));
  // A file that cannot be opened counts as locked, even when it does not exist.
  EXPECT_TRUE(IsFileLocked(P("missing.txt")));
  EXPECT_EQ(IsFileLocked(P("readonly.txt")), ::geteuid() != 0);  // root opens it anyway
  EXPECT_FALSE(IsFileLocked(program_.path().string()));          // a folder is opened too

  // Another process holds the file under an advisory lock until it is ended.
  int ready[2];
  // The child writes one byte after its attempt to take the lock, and the parent's read waits for
  // it, so the check below does not depend on timing.
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The child opens the file itself, because flock ties the lock to that open file and not to
    // the path.
    const int fd = ::open(P("free.txt").c_str(), O_RDWR);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &ok, 1);
    ::pause();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_TRUE(IsFileLocked(P("free.txt")));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // The lock ends with the process that held it; waiting for the killed child first makes sure
  // that it is gone by now.
  EXPECT_FALSE(IsFileLocked(P("free.txt")));
}

}  // namespace
}  // namespace kv
