// The compiled archive of a real compile against its readers: unzip and python3 zipfile
// extract the compile folder's bytes with fixed dates, the download sends it to the
// emulated panel and Pentrow turns it into a flash-disk image.
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "compile_fixture.h"
#include "emulated_panel.h"
#include "flashdisk/flash_disk_image.h"
#include "platform/settings.h"
#include "transfer/download.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using kv::test::Quote;

// The compile paints: this peer program runs Qt on the offscreen platform itself.
class OffscreenQt : public ::testing::Environment {
 public:
  // Qt chooses its platform when the application object is made, so the variable has to be set
  // before that; the 1 replaces a value already set outside.
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = new QGuiApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  // QGuiApplication keeps references to argc and argv, so they are members that live as long as
  // the application and not locals of SetUp.
  int argc_ = 1;
  char name_[8] = "peer";
  char* argv_[2] = {name_, nullptr};
  QGuiApplication* app_ = nullptr;
};
// Registered while the program's globals are built, before the tests run. googletest takes over
// the object and deletes it, so nothing here may do so.
const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new OffscreenQt);

using kv::test::RunCommand;

// A compiled project of two screens.
struct Compiled : test::FixtureProject {
  // Compiles while being constructed, so each test starts with a finished archive. The check is an
  // EXPECT because the ASSERT macros return from the function and cannot be used in a constructor.
  Compiled() {
    for (const char16_t* name : {u"main", u"second"}) {
      vx::VxSheet* sheet = AddScreen(320, 240, 0xFFFFFF, name);
      AddPart(sheet, 26, 10, 10, 60, 30);
    }
    const auto events = test::RunCompile(Request());
    EXPECT_EQ(test::FirstValue(events, CompileEventKind::End), 1);
  }
};

// Compares in a chain: unzip's files with the compile folder, then python's files with unzip's.
// Two separate readers thus have to agree on every byte.
TEST(CompiledArchivePeer, UnzipAndPythonExtractTheCompileFolder) {
  Compiled c;
  const std::string password = kv::ArchivePassword();
  int status = 0;
  RunCommand("unzip -q -P " + Quote(password) + " " + Quote(c.Archive()) + " -d " + Quote(c.dir / "unzipped"), &status);
  ASSERT_EQ(status, 0);
  const std::vector<std::string> files = test::FileNames(c.CompileFolder());
  // Two page files and 14 others; a new output file changes this number and the list of names
  // below.
  ASSERT_EQ(files.size(), 16u);
  for (const auto& name : files) {
    std::string lower = name;
    // The archive stores lower-case names, so 1_Page.ypg on disk is looked up as 1_page.ypg. The
    // cast is needed because tolower is undefined for negative values.
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(kv::test::ReadFile(c.dir / ("unzipped/Compile/" + lower)), kv::test::ReadFile(c.CompileFolder() + "/" + name))
        << name;
  }
  // Writes each entry under its bare name, without the Compile folder, and prints its name, its
  // date and flag bit 0, which says whether the entry is encrypted.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    d = z.read(i.filename, pwd=sys.argv[2].encode())\n"
      "    open(sys.argv[3] + '/' + i.filename.split('/')[-1], 'wb').write(d)\n"
      "    print(i.filename, i.date_time, i.flag_bits & 1)\n";
  kv::test::WriteFile(c.dir / "read.py", script);
  fs::create_directories(c.dir / "py");
  // The zone is five and a half hours off UTC, so a date that depended on local time would not
  // come out as midnight.
  const std::string out = RunCommand("TZ=Asia/Kolkata python3 " + Quote(c.dir / "read.py") + " " + Quote(c.Archive()) +
                                         " " + Quote(password) + " " + Quote(c.dir / "py"),
                                     &status);
  ASSERT_EQ(status, 0);
  std::string expected;
  // In the archive's order, since the script prints the entries as it finds them. The date is the
  // earliest a ZIP entry can hold, and the closing 1 means encrypted.
  for (const char* name : {"0_page.ypg", "1_page.ypg", "alarmfile.dat", "com1parafile.dat", "com1prog.bin",
                           "com2parafile.dat", "com2prog.bin", "historyfile.dat", "macroprogfile.dat",
                           "macrovarfile.dat", "qvramqm01.dat", "sheetpara.dat",
                           "systempara.dat", "trendparafile.dat", "writecontrolpara.dat", "ziku.xbin"})
    expected += std::string("Compile/") + name + " (1980, 1, 1, 0, 0, 0) 1\n";
  EXPECT_EQ(out, expected);
  for (const auto& name : test::FileNames(c.dir / "py"))
    EXPECT_EQ(kv::test::ReadFile(c.dir / ("py/" + name)), kv::test::ReadFile(c.dir / ("unzipped/Compile/" + name)))
        << name;
}

TEST(CompiledArchivePeer, TheDownloadAndPentrowTakeIt) {
  Compiled c;
  transfer::test::ManualClock clock;
  transfer::test::EmulatedPanel panel(clock);
  transfer::TransferRunState run;
  transfer::EventQueue events;
  transfer::UsbLink link(panel, run, clock);
  link.SetEvents(&events);
  // The link has to be open before the run is started and the project sent.
  ASSERT_EQ(link.OpenPanelLink().status, transfer::OpenStatus::Opened);
  run.Start(1);
  transfer::DownloadOptions o;
  o.modelIndex = 7;
  // Must agree with the two screens the fixture compiles, as must sheetCount for the disk image
  // below.
  o.screenCount = 2;
  o.archivePath = c.Archive();
  o.password = kv::ArchivePassword();
  EXPECT_EQ(transfer::DownloadProject(link, o).status, transfer::DownloadStatus::Completed);
  // Makes sure the panel received the second page before its bytes are compared with the file in
  // the compile folder.
  ASSERT_EQ(panel.files.count("D:\\0\\1_page.ypg"), 1u);
  const std::string page = kv::test::ReadFile(c.CompileFolder() + "/1_Page.ypg");
  EXPECT_EQ(std::string(panel.files["D:\\0\\1_page.ypg"].data.begin(), panel.files["D:\\0\\1_page.ypg"].data.end()), page);
  EXPECT_EQ(panel.files.count("D:\\writecontrolpara.dat"), 1u);

  const std::string image = c.dir / "Kestrun.disk";
  flashdisk::ConvertOptions options;
  options.sheetCount = 2;
  ASSERT_EQ(flashdisk::ConvertToFlashDisk(c.Archive(), image, options, kv::ArchivePassword()), 1);
  // Reading the image back shows that it can be unpacked, not only that the conversion returned 1.
  EXPECT_TRUE(flashdisk::LoadResource(image, c.dir / "unpacked"));
}

}  // namespace
}  // namespace kv::compiler
