// The compiled archive and the project backup.
#include "compiler/compiled_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "common/file_io.h"
#include "common/zip_archive.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;

// The right-hand names show the rule: the name is lower-cased and put under "Compile/", and an
// empty result means the file stays out of the archive. A picture suffix counts wherever it stands
// and in either case, so "Sheet.JPG.dat" is refused although it ends in .dat.
TEST(CompiledArchive, EntryNames) {
  const struct {
    const char* file;
    const char* entry;
  } cases[] = {
      {"3_Page.ypg", "Compile/3_page.ypg"},
      {"WriteControlPara.dat", "Compile/writecontrolpara.dat"},
      {"3_0.jpg", ""},
      {"bmpTmp.bmp", ""},
      {"Sheet.JPG.dat", ""},
      {"a.BMP", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CompiledEntryName(c.file), c.entry) << c.file;
}

// Each test gets a compile folder of its own with two files that are packed, three that the name
// rule leaves out and one in a sub-folder. Tests that count or list entries rely on exactly those
// two.
class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folders.workFolder = work.path().string();
    fs::create_directories(folders.CompileFolder() + "/sub");
    Put("3_Page.ypg", "page three");
    Put("WriteControlPara.dat", std::string(25600, '\x07'));
    Put("3_0.jpg", "picture");
    Put("bmpTmp.bmp", "bitmap");
    Put("Sheet.JPG.dat", "left out too");
    Put("sub/inner.dat", "sub-folders are not packed");
  }
  void Put(const std::string& name, const std::string& bytes) {
    kv::test::WriteFile(folders.CompileFolder() + "/" + name, bytes);
  }
  // The archive lies in the work folder, beside the compile folder and not inside it, so a second
  // pack does not meet the first one's output among its input.
  std::string Archive() const { return folders.workFolder + "/Kestrun.hmi"; }

  // Declared before `folders` and built before SetUp runs, which takes the work folder's path from
  // it.
  kv::test::TempDir work{"kv_archive"};
  CompileFolders folders;
};

TEST_F(ArchiveTest, PacksTheCompileFolderSortedAndEncrypted) {
  const PackResult r = PackCompiledProject(folders, "secret");
  ASSERT_TRUE(r.ok) << r.detail;
  ZipReader zip;
  // Opening succeeds with any password, as the `wrong` reader below shows; the password is tested
  // only when an entry is extracted.
  ASSERT_EQ(zip.OpenFile(Archive(), "secret"), ZipError::Ok);
  std::vector<std::string> names;
  for (const auto& e : zip.Entries()) {
    names.push_back(e.name);
    EXPECT_TRUE(e.encrypted) << e.name;
  }
  // Comparing whole vectors checks the order as well as the set: "3_page.ypg" sorts before
  // "writecontrolpara.dat", and the pictures and sub/inner.dat are absent.
  EXPECT_EQ(names, (std::vector<std::string>{"Compile/3_page.ypg", "Compile/writecontrolpara.dat"}));
  std::vector<uint8_t> bytes;
  ASSERT_EQ(zip.Extract("Compile/3_page.ypg", bytes), ZipError::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "page three");
  ZipReader wrong;
  ASSERT_EQ(wrong.OpenFile(Archive(), "other"), ZipError::Ok);
  EXPECT_EQ(wrong.Extract("Compile/writecontrolpara.dat", bytes), ZipError::WrongPassword);
}

// The program's own files (the panel font, a model image, a link program) are deflated
// once into the user's cache folder; the project's files are not kept there. A compile
// with the cache warm packs the same entries.
TEST_F(ArchiveTest, ProgramFilesAreDeflatedOnceIntoTheUserCache) {
  kv::test::TempDir user("kv_archive_cache");
  const char* old = std::getenv("XDG_CACHE_HOME");
  // The value is copied because setenv may invalidate the pointer that getenv returned, and it is
  // needed again at the end of the test.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("XDG_CACHE_HOME", user.path().c_str(), 1);
  // These three names are the ones expected in the cache; the two packable files from SetUp serve
  // as the project's own, which must not appear there.
  Put("ziku.xbin", std::string(300000, 'f') + "font");
  Put("QVRam63.dat", std::string(200000, 'm') + "model");
  Put("com1Prog.bin", std::string(100000, 'c') + "link");
  // Packs anew on each call and reads the whole archive back. The checks inside are EXPECT because
  // an ASSERT returns without a value, which a lambda with a result cannot do.
  const auto entries = [&] {
    EXPECT_TRUE(PackCompiledProject(folders, "pw").ok);
    ZipReader zip;
    EXPECT_EQ(zip.OpenFile(Archive(), "pw"), ZipError::Ok);
    std::vector<std::tuple<std::string, uint64_t, uint32_t, std::vector<uint8_t>>> all;
    for (const auto& e : zip.Entries()) {
      std::vector<uint8_t> bytes;
      EXPECT_EQ(zip.Extract(e.name, bytes), ZipError::Ok);
      // The compressed size is part of the comparison, so a warm cache that yielded the right
      // contents from a different deflated stream length would still fail.
      all.emplace_back(e.name, e.compressedSize, e.crc, bytes);
    }
    return all;
  };
  const auto cold = entries();
  const fs::path cache = user.path() / "Kestrun" / "deflated";
  // Counted after the first pack: 3 files for the three program files, while 3_Page.ypg and
  // WriteControlPara.dat, packed in the same run, left none.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 3);
  EXPECT_EQ(entries(), cold);
  // Two files from SetUp and three program files make 5, which also rules out two equal but empty
  // results above.
  EXPECT_EQ(cold.size(), 5u);
  // An unset variable and an empty one are different states, so each is put back in its own way.
  // The checks above are EXPECT, which do not leave the test, so this restore is reached even
  // after one fails.
  if (old != nullptr) ::setenv("XDG_CACHE_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CACHE_HOME");
}

TEST_F(ArchiveTest, AFailedArchiveLeavesTheOlderOneAndSaysSo) {
  ASSERT_TRUE(PackCompiledProject(folders, "pw").ok);
  const std::string before = kv::test::ReadFile(Archive());
  // The rename at the end fails over a folder of the archive's name: nothing half-written.
  CompileFolders blocked = folders;
  blocked.workFolder = (work.path() / "blocked").string();
  fs::create_directories(blocked.CompileFolder());
  // A file cannot be renamed over a folder, so the pack gets as far as its last step and fails
  // there.
  fs::create_directories(blocked.workFolder + "/Kestrun.hmi");
  kv::test::WriteFile(blocked.CompileFolder() + "/a.dat", "a");
  PackResult r = PackCompiledProject(blocked, "pw");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "[81009] 生成数据文件失败！");
  EXPECT_TRUE(fs::is_directory(blocked.workFolder + "/Kestrun.hmi"));
  // A missing work folder.
  blocked.workFolder = (work.path() / "missing").string();
  r = PackCompiledProject(blocked, "pw");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.message, "[81009] 生成数据文件失败！");
  // Archive() still follows `folders`, not `blocked`, so this is the good archive from the first
  // pack, unchanged by either failure.
  EXPECT_EQ(kv::test::ReadFile(Archive()), before);
}

// The work folder and its compile folder are the editor's own: a link in place of either,
// or of a file in the compile folder, fails the pack, and no byte of the user's files it
// names enters an archive (nor is an archive written among them).
TEST_F(ArchiveTest, LinksInTheWorkFoldersFailThePackAndPackNothingOfWhatTheyName) {
  const std::string user = (work.path() / "user").string();
  fs::create_directories(user);
  kv::test::WriteFile(user + "/private.dat", "the user's own bytes");
  const struct {
    const char* name;
    std::function<void(const CompileFolders&)> plant;
    bool namesTheLink = true;  // false: the user's folder holds no "Compile" to list
  } cases[] = {
      {"a file of the compile folder",
       [&](const CompileFolders& f) {
         fs::create_directories(f.CompileFolder());
         kv::test::WriteFile(f.CompileFolder() + "/a.dat", "a");
         // The link has a name the packer would accept and a target that can be read, so nothing
         // but the link check keeps the user's bytes out.
         fs::create_symlink(user + "/private.dat", f.CompileFolder() + "/secret.dat");
       }},
      {"the compile folder",
       [&](const CompileFolders& f) {
         fs::create_directories(f.workFolder);
         fs::create_directory_symlink(user, f.CompileFolder());
       }},
      {"the work folder", [&](const CompileFolders& f) { fs::create_directory_symlink(user, f.workFolder); }, false},
  };
  int i = 0;
  for (const auto& c : cases) {
    CompileFolders f;
    // A fresh path for each case (case0, case1, case2) that does not exist yet: the last case puts
    // its link at this very path, which would fail if a folder were already there.
    f.workFolder = (work.path() / ("case" + std::to_string(i++))).string();
    c.plant(f);
    const PackResult r = PackCompiledProject(f, "pw");
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.message, kArchiveFailedText) << c.name;
    if (c.namesTheLink) {
      EXPECT_NE(r.detail.find(kv::FileStatusText(kv::FileStatus::kLink)), std::string::npos) << c.name << ": " << r.detail;
    }
    // For the linked work folder this path leads through the link into the user's folder, so it
    // also shows that no archive was written there.
    EXPECT_FALSE(fs::exists(f.workFolder + "/Kestrun.hmi")) << c.name;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(user)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"private.dat"}) << c.name;
    EXPECT_EQ(kv::test::ReadFile(user + "/private.dat"), "the user's own bytes") << c.name;
  }
}

// The suffix is dropped in any case and anywhere in the path, folders included:
// "/home/Work.qvhmi/a.QvHmi.old.qvhmi" loses three and becomes "/home/Work/a.old" before ".zip" is
// added.
TEST(ProjectBackup, PathKeepsItsCaseAndDropsEveryProjectSuffix) {
  const struct {
    const char* project;
    const char* backup;
  } cases[] = {
      {"/home/a/Test.QVHMI", "/home/a/Test.zip"},
      {"/home/a/Line1.qvhmi", "/home/a/Line1.zip"},
      {"/home/Work.qvhmi/a.QvHmi.old.qvhmi", "/home/Work/a.old.zip"},
      {"/home/a/plain", "/home/a/plain.zip"},
  };
  for (const auto& c : cases) EXPECT_EQ(BackupPathFor(c.project), c.backup) << c.project;
}

TEST(ProjectBackup, OneUnencryptedEntryReplacingTheOlderBackupOnlyWhenComplete) {
  kv::test::TempDir dir("kv_backup");
  const std::string project = dir / "Line1.QVHMI";
  kv::test::WriteFile(project, "project bytes");
  // Plain text and no zip, so opening the file below succeeds only if the backup really replaced
  // it.
  kv::test::WriteFile(dir / "Line1.zip", "an older backup");
  std::string debug;
  ASSERT_EQ(BackupProjectToZip(project, &debug), 1) << debug;
  ZipReader zip;
  ASSERT_EQ(zip.OpenFile(dir / "Line1.zip"), ZipError::Ok);
  ASSERT_EQ(zip.Entries().size(), 1u);
  // The entry has a fixed name that does not follow the project's, here Line1.
  EXPECT_EQ(zip.Entries()[0].name, "工程自动备份.qvhmi");
  EXPECT_FALSE(zip.Entries()[0].encrypted);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(zip.Extract(size_t(0), bytes), ZipError::Ok);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "project bytes");

  // A project that cannot be read: 0, the numbered text, the backup as it was.
  const std::string kept = kv::test::ReadFile(dir / "Line1.zip");
  EXPECT_EQ(BackupProjectToZip(dir / "Gone.qvhmi", &debug), 0);
  EXPECT_TRUE(debug.starts_with("[91000] 生成备份数据文件失败！")) << debug;
  // The project can be read this time, but a folder stands where its backup belongs, so the
  // failure comes from the writing side.
  fs::create_directories(dir / "Blocked.zip");
  kv::test::WriteFile(dir / "Blocked.qvhmi", "x");
  EXPECT_EQ(BackupProjectToZip(dir / "Blocked.qvhmi"), 0);
  EXPECT_EQ(kv::test::ReadFile(dir / "Line1.zip"), kept);
}

}  // namespace
}  // namespace kv::compiler
