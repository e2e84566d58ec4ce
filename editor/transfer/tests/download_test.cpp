// The project download against the emulated panel: connect, model check, entries and
// their targets, MD5 skip, frame splitting, RAM images, faults, bad archives, stops.
#include "transfer/download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/zip_archive.h"
#include "emulated_panel.h"
#include "tests/support/test_files.h"
#include "transfer/frame.h"

namespace kv::transfer {
namespace {

using test::EmulatedPanel;
using test::PanelFault;

// Download opens the archive with this password, so an archive written with another one is the
// wrong-password case.
const std::string kPassword = "archive-secret";

// The seed makes the contents of two entries differ. i * 31 repeats after 256 bytes, and the
// shifted term adds one for each such block: with seed 1, byte 0 is 1 and byte 256 is 2. Blocks
// that were swapped or sent twice therefore show in a comparison.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 31 + (i >> 8));
  return v;
}

struct Entry {
  std::string name;
  std::vector<uint8_t> data;
};

// Compares whole lines, trailing spaces included; a part of a line does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Runs DownloadProject on the test's own thread against an emulated panel. A test writes an
// archive, sets up the panel, calls Download and then looks at two records: what the panel
// received and the texts the events carried. The texts are cleared at each Download, while the
// panel's files and counts go on until the test clears them.
class DownloadTest : public ::testing::Test {
 protected:
  DownloadTest() : panel(clock), link(panel, run, clock) { link.SetEvents(&events); }

  // Replaces the archive at the same path, with the entries in the given order. The ASSERTs leave
  // just this function, so a failure here is reported but the calling test goes on.
  void WriteArchive(const std::vector<Entry>& entries, const std::string& password = kPassword) {
    ZipWriter w;
    ASSERT_EQ(w.Create(archive, password), ZipError::Ok);
    for (const Entry& e : entries) ASSERT_EQ(w.AddBuffer(e.name, e.data.data(), e.data.size()), ZipError::Ok);
    ASSERT_EQ(w.Close(), ZipError::Ok);
  }

  DownloadOutcome Download(int model = 7, int screens = 2) {
    logs.clear();
    debugLogs.clear();
    fileTexts.clear();
    messages.clear();
    // DownloadProject is given a link that is already open, so opening belongs to the preparation.
    EXPECT_EQ(link.OpenPanelLink().status, OpenStatus::Opened);
    // A finished run leaves the run state stopped, so each download has to start it afresh or its
    // first frame would not be sent.
    run.Start(1);
    DownloadOptions o;
    o.modelIndex = model;
    o.screenCount = screens;
    o.archivePath = archive;
    o.password = kPassword;
    o.maxEntrySize = maxEntrySize;
    const DownloadOutcome out = DownloadProject(link, o);
    TransferEvent e;
    int done = 0;
    // The download has returned by now, so the queue holds all of its events and can be emptied in
    // one go. Log and DebugLog lines are kept apart because some tests expect a text in one of
    // them alone.
    while (events.TryTake(e)) {
      if (e.kind == TransferEventKind::Log) logs.push_back(e.text);
      if (e.kind == TransferEventKind::DebugLog) debugLogs.push_back(e.text);
      // Progress events without a text are left out, so fileTexts holds just the lines shown to
      // the user.
      if (e.kind == TransferEventKind::FileProgress && !e.text.empty()) fileTexts.push_back(e.text);
      if (e.kind == TransferEventKind::Message) messages.push_back(e.text);
      if (e.kind == TransferEventKind::DownloadDone) {
        ++done;
        EXPECT_EQ(e.result, int(out.status));
      }
    }
    // Exactly one closing event is expected for success and failure alike, and it carries the
    // status that was returned.
    EXPECT_EQ(done, 1);
    // Every end leaves the link closed, idle and not busy.
    EXPECT_FALSE(panel.IsOpen());
    EXPECT_TRUE(run.Stopped());
    EXPECT_FALSE(link.busy);
    return out;
  }

  // A set, so tests compare the names without regard to the order in which the files arrived.
  std::set<std::string> Targets() const {
    std::set<std::string> out;
    for (const auto& [name, file] : panel.files) out.insert(name);
    return out;
  }

  // The ending of a failure before the entry loop: no restart, no link end, no success
  // and no cancel text.
  void ExpectFailureEnding() {
    EXPECT_EQ(panel.Count(kCmdRestart), 0);
    EXPECT_EQ(panel.Count(kCmdLinkEnd), 0);
    EXPECT_FALSE(Has(logs, "下载完毕，正在重启触摸屏..."));
    EXPECT_FALSE(Has(logs, "手动取消下载，请断电重启触摸屏！"));
  }
  // The ending of a stop, a time-out or a failure inside the entry loop: the cancel text
  // and then the elapsed time, neither restart nor link end.
  void ExpectCancelEnding() {
    EXPECT_EQ(panel.Count(kCmdRestart), 0);
    EXPECT_EQ(panel.Count(kCmdLinkEnd), 0);
    EXPECT_FALSE(Has(logs, "下载完毕，正在重启触摸屏..."));
    const auto cancel = std::find(logs.begin(), logs.end(), "手动取消下载，请断电重启触摸屏！");
    ASSERT_NE(cancel, logs.end());
    // The line after the cancel text is read below, so it has to exist; the ASSERT ends the helper
    // before it could read past the log.
    ASSERT_NE(cancel + 1, logs.end());
    // rfind from position 0 finds the text only at the start of the line, which leaves the elapsed
    // time free to vary.
    EXPECT_EQ(cancel[1].rfind("下载完成，共计耗时：", 0), 0u) << cancel[1];
  }
  // The lines of `logs` from the first one equal to `first`, `count` of them.
  std::vector<std::string> LogsFrom(const std::string& first, size_t count) const {
    auto at = std::find(logs.begin(), logs.end(), first);
    // Takes fewer lines when the log ends early, and none when the first line is missing, so the
    // comparison fails with a readable difference instead of running past the end.
    return {at, at + std::min<ptrdiff_t>(ptrdiff_t(count), logs.end() - at)};
  }

  kv::test::TempDir dir{"kv_transfer"};
  // Built from dir, so it must stay declared after it.
  std::string archive = dir / "Kestrun.hmi";
  // Members are constructed in the order of declaration: the panel takes the clock, and the link
  // takes the panel, the run state and the clock, so these have to come before it.
  test::ManualClock clock;
  EmulatedPanel panel;
  TransferRunState run;
  EventQueue events;
  UsbLink link;
  // 256 MiB, far above the test data; the test of bad archives lowers it to reach the limit with a
  // small entry.
  uint64_t maxEntrySize = uint64_t(256) << 20;
  std::vector<std::string> logs, debugLogs, fileTexts, messages;
};

// A target is the drive prefix and the plain name, at most 32 bytes together. The alphabet with
// 123 is 29 bytes and the prefix 3, so the name is cut there; the name ending in y.dat also comes
// to 32 and stays whole. Screen 12 goes to folder 0 and screen 45 to folder 1.
TEST(EntryRules, TargetsAndProgressTexts) {
  struct Case {
    const char* entry;
    const char* target;  // null when the entry is refused, "" when it has no header
    const char* text;
  } cases[] = {
      {"compile/12_page.ypg", "D:\\0\\12_page.ypg", "正在下载..画面数据 12"},
      {"compile/45_page.ypg", "D:\\1\\45_page.ypg", "正在下载..画面数据 45"},
      {"Compile\\systempara.dat", "D:\\systempara.dat", "正在下载..系统参数文件"},
      {"compile/com2prog.bin", "D:\\com2prog.bin", "正在下载..COM2驱动"},
      {"compile/qvramqm55.dat", "D:\\qvramqm55.dat", "正在下载..系统固件"},
      {"compile/other.bin", "D:\\other.bin", "未知文件下载.compile/other.bin"},
      {"compile/page.ypg", "", ""},
      {"compile/x_page.ypg", "D:\\0\\x_page.ypg", "正在下载..画面数据 0"},
      {"compile/../x.dat", nullptr, "未知文件下载.compile/../x.dat"},
      {"compile/sub/x.dat", nullptr, "未知文件下载.compile/sub/x.dat"},
      {"compile/", nullptr, "未知文件下载.compile/"},
      {"compile/..", nullptr, "未知文件下载.compile/.."},
      {"compile/a\tb.dat", nullptr, "未知文件下载.compile/a\tb.dat"},
      // The header's name field holds 32 bytes: a longer name is cut to them.
      {"compile/abcdefghijklmnopqrstuvwxyz12345.dat", "D:\\abcdefghijklmnopqrstuvwxyz123", "未知文件下载.compile/abcdefghijklmnopqrstuvwxyz12345.dat"},
      {"compile/abcdefghijklmnopqrstuvwxy.dat", "D:\\abcdefghijklmnopqrstuvwxy.dat", "未知文件下载.compile/abcdefghijklmnopqrstuvwxy.dat"},
      {"compile/c:x.dat", nullptr, "未知文件下载.compile/c:x.dat"},
      {"compile/\xC6\xF8.dat", "D:\\\xC6\xF8.dat", "未知文件下载.compile/\xC6\xF8.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const EntryTarget t = TargetForEntry(c.entry);
    // Null and "" differ: a refused entry is not valid, while a screen picture without a number is
    // valid but has an empty target.
    EXPECT_EQ(t.valid, c.target != nullptr);
    EXPECT_EQ(t.target, c.target ? c.target : "");
    EXPECT_EQ(EntryProgressText(c.entry), c.text);
  }
}

// Model 7 has the 3A code 7 and the 5A code 57. The second case lets the panel ignore one connect,
// so the download has to ask again with 57; the number of connects shows that a 3A panel is not
// asked twice.
TEST_F(DownloadTest, ConnectsForEitherGeneration) {
  WriteArchive({{"compile/systempara.dat", Bytes(40, 1)}});
  struct Case {
    const char* name;
    uint8_t code;
    int ignoredConnects;
    size_t connects;
  } cases[] = {{"3A panel answers the first request", 7, 0, 1},
               {"5A panel answers only the second", 57, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The panel lives through both cases. With the first case's file still held, the second would
    // find it unchanged and skip it, and the recorded connects would add up.
    panel.files.clear();
    panel.connectPayloads.clear();
    panel.commands.clear();
    panel.Config().hardwareCode = c.code;
    panel.Config().ignoredConnects = c.ignoredConnects;
    EXPECT_EQ(Download(7, 3).status, DownloadStatus::Completed);
    ASSERT_EQ(panel.connectPayloads.size(), c.connects);
    const auto& last = panel.connectPayloads.back();
    // The payload holds the screen count, the code and the two clear flags, which this test leaves
    // at the defaults of DownloadOptions.
    EXPECT_EQ(last[0], 3);
    EXPECT_EQ(last[1], c.code) << "the request of the generation tried";
    EXPECT_EQ(last[2], 1);
    EXPECT_EQ(last[3], 1);
    EXPECT_EQ(Targets(), std::set<std::string>{"D:\\systempara.dat"});
    // Guards the subtraction below, which would wrap round on a shorter list. The restart must
    // come before the link end.
    ASSERT_GE(panel.commands.size(), 2u);
    EXPECT_EQ(panel.commands[panel.commands.size() - 2], kCmdRestart);
    EXPECT_EQ(panel.commands.back(), kCmdLinkEnd);
    EXPECT_TRUE(Has(logs, "下载完毕，正在重启触摸屏..."));
  }
}

// Five entries go in and four targets come out: start.xbin is not sent. The empty file still
// becomes a file on the panel.
TEST_F(DownloadTest, EveryEntryUnderItsTargetAndTheSecondRunSendsHeadersOnly) {
  const std::vector<Entry> entries = {
      {"compile/12_page.ypg", Bytes(3000, 2)}, {"compile/45_page.ypg", Bytes(700, 3)},
      {"compile/systempara.dat", Bytes(90, 4)}, {"compile/empty.dat", {}},
      {"compile/start.xbin", Bytes(10, 5)},
  };
  WriteArchive(entries);
  ASSERT_EQ(Download().status, DownloadStatus::Completed);
  const std::set<std::string> expected = {"D:\\0\\12_page.ypg", "D:\\1\\45_page.ypg", "D:\\systempara.dat",
                                          "D:\\empty.dat"};
  EXPECT_EQ(Targets(), expected);
  EXPECT_EQ(panel.files["D:\\0\\12_page.ypg"].data, entries[0].data);
  EXPECT_TRUE(panel.files["D:\\empty.dat"].data.empty());
  EXPECT_EQ(panel.incompleteFiles, 0);
  EXPECT_TRUE(Has(logs, "[N] 正在下载..画面数据 12"));

  // The counts run on over both downloads, so the second one must leave the data frames as they
  // are and double the headers. The header has to be sent again, because the panel's answer to it
  // tells whether the file is already there; the log marks such a file with [Y] instead of [N].
  const int dataFrames = panel.Count(kCmdFileData);
  const int headers = panel.Count(kCmdFileHeader);
  ASSERT_EQ(Download().status, DownloadStatus::Completed);
  EXPECT_EQ(panel.Count(kCmdFileData), dataFrames) << "the panel holds every file already";
  EXPECT_EQ(panel.Count(kCmdFileHeader), 2 * headers);
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..画面数据 12"));
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..系统参数文件"));
}

// The sizes lie at the edges of a 505 byte frame: 505 fills one, 1010 fills two and 1011 needs a
// third for its last byte. An empty file still takes one data frame. Percentages are rounded down:
// 505 of 1011 is 49.95 and shows 49%.
TEST_F(DownloadTest, FileSizesSplitIntoFramesOf505Bytes) {
  struct Case {
    size_t size;
    int frames;
    std::vector<std::string> texts;
  } cases[] = {
      {0, 1, {"0% - 1/1", "100%"}},
      {505, 1, {"100% - 1/1", "100%"}},
      {1010, 2, {"50% - 1/2", "100% - 2/2", "100%"}},
      {1011, 3, {"49% - 1/2", "99% - 2/2", "100% - 3/2", "100%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // The file has the same name in all cases, so the panel has to forget it and its frames before
    // the next size.
    panel.files.clear();
    panel.commands.clear();
    WriteArchive({{"compile/recipefile.dat", Bytes(c.size, 9)}});
    ASSERT_EQ(Download().status, DownloadStatus::Completed);
    EXPECT_EQ(panel.Count(kCmdFileData), c.frames);
    EXPECT_EQ(fileTexts, c.texts);
    EXPECT_EQ(panel.files["D:\\recipefile.dat"].data, Bytes(c.size, 9));
  }
}

// The archive holds images for several models, and the panel may get just the one that fits the
// generation it reported. Model 7 reports 7 or 57 and gets qvramqm55 or qvramqm555a. Model 18 has
// the 3A archive name QM19 but the download name QM109, so as a 3A panel it gets none, while its
// 5A image goes through.
TEST_F(DownloadTest, EachPanelGetsOnlyTheRamImageOfItsGeneration) {
  struct Case {
    const char* name;
    int model;
    uint8_t code;
    uint8_t mark;
    std::vector<std::string> images;  // RAM images the panel ends up with
  } cases[] = {
      {"3A panel", 7, 7, '5', {"D:\\qvramqm55.dat"}},
      {"5A panel", 7, 57, '5', {"D:\\qvramqm555a.dat"}},
      {"3A panel whose archive name differs from the accepted one", 18, 8, '5', {}},
      {"5A panel of the same model", 18, 58, '5', {"D:\\qvramqm1095a.dat"}},
      {"old firmware renames and so skips", 7, 7, '1', {}},
      {"panel matched by the model index alone gets none", 30, 30, '5', {}},
      {"5A panel of that model gets its image", 30, 62, '5', {"D:\\qvramqm935a.dat"}},
      {"model without codes takes a panel reporting 0, without an image", 0, 0, '5', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same archive serves all cases, so the images that do not fit are there to be skipped,
    // and systempara.dat shows that ordinary files go on.
    WriteArchive({{"compile/qvramqm55.dat", Bytes(600, 1)}, {"compile/qvramqm555a.dat", Bytes(600, 2)},
                  {"compile/qvramqm19.dat", Bytes(60, 3)}, {"compile/qvramqm1095a.dat", Bytes(60, 4)},
                  {"compile/qvramqm935a.dat", Bytes(60, 6)}, {"compile/qvramqm01.dat", Bytes(60, 7)},
                  {"compile/systempara.dat", Bytes(20, 5)}});
    panel.files.clear();
    panel.Config().hardwareCode = c.code;
    panel.Config().firmwareMark = c.mark;
    ASSERT_EQ(Download(c.model).status, DownloadStatus::Completed);
    std::vector<std::string> images;
    // Images are known by "ram" in the target, which systempara.dat does not contain. Targets is
    // sorted, so the order is fixed.
    for (const std::string& t : Targets())
      if (t.find("ram") != std::string::npos) images.push_back(t);
    EXPECT_EQ(images, c.images);
    EXPECT_TRUE(panel.files.count("D:\\systempara.dat"));
    EXPECT_EQ(Has(logs, "由于检测到触摸屏固件为旧版V3.0，将会自动更新固件至5.0"), c.mark == '1');
  }
}

// Refusals and time-outs take different ways. A refused data frame resends the entry, up to three
// tries. A time-out also requests a stop, so the next try ends at once with the cancel line and
// the status is TimedOut. Occurrences count from 0: occurrence 1 of the file header is the one of
// sheetpara.dat.
TEST_F(DownloadTest, PanelFaultsAreSurvivedOrEndTheDownload) {
  const std::string alarm = "[N] 正在下载..报警信息";
  const std::string cancel = "手动取消下载，请断电重启触摸屏！";
  struct Case {
    const char* name;
    PanelFault fault;
    uint8_t command;
    int occurrence, times, param;
    DownloadStatus status;
    std::vector<std::string> lines;  // consecutive log lines the run must hold
  } cases[] = {
      {"one CRC refusal of a data frame resends the entry", PanelFault::CrcRefusal, kCmdFileData, 1, 1, 0,
       DownloadStatus::Completed, {"CRC error.", "CRC error , retrying...", alarm}},
      {"a late reply within the read", PanelFault::Late, kCmdFileData, 0, 1, 3000, DownloadStatus::Completed, {alarm}},
      {"a reply later than one read", PanelFault::Late, kCmdEndOfFile, 0, 1, 15000, DownloadStatus::Completed, {alarm}},
      {"a duplicated reply", PanelFault::Duplicate, kCmdFileData, 0, 1, 0, DownloadStatus::Completed, {alarm}},
      {"a short acknowledgement", PanelFault::Short, kCmdFileData, 0, 1, 1, DownloadStatus::Completed, {alarm}},
      {"a refused header is followed by the data and not sent again", PanelFault::CrcRefusal, kCmdFileHeader, 0, 1,
       0, DownloadStatus::Completed, {"CRC error.", alarm}},
      {"three refusals of the same entry stop the download", PanelFault::CrcRefusal, kCmdFileData, 0, 3, 0,
       DownloadStatus::EntryFailed,
       {alarm, "CRC error.", "CRC error , retrying...", alarm, "CRC error.", "CRC error , retrying...", alarm,
        "CRC error.", "CRC error , retrying...", cancel}},
      {"a dropped reply: the next try sees the stop", PanelFault::Drop, kCmdFileData, 1, 1, 0,
       DownloadStatus::TimedOut, {"超时包2.", "Timeout , retrying...", "You have cancled , retrying...", cancel}},
      {"a header without an answer: its data see the stop", PanelFault::Stall, kCmdFileHeader, 1, 1, 0,
       DownloadStatus::TimedOut,
       {"超时包2.", "[N] 正在下载..页面参数文件", "You have cancled , retrying...", cancel}},
  };
  // 1200 bytes make three data frames and 300 make one, which gives the four frames expected after
  // a refused header.
  const std::vector<Entry> entries = {{"compile/alarmfile.dat", Bytes(1200, 6)}, {"compile/sheetpara.dat", Bytes(300, 7)}};
  WriteArchive(entries);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the last case's fault and records; the archive is the same for all cases.
    panel.Reset();
    panel.InjectFault(c.fault, c.command, c.occurrence, c.times, c.param);
    const DownloadOutcome out = Download();
    EXPECT_EQ(out.status, c.status) << out.detail;
    // Compares a run of consecutive lines starting at the first one expected, so a line too many
    // in between fails as well as a missing one.
    EXPECT_EQ(LogsFrom(c.lines.front(), c.lines.size()), c.lines);
    EXPECT_EQ(panel.incompleteFiles, 0);
    // A download that was ended has its own closing lines, and the checks on complete files below
    // do not apply to it.
    if (c.status != DownloadStatus::Completed) {
      ExpectCancelEnding();
      continue;
    }
    EXPECT_EQ(panel.Count(kCmdRestart), 1);
    EXPECT_EQ(panel.files["D:\\sheetpara.dat"].data, entries[1].data);
    // The header is the exception among the survived faults: the download completes, but the first
    // file does not exist on the panel.
    if (c.command == kCmdFileHeader) {
      // The panel took the data without a header it accepted, so it keeps no file.
      EXPECT_EQ(panel.badFrames, 1) << "the refused header is not sent again";
      EXPECT_EQ(panel.headers, std::vector<std::string>{"D:\\sheetpara.dat"});
      EXPECT_EQ(panel.Count(kCmdFileData), 4) << "three frames of the first entry, one of the second";
      EXPECT_FALSE(panel.files.count("D:\\alarmfile.dat"));
    } else {
      EXPECT_EQ(panel.files["D:\\alarmfile.dat"].data, entries[0].data);
    }
  }
}

// The panel is refused before a file header goes out. A mismatch means an identification that was
// read but does not fit: model 7 takes 7 and 57, not 0 or 3. A failed connect means none that
// could be read; two ignored connects use up the requests of both generations.
TEST_F(DownloadTest, PanelsThatAreNotTheProjectsAreRefused) {
  WriteArchive({{"compile/systempara.dat", Bytes(20, 1)}});
  struct Case {
    const char* name;
    int model;
    uint8_t code;
    int identityLength, ignoredConnects;
    DownloadStatus status;
    const char* log;
  } cases[] = {
      {"code 0 for a model with both codes", 7, 0, 32, 0, DownloadStatus::ModelMismatch, "硬件型号: [0] "},
      {"another model", 7, 3, 32, 0, DownloadStatus::ModelMismatch,
       "硬件型号: QM04(800*480  7.0') 或 QM16(800*480 5.0') 或 QM18(800*480  5.0')"},
      {"colour text panel", 7, 200, 32, 0, DownloadStatus::ColourTextPanel, "当前硬件型号为：彩色文本QM53"},
      {"a panel that never answers", 7, 7, 32, 2, DownloadStatus::ConnectFailed, "连接HMI失败，请检查背面标签的型号是否与工程一致！ "},
      {"identification of no bytes", 7, 7, 0, 0, DownloadStatus::ConnectFailed, "当前硬件型号: [0] "},
      {"identification one byte long", 7, 7, 33, 0, DownloadStatus::ConnectFailed, "当前硬件型号: [0] "},
      {"identification one byte short", 7, 7, 31, 0, DownloadStatus::ConnectFailed, "当前硬件型号: [7] QM08(480*272  4.3') QM13(480*272 4.3') QM14(480*272 4.3') QM15(480*272 4.3') QM17(480*272  5.0') "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Config().hardwareCode = c.code;
    // 32 bytes is the length that is accepted. One byte more or less fails the connect, though the
    // short one still lets the code 7 appear in the log.
    panel.Config().identityLength = c.identityLength;
    panel.Config().ignoredConnects = c.ignoredConnects;
    // The requests of the previous case would otherwise stay in the record.
    panel.connectPayloads.clear();
    EXPECT_EQ(Download(c.model).status, c.status);
    EXPECT_TRUE(Has(logs, c.log));
    EXPECT_TRUE(panel.headers.empty()) << "nothing was sent";
    ExpectFailureEnding();
  }
}

// The refusals come after the connect but before the first file header, so a panel never holds
// half a project from an archive that could not have been finished. A damaged second entry matters
// here: the first one is sound and must not be sent either.
TEST_F(DownloadTest, BadArchivesAreRefusedBeforeAnythingIsSent) {
  auto patchName = [&](const std::string& from, const std::string& to) {
    // Patches the bytes of the finished archive. The name occurs in the entry's own header and
    // again in the directory at the end, so the loop replaces all matches. Both names must have
    // the same length, as compile/zz/x.dat and compile/../x.dat have, or the bytes behind would be
    // overwritten.
    std::string bytes = kv::test::ReadFile(archive);
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end();)
      it = std::copy(to.begin(), to.end(), it);
    kv::test::WriteFile(archive, bytes.data(), bytes.size());
  };
  // Flips a byte inside the data of the archive's second entry, past its encryption header.
  auto damageSecondEntry = [&] {
    std::string bytes = kv::test::ReadFile(archive);
    const std::string local("PK\x03\x04", 4);
    // The second search starts 4 bytes after the first match, past its signature, and so finds the
    // header of the second entry.
    const size_t at = bytes.find(local, bytes.find(local) + 4);
    ASSERT_NE(at, std::string::npos);
    // A local header has 30 fixed bytes, then the name and the extra field, whose lengths stand at
    // 26 and 28 with the low byte first. The casts matter because a plain char may be signed, and
    // a length byte above 127 would then be subtracted.
    const size_t data = at + 30 + uint8_t(bytes[at + 26]) + 256 * uint8_t(bytes[at + 27]) +
                        uint8_t(bytes[at + 28]) + 256 * uint8_t(bytes[at + 29]);
    bytes[data + 20] ^= 0x5A;
    kv::test::WriteFile(archive, bytes.data(), bytes.size());
  };
  const char* unreadable = "下载失败，找不到工程数据，请重新编译！";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int screens;
    DownloadStatus status;
    std::string log;  // a line the run must have logged
  } cases[] = {
      {"missing archive", [&] { std::filesystem::remove(archive); }, 2, DownloadStatus::ArchiveUnreadable, unreadable},
      {"truncated archive",
       [&] {
         // Half the file loses the directory, which a zip archive keeps at its end.
         WriteArchive({{"compile/systempara.dat", Bytes(4000, 1)}});
         std::filesystem::resize_file(archive, std::filesystem::file_size(archive) / 2);
       },
       2, DownloadStatus::ArchiveUnreadable, unreadable},
      {"wrong password", [&] { WriteArchive({{"compile/systempara.dat", Bytes(90, 1)}}, "other"); }, 2,
       DownloadStatus::ArchiveUnreadable, unreadable},
      {"damaged data in the second entry",
       [&] {
         WriteArchive({{"compile/systempara.dat", Bytes(90, 1)}, {"compile/sheetpara.dat", Bytes(90, 2)}});
         damageSecondEntry();
       },
       2, DownloadStatus::ArchiveUnreadable, unreadable},
      {"name leaving the folder",
       [&] {
         WriteArchive({{"compile/zz/x.dat", Bytes(10, 1)}});
         patchName("compile/zz/x.dat", "compile/../x.dat");
       },
       2, DownloadStatus::BadArchiveEntry,
       "工程数据文件中有无效的条目：compile/../x.dat（not a plain file name），请重新编译！"},
      {"control character in a name", [&] { WriteArchive({{"compile/a\x01.dat", Bytes(10, 1)}}); }, 2,
       DownloadStatus::BadArchiveEntry,
       "工程数据文件中有无效的条目：compile/a\x01.dat（control character in the name），请重新编译！"},
      {"two long names cut to one target",
       [&] {
         // Both names agree in the 29 bytes that fit after the drive prefix and differ behind
         // them, so the second file would overwrite the first on the panel. The message names both
         // entries.
         WriteArchive({{"compile/abcdefghijklmnopqrstuvwxyz123-1.dat", Bytes(10, 1)},
                       {"compile/abcdefghijklmnopqrstuvwxyz123-2.dat", Bytes(10, 2)}});
       },
       2, DownloadStatus::BadArchiveEntry,
       "工程数据文件中有无效的条目：compile/abcdefghijklmnopqrstuvwxyz123-2.dat（same target "
       "D:\\abcdefghijklmnopqrstuvwxyz123 as compile/abcdefghijklmnopqrstuvwxyz123-1.dat），请重新编译！"},
      {"two names of one target",
       [&] { WriteArchive({{"compile/SheetPara.dat", Bytes(10, 1)}, {"compile/sheetpara.dat", Bytes(10, 2)}}); }, 2,
       DownloadStatus::BadArchiveEntry,
       "工程数据文件中有无效的条目：compile/sheetpara.dat（same target D:\\sheetpara.dat as compile/SheetPara.dat），"
       "请重新编译！"},
      {"absurd entry size", [&] { WriteArchive({{"compile/sheetpara.dat", Bytes(101, 1)}}); }, 2,
       DownloadStatus::BadArchiveEntry, "工程数据文件中有无效的条目：compile/sheetpara.dat（size 101 too large），请重新编译！"},
      {"project without screens", [&] { WriteArchive({{"compile/sheetpara.dat", Bytes(10, 1)}}); }, 0,
       DownloadStatus::NoScreens, "连接成功，开始下载..."},
  };
  // Makes the entry of 101 bytes the first size that is too large. The other entries stay at 90 or
  // below, except in the truncated archive, which cannot be opened at all.
  maxEntrySize = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case makes its own archive. The first one removes it, which is no error when there is
    // none yet.
    c.prepare();
    panel.headers.clear();
    EXPECT_EQ(Download(7, c.screens).status, c.status);
    EXPECT_TRUE(Has(logs, c.log));
    EXPECT_TRUE(panel.headers.empty());
    EXPECT_TRUE(panel.files.empty());
    EXPECT_EQ(panel.Count(kCmdFileData), 0);
    ExpectFailureEnding();
    // A message box belongs to an unreadable archive and to a project without screens. A bad entry
    // is reported in the log alone, so there the list stays empty. The same text goes to the debug
    // log.
    std::vector<std::string> boxes;
    if (c.status == DownloadStatus::ArchiveUnreadable) boxes = {"[81008] 打开工程数据文件Zip失败！"};
    if (c.status == DownloadStatus::NoScreens) boxes = {"[81009] 获取工程画面信息失败！ PageCount = 0"};
    EXPECT_EQ(messages, boxes);
    EXPECT_EQ(debugLogs, boxes);
  }
}

// These archives are odd but accepted. The screen picture without a number has no target, so its
// data goes out without a header: two data frames against one header, and the panel keeps one
// file. The longest name is 28 bytes, 31 with the drive prefix. An archive without entries still
// ends with a restart.
TEST_F(DownloadTest, UnusualEntriesGoAsThePanelNamesThem) {
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::set<std::string> targets;      // files the panel ends up with
    std::vector<std::string> headers;   // targets of the headers sent
    int dataFrames;
    std::vector<std::string> debugLogs;
  } cases[] = {
      {"a screen picture without its number goes without a header",
       {{"compile/page.ypg", Bytes(10, 1)}, {"compile/systempara.dat", Bytes(10, 2)}},
       {"D:\\systempara.dat"}, {"D:\\systempara.dat"}, 2, {"File error, not found _page.ypg."}},
      {"the longest name the panel takes",
       {{"compile/abcdefghijklmnopqrstuvwx.dat", Bytes(10, 1)}},
       {"D:\\abcdefghijklmnopqrstuvwx.dat"}, {"D:\\abcdefghijklmnopqrstuvwx.dat"}, 1, {}},
      {"an archive of no entries", {}, {}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    WriteArchive(c.entries);
    EXPECT_EQ(Download().status, DownloadStatus::Completed);
    EXPECT_EQ(Targets(), c.targets);
    EXPECT_EQ(panel.headers, c.headers);
    EXPECT_EQ(panel.Count(kCmdFileData), c.dataFrames);
    EXPECT_EQ(debugLogs, c.debugLogs);
    EXPECT_EQ(panel.Count(kCmdRestart), 1);
    EXPECT_TRUE(Has(logs, "下载完毕，正在重启触摸屏..."));
  }
}

// The 3000 bytes of the first entry would take six data frames, so a stop at the third falls in
// the middle of the file. The cases with an unanswered frame put the stop into the wait for the
// acknowledgement instead of between two frames.
TEST_F(DownloadTest, StopRequestsEndTheDownloadWithTheCancelText) {
  WriteArchive({{"compile/alarmfile.dat", Bytes(3000, 6)}, {"compile/sheetpara.dat", Bytes(300, 7)}});
  struct Case {
    const char* name;
    uint8_t command;
    int occurrence;
    int model;
    DownloadStatus status;
    int dataFrames;
    bool unanswered = false;  // the frame's acknowledgement never comes: the stop meets the wait
  } cases[] = {
      {"between data frames", kCmdFileData, 2, 7, DownloadStatus::Cancelled, 3},
      {"while the file header's acknowledgement is awaited", kCmdFileHeader, 0, 7, DownloadStatus::Cancelled, 0,
       true},
      {"while a data frame's acknowledgement is awaited", kCmdFileData, 1, 7, DownloadStatus::Cancelled, 2, true},
      {"while connecting: the all-zero identification fits a model without a 5A code", kCmdConnect, 0, 17,
       DownloadStatus::Cancelled, 0},
      {"while connecting: it fits no model with both codes", kCmdConnect, 0, 7, DownloadStatus::ModelMismatch, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    // The dropped reply keeps the download waiting in ReadAcknowledgement, which looks at the run
    // state between the stretches of its read.
    if (c.unanswered) panel.InjectFault(PanelFault::Drop, c.command, c.occurrence);
    uint64_t stoppedAt = 0;
    // Called by the panel for the frames it takes, with occurrences counted from 0, so the third
    // data frame is occurrence 2 and three frames are counted. The lambda refers to variables of
    // this round of the loop and is replaced in the next one before a download runs.
    panel.onFrame = [&](uint8_t command, int occurrence) {
      if (command == c.command && occurrence == c.occurrence) run.RequestStop(), stoppedAt = clock.NowMs();
    };
    EXPECT_EQ(Download(c.model).status, c.status);
    if (c.unanswered) {
      EXPECT_LT(clock.NowMs() - stoppedAt, 1000u) << "the download ends within a second of the stop";
    }
    // ReadIdentity answers 0 after a stop and not -1, so the download does not go on to the
    // request with the 5A code.
    EXPECT_EQ(panel.connectPayloads.size(), 1u) << "a stopped read asks no second generation";
    EXPECT_TRUE(panel.files.empty()) << "the interrupted file is not complete";
    EXPECT_EQ(panel.Count(kCmdFileData), c.dataFrames) << "no frame after the stop";
    // The identification stays all zero. Model 7 has the codes 7 and 57, so 0 does not fit and the
    // run ends as a mismatch, without the cancel text. Model 17 has no 5A code, so 0 fits, and the
    // stop is noticed afterwards.
    if (c.status == DownloadStatus::ModelMismatch) {
      EXPECT_TRUE(Has(logs, "  Ret=0  RecvType=0  ProjType=7"));
      ExpectFailureEnding();
      continue;
    }
    EXPECT_TRUE(Has(logs, "连接成功，开始下载..."));
    ExpectCancelEnding();
    // The line comes from an entry whose sending met the stop. In the case stopped while
    // connecting no entry was begun, so it must be missing there.
    EXPECT_EQ(Has(logs, "You have cancled , retrying..."), c.dataFrames > 0 || c.unanswered);
    EXPECT_TRUE(Has(logs, "下载完成，共计耗时：1秒"));
  }
}

}  // namespace
}  // namespace kv::transfer
