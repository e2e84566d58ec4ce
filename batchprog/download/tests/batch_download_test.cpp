// The batch download and the flash format against the emulated panel: the connect frame
// and the model check, entries with the MD5 skip, frame splitting and label texts, RAM
// images and old firmware, the date stamp, faults, bad archives, the endings, the worker.
#include "batchprog/batch_download.h"
#include "batchprog/batch_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "batch_test_files.h"
#include "batchprog/batch_texts.h"
#include "emulated_panel.h"
#include "transfer/frame.h"
#include "transfer/libusb_transport.h"
#include "transfer/panel_models.h"

namespace kv::batch {
namespace {

using transfer::TransferEvent;
using transfer::TransferEventKind;
using transfer::test::EmulatedPanel;
using transfer::test::PanelFault;
namespace tr = kv::transfer;

using test::Archive;
using test::Bytes;
using test::Entry;
using test::Sunday;
const std::string kPassword = test::kTestPassword;

// An archive whose entry names had `from` replaced by `to` (of the same length), for names
// the writer refuses to write.
std::vector<uint8_t> Renamed(std::vector<uint8_t> archive, const std::string& from, const std::string& to) {
  // std::copy returns the position behind the replaced text, so the search goes on from there and
  // the loop ends. A ZIP archive holds each name in the local header and again in the central
  // directory, hence every occurrence is replaced; the equal length keeps the recorded offsets and
  // name lengths true.
  for (auto at = archive.begin();
       (at = std::search(at, archive.end(), from.begin(), from.end())) != archive.end();)
    at = std::copy(to.begin(), to.end(), at);
  return archive;
}

// Compares whole lines; use HasPrefix for lines whose end varies, such as a time or an error text.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}
bool HasPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  // rfind with position 0 can match only at the start of the line, so it does not search the rest.
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// Runs the real procedures and the real UsbLink against an emulated panel, with a manual clock and
// a settable local time. Members are built in the order of their declaration: clock, panel and run
// must stay above link, and link and package above procedures, since each is handed to the next
// one's constructor.
class BatchDownloadTest : public ::testing::Test {
 protected:
  BatchDownloadTest() : panel(clock), link(panel, run, clock), procedures(link, package, Options()) {
    link.SetEvents(&events);
  }

  BatchOptions Options() {
    BatchOptions o;
    o.password = kPassword;
    // The function reads `now` at each call, so a test can move the date between two downloads
    // without building the procedures again.
    o.localTime = [this] { return now; };
    return o;
  }

  void Package(int model, const std::vector<Entry>& entries, const std::string& password = kPassword) {
    SetArchive(model, Archive(entries, password));
  }
  // Takes raw bytes, so tests can also supply damaged archives or something that is no archive at
  // all; Package is the route for well-formed ones.
  void SetArchive(int model, const std::vector<uint8_t>& archive) {
    package.Reset();
    package.SetModelAndScreens(uint8_t(model), 2);
    package.SetArchive(archive.data(), uint32_t(archive.size()));
  }

  // Empties the event queue into one list per kind of check. The lists are cleared first, so they
  // describe only the run since the last call. A log event may land in both logs and unstamped,
  // and kinds keeps the order of all events.
  void Collect() {
    logs.clear();
    unstamped.clear();
    fileTexts.clear();
    totals.clear();
    messages.clear();
    kinds.clear();
    TransferEvent e;
    while (events.TryTake(e)) {
      kinds.push_back(e.kind);
      if (e.kind == TransferEventKind::Log) logs.push_back(e.text);
      if (e.kind == TransferEventKind::Log && e.value == kUnstampedLine) unstamped.push_back(e.text);
      if (e.kind == TransferEventKind::FileProgress && !e.text.empty()) fileTexts.push_back(e.text);
      if (e.kind == TransferEventKind::TotalProgress) totals.push_back(e);
      if (e.kind == TransferEventKind::Message) messages.push_back(e);
    }
  }

  bool Download() {
    // Start clears the stop left by an earlier run, which lets one test call this several times.
    run.Start(1);
    const bool ok = procedures.RunBatchDownload();
    Collect();
    // Every end leaves the link closed.
    EXPECT_FALSE(panel.IsOpen());
    // Ties the return value to the status: true must go with Completed and with nothing else.
    EXPECT_EQ(ok, procedures.Status() == BatchStatus::Completed);
    return ok;
  }

  int Format() {
    // As in Download, the run has to be started again before the procedure makes its first stop
    // check.
    run.Start(1);
    const int r = procedures.RunFormatCommand();
    Collect();
    EXPECT_FALSE(panel.IsOpen());
    return r;
  }

  // Gives the full panel paths of the files held by the emulated panel, as a set, so the order of
  // sending does not matter to the comparison.
  std::set<std::string> Targets() const {
    std::set<std::string> out;
    for (const auto& [name, file] : panel.files) out.insert(name);
    return out;
  }

  // The ending of a download that did not complete inside the entry loop.
  void ExpectAborted() {
    EXPECT_EQ(procedures.Status(), BatchStatus::Stopped);
    EXPECT_TRUE(Has(logs, text::kAborted));
    EXPECT_FALSE(HasPrefix(logs, "下载完毕"));
    EXPECT_EQ(panel.Count(tr::kCmdRestart), 0);
    EXPECT_EQ(panel.Count(tr::kCmdLinkEnd), 0);
  }

  tr::test::ManualClock clock;
  EmulatedPanel panel;
  tr::TransferRunState run;
  tr::EventQueue events;
  tr::UsbLink link;
  PackageBlock package;
  std::tm now = Sunday();
  BatchProcedures procedures;
  std::vector<std::string> logs, unstamped, fileTexts;
  std::vector<TransferEvent> totals, messages;
  std::vector<TransferEventKind> kinds;
};

// Several model numbers share one connect code, such as 3, 15 and 17 with code 3, or 20 and 21
// with code 31. Numbers without an entry of their own, such as 27, 40 and 255, come back
// unchanged.
TEST(BatchConnect, CodeOfEveryModelNumber) {
  const std::pair<int, int> cases[] = {
      {3, 3},   {15, 3},  {17, 3},  {7, 7},   {12, 7},   {13, 7},  {14, 7},   {16, 7},
      {18, 8},  {19, 30}, {20, 31}, {21, 31}, {22, 33},  {23, 35}, {24, 36},  {25, 51},
      {26, 251}, {0, 0},  {2, 2},   {10, 10}, {27, 27},  {40, 40}, {255, 255},
  };
  for (const auto& [model, code] : cases) EXPECT_EQ(BatchConnectCode(uint8_t(model)), code) << model;
}

TEST(BatchDateStamp, BinaryClockWithMondayOneToSundaySeven) {
  std::tm t = Sunday();
  uint8_t out[7] = {};
  WriteDateStamp(out, t);
  // The year is reduced to two digits, the month counts from 1, and Sunday is 7 where std::tm has
  // 0.
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{24, 5, 5, 14, 5, 9, 7}));
  // The turn of the century gives the year byte 0, and the last month checks that 11 becomes 12.
  t.tm_year = 100;  // 2000
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 58;
  t.tm_wday = 1;  // Monday
  WriteDateStamp(out, t);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{0, 12, 31, 23, 59, 58, 1}));
  t.tm_wday = 6;  // Saturday
  // Saturday is 6 in both countings; only Sunday differs.
  WriteDateStamp(out, t);
  EXPECT_EQ(out[6], 6);
}

TEST_F(BatchDownloadTest, ConnectFrameCarriesOneAndTheConnectCode) {
  Package(20, {{"compile/sheetpara.dat", Bytes(10, 1)}});
  // The panel has to report 20, the model number, to be accepted, while the frame carries that
  // model's connect code, 31. The two numbers differ here, so a mix-up of them would show.
  panel.Config().hardwareCode = 20;
  EXPECT_TRUE(Download());
  ASSERT_EQ(panel.connectPayloads.size(), 1u);
  // The payload is 32 bytes long: 1, the connect code, and zeros for the rest.
  std::vector<uint8_t> expected(32, 0);
  expected[0] = 1;
  expected[1] = 31;
  EXPECT_EQ(panel.connectPayloads[0], expected);
  EXPECT_EQ(panel.commands.front(), tr::kCmdConnect);
}

// On a production line only a panel that reports the project's model number is taken; a
// refused panel is logged with the names of both codes' models in the program's own table.
TEST_F(BatchDownloadTest, OnlyAPanelOfTheProjectsModelNumberIsTaken) {
  // Six slots of the table have 7 as their old code. Each name is followed by its generation mark
  // and a space, so the expected texts end in a space too.
  const std::string kSeven = "QM08(旧) QM49(旧) QM17(旧) QM47(旧) QM46(旧) QM45(旧) ";
  struct Case {
    const char* name;
    int model;
    int code;
    bool accepted;
    std::string projectModels, panelModels;  // the refusal's two lists
  } cases[] = {
      {"the model's own number", 7, 7, true, "", ""},
      {"the new-generation code of the same panels", 7, 57, false, kSeven,
       "QM08(新) QM17(新) QM47(新) QM46(新) QM45(新) "},
      {"a code of other models", 7, 3, false, kSeven, "QM51(旧) QM18(旧) "},
      {"model 3 takes a panel that reports 3", 3, 3, true, "", ""},
      {"model 3 refuses the 5A panel of its slot", 3, 53, false, "QM51(旧) QM18(旧) ", "QM51(新) "},
      {"a model without codes takes a code of 0", 0, 0, true, "", ""},
      {"a model without codes refuses another's", 0, 7, false, "", kSeven},
      {"the number of a model whose codes differ from it", 18, 18, true, "", ""},
      {"that model's old-generation code", 18, 8, false, "", "QM19(旧) "},
      {"that model's new-generation code", 18, 58, false, "", "QM19(新) "},
  };
  // Model 18 shows that the connect code plays no part in the check: it connects with code 8, yet
  // a panel that reports 8 is refused and one that reports 18 is taken.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    panel.Config().hardwareCode = uint8_t(c.code);
    Package(c.model, {{"compile/sheetpara.dat", Bytes(40, 3)}});
    EXPECT_EQ(Download(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(Targets(), std::set<std::string>{"D:\\sheetpara.dat"});
      EXPECT_TRUE(Has(logs, text::kConnected));
      continue;
    }
    EXPECT_EQ(procedures.Status(), BatchStatus::ModelMismatch);
    // A refused panel has seen the connect frame and nothing more.
    EXPECT_EQ(panel.commands, std::vector<uint8_t>{tr::kCmdConnect});
    const auto at = std::find(logs.begin(), logs.end(), "工程型号: " + c.projectModels);
    ASSERT_NE(at, logs.end());
    // The next two checks read at[1] and at[2], so three lines must be there from this point on.
    ASSERT_GE(logs.end() - at, 3);
    EXPECT_EQ(at[1], "硬件型号: " + c.panelModels);
    EXPECT_EQ(at[2], text::kModelMismatch);
  }
}

TEST(BatchModels, ModelNameListNamesEverySlotOfTheCode) {
  // Code 52 belongs to two slots and lists both. 0 marks a missing code in the table, so it must
  // not match the slots that lack one, and codes no slot has give an empty text.
  const std::pair<int, std::string> cases[] = {
      {52, "QM03(新) QM48(新) "},
      {81, "QM21(新) QM22(新) "},
      {251, "QM27(旧) "},
      {112, "QM35(旧) "},
      {0, ""},
      {255, ""},
      {-1, ""},
  };
  for (const auto& [code, names] : cases) EXPECT_EQ(ModelNameList(code), names) << code;
}

// Each case changes the configuration of the panel and then expects the exact log lines that
// follow the connecting line, so an extra line fails the test as well as a missing one.
TEST_F(BatchDownloadTest, ConnectFailuresEndBeforeAnyFile) {
  struct Case {
    const char* name;
    std::function<void(tr::test::PanelConfig&)> setup;
    BatchStatus status;
    std::vector<std::string> lines;  // after the connecting line
  } cases[] = {
      {"no reply", [](auto& c) { c.ignoredConnects = 1; }, BatchStatus::NoReply, {text::kNoReply}},
      {"a short reply of a panel that gave its code",
       [](auto& c) {
         // The reply is too short to be accepted but long enough to contain byte 3, the hardware
         // code. The ending is therefore NoReply, with the model names logged as well.
         c.identityLength = 20;
         c.hardwareCode = 57;
       },
       BatchStatus::NoReply,
       {text::kNoReply, "工程型号: QM08(旧) QM49(旧) QM17(旧) QM47(旧) QM46(旧) QM45(旧) ",
        "硬件型号: QM08(新) QM17(新) QM47(新) QM46(新) QM45(新) ", text::kModelMismatch}},
      {"colour text panel 200", [](auto& c) { c.hardwareCode = 200; }, BatchStatus::ColourTextPanel,
       {text::kColourTextPanel, text::kColourTextAdvice, text::kColourTextEnd}},
      {"colour text panel 210", [](auto& c) { c.hardwareCode = 210; }, BatchStatus::ColourTextPanel,
       {text::kColourTextPanel, text::kColourTextAdvice, text::kColourTextEnd}},
      {"colour text panel 220", [](auto& c) { c.hardwareCode = 220; }, BatchStatus::ColourTextPanel,
       {text::kColourTextPanel, text::kColourTextAdvice, text::kColourTextEnd}},
      {"colour text panel 230", [](auto& c) { c.hardwareCode = 230; }, BatchStatus::ColourTextPanel,
       {text::kColourTextPanel, text::kColourTextAdvice, text::kColourTextEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Reset comes before setup, since it puts the configuration back and would undo what the case
    // has just set.
    panel.Reset();
    c.setup(panel.Config());
    Package(7, {{"compile/sheetpara.dat", Bytes(40, 3)}});
    EXPECT_FALSE(Download());
    EXPECT_EQ(procedures.Status(), c.status);
    EXPECT_EQ(panel.commands, std::vector<uint8_t>{tr::kCmdConnect});
    const auto at = std::find(logs.begin(), logs.end(), text::kConnecting);
    ASSERT_NE(at, logs.end());
    // The comparison starts behind the connecting line, so the lines logged while the link was
    // opened do not matter.
    EXPECT_EQ(std::vector<std::string>(at + 1, logs.end()), c.lines);
  }
}

TEST_F(BatchDownloadTest, NoPanelAndNoPackage) {
  // The package is valid here, so the download gets as far as opening the link and fails there.
  panel.Config().attached = false;
  Package(7, {{"compile/sheetpara.dat", Bytes(40, 3)}});
  EXPECT_FALSE(Download());
  EXPECT_EQ(procedures.Status(), BatchStatus::NoPanel);
  ASSERT_EQ(messages.size(), 1u);
  // The procedures post no message of their own for a missing panel; this one comes from the link.
  EXPECT_EQ(messages[0].text, tr::kNoPanelMessage);
  EXPECT_EQ(messages[0].result, int(BatchMessage::Link));
  // The connecting line is logged only after the link has opened, so no log line is expected.
  EXPECT_TRUE(logs.empty());

  // The test program's own file holds no package either.
  panel.Reset();
  package.Reset();
  EXPECT_FALSE(Download());
  EXPECT_EQ(procedures.Status(), BatchStatus::NoPackage);
  EXPECT_EQ(logs, (std::vector<std::string>{text::kBanner, "", text::kNoPackage, ""}));
  // The banner alone carries the unstamped mark; the other three lines are ordinary log lines.
  EXPECT_EQ(unstamped, std::vector<std::string>{text::kBanner});
  // The package is loaded before the link is opened, so without one the panel receives nothing.
  EXPECT_TRUE(panel.commands.empty());
}

TEST_F(BatchDownloadTest, EntriesGoUnderTheirPanelNamesAndASecondRunSendsOnlyHeaders) {
  const std::vector<Entry> entries = {{"Compile/12_page.ypg", Bytes(700, 1)},
                                      {"Compile/45_page.ypg", Bytes(20, 2)},
                                      {"Compile/SystemPara.dat", Bytes(100, 3)},
                                      {"Compile/", {}}};
  Package(7, entries);
  EXPECT_TRUE(Download());
  // Page 12 goes to folder 0 and page 45 to folder 1, the names are folded to lower case, and the
  // folder entry creates no file.
  EXPECT_EQ(Targets(), (std::set<std::string>{"D:\\0\\12_page.ypg", "D:\\1\\45_page.ypg", "D:\\systempara.dat"}));
  EXPECT_EQ(panel.files["D:\\0\\12_page.ypg"].data, entries[0].data);
  EXPECT_TRUE(Has(logs, "[N] 正在下载..画面数据 12"));
  EXPECT_TRUE(Has(logs, "[N] 正在下载..系统参数文件"));
  EXPECT_EQ(panel.incompleteFiles, 0);

  // The panel is not reset between the two runs, so its frame count keeps growing; an unchanged
  // count after the second run means that no file data was sent.
  const int dataFrames = panel.Count(tr::kCmdFileData);
  EXPECT_TRUE(Download());
  EXPECT_EQ(panel.Count(tr::kCmdFileData), dataFrames);
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..画面数据 12"));
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..画面数据 45"));
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..系统参数文件"));
  // Overall label: percentage, entry from 0, entries.
  std::vector<std::string> overall;
  for (const TransferEvent& e : totals) overall.push_back(e.text);
  // The empty texts at both ends are the events that only set the bar, first to 0 and last to 100.
  // The folder is the fourth entry and takes its step too, so the last label from the loop is 75%
  // 3/4.
  EXPECT_EQ(overall, (std::vector<std::string>{"", "0%  0/4", "25%  1/4", "50%  2/4", "75%  3/4", "100%", ""}));
}

// Entry names are GBK: "圖" is 88 44, whose second byte is an ASCII 'D' that must not fold.
TEST_F(BatchDownloadTest, TwoByteCharactersOfAnEntryNameReachThePanelUnchanged) {
  // The escape \x44 ends where it should because the L after it is not a hexadecimal digit; a
  // letter from A to F there would be read as part of the number.
  Package(7, {{"Compile/\x88\x44Logo.BMP", Bytes(30, 4)}});
  EXPECT_TRUE(Download());
  EXPECT_EQ(Targets(), (std::set<std::string>{"D:\\\x88\x44logo.bmp"}));
}

// 1010 bytes are exactly two frames of 505, while 1011 need a third frame for a single byte.
TEST_F(BatchDownloadTest, FileSizesSplitIntoFramesOf505BytesWithTheirLabelTexts) {
  const std::vector<Entry> entries = {{"compile/empty.dat", {}},
                                      {"compile/two.dat", Bytes(1010, 4)},
                                      {"compile/three.dat", Bytes(1011, 5)}};
  Package(7, entries);
  EXPECT_TRUE(Download());
  // Percentages are rounded down: after the first frame of 1011 bytes 505 * 100 / 1011 gives 49,
  // and after the second 1010 * 100 / 1011 gives 99. The plain 100% closes each file.
  EXPECT_EQ(fileTexts, (std::vector<std::string>{"0% - 1/1", "100%", "50% - 1/2", "100% - 2/2", "100%", "49% - 1/2",
                                                 "99% - 2/2", "100% - 3/2", "100%"}));
  // The empty file still costs one data frame, hence the 1 in the sum.
  EXPECT_EQ(panel.Count(tr::kCmdFileData), 1 + 2 + 3);
  // substr(8) cuts off "compile/", which is eight characters long.
  for (const Entry& e : entries) EXPECT_EQ(panel.files["D:\\" + e.name.substr(8)].data, e.data) << e.name;
}

// Each case starts from the same four entries; the model, the reported code and the firmware mark
// decide which of them arrive and under what name.
TEST_F(BatchDownloadTest, APanelGetsTheRamImageOfItsModelAndOldFirmwareItsOwnName) {
  const std::vector<Entry> entries = {{"Compile/QVRamQM55.dat", Bytes(30, 1)},
                                      {"Compile/QVRamQM555A.dat", Bytes(30, 2)},
                                      {"Compile/QVRamQM60.dat", Bytes(30, 3)},
                                      {"Compile/sheetpara.dat", Bytes(30, 4)}};
  struct Case {
    const char* name;
    int model;
    uint8_t code;
    uint8_t firmwareMark;
    std::set<std::string> targets;
    std::vector<std::string> skipped;
  } cases[] = {
      {"old generation", 7, 7, '5', {"D:\\qvramqm55.dat", "D:\\sheetpara.dat"},
       {" 跳过文件: compile/qvramqm555a.dat", " 跳过文件: compile/qvramqm60.dat"}},
      {"old firmware", 7, 7, 49, {"D:\\hmiramqm55.dat", "D:\\sheetpara.dat"},
       {" 跳过文件: compile/qvramqm555a.dat", " 跳过文件: compile/qvramqm60.dat"}},
      {"a panel matched by the model number alone", 18, 18, '5', {"D:\\sheetpara.dat"},
       {" 跳过文件: compile/qvramqm55.dat", " 跳过文件: compile/qvramqm555a.dat", " 跳过文件: compile/qvramqm60.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    panel.Config().hardwareCode = c.code;
    // The character '5' has the value 53, so it is not the mark 49 that makes the download rename
    // the RAM image.
    panel.Config().firmwareMark = c.firmwareMark;
    Package(c.model, entries);
    EXPECT_TRUE(Download());
    EXPECT_EQ(Targets(), c.targets);
    // Skipped images are logged with their lower-case qvram name, even for old firmware, because
    // the renaming comes after the skip.
    std::vector<std::string> skipped;
    for (const std::string& l : logs)
      if (l.rfind(" 跳过文件: ", 0) == 0) skipped.push_back(l);
    EXPECT_EQ(skipped, c.skipped);
    // The mark from the connect reply has to reach the link, where SendEntries looks it up.
    EXPECT_EQ(link.firmwareMark.load(), c.firmwareMark);
  }
}

TEST_F(BatchDownloadTest, TheDateStampSetsThePanelClockAndMakesTheEntryGoEveryRun) {
  // 200 bytes leave room for the stamp at 160 to 166, with ordinary data on both sides that must
  // remain as it was.
  std::vector<uint8_t> para = Bytes(200, 9);
  Package(7, {{"compile/systempara.dat", para}, {"compile/sheetpara.dat", Bytes(50, 1)}});
  EXPECT_TRUE(Download());
  EXPECT_TRUE(Has(logs, text::kDateStamped));
  std::vector<uint8_t> expected = para;
  const uint8_t stamp[7] = {24, 5, 5, 14, 5, 9, 7};  // Sunday 5 May 2024
  std::copy(stamp, stamp + 7, expected.begin() + 160);
  EXPECT_EQ(panel.files["D:\\systempara.dat"].data, expected);

  // The next run, a day later: only the stamped entry is sent again.
  now.tm_mday = 6;
  now.tm_wday = 1;
  const int dataFrames = panel.Count(tr::kCmdFileData);
  EXPECT_TRUE(Download());
  // Both files fit into a single frame of 505 bytes, so one more data frame means that exactly one
  // of them was sent again.
  EXPECT_EQ(panel.Count(tr::kCmdFileData), dataFrames + 1);
  EXPECT_TRUE(Has(logs, "[N] 正在下载..系统参数文件"));
  EXPECT_TRUE(Has(logs, "[Y] 正在下载..页面参数文件"));
  // Offset 162 is the day, the third byte of the stamp, and 166 is the weekday, its last.
  EXPECT_EQ(panel.files["D:\\systempara.dat"].data[162], 6);
  EXPECT_EQ(panel.files["D:\\systempara.dat"].data[166], 1);  // Monday

  // An entry too short for the clock is sent as it is.
  panel.Reset();
  // The stamp ends at byte 167, so 166 bytes are one too few: this is the longest entry that goes
  // out without a stamp.
  const std::vector<uint8_t> shortPara = Bytes(166, 2);
  Package(7, {{"compile/systempara.dat", shortPara}});
  EXPECT_TRUE(Download());
  EXPECT_EQ(panel.files["D:\\systempara.dat"].data, shortPara);
  EXPECT_FALSE(Has(logs, text::kDateStamped));
}

TEST_F(BatchDownloadTest, ACompleteDownloadRestartsThePanelAndDisconnects) {
  Package(7, {{"compile/sheetpara.dat", Bytes(40, 3)}});
  EXPECT_TRUE(Download());
  // Guards the step back by two from the end of the command list.
  ASSERT_GE(panel.commands.size(), 2u);
  // Restart, then the first of the four disconnects sends the disconnect frame and closes.
  EXPECT_EQ(std::vector<uint8_t>(panel.commands.end() - 2, panel.commands.end()),
            (std::vector<uint8_t>{tr::kCmdRestart, tr::kCmdLinkEnd}));
  // The procedure asks for the disconnect four times, but only the first finds the link open, so a
  // single frame reaches the panel.
  EXPECT_EQ(panel.Count(tr::kCmdLinkEnd), 1);
  ASSERT_FALSE(logs.empty());
  EXPECT_EQ(logs.back().rfind("下载完毕，共计耗时：", 0), 0u) << logs.back();
  ASSERT_FALSE(totals.empty());
  EXPECT_EQ(totals.back().value, 100);
  EXPECT_FALSE(Has(logs, text::kAborted));

  // An archive without entries still restarts the panel; the overall bar goes from 0 to 100.
  panel.Reset();
  // This is the smallest valid ZIP file: the end record alone, 22 bytes, with its signature and
  // zeros that say there are no entries.
  const uint8_t emptyZip[22] = {'P', 'K', 5, 6};
  SetArchive(7, std::vector<uint8_t>(emptyZip, emptyZip + sizeof emptyZip));
  EXPECT_TRUE(Download());
  EXPECT_EQ(panel.commands, (std::vector<uint8_t>{tr::kCmdConnect, tr::kCmdRestart, tr::kCmdLinkEnd}));
  std::vector<int64_t> positions;
  for (const TransferEvent& e : totals)
    if (e.value >= 0) positions.push_back(e.value);
  // Events that bring only a label keep a negative value and are left out; what remains are the
  // two that set the bar.
  EXPECT_EQ(positions, (std::vector<int64_t>{0, 100}));
}

// The 2000 bytes of the first file make four data frames, so a fault at the second one strikes in
// the middle of an entry. The frame numbers given to the faults count from 0, while the log line
// counts packets from 1, hence packet 2.
TEST_F(BatchDownloadTest, FaultsInsideTheEntriesEndTheDownloadAsAborted) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    bool completes;
    const char* line;  // a line of the link that tells the cause
  } cases[] = {
      {"refused twice, taken the third time",
       [&] { panel.InjectFault(PanelFault::CrcRefusal, tr::kCmdEndOfFile, 0, 2); }, true, "CRC error."},
      {"refused three times", [&] { panel.InjectFault(PanelFault::CrcRefusal, tr::kCmdEndOfFile, 0, 3); }, false,
       "CRC error."},
      {"silent inside an entry", [&] { panel.InjectFault(PanelFault::Stall, tr::kCmdFileData, 1); }, false, "超时包2."},
      {"unplugged inside an entry",
       [&] {
         panel.onFrame = [&](uint8_t command, int occurrence) {
           if (command == tr::kCmdFileData && occurrence == 1) {
             // Both steps are needed for a pulled plug: the panel can no longer be found, and the
             // open connection breaks.
             panel.Config().attached = false;
             panel.Close();
           }
         };
       },
       false, "超时包2."},
      {"a stop request", [&] {
         // The stop is requested from inside the panel's frame handler, so it arrives while the
         // entry is being sent and not between two entries.
         panel.onFrame = [&](uint8_t command, int) {
           if (command == tr::kCmdFileData) run.RequestStop();
         };
       },
       false, nullptr},
  };
  const std::vector<Entry> entries = {{"compile/big.dat", Bytes(2000, 1)}, {"compile/sheetpara.dat", Bytes(40, 2)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    c.setup();
    Package(7, entries);
    EXPECT_EQ(Download(), c.completes);
    // The stop request has no fault line of its own, so its case gives a null pointer.
    if (c.line) {
      EXPECT_TRUE(Has(logs, c.line));
    }
    if (c.completes) {
      EXPECT_EQ(panel.files["D:\\big.dat"].data, entries[0].data);
      EXPECT_EQ(panel.Count(tr::kCmdFileHeader), 2 + 2);  // two tries refused, then each entry once
      continue;
    }
    ExpectAborted();
    // The second entry comes after the failed one, so it must not have reached the panel.
    EXPECT_EQ(panel.files.count("D:\\sheetpara.dat"), 0u);
  }
  // Three tries and no fourth.
  panel.Reset();
  // With more refusals in store than there are tries, the header count shows where the procedure
  // gives up by itself.
  panel.InjectFault(PanelFault::CrcRefusal, tr::kCmdEndOfFile, 0, 10);
  Package(7, entries);
  EXPECT_FALSE(Download());
  EXPECT_EQ(panel.Count(tr::kCmdFileHeader), 3);
}

TEST_F(BatchDownloadTest, AnUnreadableArchiveIsFoundBeforeAnythingIsSent) {
  // Two entries of 3000 bytes make an archive worth cutting; the half that is left has lost the
  // directory a ZIP file keeps at its end.
  const std::vector<uint8_t> good = Archive({{"compile/a.dat", Bytes(3000, 1)}, {"compile/b.dat", Bytes(3000, 2)}});
  struct Case {
    const char* name;
    std::vector<uint8_t> archive;
  } cases[] = {
      {"another password", Archive({{"compile/a.dat", Bytes(300, 1)}}, "other-password")},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))},
      {"not an archive", Bytes(500, 7)},
      {"an entry the panel cannot name", Renamed(Archive({{"compile/zz/x.dat", Bytes(30, 1)}}), "zz", "..")},
      {"an entry in a sub-folder", Archive({{"compile/a.dat", Bytes(30, 1)}, {"compile/sub/x.dat", Bytes(30, 1)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    SetArchive(7, c.archive);
    EXPECT_FALSE(Download());
    EXPECT_EQ(procedures.Status(), BatchStatus::ArchiveUnreadable);
    // In the sub-folder case the first entry is good, yet it is not sent either: all entries are
    // checked before the first header goes out.
    EXPECT_EQ(panel.commands, std::vector<uint8_t>{tr::kCmdConnect});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, text::kArchiveError);
    EXPECT_EQ(messages[0].result, int(BatchMessage::ArchiveError));
    // The rest of the line depends on the fault, so only its beginning is compared.
    EXPECT_TRUE(HasPrefix(logs, "工程数据无法读取："));
  }
}

// The silent case differs from the refused one on the panel's side: the command is carried out and
// the files are gone, only the answer is lost. That is why it expects one format frame together
// with a timeout.
TEST_F(BatchDownloadTest, FormatIsSentOnlyAfterAConnectReplyAndReportsWhatCameBack) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    int returned;
    int result;
    int formatFrames;     // format frames the panel carried out
    const char* message;  // null: none
  } cases[] = {
      {"accepted", [] {}, 1, tr::kSendDone, 1, "格式化完成！\r\n\r\n剩余空间：64.00 MB"},
      {"refused", [&] { panel.InjectFault(PanelFault::CrcRefusal, tr::kCmdFormatFlash, 0); }, 1, tr::kSendRefused, 0,
       text::kFormatRefused},
      {"silent", [&] { panel.InjectFault(PanelFault::Drop, tr::kCmdFormatFlash, 0); }, 1, tr::kSendTimeout, 1,
       text::kFormatSilent},
      {"no connect reply", [&] { panel.Config().ignoredConnects = 1; }, 0, tr::kSendNothing, 0, nullptr},
      {"no panel", [&] { panel.Config().attached = false; }, 0, tr::kSendNothing, 0, tr::kNoPanelMessage},
  };
  Package(7, {{"compile/sheetpara.dat", Bytes(40, 3)}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel.Reset();
    // 64 * 1024 KiB is 65536, which divided by 1024 gives the 64.00 MB of the message.
    panel.Config().freeKiB = 64 * 1024;
    // A file left from before makes the format visible: it is gone exactly when the panel carried
    // out the command.
    panel.files["D:\\old.dat"] = {};
    c.setup();
    EXPECT_EQ(Format(), c.returned);
    EXPECT_EQ(procedures.LastFormat().result, c.result);
    EXPECT_EQ(panel.Count(tr::kCmdFormatFlash), c.formatFrames);
    EXPECT_EQ(panel.files.empty(), c.formatFrames == 1);
    if (c.message) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
    } else {
      EXPECT_TRUE(messages.empty());
    }
    // Covers the two cases that end before the command is sent. The buttons must not have been
    // locked, because no idle event would follow to release them.
    if (c.result == tr::kSendNothing) {
      EXPECT_EQ(std::count(kinds.begin(), kinds.end(), TransferEventKind::ButtonsEnabled), 0);
      // Without a panel the procedure ends before it connects, so the no-reply line is expected
      // only when one is attached.
      if (panel.Config().attached) {
        EXPECT_TRUE(Has(logs, text::kFormatNoReply));
      }
      continue;
    }
    EXPECT_EQ(messages[0].result, int(BatchMessage::FormatResult));
    // Buttons locked and the busy caption shown while the command runs, then idle.
    std::vector<TransferEventKind> controls;
    // Log lines and messages are filtered out, so that the order of the events that drive the
    // controls can be compared exactly.
    for (TransferEventKind k : kinds)
      if (k != TransferEventKind::Log && k != TransferEventKind::Message) controls.push_back(k);
    EXPECT_EQ(controls, (std::vector<TransferEventKind>{TransferEventKind::ButtonsEnabled, TransferEventKind::FormatCounter,
                                                         TransferEventKind::FormatCounter, TransferEventKind::RestoreIdle}));
    EXPECT_EQ(std::vector<std::string>(logs.begin(), logs.begin() + 2),
              (std::vector<std::string>{text::kFormatConnecting, text::kFormatReply}));
  }
}

// The worker is held inside its first file header until the test lets it go.
TEST_F(BatchDownloadTest, OneWorkerAtATimeThatEndsWithIdleButtonsAndItsResult) {
  Package(7, {{"compile/a.dat", Bytes(2000, 3)}, {"compile/b.dat", Bytes(40, 3)}});
  test::Gate gate;
  // The handler runs on the worker's thread. It stops at the first file header only, so later
  // headers pass freely.
  panel.onFrame = [&](uint8_t command, int occurrence) {
    if (command == tr::kCmdFileHeader && occurrence == 0) gate.Arrive();
  };
  // Declared after the gate, so it is destroyed first and its thread is joined while the gate
  // still exists.
  BatchWorker worker(procedures);
  ASSERT_TRUE(worker.StartDownload());
  // From here on the worker is known to be inside the download, so the following checks do not
  // depend on timing.
  gate.WaitReached();
  EXPECT_TRUE(worker.Running());
  EXPECT_EQ(run.Value(), 1);
  // Both kinds of start share one running flag, so a download in progress also keeps a format out.
  EXPECT_FALSE(worker.StartDownload());
  EXPECT_FALSE(worker.StartFormat());
  // The stop is requested while the worker is still held, so it is already set when the gate opens
  // and the download cannot complete first.
  worker.Stop();
  gate.Open();
  worker.Join();
  EXPECT_FALSE(worker.Running());
  EXPECT_TRUE(run.Stopped());
  // Collected only after Join, when the worker has posted its last event.
  Collect();
  ASSERT_GE(kinds.size(), 2u);
  // The buttons go idle first and the result comes last, so a receiver of the result finds the
  // worker already finished.
  EXPECT_EQ(kinds[kinds.size() - 2], TransferEventKind::RestoreIdle);
  EXPECT_EQ(kinds.back(), TransferEventKind::DownloadDone);
  EXPECT_TRUE(Has(logs, text::kAborted));
  EXPECT_EQ(procedures.Status(), BatchStatus::Stopped);

  panel.onFrame = nullptr;
  // The same worker object takes a new job after a stopped one, which also shows that the old stop
  // request does not carry over.
  ASSERT_TRUE(worker.StartFormat());
  worker.Join();
  TransferEvent e, last;
  while (events.TryTake(e)) last = e;
  // Only the last event matters here: the format ends with its own kind of done event, which
  // carries the result of the command.
  EXPECT_EQ(last.kind, TransferEventKind::FormatDone);
  EXPECT_EQ(last.result, tr::kSendDone);
}

}  // namespace
}  // namespace kv::batch
