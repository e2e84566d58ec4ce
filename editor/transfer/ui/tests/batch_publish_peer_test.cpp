// A generated batch download program, run as a process: written as one file, and packed
// with the USB folder and unpacked by unzip, it starts headless, finds its package and
// reports the title and the model.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "common/gbk.h"
#include "transfer/ui/batch_publish.h"
#include "platform/settings.h"
#include "transfer_ui_support.h"

namespace kv::transfer {
namespace {

using kv::test::Quote;
using kv::test::RunCommand;

TEST(GeneratedBatchProgram, RunsAndReportsItsPackageAlsoFromTheZipFile) {
  for (bool usb : {false, true}) {
    SCOPED_TRACE(usb ? "unpacked from the ZIP file" : "one program file");
    test::ProgramFolder program;
    program.CopyBuilt("Lumbervex");
    kv::test::WriteFile(program / "USB/Faldrin", "installer");
    kv::test::TempDir work("kv_xferui_work"), out("kv_xferui_out");
    test::WriteCompiledArchive(work / kCompiledArchiveName, {{"compile/sheetpara.dat", std::string(64, 's')}});
    BatchJob job;
    job.usb = usb;
    job.outputPath = out / (usb ? "Line3.zip" : "Line3");
    job.titleGbk = gbk::FromUtf8("三号生产线");
    job.archivePath = work / kCompiledArchiveName;
    job.archivePassword = ArchivePassword();
    job.modelIndex = 22;
    job.screenCount = 4;
    job.programDir = program.path().string();
    const BatchOutcome outcome = GenerateBatchProgram(job);
    ASSERT_TRUE(outcome.written) << outcome.message;

    std::string run = job.outputPath;
    int status = 0;
    if (usb) {
      RunCommand("unzip -q " + Quote(job.outputPath) + " -d " + Quote(out / "unpacked"), &status);
      ASSERT_EQ(status, 0);
      EXPECT_EQ(kv::test::ReadFile(out / "unpacked/USB/Faldrin"), "installer");
      run = out / "unpacked/line3";
    }
    const std::string output =
        RunCommand("LUMBERVEX_HEADLESS=1 QT_QPA_PLATFORM=offscreen " + Quote(run) + " 2>&1", &status);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << output;
    EXPECT_NE(output.find("caption: 三号生产线\n"), std::string::npos) << output;
    EXPECT_NE(output.find("model: 22\n"), std::string::npos) << output;
  }
}

}  // namespace
}  // namespace kv::transfer
