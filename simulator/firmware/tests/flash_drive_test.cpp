// The emulated flash drive: names, the archive load, the Flash folder overlay, writes
// through a temporary file, and archives and folders that are damaged or unusable.
#include "simulator/firmware/flash_drive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/zip_archive.h"
#include "simulator/firmware/host_services.h"
#include "tests/support/test_files.h"
#include "tests/support/zero_archive.h"

namespace {

const std::string password = "archive-test-password";

struct entry { std::string name; std::string data; };

class FlashDrive : public ::testing::Test {
 protected:
  void SetUp() override {
    host_set_program_folder(dir.path().string());
    archive = dir / "Kestrun.hmi";
  }
  void TearDown() override {
    flash_free_all();
    host_set_program_folder("");
  }
  void write_archive(const std::vector<entry>& entries, const std::string& pass = password) {
    kv::ZipWriter zip;
    ASSERT_EQ(zip.Create(archive, pass), kv::ZipError::Ok);
    for (const entry& e : entries) ASSERT_EQ(zip.AddBuffer(e.name, e.data.data(), e.data.size()), kv::ZipError::Ok);
    ASSERT_EQ(zip.Close(), kv::ZipError::Ok);
  }
  int load() {
    flash_set_archive(archive, password);
    return flash_load_archive();
  }
  std::string read(const char* name, size_t capacity = 4096) {
    std::vector<uint8_t> buffer(capacity);
    size_t n = flash_read(name, buffer.data(), buffer.size());
    return std::string(buffer.begin(), buffer.begin() + long(n));
  }
  std::string folder_file(const std::string& name) { return (dir.path() / "Flash" / name).string(); }

  kv::test::TempDir dir{"flash_drive"};
  std::string archive;
};

TEST_F(FlashDrive, FilesAreFoundByBareNameWithoutRegardToCase) {
  write_archive({{"Compile/systemPara.dat", "system"}, {"Compile\\1\\37_Page.ypg", "page"}, {"ziku.xbin", "font"}});
  ASSERT_EQ(load(), 3);
  struct lookup { const char* name; const char* path; std::string expected; };
  const lookup cases[] = {
      {"drive D, other case", "D:\\systempara.dat", "system"},
      {"drive C is the same store", "C:\\SYSTEMPARA.DAT", "system"},
      {"folder of drive D ignored", "D:\\1\\37_page.ypg", "page"},
      {"forward slashes", "D:/1/37_PAGE.YPG", "page"},
      {"bare name", "ziku.xbin", "font"},
      {"suffix of a name", "D:\\para.dat", ""},
      {"prefix of a name", "D:\\systemPara", ""},
      {"longer name", "D:\\systemPara.dat.bak", ""},
      {"empty name", "", ""},
      {"folder only", "D:\\", ""},
      {"parent folder", "D:\\..", ""},
  };
  for (const lookup& c : cases) EXPECT_EQ(read(c.path), c.expected) << c.name;
  EXPECT_EQ(flash_read(nullptr, nullptr, 0), 0u);
}

TEST_F(FlashDrive, FolderCopiesWinAtTheNextStartAndWritesGoThrough) {
  write_archive({{"Compile/recipeFile.dat", "archive recipe"}, {"Compile/sheetPara.dat", "archive sheets"},
                 {"Compile/empty.dat", ""}});
  kv::test::WriteFile(folder_file("RECIPEFILE.DAT"), "panel recipe");  // written by an earlier run
  kv::test::WriteFile(folder_file("sheetPara.dat"), "");                // empty: does not count
  ASSERT_EQ(load(), 3);
  EXPECT_EQ(read("D:\\recipefile.dat"), "panel recipe");
  EXPECT_EQ(read("D:\\sheetpara.dat"), "archive sheets");
  EXPECT_EQ(read("D:\\empty.dat"), "");
  // An empty entry whose file appears in the folder later takes its content once: the
  // second read finds it in memory and adds no second entry.
  kv::test::WriteFile(folder_file("empty.dat"), "late");
  EXPECT_EQ(read("D:\\empty.dat"), "late");
  EXPECT_EQ(read("D:\\empty.dat"), "late");
  EXPECT_EQ(flash_file_count(), 3);
  std::filesystem::remove(folder_file("empty.dat"));

  // A shorter write leaves exactly the new content, in memory and on disk; the folder's
  // spelling of the name is kept.
  ASSERT_EQ(flash_write("D:\\recipeFile.dat", reinterpret_cast<const uint8_t*>("short"), 5), 1);
  EXPECT_EQ(read("D:\\recipefile.dat"), "short");
  EXPECT_EQ(kv::test::ReadFile(folder_file("RECIPEFILE.DAT")), "short");

  // A retained file that is not in the archive lives in the folder and is read from there.
  const std::string lblw(3000, '\x5A');
  ASSERT_EQ(flash_write("C:\\powerofflblw.dat", reinterpret_cast<const uint8_t*>(lblw.data()), lblw.size()), 1);
  EXPECT_EQ(flash_file_count(), 3);
  EXPECT_EQ(read("C:\\powerofflblw.dat"), lblw);
  EXPECT_EQ(flash_file_count(), 4);
  EXPECT_EQ(file_remove("C:\\powerofflblw.dat"), 0);
  EXPECT_EQ(read("C:\\powerofflblw.dat"), lblw);

  // No temporary files are left behind; the next start sees what the panel wrote.
  std::vector<std::string> names;
  for (const auto& f : std::filesystem::directory_iterator(dir.path() / "Flash")) names.push_back(f.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"RECIPEFILE.DAT", "powerofflblw.dat", "sheetPara.dat"}));
  flash_free_all();
  ASSERT_EQ(load(), 3);
  EXPECT_EQ(read("D:\\recipefile.dat"), "short");
  EXPECT_EQ(read("C:\\powerofflblw.dat"), lblw);
}

TEST_F(FlashDrive, BadArchivesLeaveTheStoreEmptyWithAReason) {
  write_archive({{"Compile/systemPara.dat", std::string(5000, 's')}, {"Compile/alarmFile.dat", "alarms"}});
  const std::string good = kv::test::ReadFile(archive);
  // The end record of a ZIP archive without entries (the writer makes no such file).
  const std::string no_entries = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  struct bad { const char* name; std::function<void()> make; std::string pass; std::string reason = {}; };
  const bad cases[] = {
      {"missing archive", [&] { std::filesystem::remove(archive); }, password},
      {"wrong password", [&] { kv::test::WriteFile(archive, good); }, "not-the-password"},
      {"no password", [&] { kv::test::WriteFile(archive, good); }, ""},
      {"truncated archive", [&] { kv::test::WriteFile(archive, good.substr(0, good.size() / 2)); }, password},
      {"not an archive", [&] { kv::test::WriteFile(archive, std::string(400, 'x')); }, password},
      {"archive path is a folder", [&] { std::filesystem::remove(archive); std::filesystem::create_directory(archive); }, password},
      {"no entries", [&] { kv::test::WriteFile(archive, no_entries); }, password, "the archive holds no files"},
      {"an entry's stated size is false", [&] {
         std::string falsified = good;
         ASSERT_TRUE(kv::test::FalsifyStatedSizes(falsified, 1));
         kv::test::WriteFile(archive, falsified);
       }, password, "cannot read archive entry \"Compile/systemPara.dat\": an entry's data or CRC is wrong"},
  };
  for (const bad& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    std::filesystem::remove_all(archive, ignored);
    c.make();
    flash_set_archive(archive, c.pass);
    EXPECT_EQ(flash_load_archive(), 0);
    EXPECT_EQ(flash_file_count(), 0);
    EXPECT_FALSE(flash_last_error().empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(flash_last_error(), c.reason);
    }
    EXPECT_EQ(read("D:\\systempara.dat", 8192), "");
  }
}

TEST_F(FlashDrive, TheLargestProjectFilesFitTheStoreAndTheSharedBuffer) {
  // The page image of 100 screens and the longest picture file a screen may have; one
  // byte more than that is skipped with its reason.
  write_archive({{"Compile/writecontrolpara.dat", std::string(page_image_max_size, '\x07')},
                 {"Compile/1/41_page.ypg", std::string(picture_file_max_size, '\x01')},
                 {"Compile/2/60_page.ypg", std::string(size_t(picture_file_max_size) + 1, '\x01')}});
  ASSERT_EQ(load(), 2);
  EXPECT_NE(flash_last_error().find("60_page.ypg"), std::string::npos) << flash_last_error();
  uint32_t length = 0;
  const uint8_t* data = file_read_shared("D:\\writecontrolpara.dat", &length);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(length, page_image_max_size);
  EXPECT_EQ(data[page_image_max_size - 1], 7);
  EXPECT_NE(file_read_shared("D:\\1\\41_page.ypg", &length), nullptr);
  EXPECT_EQ(length, picture_file_max_size);
}

TEST_F(FlashDrive, OversizedAndUnsafeInputIsRefused) {
  write_archive({{"Compile/huge.dat", std::string(size_t(flash_max_file_size) + 1, '\0')},
                 {"Compile/systemPara.dat", std::string(2000, 'p')}});
  ASSERT_EQ(load(), 1) << "the oversized entry is skipped";
  EXPECT_NE(flash_last_error().find("huge.dat"), std::string::npos);
  EXPECT_EQ(read("D:\\huge.dat"), "");

  // A reader whose buffer is too small gets nothing rather than an overrun.
  uint32_t length = 99;
  std::vector<uint8_t> small(1999);
  EXPECT_EQ(file_read_to("D:\\systemPara.dat", &length, small.data(), small.size()), 1);
  EXPECT_EQ(length, 0u);
  EXPECT_NE(file_read_shared("D:\\systemPara.dat", &length), nullptr);
  EXPECT_EQ(length, 2000u);

  const uint8_t byte = 1;
  const char* unsafe[] = {"", "D:\\", "C:\\..", "C:/.", "C:\\bad\x01name"};
  for (const char* name : unsafe) {
    EXPECT_EQ(flash_write(name, &byte, 1), 0) << name;
  }
  EXPECT_EQ(flash_write(nullptr, &byte, 1), 0);
  // "..\x" keeps to the bare name and so stays inside the folder.
  EXPECT_EQ(flash_write("D:\\..\\..\\escape.dat", &byte, 1), 1);
  EXPECT_TRUE(std::filesystem::exists(folder_file("escape.dat")));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape.dat"));
}

TEST_F(FlashDrive, UnwritableFolderKeepsMemoryAndTheOldFile) {
  write_archive({{"Compile/com1ParaFile.dat", "archive link"}});
  kv::test::WriteFile(folder_file("com1ParaFile.dat"), "retained link");
  ASSERT_EQ(load(), 1);
  const std::string fresh = "new link settings";
  if (geteuid() != 0) {
    ASSERT_EQ(chmod((dir.path() / "Flash").c_str(), 0555), 0);
    EXPECT_EQ(flash_write("D:\\com1parafile.dat", reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size()), 0);
    EXPECT_FALSE(flash_last_error().empty());
    EXPECT_EQ(read("D:\\com1parafile.dat"), fresh) << "the memory copy has the new content";
    EXPECT_EQ(kv::test::ReadFile(folder_file("com1ParaFile.dat")), "retained link") << "the old file survives";
    chmod((dir.path() / "Flash").c_str(), 0755);
  }
  // A Flash "folder" that is a file: every write fails cleanly.
  std::filesystem::remove_all(dir.path() / "Flash");
  kv::test::WriteFile(dir.path() / "Flash", "in the way");
  EXPECT_EQ(flash_write("C:\\powerofflblw.dat", reinterpret_cast<const uint8_t*>(fresh.data()), fresh.size()), 0);
  EXPECT_EQ(flash_write("D:\\com1parafile.dat", reinterpret_cast<const uint8_t*>("x"), 1), 0);
  EXPECT_EQ(read("D:\\com1parafile.dat"), "x");
  EXPECT_EQ(kv::test::ReadFile(dir.path() / "Flash"), "in the way");
}

}  // namespace

namespace {

// Runs `step` and returns what it wrote to the host log.
template <typename F>
std::string stderr_of(F step) {
  ::testing::internal::CaptureStderr();
  step();
  return ::testing::internal::GetCapturedStderr();
}

// What may stand in the Flash folder's place, or in the place of a file the panel wrote
// there: the archive's copy is used and the reason logged, nothing outside the folder is
// read or changed, and a write never goes through a link.
TEST_F(FlashDrive, HostileFlashFolderFallsBackToTheArchiveWithAReason) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const fs::path& flash, const fs::path& outside)> make;
    const char* logged;  // what the log line says of the folder or of the file
    bool writable;       // whether the panel's write of the file reaches the folder
  };
  const Case cases[] = {
      {"Flash folder is a link",
       [](const fs::path& flash, const fs::path& outside) {
         fs::remove_all(flash);
         fs::create_directory_symlink(outside, flash);
       },
       "Flash folder", false},
      {"link in place of the file",
       [](const fs::path& flash, const fs::path& outside) { fs::create_symlink(outside / "sheetPara.dat", flash / "sheetPara.dat"); },
       "link", false},
      {"link to a device in place of the file",
       [](const fs::path& flash, const fs::path&) { fs::create_symlink("/dev/zero", flash / "sheetPara.dat"); }, "link",
       false},
      {"FIFO in place of the file",
       [](const fs::path& flash, const fs::path&) { ::mkfifo((flash / "sheetPara.dat").c_str(), 0600); }, "pipe or device",
       false},
      {"folder in place of the file",
       [](const fs::path& flash, const fs::path&) { fs::create_directory(flash / "sheetPara.dat"); }, "pipe or device", false},
      {"empty file", [](const fs::path& flash, const fs::path&) { kv::test::WriteFile(flash / "sheetPara.dat", ""); },
       "empty", true},
      {"1.5 GB sparse file",
       [](const fs::path& flash, const fs::path&) { ASSERT_TRUE(kv::test::MakeSparseFile(flash / "sheetPara.dat")); },
       "larger than allowed", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path flash = dir.path() / "Flash", outside = dir.path() / "outside";
    fs::remove_all(flash);
    fs::remove_all(outside);
    fs::create_directories(flash);
    fs::create_directories(outside);
    kv::test::WriteFile(outside / "sheetPara.dat", "outside");
    write_archive({{"Compile/sheetPara.dat", "archive copy"}});
    c.make(flash, outside);
    int loaded = 0;
    const std::string log = stderr_of([&] { loaded = load(); });
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(read("D:\\sheetpara.dat"), "archive copy");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(c.logged) == "Flash folder" ? "symbolic link" : "\"sheetPara.dat\" in the Flash folder"),
              std::string::npos)
        << log;
    EXPECT_EQ(flash_write("D:\\sheetpara.dat", reinterpret_cast<const uint8_t*>("new"), 3), c.writable ? 1 : 0);
    EXPECT_EQ(read("D:\\sheetpara.dat"), "new") << "the memory copy has the new content";
    EXPECT_EQ(kv::test::ReadFile(outside / "sheetPara.dat"), "outside");
    if (c.writable) {
      EXPECT_EQ(kv::test::ReadFile(flash / "sheetPara.dat"), "new");
    }
    flash_free_all();
  }
}

// Names and sizes of archive entries that the store cannot take as they are.
TEST_F(FlashDrive, ArchiveEntriesTheStoreCannotTakeAreReported) {
  // Two entries that the drive knows by one bare name: the first is read, the clash logged.
  write_archive({{"Compile/sheetPara.dat", "first"}, {"Compile/1/SHEETPARA.DAT", "second"}});
  std::string log = stderr_of([&] { EXPECT_EQ(load(), 2); });
  EXPECT_EQ(read("D:\\sheetpara.dat"), "first");
  EXPECT_NE(log.find("Compile/1/SHEETPARA.DAT"), std::string::npos) << log;

  // A control byte in a name is written escaped: the log keeps one line per report.
  write_archive({{"Compile/bad\nQVHMI: forged.dat", "x"}, {"Compile/sheetPara.dat", "p"}});
  log = stderr_of([&] { EXPECT_EQ(load(), 1); });
  EXPECT_NE(log.find("bad\\x0AQVHMI: forged.dat"), std::string::npos) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

  // An archive whose files would take more than the store holds is not loaded at all.
  const int count = int(flash_max_store_size / flash_max_file_size) + 1;
  ASSERT_TRUE(kv::test::WriteZeroArchive(archive, count, flash_max_file_size,
                                         [](int i) { return "Compile/" + std::to_string(i) + "_page.ypg"; }));
  log = stderr_of([&] { EXPECT_EQ(load(), 0); });
  EXPECT_EQ(flash_file_count(), 0);
  EXPECT_NE(log.find("more than the store"), std::string::npos) << log;
}

}  // namespace
