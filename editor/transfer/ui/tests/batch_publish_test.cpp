// The batch publish without widgets: its settings, the checks of a run, and the generator,
// whose program PackageBlock reads back.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/batch_package.h"
#include "common/gbk.h"
#include "common/zip_archive.h"
#include "platform/dialog_service.h"
#include "platform/ini_file.h"
#include "platform/settings.h"
#include "transfer/ui/batch_publish.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

namespace fs = std::filesystem;

// The steps share one file and one secret store, so each builds on the state the step before it
// left. First there is no file, then a hand-written one with a bad and a missing flag, then a full
// write read back, then a write with an emptied password.
TEST(BatchSettings, KeptInGbkWithThePasswordInTheSecretStore) {
  kv::test::TempDir dir("kv_xferui_settings");
  const std::string file = dir / "config.dll";
  test::FakeSecretStore secrets;
  EXPECT_EQ(ReadBatchSettings(file, secrets).title, "") << "no file";
  // The [archive] section belongs to no batch setting. It stands here so that the write below can
  // show that it keeps the rest of the file.
  kv::test::WriteFile(file, "[lumbervex]\r\ntitle=old\r\nbpass=x\r\n[archive]\r\nk=1\r\n");
  BatchSettings read = ReadBatchSettings(file, secrets);
  EXPECT_EQ(read.title, "old");
  EXPECT_FALSE(read.loginPassword) << "a flag that is no number";
  EXPECT_FALSE(read.usb) << "a missing flag";
  EXPECT_EQ(read.password, "");

  // Starts non-empty, so the check after the write proves that a successful write clears the text
  // rather than leaving it alone.
  std::string problem = "unset";
  ASSERT_TRUE(WriteBatchSettings(file, {"生产线 A", "V1.2", true, true, "线上 pw"}, secrets, &problem));
  EXPECT_EQ(problem, "");
  const std::string text = kv::test::ReadFile(file);
  // The whole file is compared byte by byte. Keys that existed are changed in place, so title and
  // bpass keep their order. The new keys version and busb go to the end of their own section,
  // before [archive]. The title is stored as GBK and the password appears nowhere.
  EXPECT_EQ(text, "[lumbervex]\r\ntitle=" + gbk::FromUtf8("生产线 A") + "\r\nbpass=1\r\nversion=V1.2\r\nbusb=1\r\n[archive]\r\nk=1\r\n");
  // The key of the secret is made from the path of the settings file. The password is stored as it
  // was given, in UTF-8, unlike the title, which is turned into GBK for the file.
  EXPECT_EQ(secrets.secrets, (std::map<std::string, std::string>{{BatchPasswordKey(file), "线上 pw"}}));
  read = ReadBatchSettings(file, secrets);
  EXPECT_EQ(read.title, "生产线 A");
  EXPECT_EQ(read.version, "V1.2");
  EXPECT_TRUE(read.loginPassword);
  EXPECT_TRUE(read.usb);
  EXPECT_EQ(read.password, "线上 pw");

  // An emptied password leaves the store too.
  ASSERT_TRUE(WriteBatchSettings(file, {"生产线 A", "V1.2", true, true, ""}, secrets, &problem));
  // The entry itself must go. An entry that holds an empty string would fail here.
  EXPECT_TRUE(secrets.secrets.empty());

  // A value longer than a setting holds is read cut, without splitting a character.
  IniWrite(file, "lumbervex", "title", std::string(253, 'a') + gbk::FromUtf8("批"));
  // The stored value is 253 letters and one character of two GBK bytes, 255 bytes in all. A plain
  // cut after 254 bytes would keep the first half of that character, which is no valid text, so
  // the read has to drop both of its bytes and return the 253 letters.
  EXPECT_EQ(ReadBatchSettings(file, secrets).title, std::string(253, 'a'));
}

// Covers a file that still holds the password as plain text. Reading alone takes it from the file,
// and the next write puts it into the store and out of the file, so the move needs nothing more
// than one read followed by one write.
TEST(BatchSettings, APlainPasswordOfAnOlderEditorMovesIntoTheStore) {
  kv::test::TempDir dir("kv_xferui_settings");
  const std::string file = dir / "config.dll";
  test::FakeSecretStore secrets;
  kv::test::WriteFile(file, "[lumbervex]\r\npassword=old secret\r\nbpass=1\r\n");
  // The store is still empty at this point, so the password can only come from the file.
  BatchSettings read = ReadBatchSettings(file, secrets);
  EXPECT_EQ(read.password, "old secret") << "still read";
  ASSERT_TRUE(WriteBatchSettings(file, read, secrets));
  // Looks for a part of the password, so a partly removed value would be found too.
  EXPECT_EQ(kv::test::ReadFile(file).find("secret"), std::string::npos) << kv::test::ReadFile(file);
  EXPECT_EQ(secrets.secrets[BatchPasswordKey(file)], "old secret");
  // The file no longer holds the password, so this read shows that the store alone is enough.
  EXPECT_EQ(ReadBatchSettings(file, secrets).password, "old secret");
}

// No secret service (a headless machine), one that refuses or one that does not answer in
// time: the password is not remembered, never written to the file, and the reason comes back.
TEST(BatchSettings, WithoutASecretStoreThePasswordIsNotRemembered) {
  // Both passes use the same file, so the second one starts with the settings that the first one
  // wrote. The store is new in each pass.
  kv::test::TempDir dir("kv_xferui_settings");
  const std::string file = dir / "config.dll";
  for (const char* reason : {"Cannot autolaunch D-Bus without X11 $DISPLAY", "the secret store did not answer in time"}) {
    SCOPED_TRACE(reason);
    test::FakeSecretStore secrets;
    secrets.unavailable = reason;
    std::string problem;
    // The write still returns true, because the result speaks for the settings file. A store that
    // fails is reported only through the problem text, so a caller who wants to warn the user has
    // to look at that.
    ASSERT_TRUE(WriteBatchSettings(file, {"线", "", true, false, "pw"}, secrets, &problem));
    EXPECT_EQ(problem, reason);
    EXPECT_EQ(kv::test::ReadFile(file).find("pw"), std::string::npos);
    const BatchSettings read = ReadBatchSettings(file, secrets, &problem);
    EXPECT_EQ(read.password, "");
    EXPECT_EQ(problem, reason);
    EXPECT_TRUE(read.loginPassword) << "the rest is kept";
    // The store is still unavailable and problem still holds the reason from the read before. With
    // an empty password the write must nevertheless clear the text, or the user would be warned
    // about a password that was never entered.
    ASSERT_TRUE(WriteBatchSettings(file, {"线", "", false, false, ""}, secrets, &problem));
    EXPECT_EQ(problem, "") << "nothing to remember, nothing lost";
  }
}

// The desktop's store on a machine without a session bus answers Unavailable, at once.
TEST(BatchSettings, TheDesktopStoreWithoutASessionBusIsUnavailable) {
  kv::test::TempDir dir("kv_xferui_nobus");
  // The address names a socket in the new temporary folder, where nothing listens, so connecting
  // fails without waiting for a service. The variable belongs to the whole process and is not put
  // back, so it also holds for tests that run later in it.
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir / "no-bus")).c_str(), 1);
  std::string why;
  std::string secret;
  EXPECT_EQ(DesktopSecretStore().Lookup("kv test key", &secret, &why), SecretStatus::Unavailable);
  EXPECT_NE(why, "");
  EXPECT_EQ(DesktopSecretStore().Store("kv test key", "kv test", "pw", &why), SecretStatus::Unavailable);
  // A lookup that fails must leave the caller's string as it was.
  EXPECT_EQ(secret, "");
}

// Prepares a job that passes CheckBatchJob. To generate from it, a test still has to copy the
// built program into the program folder and set the output path. Tests change a copy of the job,
// never the fixture's own, but the copies name folders that the fixture owns, so the fixture has
// to outlive them.
struct JobFixture {
  JobFixture() {
    // The job below carries ArchivePassword() as its archive password. A job with another password
    // is refused by the generator, as the failure cases show.
    test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/sheetpara.dat", std::string(300, 's')}});
    job.titleGbk = gbk::FromUtf8("批量测试");
    job.archivePath = work / kCompiledArchiveName;
    job.archivePassword = ArchivePassword();
    job.modelIndex = 7;
    job.screenCount = 3;
    job.programDir = program.path().string();
  }
  test::ProgramFolder program;
  kv::test::TempDir work{"kv_xferui_work"};
  BatchJob job;
};

// Each case changes a valid job, so the message comes from that change alone. The order of the
// checks shows in the case with two faults: with an empty title and no archive, the message is
// about the title. The password limit counts GBK bytes, so nine Chinese characters, 18 bytes, are
// refused while 16 letters pass.
TEST(BatchChecks, TitleArchiveAndLoginPasswordInThatOrder) {
  JobFixture f;
  const std::string tooLong = "密码长度最大为 16 字符！";
  struct Case {
    const char* name;
    std::function<void(BatchJob&)> change;
    std::string message;
    // The control that the refusal points to, or 0 for none. Of these refusals only the password
    // that is too long names one.
    int focus;
  } cases[] = {
      {"accepted", [](BatchJob&) {}, "", 0},
      {"empty title, before the archive", [](BatchJob& j) { j.titleGbk.clear(); j.archivePath += ".gone"; },
       "请输入软件的标题！", 0},
      {"no archive", [](BatchJob& j) { j.archivePath += ".gone"; }, "工程文件不存在，请重新编译工程！", 0},
      {"a folder in the archive's place", [&](BatchJob& j) { j.archivePath = f.work.path().string(); },
       "工程文件不存在，请重新编译工程！", 0},
      {"empty login password", [](BatchJob& j) { j.loginPassword = true; }, "请输入登录密码！", 0},
      {"17 bytes", [](BatchJob& j) { j.loginPassword = true; j.passwordGbk = std::string(17, 'p'); }, tooLong,
       kIdBatchPassword},
      {"nine Chinese characters are 18 bytes",
       [](BatchJob& j) { j.loginPassword = true; j.passwordGbk = gbk::FromUtf8("一二三四五六七八九"); }, tooLong,
       kIdBatchPassword},
      {"16 bytes", [](BatchJob& j) { j.loginPassword = true; j.passwordGbk = std::string(16, 'p'); }, "", 0},
      {"not ticked: the password is not looked at", [](BatchJob& j) { j.passwordGbk = std::string(40, 'p'); }, "", 0},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no change carries over to the next.
    BatchJob job = f.job;
    c.change(job);
    const BatchRefusal r = CheckBatchJob(job);
    EXPECT_EQ(r.message, c.message) << c.name;
    EXPECT_EQ(r.focus, c.focus) << c.name;
  }
  BatchJob longPassword = f.job;
  longPassword.loginPassword = true;
  longPassword.passwordGbk = std::string(17, 'p');
  EXPECT_EQ(CheckBatchJob(longPassword).flags, kv::mb::kOk | kv::mb::kIconExclamation);
}

// The generated file is the built program followed by the package. The test reads the package back
// from the finished file and then checks that the file begins with the unchanged program.
TEST(BatchGenerator, OneExecutableProgramThatCarriesThePackage) {
  JobFixture f;
  f.program.CopyBuilt("Lumbervex");
  struct Case {
    const char* name;
    bool login;
  } cases[] = {{"with the login password", true}, {"without it", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kv::test::TempDir out("kv_xferui_out");
    BatchJob job = f.job;
    job.outputPath = out / "line3";
    job.loginPassword = c.login;
    // The password is set in both cases, so the second one shows that loginPassword alone decides
    // whether the package asks for it.
    job.passwordGbk = gbk::FromUtf8("口令1234");
    const BatchOutcome outcome = GenerateBatchProgram(job);
    EXPECT_TRUE(outcome.written);
    // A success brings a message as well, so an empty message is no sign of success. The caller
    // has to test written.
    EXPECT_EQ(outcome.message, "生成批量下载器 —— 操作成功！");
    EXPECT_EQ(fs::directory_iterator(out.path())->path().filename(), "line3") << "nothing else written";
    EXPECT_EQ(::access(job.outputPath.c_str(), X_OK), 0) << "executable";

    PackageBlock read;
    ASSERT_EQ(read.MapPackageFile(job.outputPath), 1);
    const std::string archive = kv::test::ReadFile(job.archivePath);
    EXPECT_EQ(read.Archive(), std::vector<uint8_t>(archive.begin(), archive.end()));
    EXPECT_EQ(read.Model(), 7);
    EXPECT_EQ(read.ScreenCount(), 3);
    EXPECT_EQ(std::string(read.Title().begin(), read.Title().end()), job.titleGbk);
    EXPECT_EQ(read.PasswordFlag(), c.login ? 1 : 0);
    if (c.login) {
      EXPECT_TRUE(read.CheckLoginPassword(job.passwordGbk));
      // Seven bytes against the eight of the real password: a password that is only the beginning
      // of the right one is refused.
      EXPECT_FALSE(read.CheckLoginPassword(gbk::FromUtf8("口令123")));
    }
    const std::string program = kv::test::ReadFile(f.program / "Lumbervex");
    // The system starts the file by its beginning, so the package may only be appended. Bytes put
    // in front of the program would keep it from running.
    EXPECT_EQ(kv::test::ReadFile(job.outputPath).compare(0, program.size(), program), 0) << "the program comes first";
  }
}

TEST(BatchGenerator, WithTheUsbOptionAZipOfTheProgramAndTheUsbTree) {
  JobFixture f;
  f.program.CopyBuilt("Lumbervex");
  // One file directly in USB and one in a folder below it, so the list of entries shows that the
  // tree is packed with its subfolders.
  kv::test::WriteFile(f.program / "USB/Faldrin", "installer");
  kv::test::WriteFile(f.program / "USB/driver/panel.inf", "inf");
  kv::test::TempDir out("kv_xferui_out");
  BatchJob job = f.job;
  job.usb = true;
  job.outputPath = out / "Line 3.zip";
  const BatchOutcome outcome = GenerateBatchProgram(job);
  EXPECT_TRUE(outcome.written) << outcome.message;
  EXPECT_EQ(outcome.message, "生成批量下载器 —— 操作成功！");

  ZipReader zip;
  ASSERT_EQ(zip.OpenFile(job.outputPath), ZipError::Ok);
  std::vector<std::string> names;
  for (const ZipEntryInfo& e : zip.Entries()) names.push_back(e.name);
  // The order counts in this comparison. The program comes first, and each folder has an entry of
  // its own, ending in a slash, before the files in it.
  EXPECT_EQ(names, (std::vector<std::string>{"line 3", "USB/", "USB/Faldrin", "USB/driver/", "USB/driver/panel.inf"}));
  std::vector<uint8_t> data;
  ASSERT_EQ(zip.Extract("USB/driver/panel.inf", data), ZipError::Ok);
  EXPECT_EQ(std::string(data.begin(), data.end()), "inf");
  ASSERT_EQ(zip.Extract("line 3", data), ZipError::Ok);
  PackageBlock read;
  // Here the package is found in the unpacked bytes in memory, where the test above mapped the
  // file.
  ASSERT_EQ(read.ParsePackageBlock(data.data(), data.size()), 1);
  EXPECT_EQ(std::string(read.Title().begin(), read.Title().end()), job.titleGbk);
  // The single program file that went into the ZIP file must not remain beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1) << "only the ZIP file";
}

// A missing archive is answered with the same text that CheckBatchJob gives. The other failures
// begin with the general failure text, and where a reason is known it follows after an empty line.
TEST(BatchGenerator, FailuresSayWhatFailedAndLeaveNoOutput) {
  const std::string failed = "生成批量下载器 —— 操作失败！";
  struct Case {
    const char* name;
    bool usb;
    std::function<void(JobFixture&, BatchJob&)> change;
    std::string message;
  } cases[] = {
      {"no batch program in the program folder", false,
       [](JobFixture& f, BatchJob&) { fs::remove(f.program / "Lumbervex"); },
       failed + "\r\n\r\n文件丢失，请重新安装软件！\r\n模块名：Lumbervex"},
      {"the archive gone since the check", false,
       [](JobFixture&, BatchJob& j) { fs::remove(j.archivePath); }, "工程文件不存在，请重新编译工程！"},
      {"a corrupt archive", false,
       [](JobFixture&, BatchJob& j) { kv::test::WriteFile(j.archivePath, "PK\x03\x04 not an archive"); },
       failed + "\r\n\r\n工程数据文件无法读取，请重新编译工程！"},
      {"an archive of another password", false,
       [](JobFixture&, BatchJob& j) { j.archivePassword = "another"; },
       failed + "\r\n\r\n工程数据文件无法读取，请重新编译工程！"},
      {"an output folder that does not exist", false,
       [](JobFixture&, BatchJob& j) { j.outputPath += "/no/such/folder/x"; }, failed},
      {"no USB folder", true, [](JobFixture&, BatchJob&) {},
       failed + "\r\n\r\n创建USB驱动失败1，请右键以管理员运行"},
      {"a USB folder without files", true,
       [](JobFixture& f, BatchJob&) { fs::create_directories(f.program / "USB/empty"); },
       failed + "\r\n\r\n创建USB驱动失败1，请右键以管理员运行"},
      {"a ZIP file in a folder that does not exist", true,
       [](JobFixture& f, BatchJob& j) {
         // Without a file in the USB folder the run would already end with the USB message and
         // never reach the writing of the ZIP file.
         kv::test::WriteFile(f.program / "USB/Faldrin", "x");
         j.outputPath += "/no/such/folder/x.zip";
       },
       failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because the changes delete or overwrite the program and the
    // archive.
    JobFixture f;
    f.program.CopyBuilt("Lumbervex");
    kv::test::TempDir out("kv_xferui_out");
    BatchJob job = f.job;
    job.usb = c.usb;
    job.outputPath = out / (c.usb ? "x.zip" : "x");
    // Runs last, after the program is copied and the output path is set, so that a case can remove
    // the one or extend the other.
    c.change(f, job);
    const BatchOutcome outcome = GenerateBatchProgram(job);
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.message, c.message);
    // For the missing output folders this also shows that the generator does not create them.
    EXPECT_TRUE(fs::is_empty(out.path())) << "nothing written";
  }
}

}  // namespace
}  // namespace kv::transfer
