// The project file type: the desktop entry and its Exec line for awkward program folders,
// the MIME description, the files written and the update tools asked for, and failures.
#include "filetype/project_file_type.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/recording_process_runner.h"
#include "tests/support/test_files.h"

namespace kv::filetype {
namespace {

namespace fs = std::filesystem;
using kv::test::ReadFile;
using kv::test::TempDir;
using kv::test::WriteFile;

// Pins the text of the desktop entry and what registration writes, runs and reports, without
// touching the real desktop. Tests call DesktopEntryText directly, or run RegisterProjectFileType
// on a temporary folder with a RecordingProcessRunner, then compare the returned Registration, the
// files on disk and the recorded command lines. ExecLine cuts the Exec line out of an entry so
// that quoting can be checked on its own. Two tests change state of the whole process, the umask
// and the environment, and put it back before they end.
std::string ExecLine(const std::string& entry) {
  const size_t at = entry.find("\nExec=");
  if (at == std::string::npos) return {};
  return entry.substr(at + 1, entry.find('\n', at + 1) - at - 1);
}

TEST(ProjectFileType, TheDesktopEntryOpensAProjectWithTheEditor) {
  EXPECT_EQ(DesktopEntryText("/opt/Kestrun"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.0\n"
            "Name=Kestrun\n"
            "GenericName=HMI Configuration Editor\n"
            "GenericName[zh_CN]=HMI组态软件\n"
            "Comment=Design, compile and download HMI panel projects\n"
            "Comment[zh_CN]=设计、编译并下载HMI触摸屏工程\n"
            "Exec=\"/opt/Kestrun/Kestrun\" %f\n"
            "Icon=kestrun\n"
            "Terminal=false\n"
            "MimeType=application/x-kestrun-project;\n"
            "Categories=Development;\n");
}

// The program is quoted; inside the quotes '"', '`', '$' and '\' get a backslash, which
// the entry's string escapes double, and '%' is doubled so it is no field code.
TEST(ProjectFileType, TheExecLineQuotesAnyProgramFolder) {
  // The expected lines are raw strings, so they show the bytes as they stand in the file. For the
  // folder /opt/back\slash the one backslash becomes two by the quoting and four by the string
  // escape. The first two rows check that a folder ending in a slash gets no second one before the
  // program name.
  struct Case {
    const char* folder;
    const char* exec;
  } cases[] = {
      {"/opt/Kestrun/", R"(Exec="/opt/Kestrun/Kestrun" %f)"},
      {"/", R"(Exec="/Kestrun" %f)"},
      {"/home/li/My Programs/Kestrun 3", R"(Exec="/home/li/My Programs/Kestrun 3/Kestrun" %f)"},
      {"/home/li/组态软件", R"(Exec="/home/li/组态软件/Kestrun" %f)"},
      {"/opt/a\"b", R"(Exec="/opt/a\\"b/Kestrun" %f)"},
      {"/opt/$HOME`id`", R"(Exec="/opt/\\$HOME\\`id\\`/Kestrun" %f)"},
      {"/opt/back\\slash", R"(Exec="/opt/back\\\\slash/Kestrun" %f)"},
      {"/opt/100%f", R"(Exec="/opt/100%%f/Kestrun" %f)"},
      {"/opt/it's;here", R"(Exec="/opt/it's;here/Kestrun" %f)"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExecLine(DesktopEntryText(c.folder)), c.exec) << c.folder;
}

// An empty result from DesktopEntryText is the sign of refusal, and registration must refuse the
// same folders before it writes anything.
TEST(ProjectFileType, FoldersADesktopEntryCannotNameAreRefused) {
  // The first two are not absolute paths, the next three hold control characters, and the last
  // three are not valid UTF-8: a byte that can't occur, an overlong form of '/', and an encoded
  // surrogate.
  for (const char* folder : {"", "relative/Kestrun", "/opt/line\nbreak", "/opt/tab\there", "/opt/\x7f", "/opt/\xff",
                             "/opt/\xc0\xaf", "/opt/\xed\xa0\x80"}) {
    EXPECT_EQ(DesktopEntryText(folder), "") << folder;
    RecordingProcessRunner runner;
    TempDir dir("kv_filetype");
    const Registration r = RegisterProjectFileType(folder, dir.path().string(), runner);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("program folder"), std::string::npos) << r.error;
    // The folder passed as data folder stays empty, so a refusal leaves no part of the
    // registration behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

TEST(ProjectFileType, RegistrationWritesTheFilesThenUpdatesTheCaches) {
  TempDir dir("kv_filetype");
  const std::string data = dir / "data";
  RecordingProcessRunner runner;
  // Under this umask a plainly created file would end up 0600 at most, so the 0644 expected below
  // shows that registration doesn't depend on the caller's mask. The old mask is restored right
  // after the call, before an ASSERT can leave the test.
  const mode_t mask = ::umask(077);
  const Registration r = RegisterProjectFileType("/opt/Kestrun", data, runner);
  ::umask(mask);
  ASSERT_TRUE(r.ok) << r.error;
  const std::vector<std::string> files = {
      data + "/mime/packages/kestrun.xml",
      data + "/icons/hicolor/scalable/apps/kestrun.svg",
      data + "/icons/hicolor/scalable/mimetypes/application-x-kestrun-project.svg",
      data + "/applications/kestrun.desktop",
  };
  // The order counts too: the desktop entry comes last, which the test with the blocked
  // applications folder relies on.
  EXPECT_EQ(r.written, files);
  for (const std::string& f : files)
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::all, fs::perms(0644)) << f << ": readable by every user";
  EXPECT_EQ(ReadFile(files[0]), MimePackageText());
  EXPECT_NE(MimePackageText().find("<mime-type type=\"application/x-kestrun-project\">"), std::string::npos);
  EXPECT_NE(MimePackageText().find("<glob pattern=\"*.qvhmi\"/>"), std::string::npos);
  EXPECT_NE(MimePackageText().find("<icon name=\"application-x-kestrun-project\"/>"), std::string::npos);
  // One drawing serves as both the program's icon and the icon of the project files.
  EXPECT_EQ(ReadFile(files[1]), ReadFile(files[2]));
  EXPECT_NE(ReadFile(files[1]).find("<svg"), std::string::npos);
  EXPECT_EQ(ReadFile(files[3]), DesktopEntryText("/opt/Kestrun"));
  // Each recorded line is the tool and its argument joined by a space. The MIME database is given
  // the mime folder, not the packages folder below it.
  EXPECT_EQ(runner.Lines(), (std::vector<std::string>{"update-mime-database " + data + "/mime",
                                                      "update-desktop-database " + data + "/applications"}));

  // Again over the files of the first run: they are replaced whole.
  WriteFile(files[3], "[Desktop Entry]\nstale\n");
  ASSERT_TRUE(RegisterProjectFileType("/opt/Kestrun", data, runner).ok);
  EXPECT_EQ(ReadFile(files[3]), DesktopEntryText("/opt/Kestrun"));
}

TEST(ProjectFileType, UpdateToolsThatAreMissingArePassedOverAndFailuresReported) {
  // An exit code of -1 stands for a tool that couldn't be started, which still counts as success;
  // a positive code is a failure. The column runs shows where registration stops: after a failing
  // update-mime-database the second tool isn't started, so one line is recorded instead of two.
  struct Case {
    const char* name;
    int mimeCode;
    int desktopCode;
    bool ok;
    const char* error;
    size_t runs;
  } cases[] = {
      {"both missing", -1, -1, true, "", 2},
      {"desktop tool missing", 0, -1, true, "", 2},
      {"mime database fails", 1, 0, false, "update-mime-database", 1},
      {"desktop database fails", 0, 2, false, "update-desktop-database", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir("kv_filetype");
    RecordingProcessRunner runner;
    runner.SetExitCode("update-mime-database", c.mimeCode);
    runner.SetExitCode("update-desktop-database", c.desktopCode);
    const Registration r = RegisterProjectFileType("/opt/Kestrun", dir.path().string(), runner);
    EXPECT_EQ(r.ok, c.ok);
    // An empty expected text is found in any string, so for the rows that succeed this line checks
    // nothing about the error.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_EQ(runner.Lines().size(), c.runs);
  }
}

// With Caches::Leave the same four files are written but neither tool is run, as suits a folder
// whose contents are installed elsewhere later.
TEST(ProjectFileType, AStagingFolderLeavesTheCachesAlone) {
  TempDir dir("kv_filetype");
  RecordingProcessRunner runner;
  const Registration r = RegisterProjectFileType("/opt/Kestrun", dir.path().string(), runner, Caches::Leave);
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.written.size(), 4u);
  EXPECT_TRUE(runner.Lines().empty());
}

TEST(ProjectFileType, AFolderThatCannotBeMadeStopsTheRegistration) {
  TempDir dir("kv_filetype");
  // A plain file takes the name of the folder needed for the desktop entry, the fourth and last
  // file, so the failure comes after three files are already in place.
  WriteFile(dir / "data/applications", "a file where the folder belongs");
  RecordingProcessRunner runner;
  const Registration r = RegisterProjectFileType("/opt/Kestrun", dir / "data", runner);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find(dir / "data/applications"), std::string::npos) << r.error;
  EXPECT_EQ(r.written.size(), 3u) << "the files before it were written";
  EXPECT_TRUE(runner.Lines().empty()) << "no cache is updated for a half registration";
  // An empty data folder is refused as well.
  EXPECT_FALSE(RegisterProjectFileType("/opt/Kestrun", "", runner).ok);
}

TEST(ProjectFileType, TheUsersDataFolder) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // The values are copied because setenv and unsetenv may invalidate what getenv returned. Below,
  // the old pointers are only tested for null, to tell a variable that was unset from one that was
  // empty.
  const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
  struct Case {
    const char* xdg;
    const char* home;
    const char* dataDir;
  } cases[] = {
      {"/data/li", "/home/li", "/data/li"},
      {"relative", "/home/li", "/home/li/.local/share"},
      {nullptr, "/home/li", "/home/li/.local/share"},
      {nullptr, nullptr, ""},
  };
  // Only EXPECT is used in this loop: an ASSERT would return early and leave the changed
  // environment to later tests.
  for (const Case& c : cases) {
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    EXPECT_EQ(UserDataDir(), c.dataDir) << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  xdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  home ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace kv::filetype
