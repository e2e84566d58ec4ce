// The flash-disk export without widgets: the export through the converter module loaded
// from a program folder, its image read back by the flash-disk reader for three model
// codes, and each way it ends.
#include <gtest/gtest.h>

#include "common/byte_order.h"
#include "flashdisk/flash_disk_image.h"
#include "platform/recording_dialog_service.h"
#include "transfer/ui/flash_disk_export.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

// Runs the whole export against temporary folders, with the user's folder choice queued in advance
// and the message boxes recorded. Control passes from the check for the converter file to the
// folder choice, then to loading the module and converting the archive of the work folder, and
// each stage can end the run with its own result. The success test reads the written image back
// through the flash-disk reader, so writer and reader are checked against each other. The failure
// test looks at the result, the message and whether a folder was asked for.
const std::string kWritten =
    "U盘工程文件制作生成完毕！\r\n\r\n请将Kestrun.disk拷贝到U盘(无须文件夹),\r\n断电重启触摸屏即可！";
const std::string kFailed = "U盘工程文件生成失败，请先删除旧文件！";

// Covers both mapped and unchanged model codes: model 26 is written as 251 and 15 as 3, while 27
// stays 27.
TEST(FlashDiskExport, WritesTheImageOfTheArchiveForTheModel) {
  test::ProgramFolder program;
  program.CopyBuilt("Pentrow.so");
  kv::test::TempDir work("kv_xferui_work");
  // The "compile/" prefix does not survive the export: the reader unpacks these as systempara.dat
  // and 31_page.ypg directly under its target folder.
  const test::Entries entries = {{"compile/systempara.dat", std::string(700, 's')},
                                 {"compile/31_page.ypg", std::string(5000, 'p')}};
  test::WriteCompiledArchive(work / kCompiledArchiveName, entries);
  const struct {
    int model, code;
  } cases[] = {{26, 251}, {15, 3}, {27, 27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    kv::test::TempDir out("kv_xferui_out");
    RecordingDialogService dialogs;
    // Answers the one folder dialog; the image is expected in this folder under the fixed file
    // name.
    dialogs.QueueFiles({out.path().string()});
    TransferProject project;
    project.workFolder = work.path().string();
    project.modelIndex = c.model;
    project.screenCount = 12;
    EXPECT_EQ(MakeFlashDisk(project), FlashDiskResult::Written);

    ASSERT_EQ(dialogs.fileDialogs().size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs()[0].request.kind, FileDialogRequest::Kind::Folder);
    EXPECT_EQ(dialogs.fileDialogs()[0].request.title, "请选择文件夹");
    ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
    EXPECT_EQ(dialogs.messageBoxes()[0].text, kWritten);
    EXPECT_EQ(dialogs.messageBoxes()[0].caption, "Kestrun");
    EXPECT_EQ(dialogs.messageBoxes()[0].flags & mb::kIconMask, mb::kIconExclamation);

    const std::string image = kv::test::ReadFile(out / kFlashDiskFileName);
    // Stops the test before the raw offsets below are read from a file that is too short.
    ASSERT_GT(image.size(), 64u);
    // Unsigned bytes are needed for the comparison: where char is signed, the code 251 would read
    // as -5.
    const auto* header = reinterpret_cast<const uint8_t*>(image.data());
    EXPECT_EQ(header[20], 0) << "the first header value";
    EXPECT_EQ(header[21], c.code) << "the model code";
    // The count is a four-byte big-endian number at offset 24, so 12 is stored as 0, 0, 0, 12.
    EXPECT_EQ(ReadBe32(header + 24), 12u) << "the screen count";
    ASSERT_TRUE(flashdisk::LoadResource(out / kFlashDiskFileName, out / "unpacked"));
    EXPECT_EQ(kv::test::ReadFile(out / "unpacked/systempara.dat"), entries[0].second);
    EXPECT_EQ(kv::test::ReadFile(out / "unpacked/31_page.ypg"), entries[1].second);
  }
}

// The folderAsked column fixes the order of the checks. A missing converter file is noticed before
// the user is asked for a folder, but a file that does not load, or lacks the export, is found
// only after the choice.
TEST(FlashDiskExport, EveryOtherEndingShowsItsMessageAndWritesNothing) {
  struct Case {
    const char* name;
    const char* module;  // built file copied as Pentrow.so; null: none; "" a file of junk
    bool archive;
    bool chooseFolder;
    FlashDiskResult result;
    const char* message;  // null: none
    bool folderAsked;
  } cases[] = {
      {"no compiled archive", "Pentrow.so", false, true, FlashDiskResult::Failed, "U盘工程文件生成失败，请先删除旧文件！",
       true},
      {"the folder choice cancelled", "Pentrow.so", true, false, FlashDiskResult::Cancelled, nullptr, true},
      {"no converter module", nullptr, true, true, FlashDiskResult::ModuleMissing,
       "文件丢失，请重新安装软件！\r\n模块名：Pentrow.so", false},
      {"a converter that does not load", "", true, true, FlashDiskResult::ModuleUnusable,
       "加载失败，请重新安装软件！\r\n模块名：Pentrow.so", true},
      {"a module without the export", "kv_fake_firmware.so", true, true, FlashDiskResult::ExportMissing,
       "加载失败，请重新安装软件！\r\n模块名：Pentrow.so - RQConvertToFlashDisk", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ProgramFolder program;
    // The firmware fake copied under the converter's name is a module that loads but has no
    // RQConvertToFlashDisk, which separates ExportMissing from ModuleUnusable.
    if (c.module && *c.module) program.CopyBuilt(c.module, "Pentrow.so");
    if (c.module && !*c.module) kv::test::WriteFile(program / "Pentrow.so", "not a module");
    kv::test::TempDir work("kv_xferui_work"), out("kv_xferui_out");
    if (c.archive) test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/a.dat", "a"}});
    RecordingDialogService dialogs;
    // Queued even for the row without a module, where the dialog never opens and the answer stays
    // unused.
    if (c.chooseFolder) dialogs.QueueFiles({out.path().string()});
    else dialogs.QueueCancel();
    TransferProject project;
    project.workFolder = work.path().string();
    EXPECT_EQ(MakeFlashDisk(project), c.result);
    EXPECT_EQ(dialogs.fileDialogs().size(), c.folderAsked ? 1u : 0u);
    if (c.message) {
      ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
      EXPECT_EQ(dialogs.messageBoxes()[0].text, c.message);
    } else {
      EXPECT_TRUE(dialogs.messageBoxes().empty());
    }
    // Holds for every row, including those in which this folder had already been chosen when the
    // export failed.
    EXPECT_FALSE(std::filesystem::exists(out / kFlashDiskFileName));
  }
}

}  // namespace
}  // namespace kv::transfer
