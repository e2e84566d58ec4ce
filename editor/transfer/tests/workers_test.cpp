// The transfer and format workers: posted messages, stop requests, the format answer.
#include "transfer/workers.h"

#include <gtest/gtest.h>

#include "common/zip_archive.h"
#include "emulated_panel.h"
#include "tests/support/test_files.h"
#include "transfer/frame.h"

namespace kv::transfer {
namespace {

class WorkersTest : public ::testing::Test {
 protected:
  WorkersTest() : panel(clock), link(panel, run, clock) { link.SetEvents(&events); }

  // Takes events until one of `kind` arrives (the worker's last); false after 10 s.
  bool WaitFor(TransferEventKind kind, TransferEvent& last) {
    // The ten seconds start anew for each event, so a worker that keeps posting can take longer in
    // total.
    for (TransferEvent e; events.WaitTake(e, std::chrono::seconds(10));) {
      // Taking an event removes it from the queue, so it is kept here, the last one included, for
      // the later checks of texts and order.
      seen.push_back(e);
      if (e.kind == kind) {
        last = e;
        return true;
      }
    }
    return false;
  }
  // Sees only what `WaitFor` has already taken, so it has to be called after the wait.
  bool Logged(const std::string& text) const {
    for (const TransferEvent& e : seen)
      if (e.kind == TransferEventKind::Log && e.text == text) return true;
    return false;
  }

  test::ManualClock clock;
  test::EmulatedPanel panel;
  TransferRunState run;
  EventQueue events;
  UsbLink link;
  std::vector<TransferEvent> seen;
};

// At no more than 505 bytes per data frame, the 20000-byte file needs at least 40 frames, so a
// stop after the fifth comes well before the end.
TEST_F(WorkersTest, DownloadWorkerPostsProgressAndStopsBetweenFrames) {
  kv::test::TempDir dir("kv_workers");
  ZipWriter w;
  ASSERT_EQ(w.Create(dir / "Kestrun.hmi", "pw"), ZipError::Ok);
  std::vector<uint8_t> big(20000, 0x33);
  ASSERT_EQ(w.AddBuffer("compile/sheetpara.dat", big.data(), big.size()), ZipError::Ok);
  ASSERT_EQ(w.Close(), ZipError::Ok);
  DownloadOptions o;
  o.modelIndex = 7;
  o.screenCount = 1;
  o.archivePath = dir / "Kestrun.hmi";
  o.password = "pw";

  struct Case {
    const char* name;
    int stopAfterFrame;  // -1: no stop
    DownloadStatus status;
  } cases[] = {{"whole download", -1, DownloadStatus::Completed},
               {"stop after the fifth data frame", 4, DownloadStatus::Cancelled}};
  TransferWorkers workers(link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    seen.clear();
    // Occurrences count from 0, so 4 is the fifth data frame. The request is made while that frame
    // is being handled; it still counts, which is why 4 + 1 frames are expected below.
    panel.onFrame = [&](uint8_t command, int occurrence) {
      if (command == kCmdFileData && occurrence == c.stopAfterFrame) workers.RequestStop();
    };
    // The download works on a link the caller has opened, whereas the format test below never
    // opens one and leaves that to its worker.
    ASSERT_EQ(link.OpenPanelLink().status, OpenStatus::Opened);
    ASSERT_TRUE(workers.StartTransferThread(o));
    EXPECT_FALSE(run.Stopped()) << "the handle is stored before the worker runs";
    TransferEvent done;
    ASSERT_TRUE(WaitFor(TransferEventKind::DownloadDone, done));
    // The final event can arrive while the thread is still finishing. Joining first lets the
    // panel's records be read without a race and the next case start a new thread.
    workers.Join();
    EXPECT_EQ(done.result, int(c.status));
    EXPECT_EQ(seen.front().text, "正在尝试连接HMI...");
    EXPECT_TRUE(run.Stopped());
    if (c.stopAfterFrame < 0) {
      // The archive's `compile/` folder is not part of the target: `compile/sheetpara.dat` arrives
      // directly under `D:\`.
      EXPECT_EQ(panel.files["D:\\sheetpara.dat"].data, big);
      EXPECT_TRUE(Logged("下载完毕，正在重启触摸屏..."));
    } else {
      EXPECT_EQ(panel.Count(kCmdFileData), c.stopAfterFrame + 1);
      EXPECT_TRUE(Logged("手动取消下载，请断电重启触摸屏！"));
    }
  }
}

// One ignored connect request is made good by a second attempt, while two end the format without
// an identification.
TEST_F(WorkersTest, FormatWorkerReportsTheFreeSpaceOnlyFromAnAcknowledgement) {
  struct Case {
    const char* name;
    bool attached;
    int ignoredConnects;
    bool refuse;
    bool ownerGone;
    int result;
    uint32_t freeKiB;
    std::string message;
  } cases[] = {
      {"formatted", true, 1, false, false, kSendDone, 65536, "格式化flash成功！请下载工程！\r\n\r\n剩余空间：64.00 MB"},
      {"refused", true, 0, true, false, kSendRefused, 0, "格式化flash失败！请稍后重试！\r\n\r\n剩余空间：0"},
      {"owner gone meanwhile", true, 0, false, true, kSendDone, 65536,
       "格式化flash失败！请稍后重试！\r\n\nr\nfailed pointer pDownload."},
      {"no identification", true, 2, false, false, kSendNothing, 0, ""},
      {"no panel", false, 0, false, false, kSendNothing, 0, ""},
  };
  TransferWorkers workers(link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    seen.clear();
    panel.Config().attached = c.attached;
    panel.Config().ignoredConnects = c.ignoredConnects;
    // A leftover file shows whether the flash was really erased: it must be gone exactly when the
    // result is kSendDone.
    panel.files["D:\\old.dat"] = {};
    if (c.refuse) panel.InjectFault(test::PanelFault::CrcRefusal, kCmdFormatFlash, 0, 3);
    FormatOptions o;
    o.modelIndex = 7;
    // The flag is copied into the callback. When the owner is gone, only the text turns into a
    // failure; the result and free space still report the completed format.
    o.ownerPresent = [gone = c.ownerGone] { return !gone; };
    ASSERT_TRUE(workers.StartFormatThread(o));
    TransferEvent done;
    ASSERT_TRUE(WaitFor(TransferEventKind::FormatDone, done));
    workers.Join();
    EXPECT_EQ(done.result, c.result);
    EXPECT_EQ(uint32_t(done.value), c.freeKiB);
    EXPECT_EQ(done.text, c.message);
    EXPECT_TRUE(run.Stopped());
    EXPECT_FALSE(panel.IsOpen()) << "no device handle of the format remains open";
    EXPECT_EQ(panel.files.empty(), c.result == kSendDone);
    // A missing panel is announced by a message event as the very first one, before any log line.
    if (!c.attached) {
      EXPECT_EQ(seen.front().kind, TransferEventKind::Message);
    }
    if (c.ignoredConnects == 2) {
      EXPECT_TRUE(Logged("获取型号失败！"));
    }
  }
}

// Success shows the KiB divided by 1024 with two decimals, so 1536 gives 1.50 MB. Other results
// show a whole number without a unit, rounded down: 6143 gives 5. The largest value gives 4194303,
// which holds only if the division is unsigned.
TEST(FormatMessage, FreeSpaceInBothAnswers) {
  struct Case {
    int result;
    uint32_t freeKiB;
    const char* message;
  } cases[] = {
      {kSendDone, 0x00010000, "格式化flash成功！请下载工程！\r\n\r\n剩余空间：64.00 MB"},
      {kSendDone, 1536, "格式化flash成功！请下载工程！\r\n\r\n剩余空间：1.50 MB"},
      {kSendRefused, 0, "格式化flash失败！请稍后重试！\r\n\r\n剩余空间：0"},
      {kSendTimeout, 5 * 1024 + 1023, "格式化flash失败！请稍后重试！\r\n\r\n剩余空间：5"},
      {kSendStopped, 0xFFFFFFFF, "格式化flash失败！请稍后重试！\r\n\r\n剩余空间：4194303"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMessage(c.result, c.freeKiB), c.message) << c.freeKiB;
}

}  // namespace
}  // namespace kv::transfer
