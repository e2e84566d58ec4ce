// 新建工程 in the real main frame offscreen: the wizard's three pages driven by control id,
// the project made, saved and open, its file opened again to the same tables; the pages'
// refusals and Cancel, which leaves files and tables as they were.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTreeWidget>

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/gbk.h"
#include "editor/shell/device_table.h"
#include "editor/shell/shell_state.h"
#include "editor_ui_support.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "editor/shell/app_settings.h"
#include "platform/recording_dialog_service.h"
#include "platform/settings.h"
#include "platform/ui/modal_loop.h"
#include "project/new_project.h"
#include "project/record_places.h"
#include "project/tables.h"
#include "tests/support/test_files.h"
#include "view/new_project_wizard.h"
#include "widgets/new_wizard.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using project::Tables;
using test::EditorUi;

// Drives the new-project wizard inside a real, offscreen main frame and checks what it leaves in
// the tables, the project tree, the settings and the folder. The fixture's tests hand RunWizard a
// callback, which runs inside the wizard's modal loop while the command that opened it is still
// waiting to return. The callback fills the pages by control id; answers to the folder choice and
// to Yes/No questions have to be queued in answers_ before the click that asks for them. The
// global tables are checked after the loop has ended, except where a test looks at the state
// behind a wizard that is still open.
constexpr int kModbusMaker = 19;  // "Modbus", model 0 "RTU主站"

// Holds the folders and the recorded dialogs of one test. The EditorUi is a local of the test body
// instead, so a test can put files in place before the frame is built, and the frame is gone
// before folders_ and answers_ are destroyed.
class NewProject : public ::testing::Test {
 protected:
  // Runs 新建工程 with `drive` acting on the wizard once it shows; false when none showed.
  bool RunWizard(EditorUi& ui, const std::function<void(CNewWizard&)>& drive) {
    bool shown = false;
    // The action has to be queued first, because RunCommand below does not return until the wizard
    // has closed.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* wizard = dynamic_cast<CNewWizard*>(window);
      // Another kind of window leaves `shown` false, which the callers' ASSERT_TRUE turns into a
      // failure.
      if (wizard == nullptr) return;
      shown = true;
      QApplication::processEvents();
      drive(*wizard);
      // An ASSERT that fails inside `drive` leaves just the callback, and some callbacks end
      // without closing the wizard. Cancel ends the loop in both cases; without it RunCommand
      // would wait on.
      if (wizard->InModalLoop()) wizard->Click(ui::kIdCancel);
    });
    // EXPECT, since gtest's ASSERT macros return no value and do not compile in a function that
    // returns bool.
    EXPECT_TRUE(ui.frame->RunCommand(kCmdNewProject));
    return shown;
  }
  // Page 1 on the test's folder with the name and model list position.
  void FillFirstPage(CNewWizard& wizard, const std::string& name, int position, int displayMode = 0) {
    ui::PropertyPage& p = *wizard.Page(0);
    p.SetItemText(kIdProjectName, name);
    // Browse takes its answer from this queue, so the path goes in before the click.
    answers_.QueueFiles({folders_.Files().string()});
    p.Click(kIdBrowseFolder);
    // `position` is a place in the list, not a model number: position 6 is model 3 and position 1
    // is model 0. The notification is sent by hand after the selection, since the page brings its
    // model texts up to date on SelChange.
    p.SetItemSel(kIdModelList, position);
    p.SendCommand(kIdModelList, ui::Notify::SelChange);
    p.SetItemSel(kIdDisplayMode, displayMode);
  }
  // The record covers the whole test, oldest first, so a size of 1 after the wizard also proves
  // that the steps which went through gave no message.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& box : answers_.messageBoxes()) texts.push_back(box.text);
    return texts;
  }

  test::EditorFolders folders_;
  RecordingDialogService answers_;
};

// The straight way through: page 1 with position 18, page 2 with the Modbus maker, page 3 as it
// opens. Then the results are compared with what was entered, and the saved file is opened again
// and compared with the tables that were saved.
TEST_F(NewProject, TheWizardMakesSavesAndOpensTheProject) {
  EditorUi ui;
  ASSERT_NE(ui.view, nullptr);
  EXPECT_EQ(ui.frame->Commands().Action(kCmdNewProject)->shortcut(), QKeySequence("Ctrl+N"));
  const std::string path = (folders_.Files() / "泵站.qvhmi").string();
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    ui::PropertyPage& first = *wizard.Page(0);
    // What page 1 opens with: the name, the home folder, position 6 (model 3).
    EXPECT_EQ(first.ItemText(kIdProjectName), "工程1");
    EXPECT_EQ(first.ItemCount(kIdModelList), 41);
    EXPECT_EQ(first.ItemSel(kIdModelList), 6);
    EXPECT_EQ(first.ItemString(kIdModelList, 5), "QM12(800*600 8.0')");
    EXPECT_EQ(first.ItemText(kIdSpecSize), "7 inch");
    EXPECT_FALSE(first.IsItemVisible(kIdCustomWidth));
    EXPECT_EQ(first.ItemString(kIdDisplayMode, 1), "垂直");
    // A model without data-sheet texts shows none, not the last model's.
    first.SetItemSel(kIdModelList, 5);  // model 11
    first.SendCommand(kIdModelList, ui::Notify::SelChange);
    EXPECT_EQ(first.ItemText(kIdSpecSize), "");
    EXPECT_EQ(first.ItemText(kIdSpecScreens), "");
    FillFirstPage(wizard, "泵站", 18);
    EXPECT_EQ(first.ItemText(kIdProjectFolder), folders_.Files().string());
    EXPECT_EQ(first.ItemText(kIdSpecResolution), "480x320 Pixels (VGA)");
    EXPECT_EQ(first.ItemText(kIdSpecScreens), "80");
    EXPECT_EQ(first.ItemText(kIdSpecCom2), "None");
    // ASSERT rather than EXPECT for a step that must succeed: the checks below read page 2 as the
    // active page and would mislead if Next had been refused.
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_TRUE(wizard.IsItemEnabled(ui::kIdBack));

    ui::PropertyPage& link = *wizard.Page(1);
    EXPECT_EQ(link.ItemText(kIdLinkNumber), "1");
    EXPECT_EQ(link.ItemText(kIdLinkName), "COM1连接");
    EXPECT_EQ(link.ItemText(kIdConnectionKind), "直接连接(串口)");
    EXPECT_EQ(link.ItemText(kIdIntervalList), "32");
    EXPECT_EQ(link.ItemString(kIdMakerList, 0), "三菱");
    // Counts for maker 0, the one page 2 opens with. The count of 4 further down shows that the
    // model list was filled anew for the chosen maker.
    EXPECT_EQ(link.ItemCount(kIdDeviceModelList), 3);
    link.SetItemSel(kIdMakerList, kModbusMaker);
    link.SendCommand(kIdMakerList, ui::Notify::SelChange);
    EXPECT_EQ(link.ItemText(kIdMakerList), "Modbus");
    EXPECT_EQ(link.ItemCount(kIdDeviceModelList), 4);
    EXPECT_EQ(link.ItemText(kIdDeviceModelList), "RTU主站");
    // The expected position is looked up in the same device table the program uses, so a change of
    // the device data does not break the test. It is compared directly with the selection, as the
    // interval value is the position in the list.
    const int interval = project::DefaultAddressInterval(g_deviceTable, kModbusMaker, 0);
    EXPECT_EQ(link.ItemSel(kIdIntervalList), interval);
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_EQ(wizard.ActiveIndex(), 2);
    EXPECT_TRUE(wizard.IsItemVisible(ui::kIdFinish));

    ui::PropertyPage& screen = *wizard.Page(2);
    EXPECT_EQ(screen.ItemText(kIdScreenName), "画面1");
    EXPECT_EQ(screen.ItemColor(kIdScreenColour), 0xFF9900u);
    EXPECT_EQ(screen.ItemCheck(kIdSolidColour), 1);
    ASSERT_TRUE(wizard.Click(ui::kIdFinish));
    // Finish saves and opens within the click, so the loop has already ended here. A refused
    // Finish would leave it running, as the tests below check.
    EXPECT_FALSE(wizard.InModalLoop());
  }));
  // The streamed part is evaluated when the expectation fails, which is when there is a first
  // message; indexing the empty list is never reached.
  EXPECT_TRUE(Messages().empty()) << Messages()[0];
  ASSERT_TRUE(ui.frame->IsProjectOpen());
  EXPECT_FALSE(ui.view->IsProjectModified());
  ASSERT_TRUE(fs::is_regular_file(path));
  EXPECT_EQ(g_projectPath, path);
  // Finish remembers the folder and the model position for the next wizard. For this entry the
  // position and the panel model are both 18.
  EXPECT_EQ(ReadIniString("setting", "lastdir", SettingsPath()), folders_.Files().string());
  EXPECT_EQ(ReadIniString("setting", "hardsel", SettingsPath()), "18");

  const project::ProjectTables& t = Tables();
  EXPECT_EQ(t.system.panelModel, 18);
  EXPECT_EQ(t.system.displayMode, 0);
  // The tables hold one more than the pixels: 480 x 320 on page 1 becomes 481 x 321 here and in
  // the size of screen 0.
  EXPECT_EQ(t.system.screenWidth, 481);
  EXPECT_EQ(t.system.screenHeight, 321);
  EXPECT_EQ(t.screens[0].width, 481);
  EXPECT_EQ(t.screens[0].backColor, 0xFF9900);
  const project::LinkSettings& com1 = t.links[0];
  EXPECT_EQ(gbk::ToUtf8(com1.linkName), "COM1连接");
  EXPECT_EQ(com1.deviceMaker, kModbusMaker);
  EXPECT_EQ(com1.deviceModel, 0);
  EXPECT_EQ(com1.commTimeMs, 20);
  // TakeSerialDefaults may give nothing for a device, so the optional is tested before it is read.
  // The wizard's link 1 must then carry these defaults of maker 19, model 0.
  const auto defaults = project::TakeSerialDefaults(g_deviceTable, kModbusMaker, 0);
  ASSERT_TRUE(defaults.has_value());
  EXPECT_EQ(com1.baudRate, defaults->baudRate);
  EXPECT_EQ(com1.plcStation, defaults->plcStation);
  // The alarm addresses have to name the station of the chosen device, so they follow link 1 and
  // not a fixed number.
  EXPECT_EQ(t.bitAlarms.readAddress.station, com1.plcStation);
  const project::LinkSettings& com2 = t.links[1];
  // Page 2 sets up COM1 alone. COM2 still gets a name and its own fixed defaults, which the choice
  // of Modbus does not touch.
  EXPECT_EQ(gbk::ToUtf8(com2.linkName), "COM2连接");
  EXPECT_EQ(com2.addressInterval, 6);
  EXPECT_EQ(com2.baudRate, 3);
  EXPECT_EQ(com2.dataBits, 0);
  EXPECT_EQ(com2.parity, 1);

  // Tree labels are the page index in three digits, a colon and the name, so the first screen is
  // 000 although its name ends in 1.
  ASSERT_EQ(ui.frame->ScreenNode()->childCount(), 1);
  EXPECT_EQ(ui.frame->ScreenNode()->child(0)->text(0), QStringLiteral("000:画面1"));
  ASSERT_EQ(ui.frame->LinkNode()->childCount(), 2);
  EXPECT_EQ(ui.frame->LinkNode()->child(1)->text(0), QStringLiteral("COM2连接"));
  vx::VxDocument& doc = *ui.view->CanvasDocument();
  ASSERT_EQ(doc.GetSheetCount(), 1);
  // The new document needs its four border units, found by name, beside its one sheet. Lock3
  // matters again after the reopening, when its hint text is read.
  for (const char16_t* border : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"})
    EXPECT_NE(project::FindBorderUnit(doc, border), nullptr);

  // The file opens again to the same tables, with the format stamp.
  const auto made = std::make_unique<project::ProjectTables>(t);
  // `t` refers to the live tables, which the reopening fills again. `made` is a copy from before
  // the reset; without it the tables would be compared with themselves.
  ui.view->ResetProject();
  ASSERT_TRUE(test::OpenProject(ui, path));
  // Unused records read back as the record format fills them; the used ones are the same.
  const project::ProjectTables& opened = Tables();
  EXPECT_TRUE(opened.system == made->system);
  EXPECT_TRUE(opened.links == made->links);
  EXPECT_TRUE(opened.screens[0] == made->screens[0]);
  EXPECT_TRUE(opened.access == made->access);
  EXPECT_TRUE(opened.hmiStatus == made->hmiStatus);
  EXPECT_TRUE(opened.plcControl == made->plcControl);
  EXPECT_TRUE(opened.clock == made->clock);
  EXPECT_TRUE(opened.bitAlarms.readAddress == made->bitAlarms.readAddress);
  EXPECT_EQ(opened.bitAlarms.scanSeconds, made->bitAlarms.scanSeconds);
  EXPECT_TRUE(opened.analogAlarms.readAddress == made->analogAlarms.readAddress);
  EXPECT_TRUE(opened.macros == made->macros);
  EXPECT_EQ(opened.projectLock, made->projectLock);
  // The stamp is kept in the hint text of the border unit Lock3, so finding it here shows that
  // both the unit and its text went through the file.
  EXPECT_EQ(project::HintText(project::FindBorderUnit(*ui.view->CanvasDocument(), u"Lock3")), "Kestrun QVDraw3.0 2015.04");
  EXPECT_EQ(ui.view->GetScreenName(0), gbk::FromUtf8("画面1"));
}

// The same name and folder are tried with two models in vertical mode. Model 0 is refused at Next
// and the wizard stays on page 1; model 3 goes through to an open project.
TEST_F(NewProject, VerticalModeOnlyForItsModels) {
  EditorUi ui;
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    FillFirstPage(wizard, "竖屏", 1, 1);  // model 0
    // The result is left unchecked because this click is meant to be refused; the active index
    // shows it.
    wizard.Click(ui::kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 0);
    FillFirstPage(wizard, "竖屏", 6, 1);  // model 3
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_TRUE(wizard.Click(ui::kIdFinish));
  }));
  // One message in all: the refusal of model 0. The second attempt added none.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "该型号HMI不允许以垂直模式组态");
  ASSERT_TRUE(ui.frame->IsProjectOpen());
  EXPECT_EQ(Tables().system.panelModel, 3);
  EXPECT_EQ(Tables().system.displayMode, 1);
  // Vertical mode swaps the sides: the panel of 800 x 480 pixels is stored as 481 wide and 801
  // high, each one more than its pixels.
  EXPECT_EQ(Tables().system.screenWidth, 481);
  EXPECT_EQ(Tables().system.screenHeight, 801);
}

// Each refusal keeps the page; Cancel afterwards leaves the existing file and writes none.
TEST_F(NewProject, RefusalsKeepThePageAndCancelWritesNothing) {
  const std::string existing = (folders_.Files() / "old.qvhmi").string();
  test::WriteFile(existing, "old bytes");
  EditorUi ui;
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    ui::PropertyPage& first = *wizard.Page(0);
    // Each row spoils one input and keeps the other good, so the message can come from one cause
    // only. The long name is 250 bytes, and with the 6 of ".qvhmi" the file name would have 256,
    // one over the usual limit of 255.
    const struct {
      const char* name;
      std::string projectName;
      std::string folder;
      const char* message;
    } cases[] = {
        {"no name", "", folders_.Files().string(), "请输入工程名称"},
        {"a slash", "a/b", folders_.Files().string(), "工程名称有误，请重新输入！"},
        {"dot dot", "..", folders_.Files().string(), "工程名称有误，请重新输入！"},
        {"too long", std::string(250, 'x'), folders_.Files().string(), "工程名称有误，请重新输入！"},
        {"no folder", "p", (folders_.Files() / "gone").string(), "工程文件夹有误，请重新选择！"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      // Boxes pile up over the rows, so the count is taken anew and must grow by exactly one; the
      // last text alone could be left from the row before.
      const size_t before = answers_.messageBoxes().size();
      first.SetItemText(kIdProjectName, c.projectName);
      // The recorded dialog hands back the queued path even if no such folder exists, which is how
      // the "gone" row reaches the page's own check.
      answers_.QueueFiles({c.folder});
      first.Click(kIdBrowseFolder);
      wizard.Click(ui::kIdNext);
      EXPECT_EQ(wizard.ActiveIndex(), 0);
      ASSERT_EQ(answers_.messageBoxes().size(), before + 1);
      EXPECT_EQ(answers_.messageBoxes().back().text, c.message);
    }
    // An existing file: No keeps the page, Yes goes on and deletes nothing.
    FillFirstPage(wizard, "old", 6);
    // FillFirstPage has also replaced the missing folder left by the last row. The question comes
    // up during the click, so its answer is queued beforehand.
    answers_.QueueButton(DialogButton::No);
    wizard.Click(ui::kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 0);
    EXPECT_EQ(answers_.messageBoxes().back().text, "文件已存在，是否覆盖？");
    answers_.QueueButton(DialogButton::Yes);
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_TRUE(fs::exists(existing));
    // A link name longer than its record's 20 bytes.
    ui::PropertyPage& link = *wizard.Page(1);
    // Eleven characters of two GBK bytes each make 22, two over the limit. The record holds GBK,
    // so neither the character count nor the UTF-8 length of 33 decides.
    link.SetItemText(kIdLinkName, "一二三四五六七八九十一");
    wizard.Click(ui::kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_EQ(answers_.messageBoxes().back().text, "连接名称不能超过20个字节!");
    link.SetItemText(kIdLinkName, "");  // an empty name is taken
    ASSERT_TRUE(wizard.Click(ui::kIdNext));

    ui::PropertyPage& screen = *wizard.Page(2);
    // Each name breaks one rule: a leading digit, a space, nothing at all. Finish must leave the
    // modal loop running after each of them.
    const std::pair<const char*, const char*> names[] = {
        {"1A", "名称首位不能为数字!"}, {"A B", "画面名称中不能含有空格!"}, {"", "画面名称不能为空!"}};
    for (const auto& [name, message] : names) {
      screen.SetItemText(kIdScreenName, name);
      wizard.Click(ui::kIdFinish);
      EXPECT_TRUE(wizard.InModalLoop()) << name;
      EXPECT_EQ(answers_.messageBoxes().back().text, message) << name;
    }
    // Back from page 3 brings Next again, Back from page 2 disables Back.
    ASSERT_TRUE(wizard.Click(ui::kIdBack));
    EXPECT_TRUE(wizard.IsItemVisible(ui::kIdNext));
    ASSERT_TRUE(wizard.Click(ui::kIdBack));
    EXPECT_FALSE(wizard.IsItemEnabled(ui::kIdBack));
    wizard.Click(ui::kIdCancel);
  }));
  EXPECT_FALSE(ui.frame->IsProjectOpen());
  // Yes was answered on page 1 before the Cancel, so this also proves that agreeing to overwrite
  // does not touch the file's contents.
  EXPECT_EQ(test::ReadFile(existing), "old bytes");
  EXPECT_FALSE(fs::exists(folders_.Files() / "p.qvhmi"));
  EXPECT_EQ(ui.frame->ScreenNode()->childCount(), 0);
}

// Yes to the question deletes nothing at Next; Finish's save replaces the file.
TEST_F(NewProject, FinishReplacesAnExistingFile) {
  const std::string existing = (folders_.Files() / "old.qvhmi").string();
  test::WriteFile(existing, "old bytes");
  EditorUi ui;
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    FillFirstPage(wizard, "old", 6);
    answers_.QueueButton(DialogButton::Yes);
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    // Read between Next and Finish, the one moment that tells a replacement at the save from a
    // deletion at the question.
    EXPECT_EQ(test::ReadFile(existing), "old bytes");
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_TRUE(wizard.Click(ui::kIdFinish));
  }));
  ASSERT_TRUE(ui.frame->IsProjectOpen());
  EXPECT_NE(test::ReadFile(existing), "old bytes");
  // Different bytes alone could be a broken file; opening it after a reset shows that a whole
  // project took its place.
  ui.view->ResetProject();
  EXPECT_TRUE(test::OpenProject(ui, existing));
}

// A save that fails says why and keeps page 3; the tables stay those of no project.
TEST_F(NewProject, AFailedSaveKeepsTheLastPage) {
  fs::create_directories(folders_.Files() / "d.qvhmi");  // a folder in the file's place
  EditorUi ui;
  // A copy, because Tables() gives the live tables, which the failed Finish could change.
  const auto before = std::make_unique<project::ProjectTables>(Tables());
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    FillFirstPage(wizard, "d", 6);
    // The folder already bears the name d.qvhmi, so a Yes stands ready for the overwrite question
    // at Next.
    answers_.QueueButton(DialogButton::Yes);
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    wizard.Click(ui::kIdFinish);
    EXPECT_TRUE(wizard.InModalLoop());
    EXPECT_EQ(wizard.ActiveIndex(), 2);
    ASSERT_FALSE(answers_.messageBoxes().empty());
    // Looks for the reason inside the message and leaves its other wording free.
    EXPECT_NE(answers_.messageBoxes().back().text.find("同名的文件夹已存在"), std::string::npos)
        << answers_.messageBoxes().back().text;
    // Checked while the wizard is still up. After the Cancel in RunWizard it could no longer be
    // told whether the failed save or the Cancel had put the tables back.
    EXPECT_FALSE(ui.frame->IsProjectOpen());
    EXPECT_TRUE(Tables().system == before->system);
    EXPECT_TRUE(Tables().links == before->links);
  }));
  EXPECT_FALSE(ui.frame->IsProjectOpen());
  EXPECT_TRUE(fs::is_directory(folders_.Files() / "d.qvhmi"));
}

// A folder the user may not write to is refused like a missing one.
TEST_F(NewProject, AReadOnlyFolderIsRefused) {
  // Permission bits do not stop root, so the folder would count as writable and the refusal could
  // not happen.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into every folder";
  const fs::path folder = folders_.Files() / "ro";
  fs::create_directories(folder);
  // Read and execute let the folder be found and entered, so the missing write permission is what
  // sets it apart from a good one.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  EditorUi ui;
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    ui::PropertyPage& first = *wizard.Page(0);
    answers_.QueueFiles({folder.string()});
    first.Click(kIdBrowseFolder);
    wizard.Click(ui::kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 0);
  }));
  // The rights come back after the wizard has closed; earlier, the check at Next would find a
  // writable folder.
  fs::permissions(folder, fs::perms::owner_all);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "工程文件夹有误，请重新选择！");
}

// Page 2 shows the device's wiring picture of the program folder, else unknow.bmp.
TEST_F(NewProject, TheWiringPictureOfTheDeviceElseTheUnknownOne) {
  const fs::path diagram = folders_.Program() / "Diagram";
  fs::create_directories(diagram / "三菱");
  // One solid colour per picture makes a single pixel enough to tell which file is shown: red for
  // FX, blue for unknow.bmp.
  auto picture = [](const fs::path& file, QRgb colour) {
    QImage image(10, 6, QImage::Format_RGB888);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(file.string()), "BMP"));
  };
  picture(diagram / "三菱" / "FX.bmp", qRgb(255, 0, 0));
  picture(diagram / "unknow.bmp", qRgb(0, 0, 255));
  EXPECT_EQ(project::WiringPicturePath(gbk::FromUtf8("三菱"), "FX"), (diagram / "三菱" / "FX.bmp").string());
  // The first three pairs hold path parts that lead away from the maker's own folder, then come an
  // empty name and a name with no file; all must give unknow.bmp. One pair has to spell out its
  // type, as bare braces give the loop nothing to deduce from.
  for (const auto& [maker, name] : {std::pair{"..", "FX"}, {"三菱", "../FX"}, {"a/b", "FX"}, {"三菱", ""}, {"三菱", "EC"}})
    EXPECT_EQ(project::WiringPicturePath(gbk::FromUtf8(maker), name), (diagram / "unknow.bmp").string()) << maker << name;

  EditorUi ui;
  // Without a label or a picture the result is an invalid QColor, which equals neither red nor
  // blue, so the comparison fails instead of the helper crashing.
  auto shownColour = [](ui::PropertyPage& page) {
    auto* label = page.ItemAs<QLabel>(kIdWiringPicture);
    const QPixmap pixmap = label != nullptr ? label->pixmap() : QPixmap();
    return pixmap.isNull() ? QColor() : pixmap.toImage().pixelColor(0, 0);
  };
  ASSERT_TRUE(RunWizard(ui, [&](CNewWizard& wizard) {
    FillFirstPage(wizard, "图", 6);
    ASSERT_TRUE(wizard.Click(ui::kIdNext));
    ui::PropertyPage& link = *wizard.Page(1);
    // The control keeps its 500 x 240 size even though the picture file is 10 x 6.
    EXPECT_EQ(link.Item(kIdWiringPicture)->size(), QSize(500, 240));
    // Nothing has been chosen yet: the page opens on maker 0, 三菱, with the picture already loaded.
    EXPECT_EQ(shownColour(link), QColor(255, 0, 0));
    link.SetItemSel(kIdMakerList, 1);  // 艾默生, whose picture EC is not there
    link.SendCommand(kIdMakerList, ui::Notify::SelChange);
    EXPECT_EQ(shownColour(link), QColor(0, 0, 255));
  }));
  EXPECT_FALSE(ui.frame->IsProjectOpen());
}

// Remembered values that no longer fit: a folder gone and a position outside the list.
TEST(NewProjectSettings, AGoneFolderAndABadPositionGiveTheDefaults) {
  // The model list has 41 entries, so 0 to 40 are valid: 99 lies past the end and -3 before the
  // start.
  for (const char* position : {"99", "-3"}) {
    SCOPED_TRACE(position);
    // The settings text has to be in place before the frame is built, so this test makes its own
    // folders for each value instead of using the fixture.
    test::EditorFolders folders(std::string("[setting]\nlastdir=/nowhere/at/all\nhardsel=") + position + "\n");
    RecordingDialogService answers;
    EditorUi ui;
    bool shown = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* wizard = dynamic_cast<CNewWizard*>(window);
      ASSERT_NE(wizard, nullptr);
      shown = true;
      // Both bad positions fall back to 6, the entry for model 3, rather than to the nearest end
      // of the list.
      EXPECT_EQ(wizard->Page(0)->ItemSel(kIdModelList), 6);
      EXPECT_EQ(wizard->Page(0)->ItemText(kIdProjectFolder), CAppSettings::DefaultLastDir());
      wizard->Click(ui::kIdCancel);
    });
    ASSERT_TRUE(ui.frame->RunCommand(kCmdNewProject));
    // Without this flag the test would pass with its checks never run, had no window taken the
    // action.
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace kv
