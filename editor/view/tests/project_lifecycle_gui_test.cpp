// The project lifecycle on the real frame and view, offscreen: open, read the tables,
// save, save under a new name, close, reset, new project and exit; the files the user
// chose are never harmed by what the editor refuses.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <array>
#include <filesystem>

#include "common/gbk.h"
#include "compiler/compiled_archive.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "project/password_dialogs.h"
#include "project/project_lock.h"
#include "project/record_places.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
namespace ui = kv::ui;
using project::Tables;
using test::Editor;
using test::ReadFile;

// The tests compare whole message lists with this text. The table of damaged files also picks the
// expected caption and icon by comparing with it, so a new wording in the editor has to be
// repeated here exactly.
constexpr const char* kDamaged = "文件已损坏，不能打开!";
// Expected when the Lock3 unit holds a stamp the editor does not know. The CR LF pairs are part of
// the comparison.
constexpr const char* kNewer =
    "当前工程版本较高，你无法打开！\r\n\r\n解决方法：\r\n\r\n1.联网自动升级软件;\r\n\r\n2.打开官网下载最新版软件";

// No project on the canvas: an empty document holds one empty sheet.
bool CanvasEmpty(CSmView& view) {
  // A canvas without a document, or a document without a sheet 0, counts as empty too, so the
  // helper can be called at any stage of an open or close.
  const vx::VxDocument* doc = view.Canvas().Document();
  const vx::VxSheet* first = doc != nullptr ? doc->GetSheet(0) : nullptr;
  // The count alone is not enough: a project with a single page also reports one screen. Its sheet
  // 0 holds units, such as Lock2 and Lock3, and that tells it from the blank document.
  return view.GetScreenCount() <= 1 && (first == nullptr || first->UnitCount() == 0);
}

// Turns the whole document into text held by value, so the state before a close can be compared
// with the state after reopening. The const_cast is there to reach the canvas through a const
// view.
std::u16string DocumentText(const CSmView& view) {
  return vx::VxSaveDocumentBuffer(*const_cast<CSmView&>(view).Canvas().Document());
}

// Types each entry into the open prompt and presses OK, then Cancel if it is still open.
void AnswerPrompt(std::vector<std::string> entries, bool* emptyMeanwhile = nullptr, CSmView* view = nullptr) {
  // The action runs once a modal window is up, so this helper has to be called before the command
  // that opens the prompt. The capture copies the entries, but the two pointers must still be
  // valid when the prompt appears.
  ui::QueueModalActionForTesting([=](QWidget* window) {
    auto* prompt = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->ResourceId(), project::kDlgOpenPassword);
    // The view is dereferenced without a check here, so a caller that passes emptyMeanwhile must
    // pass the view as well. The state is sampled before the first entry is typed, while the
    // prompt still waits.
    if (emptyMeanwhile) *emptyMeanwhile = CanvasEmpty(*view) && view->Frame().frameState == 0;
    for (const std::string& typed : entries) {
      prompt->SetItemText(project::kIdPasswordEdit, typed);
      prompt->Click(ui::kIdOk);
      // An accepted password ends the modal loop, and the prompt must not be clicked again after
      // that. A refused one leaves the loop running and the next entry is tried in the same
      // prompt.
      if (!prompt->InModalLoop()) return;
    }
    // Reached when the entries are used up, or at once for an empty list. Without it a prompt that
    // refuses everything would keep its modal loop running and the test would hang.
    prompt->Click(ui::kIdCancel);
  });
}

TEST(ProjectLifecycle, OpenEditSaveAndReopenLoseNothing) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  // Kept for the whole first half of the test: it is written to the file and later serves as the
  // expected value for the tables the editor has read.
  auto written = test::ExampleTables(3);
  const std::string path = e.files / "生产线 一.qvhmi";  // blanks and Chinese in the path
  test::WriteProjectFile(path, *written, 3);

  e.OpenWithCommand(path);
  EXPECT_TRUE(e.Messages().empty());
  EXPECT_EQ(e.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(g_projectPath, path);
  EXPECT_EQ(e.frame->projectPath, path);
  EXPECT_EQ(g_projectFolder, e.files.path().string());
  EXPECT_EQ(g_lastOpenedPath, path);
  EXPECT_EQ(e.frame->projectFormatVersion, 3);
  EXPECT_EQ(e.view->CompileState(), 0);
  // The paper stays as the view set it at start-up, though the file brings a shown one:
  // its outline and shadow would cover the screen.
  {
    const auto& paper = e.view->Canvas().Document()->FileFields();
    EXPECT_FALSE(paper.paperVisible);
    EXPECT_EQ(paper.paperWidth, 800.0);
    EXPECT_EQ(paper.paperHeight, 480.0);
    EXPECT_FALSE(e.view->IsProjectModified());
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(Tables().screens[size_t(i)] == written->screens[size_t(i)]) << i << " " << Tables().screens[size_t(i)].title;
  }
  // The expected record gets the path before the comparison below, which covers the whole system
  // record and would otherwise fail on this one field.
  written->system.projectPath = path;
  EXPECT_TRUE(Tables().system == written->system);
  EXPECT_TRUE(Tables().links == written->links);
  EXPECT_TRUE(Tables().access == written->access);
  EXPECT_EQ(Tables().system.projectPath, path);  // no record holds it: the open does
  EXPECT_EQ(Tables().projectLock, "0");
  EXPECT_EQ(e.view->GetScreenCount(), 3);
  // The project tree lists the screens (the last page is a window).
  ASSERT_NE(e.frame->ScreenNode(), nullptr);
  EXPECT_EQ(e.frame->ScreenNode()->childCount(), 2);
  // The name is compared as GBK bytes. The literal is split before the 1 because a hex escape
  // takes in the hex digits that follow it: unsplit, the compiler would read E61 as one value too
  // large for a char.
  EXPECT_EQ(e.view->GetScreenName(1), "\xBB\xAD\xC3\xE6" "1");  // 画面1
  // The record units show no tool tips.
  bool tip = true;
  // The flag starts out true, so a call that left it untouched would fail the check as well.
  project::FindBorderUnit(*e.view->Canvas().Document(), u"Lock2")->get_ShowHint(tip);
  EXPECT_FALSE(tip);

  // Edit: a part on page 1, two table values; then save.
  vx::VxDocument& doc = *e.view->Canvas().Document();
  // Zero is the success value of this call. The new part goes on sheet 1, away from sheet 0 with
  // its record units, and gets a name so that it can be looked up after reopening.
  ASSERT_EQ(e.view->Canvas().SetActiveSheetIndex(1), 0);
  vx::VxUnit* part = vx::VxCreateUnit(doc, doc.GetSheet(1), u"rect", 40, 50, 120, 30);
  ASSERT_NE(part, nullptr);
  part->SetName(u"BB0001");
  // The value has to differ from the one a closed project shows, because the check after
  // CloseProject uses 7 to tell whether the tables were really reset.
  Tables().system.screenSaverMinutes = 7;
  Tables().screens[2].title = "\xB4\xB0\xBF\xDA";  // 窗口
  // The edits above go straight into the document and the tables, so the test raises the flag
  // itself. The save must then clear it.
  e.view->SetModified(true);
  ASSERT_TRUE(e.frame->RunCommand(kCmdSave));
  EXPECT_TRUE(e.Messages().empty());
  EXPECT_FALSE(e.view->IsProjectModified());
  // A copy, because Tables() hands out the live tables and closing the project resets them. Both
  // snapshots are taken after the save, so they show what the file should hold.
  const auto saved = std::make_unique<project::ProjectTables>(Tables());
  const std::u16string savedDocument = DocumentText(*e.view);
  // The backup beside it, as another program lists it.
  const std::string listing = test::RunCommand("LC_ALL=C.UTF-8 zipinfo -1 " + test::Quote(e.files / "生产线 一.zip"));
  EXPECT_EQ(listing, std::string(compiler::kBackupEntryName) + "\n");

  ASSERT_TRUE(e.view->CloseProject());
  EXPECT_EQ(e.frame->frameState, kFrameNoProject);
  EXPECT_TRUE(CanvasEmpty(*e.view));
  ASSERT_NE(e.frame->ScreenNode(), nullptr);  // the outline again, without pages
  EXPECT_EQ(e.frame->ScreenNode()->childCount(), 0);
  EXPECT_NE(Tables().system.screenSaverMinutes, 7);

  e.OpenWithCommand(path);
  EXPECT_TRUE(e.Messages().empty());
  // This equality covers the two edited values and the project path together, as the same path is
  // opened again. The document text is compared separately because the part on page 1 is not in
  // the tables.
  EXPECT_TRUE(Tables() == *saved);
  EXPECT_EQ(DocumentText(*e.view), savedDocument);
  ASSERT_NE(e.view->Canvas().Document()->GetSheet(1)->UnitByName(u"BB0001"), nullptr);
  // Every save stamps the current format.
  EXPECT_EQ(project::HintText(project::FindBorderUnit(*e.view->Canvas().Document(), u"Lock3")),
            project::kFormatStamps[2]);
}

TEST(ProjectLifecycle, BackupOnEverySaveUnlessSwitchedOff) {
  const struct {
    const char* name;
    // Text for the settings the editor starts with. The key works against its name: autosave=1
    // switches the backup off, while 0 or a missing key leaves it on. g_autoBackupSetting carries
    // the same number.
    std::string settings;
    bool backup;
  } cases[] = {
      {"no setting", "", true},
      {"switched on", "[backup]\r\nautosave=0\r\n", true},
      {"switched off", "[backup]\r\nautosave=1\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e(c.settings);
    EXPECT_EQ(g_autoBackupSetting, c.backup ? 0 : 1);
    const std::string path = e.files / "Line1.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1);
    e.OpenWithCommand(path);
    // The project has not been marked as modified, so this also shows that an unchanged project
    // gets its backup when saved directly through the view.
    e.view->SaveProject();
    EXPECT_EQ(fs::exists(e.files / "Line1.zip"), c.backup);
  }
}

// What stands in the backup's place cannot be replaced: the save succeeds, the older backup
// (or what stood there) stays as it was, and the output pane says why there is no new one.
TEST(ProjectLifecycle, ABackupThatCannotBeWrittenLeavesTheSaveAndSaysSo) {
  const struct {
    const char* name;
    // Puts the obstacle at the backup's path before the project is opened. The folder is passed
    // for cases that need a second file beside it.
    std::function<void(const std::string& backup, const std::string& folder)> block;
    fs::file_type stays;
  } cases[] = {
      {"a link", [](const std::string& backup, const std::string& folder) {
         // The link points to a real file with known contents, so a backup written through the
         // link would show up as a change in that file.
         test::WriteFile(folder + "/elsewhere.zip", "someone else's file");
         fs::create_symlink(folder + "/elsewhere.zip", backup);
       },
       fs::file_type::symlink},
      {"a FIFO", [](const std::string& backup, const std::string&) { ASSERT_EQ(::mkfifo(backup.c_str(), 0644), 0); },
       fs::file_type::fifo},
      {"a folder", [](const std::string& backup, const std::string&) { fs::create_directory(backup); },
       fs::file_type::directory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    const std::string path = e.files / "Line1.qvhmi";
    const std::string backup = e.files / "Line1.zip";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1);
    c.block(backup, e.files.path().string());
    // Just the link case creates this file. For the FIFO and the folder the string stays empty,
    // and the comparison after the save is skipped.
    const std::string other = fs::exists(e.files / "elsewhere.zip") ? ReadFile(e.files / "elsewhere.zip") : "";
    e.OpenWithCommand(path);
    e.view->SetModified(true);
    ASSERT_TRUE(e.frame->RunCommand(kCmdSave));
    EXPECT_TRUE(e.Messages().empty());
    EXPECT_FALSE(e.view->IsProjectModified());
    // symlink_status looks at the entry itself. The plain status call would follow the link and
    // report a regular file, and a link replaced by a real archive would go unnoticed.
    EXPECT_EQ(fs::symlink_status(backup).type(), c.stays);
    if (!other.empty()) {
      EXPECT_EQ(ReadFile(e.files / "elsewhere.zip"), other);
    }
    QListWidget& pane = *e.frame->OutputList();
    ASSERT_GT(pane.count(), 0);
    // The save adds its note at the end of the pane, so the last item is examined. It must hold
    // the failure text, one blank and the full backup path, but may carry more around them.
    const std::string last = pane.item(pane.count() - 1)->text().toStdString();
    EXPECT_NE(last.find(std::string(compiler::kBackupFailedText) + " " + backup), std::string::npos) << last;
  }
}

// The crash handler's save: the pages as the editor shows them (a compile's road unit
// gone), and no backup.
TEST(ProjectLifecycle, ACrashSaveRestoresThePagesAndLeavesTheRest) {
  // Both modes run through the same steps, so the ordinary save acts as the control: it keeps the
  // unit and writes the backup, which shows that the crash mode makes the difference.
  for (const int crash : {0, 1}) {
    SCOPED_TRACE(crash ? "crash save" : "ordinary save");
    Editor e;
    const std::string path = e.files / "p.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(2), 2);
    e.OpenWithCommand(path);
    vx::VxDocument& doc = *e.view->Canvas().Document();
    vx::VxUnit* road = vx::VxCreateUnit(doc, doc.GetSheet(1), u"rect", 10, 10, 20, 20);
    ASSERT_NE(road, nullptr);
    // The name is what matters here: a crash save drops a unit called road from the page, while an
    // ordinary save writes it out like another part.
    road->SetName(u"road");
    e.view->SetModified(true);
    g_crashSaveMode = crash;
    const bool saved = e.view->WriteProject();
    // The mode is global and is reset before the result is asserted. A failing ASSERT leaves the
    // test at once, and the later tests would then save in crash mode.
    g_crashSaveMode = 0;
    ASSERT_TRUE(saved);
    // The file is read into a document of its own, so the checks see what reached the disk and not
    // what the canvas still shows.
    vx::VxDocument written(true);
    ASSERT_EQ(vx::VxLoadDocumentFile(written, Utf8ToUtf16(path), false), 0);
    // Two truth values are compared: the unit must be missing for crash 1 and present for crash 0.
    // The backup check below works the same way in reverse.
    EXPECT_EQ(written.GetSheet(1)->UnitByName(u"road") == nullptr, crash == 1);
    EXPECT_EQ(fs::exists(e.files / "p.zip"), crash == 0);
  }
}

TEST(ProjectLifecycle, DamagedOrForeignFilesAreRefusedAndLeftAsTheyAre) {
  using Change = std::function<void(vx::VxDocument&)>;
  const auto unit = [](vx::VxDocument& d, const char16_t* name) { return d.GetSheet(0)->UnitByName(name); };
  const struct {
    const char* name;
    // The text written into the project's lock record. A leading 0 means not protected and a
    // leading 1 protected; the cases below add an unknown kind, a broken verifier and an empty
    // text.
    std::string lock;
    Change change;
    std::string replace;  // non-empty: the file's bytes instead ("-" for an empty file)
    std::vector<std::string> messages;
    bool opens;
    // The expected projectLock after opening. It is compared just for the cases that open; for the
    // refused ones the empty string is a filler.
    std::string lockAfter;
  } cases[] = {
      {"sheet 0 without units", "0",
       [](vx::VxDocument& d) {
         // Index 0 is deleted again and again until the count reaches zero, because the remaining
         // units move up after a deletion.
         vx::VxSheet* s = d.GetSheet(0);
         while (s->UnitCount() > 0) s->DeleteUnit(s->UnitAt(0));
       },
       "", {kDamaged}, false, ""},
      {"an empty file", "0", {}, "-", {kDamaged}, false, ""},
      {"a file cut in half", "0", {}, "half", {kDamaged}, false, ""},
      {"a stamp of no known version", "0",
       [&](vx::VxDocument& d) { project::SetHintText(*unit(d, u"Lock3"), "Kestrun QVDraw9.0 2031.01"); }, "",
       {kNewer}, false, ""},
      {"a lock of another kind", "2abc", {}, "", {kDamaged}, false, ""},
      {"a verifier marker and garbage", "1$kv$garbage", {}, "", {kDamaged}, false, ""},
      {"border units renamed", "0",
       [&](vx::VxDocument& d) {
         // The new names differ from the old ones in case alone. The units are then not found, and
         // the file opens just as if they were missing, with an empty projectLock instead of "0".
         unit(d, u"Lock2")->StoreName(u"lock2");
         unit(d, u"Lock3")->StoreName(u"LOCK3");
       },
       "", {}, true, ""},
      {"border units missing", "0",
       [&](vx::VxDocument& d) {
         d.GetSheet(0)->DeleteUnit(unit(d, u"Lock2"));
         d.GetSheet(0)->DeleteUnit(unit(d, u"Lock3"));
       },
       "", {}, true, ""},
      {"a second Lock2 does not count", "0",
       [](vx::VxDocument& d) {
         // The extra unit is appended behind the original, and the first one found decides. Were
         // the second read, its "1secret" would bring up a password prompt and the lock would not
         // be "0".
         auto* second = new vx::VxUnit(&d);
         second->StoreName(u"Lock2");
         d.GetSheet(0)->AppendUnit(second);
         project::SetHintText(*second, "1secret");
       },
       "", {}, true, "0"},
      {"an empty lock reads as not protected", "", {}, "", {}, true, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    const std::string path = e.files / "p.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(2), 2, c.lock, c.change);
    // The bytes are replaced after the regular write and before the snapshot below, so the later
    // comparison is against the damaged contents. For these cases the change function is empty.
    if (c.replace == "-") test::WriteFile(path, "");
    if (c.replace == "half") {
      const std::string whole = ReadFile(path);
      test::WriteFile(path, whole.substr(0, whole.size() / 2));
    }
    const std::string before = ReadFile(path);
    e.OpenWithCommand(path);
    EXPECT_EQ(e.Messages(), c.messages);
    if (!c.messages.empty()) {
      EXPECT_EQ(e.answers.messageBoxes()[0].caption, c.messages[0] == kDamaged ? "警告" : "提示");
      EXPECT_EQ(e.answers.messageBoxes()[0].flags,
                mb::kOk | (c.messages[0] == kDamaged ? mb::kIconError : mb::kIconQuestion));
    }
    EXPECT_EQ(e.frame->frameState, c.opens ? kFrameProjectOpen : kFrameNoProject);
    if (c.opens) {
      EXPECT_EQ(Tables().projectLock, c.lockAfter);
      // Holds for the cases without a readable Lock3 as well: a project with no stamp is taken as
      // format 3, whereas an unknown stamp is refused.
      EXPECT_EQ(e.frame->projectFormatVersion, 3);
    } else {
      EXPECT_TRUE(CanvasEmpty(*e.view));
    }
    // Checked for refused and accepted files alike, since opening a project must not write to it.
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(e.frame->isEnabled());  // the editor goes on
  }
}

TEST(ProjectLifecycle, AMissingFileIsNamedAndNothingChanges) {
  Editor e;
  e.OpenWithCommand(e.files / "gone.qvhmi");
  EXPECT_EQ(e.Messages(), std::vector<std::string>{"文件不存在，请重新选择打开文件!!"});
  EXPECT_EQ(e.frame->frameState, kFrameNoProject);
  // The open command goes through the file dialog, whose request is recorded with the answer.
  // Using at(0) makes a command that showed no dialog fail here instead of reading past the end.
  const auto& request = e.answers.fileDialogs().at(0).request;
  EXPECT_EQ(request.filter, kProjectFileFilter);
  EXPECT_EQ(request.defaultExtension, ".qvhmi");
  EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
}

TEST(ProjectLifecycle, AProtectedProjectOpensOnlyWithItsPassword) {
  // A fixed salt gives the same lock text on each run, so the case table does not depend on random
  // data.
  const std::array<uint8_t, 4> salt = {1, 2, 3, 4};
  const std::string verifier = project::MakeLockText(u"Open Sesame", salt, 10);
  const struct {
    const char* name;
    std::string lock;
    std::vector<std::string> typed;
    bool opens;
    std::vector<std::string> messages;
  } cases[] = {
      {"verifier, wrong then right", verifier, {"open sesame", "Open Sesame"}, true, {"密码不正确!"}},
      {"verifier, cancelled", verifier, {}, false, {}},
      {"old plain password", "1secret", {"secret"}, true, {}},
      {"lock '1' alone can only be cancelled", "1", {"", "1"}, false, {"请输入密码!", "密码不正确!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    const std::string path = e.files / "locked.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(2), 2, c.lock);
    bool emptyMeanwhile = false;
    AnswerPrompt(c.typed, &emptyMeanwhile, e.view);
    e.OpenWithCommand(path);
    // The flag starts as false and is set by the queued action alone, so this also proves that the
    // prompt really appeared, even in the cases that end without a message.
    EXPECT_TRUE(emptyMeanwhile);  // nothing of the project shows while it asks
    EXPECT_EQ(e.Messages(), c.messages);
    EXPECT_EQ(e.frame->frameState, c.opens ? kFrameProjectOpen : kFrameNoProject);
    EXPECT_EQ(e.view->GetScreenCount() == 2, c.opens);
    EXPECT_EQ(CanvasEmpty(*e.view), !c.opens);
    if (c.opens) {
      // Opening leaves the lock in the form the file had; an old plain one is not turned into a
      // verifier just by entering the right password.
      EXPECT_EQ(Tables().projectLock, c.lock);
    }
    // An action left in the queue would run in the first modal window of a later case or test, so
    // a prompt that did not appear has to be caught here.
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
  }
}

TEST(ProjectLifecycle, APasswordSetInTheEditorHoldsAfterSaving) {
  Editor e;
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(1), 1);
  e.OpenWithCommand(path);
  ui::QueueModalActionForTesting([](QWidget* window) {
    auto* d = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(d, nullptr);
    // The password option is switched on before the text is entered.
    d->Click(project::kIdUsePassword);
    d->SetItemText(project::kIdPasswordEdit, "K3y");
    // Pressing OK in the first dialog opens a second one that asks for the password again. That
    // happens inside the Click call below, so the answer for it must already be in the queue.
    ui::QueueModalActionForTesting([](QWidget* inner) {
      auto* c = dynamic_cast<ui::Dialog*>(inner);
      c->SetItemText(project::kIdPasswordEdit, "K3y");
      c->Click(ui::kIdOk);
    });
    d->Click(ui::kIdOk);
  });
  ASSERT_TRUE(e.frame->RunCommand(kCmdProtectFile));
  EXPECT_TRUE(e.view->IsProjectModified());
  e.view->SaveProject();
  EXPECT_EQ(ReadFile(path).find("K3y"), std::string::npos);  // the password is in no file
  ASSERT_TRUE(e.view->CloseProject());
  // The lock lives in the shared tables. Without the reset at closing, the next project would be
  // saved with this one's password.
  EXPECT_EQ(Tables().projectLock, "0");  // not passed on to the next project

  AnswerPrompt({"K3y"});
  e.OpenWithCommand(path);
  EXPECT_EQ(e.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(project::LockStateOf(Tables().projectLock), project::LockState::Protected);
}

TEST(ProjectLifecycle, AFailedSaveSaysWhereAndWhyAndKeepsTheOldFile) {
  const struct {
    const char* name;
    // Called after the project has been opened, so the open succeeds and the save alone meets the
    // obstacle.
    std::function<void(Editor&, const std::string& folder)> spoil;
    std::string reason;
  } cases[] = {
      {"a read-only file", [](Editor&, const std::string& folder) { ::chmod((folder + "/p.qvhmi").c_str(), 0444); },
       "文件是只读的"},
      {"a folder that has gone", [](Editor&, const std::string& folder) { fs::remove_all(folder); },
       "No such file or directory"},
      {"a title longer than its field",
       [](Editor&, const std::string&) { Tables().screens[0].title = std::string(60, 'x'); }, "ScreenTable entry 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    const std::string folder = e.files / "work";
    // The project gets a folder of its own so that one case can remove it entirely without taking
    // away the editor's temporary folder.
    fs::create_directory(folder);
    const std::string path = folder + "/p.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1);
    const std::string before = ReadFile(path);
    e.OpenWithCommand(path);
    e.view->SetModified(true);
    c.spoil(e, folder);
    EXPECT_FALSE(e.view->WriteProject());
    ASSERT_EQ(e.answers.messageBoxes().size(), 1u);
    const std::string& text = e.answers.messageBoxes()[0].text;
    // Searching backwards from position 0 can match at the very start only, so this is a prefix
    // test: the headline, the path and a line break come first, and the reason follows.
    EXPECT_EQ(text.rfind("工程保存失败！\r\n" + path + "\r\n", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    // The flag must survive the failure, or the editor would later close without asking and the
    // changes would be lost.
    EXPECT_TRUE(e.view->IsProjectModified());
    EXPECT_FALSE(fs::exists(folder + "/p.zip"));
    // In the case with the removed folder there is no file left to compare. In the others the old
    // bytes must still be there in full.
    if (fs::exists(path)) {
      EXPECT_EQ(ReadFile(path), before);
    }
  }
}

TEST(ProjectLifecycle, SaveAsSavesTheCurrentFileThenTheNewOne) {
  Editor e;
  const std::string a = e.files / "a.qvhmi";
  test::WriteProjectFile(a, *test::ExampleTables(2), 2);
  const std::string aBytes = ReadFile(a);
  const std::string c = e.files / "c.qvhmi";
  test::WriteFile(c, "someone else's file");
  e.OpenWithCommand(a);
  // This change is the marker for the whole test: it must reach the file the project came from as
  // well as the copy, and both are reopened at the end to look for it.
  Tables().system.startScreen = 0;
  e.view->SetModified(true);

  // An existing name is asked about: No keeps the dialog open, the next name is taken.
  e.answers.QueueFiles({c});
  e.answers.QueueButton(DialogButton::No);
  // The answers are used in the order the editor asks: the dialog offers c, No refuses it, and the
  // same dialog then takes b. The second name is given without an extension and must end up as
  // b.qvhmi.
  e.answers.QueueFiles({e.files / "b"});
  ASSERT_TRUE(e.frame->RunCommand(kCmdSaveAs));
  const auto& call = e.answers.fileDialogs().back();
  EXPECT_EQ(call.request.kind, FileDialogRequest::Kind::Save);
  EXPECT_EQ(call.request.initialFolder, fs::path(a).parent_path().string()) << "opens in the project's folder";
  EXPECT_EQ(call.request.filter, kProjectFileFilter);
  // The dialog must not ask about replacing by itself, because the editor puts that question with
  // its own text. Otherwise the user would be asked twice.
  EXPECT_FALSE(call.request.overwritePrompt);
  EXPECT_EQ(call.refusedNames, std::vector<std::string>{c});
  ASSERT_EQ(e.answers.messageBoxes().size(), 1u);
  EXPECT_EQ(e.answers.messageBoxes()[0].text, c + "已存在。\r\n要替换它吗?");
  EXPECT_EQ(e.answers.messageBoxes()[0].caption, "另存为");
  EXPECT_EQ(e.answers.messageBoxes()[0].flags, mb::kYesNo | mb::kIconExclamation);

  const std::string b = e.files / "b.qvhmi";
  EXPECT_EQ(ReadFile(c), "someone else's file");
  EXPECT_NE(ReadFile(a), aBytes);  // the file it came from is saved first
  ASSERT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(e.files / "b.zip"));
  EXPECT_EQ(g_projectPath, b);
  EXPECT_EQ(e.frame->projectPath, b);
  EXPECT_EQ(Tables().system.projectPath, b);
  EXPECT_FALSE(e.view->IsProjectModified());

  // A Yes replaces it; a ".glo" name is given the project extension behind it.
  e.answers.QueueFiles({c});
  e.answers.QueueButton(DialogButton::Yes);
  e.view->OnFileSaveAs();
  EXPECT_NE(ReadFile(c), "someone else's file");
  e.answers.QueueFiles({e.files / "old.glo"});
  e.view->OnFileSaveAs();
  EXPECT_TRUE(fs::exists(e.files / "old.glo.qvhmi"));
  // A name that holds the extension is kept as typed.
  e.answers.QueueFiles({e.files / "a.qvhmi.bak"});
  e.view->OnFileSaveAs();
  EXPECT_TRUE(fs::exists(e.files / "a.qvhmi.bak"));
  EXPECT_FALSE(fs::exists(e.files / "a.qvhmi.bak.qvhmi"));
  EXPECT_EQ(g_projectPath, e.files / "a.qvhmi.bak");

  ASSERT_TRUE(e.view->CloseProject());
  e.OpenWithCommand(b);
  EXPECT_EQ(Tables().system.startScreen, 0);
  EXPECT_EQ(Tables().system.projectPath, b);
  // The change reached the file it was opened from, too.
  ASSERT_TRUE(e.view->CloseProject());
  e.OpenWithCommand(a);
  EXPECT_EQ(Tables().system.startScreen, 0);
}

// A save killed part-way leaves its temporary beside the project (or its backup); opening
// the project removes those of its own name, never anything else nor through a link.
TEST(ProjectLifecycle, OpeningRemovesTheTemporariesOfKilledSaves) {
  Editor e;
  const fs::path folder = e.files.path();
  const std::string path = folder / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(1), 1);
  const std::string projectBytes = ReadFile(path);
  // Names that must go: the project's or the backup's file name, then ".saving-", then exactly six
  // letters or digits.
  const std::vector<std::string> stale = {"p.qvhmi.saving-AbC123", "p.zip.saving-x0y9Zz"};
  for (const std::string& name : stale) test::WriteFile(folder / name, std::string(1 << 20, 'x'));
  // Near misses that must stay: a suffix of five characters, one of seven, one with characters
  // other than letters and digits, another project's name, no suffix at all, and a name that
  // merely ends like a match.
  const std::vector<std::string> kept = {"p.qvhmi.saving-AbC12",  "p.qvhmi.saving-AbC1234", "p.qvhmi.saving-ab-d_f",
                                         "q.qvhmi.saving-abcdef", "p.qvhmi.saving",         "xp.qvhmi.saving-abcdef"};
  for (const std::string& name : kept) test::WriteFile(folder / name, "other");
  test::TempDir outside("kv_outside");
  test::WriteFile(outside.path() / "precious", "precious");
  // The name of this link and of the folder below fit the pattern exactly, six characters
  // included, so they survive because of what they are and not because of their names.
  fs::create_symlink(outside.path() / "precious", folder / "p.qvhmi.saving-link01");
  fs::create_directory(folder / "p.qvhmi.saving-dir001");
  // A save in progress in another editor holds its temporary.
  const fs::path busy = folder / "p.qvhmi.saving-busy01";
  test::WriteFile(busy, "busy");
  // An flock belongs to the open file and not to the process, so the lock taken here also stops
  // the editor in this same process once it opens the file anew. The descriptor has to stay open
  // until the project has been opened.
  const int held = ::open(busy.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  e.OpenWithCommand(path);
  ASSERT_TRUE(e.frame->IsProjectOpen());
  ::close(held);
  for (const std::string& name : stale) EXPECT_FALSE(fs::exists(folder / name)) << name;
  for (const std::string& name : kept) EXPECT_EQ(ReadFile(folder / name), "other") << name;
  EXPECT_TRUE(fs::is_symlink(folder / "p.qvhmi.saving-link01"));
  EXPECT_EQ(ReadFile(outside.path() / "precious"), "precious");
  EXPECT_TRUE(fs::is_directory(folder / "p.qvhmi.saving-dir001"));
  EXPECT_EQ(ReadFile(busy), "busy");
  EXPECT_EQ(ReadFile(path), projectBytes);
}

TEST(ProjectLifecycle, OldProjectsAreCopiedOnceToTheNewFormat) {
  Editor e;
  const std::string old = e.files / "line.glo";
  test::WriteProjectFile(old, *test::ExampleTables(1), 1);
  // The copy stands beside the old file, with "_v3" added to the stem: line.glo becomes
  // line_v3.qvhmi.
  const std::string copy = e.files / "line_v3.qvhmi";

  e.OpenWithCommand(old);
  EXPECT_EQ(e.Messages(),
            std::vector<std::string>{"检测到当前为旧版V2.0工程文件，已经自动转换为新版工程！\r\n\r\n新版V3.0工程路径：" + copy});
  EXPECT_EQ(g_projectPath, copy);
  // The new file is a byte-for-byte copy. Its contents take on the current format stamp at the
  // next save and not at the opening.
  EXPECT_EQ(ReadFile(copy), ReadFile(old));

  // With the copy there: the hint, and the old file itself is opened.
  e.view->CloseProject();
  // The project was closed first on purpose. With one still open the old file would be loaded
  // without a message, as the last part of this test shows.
  e.OpenWithCommand(old);
  EXPECT_EQ(e.Messages().back(), "检测到当前为旧版V2.0工程文件，请点击 菜单/文件/另存为 以生成新版工程文件！");
  EXPECT_EQ(g_projectPath, old);

  // An old file that is a link is not copied (its target may be any file): the hint alone,
  // and the file the link names is opened, as a project reached through a link is.
  e.view->CloseProject();
  const std::string linkFolder = e.files / "linked";
  fs::create_directory(linkFolder);
  const std::string link = linkFolder + "/line.glo";
  fs::create_symlink(old, link);
  // The message list grows over the whole test, so the number seen so far is noted and just the
  // part added by the next open is compared.
  const size_t before = e.Messages().size();
  e.OpenWithCommand(link);
  const std::vector<std::string> messages = e.Messages();
  EXPECT_EQ(std::vector<std::string>(messages.begin() + long(before), messages.end()),
            std::vector<std::string>{"检测到当前为旧版V2.0工程文件，请点击 菜单/文件/另存为 以生成新版工程文件！"});
  EXPECT_FALSE(fs::exists(linkFolder + "/line_v3.qvhmi"));
  // The path stays the one the user chose; it is not replaced by the link's target.
  EXPECT_EQ(g_projectPath, link);
  EXPECT_EQ(e.frame->frameState, kFrameProjectOpen);

  // Opened while a project is open, an old file is loaded as it is, without a word.
  const size_t said = e.Messages().size();
  // The copy is removed so that a new one would be noticed. The project opened through the link is
  // still open at this point, which is what makes the next open a silent one.
  fs::remove(copy);
  e.OpenWithCommand(old);
  EXPECT_EQ(e.Messages().size(), said);
  EXPECT_EQ(g_projectPath, old);
  EXPECT_FALSE(fs::exists(copy));
}

TEST(ProjectLifecycle, OpeningAnotherProjectAsksAboutTheOpenOne) {
  const struct {
    const char* name;
    DialogButton answer;
    bool saved;
    bool opened;
  } cases[] = {
      {"Yes saves first", DialogButton::Yes, true, true},
      {"No discards", DialogButton::No, false, true},
      {"Cancel keeps it open", DialogButton::Cancel, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    const std::string a = e.files / "a.qvhmi", b = e.files / "b.qvhmi";
    test::WriteProjectFile(a, *test::ExampleTables(1), 1);
    test::WriteProjectFile(b, *test::ExampleTables(2), 2);
    const std::string aBytes = ReadFile(a);
    e.OpenWithCommand(a);
    e.view->SetModified(true);
    e.answers.QueueButton(c.answer);
    // After Cancel no file dialog may appear, so no file is queued for that case. Together with
    // the check for unused answers this shows which dialogs came up.
    if (c.opened) e.answers.QueueFiles({b});
    e.view->OnFileOpen();
    ASSERT_EQ(e.Messages(), std::vector<std::string>{"是否保存当前工程？"});
    EXPECT_EQ(e.answers.messageBoxes()[0].caption, "提示");
    EXPECT_EQ(ReadFile(a) != aBytes, c.saved);
    EXPECT_EQ(g_projectPath, c.opened ? b : a);
    // Project a has one page and b has two, so the count tells which of them is on the canvas,
    // independently of the path.
    EXPECT_EQ(e.view->GetScreenCount(), c.opened ? 2 : 1);
    EXPECT_EQ(e.answers.unusedAnswers(), 0u);
  }
}

TEST(ProjectLifecycle, ExitGoesThroughTheTimer) {
  const struct {
    const char* name;
    bool open, modified, readOnly;
    DialogButton answer;
    bool asked, saved, closes;
  } cases[] = {
      {"no project closes at once", false, false, false, DialogButton::Ok, false, false, true},
      {"unchanged project", true, false, false, DialogButton::Ok, false, false, true},
      {"Yes saves, then closes", true, true, false, DialogButton::Yes, true, true, true},
      {"No closes without saving", true, true, false, DialogButton::No, true, false, true},
      {"Cancel stays", true, true, false, DialogButton::Cancel, true, false, false},
      {"a save that fails keeps the editor open", true, true, true, DialogButton::Yes, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Editor e;
    // The frame has to be shown first, or the visibility check at the end would pass for the
    // closing cases without anything having been closed.
    e.frame->show();
    const std::string path = e.files / "p.qvhmi";
    test::WriteProjectFile(path, *test::ExampleTables(1), 1);
    if (c.open) e.OpenWithCommand(path);
    if (c.modified) e.view->SetModified(true);
    // Made read-only after the open, so that just the save on the way out fails. The editor must
    // then stay, as closing would lose the changes.
    if (c.readOnly) ::chmod(path.c_str(), 0444);
    const std::string before = ReadFile(path);
    if (c.asked) e.answers.QueueButton(c.answer);
    ASSERT_TRUE(e.frame->RunCommand(kCmdExit));
    // The command merely leaves a request. The view's request timer, which fires every 100 ms,
    // carries it out, and pending Qt events are handled after that.
    e.timers.Advance(100);
    QApplication::processEvents();
    // A lower bound, because the failing save adds a message of its own after the question.
    ASSERT_GE(e.Messages().size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(e.Messages()[0], "是否保存当前工程？");
      EXPECT_EQ(e.answers.messageBoxes()[0].caption, "文件保存");
    }
    EXPECT_EQ(ReadFile(path) != before, c.saved);
    EXPECT_EQ(e.frame->isVisible(), !c.closes);
    // The request is cleared whether the editor closes or stays. One left behind would be carried
    // out again at the next tick.
    EXPECT_EQ(e.frame->closeRequest, kCloseNone);
    if (c.closes && c.open) {
      EXPECT_EQ(e.frame->frameState, kFrameClosing);
    }
    if (!c.closes) {
      EXPECT_EQ(e.frame->frameState, kFrameProjectOpen);
    }
  }
}

TEST(ProjectLifecycle, TheFramesCloseBoxSavesThroughTheTimerToo) {
  Editor e;
  e.frame->show();
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(1), 1);
  e.OpenWithCommand(path);
  e.view->SetModified(true);
  Tables().system.screenSaverMinutes = 9;
  e.answers.QueueButton(DialogButton::Yes);
  e.frame->close();
  // The close event is turned down for the moment: the frame stays until the timer has asked,
  // saved and closed it.
  EXPECT_TRUE(e.frame->isVisible());
  e.timers.Advance(100);
  QApplication::processEvents();
  EXPECT_FALSE(e.frame->isVisible());
  // What was saved reads back.
  Editor again;
  again.OpenWithCommand(path);
  EXPECT_EQ(Tables().system.screenSaverMinutes, 9);
}

TEST(ProjectLifecycle, ResetAndNewProjectLeaveNothingOfTheLastProject) {
  Editor e;
  const std::string path = e.files / "p.qvhmi";
  // A protected project is used so that the check for the lock text "0" after the reset has
  // something to find if the lock were left behind.
  test::WriteProjectFile(path, *test::ExampleTables(2), 2, "1secret");
  AnswerPrompt({"secret"});
  e.OpenWithCommand(path);
  ASSERT_EQ(e.frame->frameState, kFrameProjectOpen);
  // Without this the later check that the work folder is gone could pass although none had been
  // set.
  ASSERT_FALSE(g_workFolder.empty());
  e.view->ResetProject();
  EXPECT_EQ(e.frame->frameState, kFrameNoProject);
  EXPECT_EQ(Tables().projectLock, "0");
  EXPECT_EQ(Tables().system.levelPasswords, LevelPasswordDefaults());
  EXPECT_TRUE(CanvasEmpty(*e.view));
  EXPECT_EQ(e.view->CompileState(), 1);
  EXPECT_EQ(e.frame->windowTitle(), QStringLiteral("Kestrun HMI 1.0"));
  EXPECT_FALSE(fs::exists(g_workFolder));
  EXPECT_FALSE(e.view->IsProjectModified());

  // A cancelled wizard makes nothing; a finished one starts the project without transfers.
  e.view->SetNewProjectWizard([] { return ui::kIdCancel; });
  e.view->NewProject();
  EXPECT_EQ(e.frame->frameState, kFrameNoProject);
  // Leftovers are planted straight in the tables, with no project open, to prove that starting a
  // new project clears them itself and does not rely on an earlier reset.
  Tables().transfers.count = 3;
  Tables().transfers.entries[0].mode = 1;
  Tables().projectLock = "1old";
  e.view->SetNewProjectWizard([] { return ui::kIdOk; });
  e.view->NewProject();
  EXPECT_TRUE(Tables().transfers == project::DataTransferList{});
  EXPECT_EQ(Tables().projectLock, "0");
  EXPECT_EQ(e.view->CompileState(), 0);
}

// Clicks in the project tree of a freshly opened project open its pages and change nothing:
// the project stays unmodified (no "*" in the title, no question at exit).
TEST(ProjectLifecycle, ClicksInTheTreeLeaveAFreshlyOpenedProjectUnmodified) {
  Editor e;
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(3), 3);
  e.OpenWithCommand(path);
  ASSERT_EQ(e.frame->frameState, kFrameProjectOpen);
  ASSERT_FALSE(e.view->IsProjectModified());
  QTreeWidget& tree = *e.frame->ProjectTree();
  // The tree and the frame are made tall so that the items have room, since the click positions
  // are taken from the rectangles where they are shown.
  tree.setMinimumHeight(900);
  e.frame->resize(800, 1200);
  e.frame->show();
  QApplication::processEvents();
  // Gives the middle of an item in the coordinates of the tree's viewport. It scrolls first,
  // because an item out of sight has no useful position.
  auto at = [&](QTreeWidgetItem* item) {
    tree.scrollToItem(item);
    return tree.visualItemRect(item).center();
  };
  QTreeWidgetItem* first = e.frame->ScreenNode()->child(0);
  QTreeWidgetItem* second = e.frame->ScreenNode()->child(1);
  const struct {
    const char* name;
    QTreeWidgetItem* selected;
    QTreeWidgetItem* clicked;
  } clicks[] = {
      {"a screen, the first selected", first, second},
      {"the same screen again", second, second},
      {"another screen", second, first},
      {"the screens' node, a screen selected", first, e.frame->ScreenNode()},
      {"a window, a screen selected", first, e.frame->WindowNode()->child(0)},
  };
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    tree.setCurrentItem(c.selected);
    // The handler receives the selected item and the click position separately, and in most cases
    // they belong to different items. This is the state in which a click lands on one node while
    // another is still selected.
    e.frame->OnProjectTreeClick(c.selected, at(c.clicked));
    e.timers.Advance(100);  // the view shows the requested page
    EXPECT_FALSE(e.view->IsProjectModified());
  }
  // The title is refreshed directly, without waiting for its timer, so a star from a modified flag
  // would show here at once.
  e.frame->UpdateTitle();
  EXPECT_EQ(e.frame->windowTitle().indexOf('*'), -1) << e.frame->windowTitle().toStdString();
}

TEST(ProjectLifecycle, FirstUpdateGivesTheCanvasItsDefaultsAndStartsTheTimers) {
  Editor e;
  ASSERT_NE(e.view, nullptr);
  EXPECT_EQ(g_pSmView, e.view);
  EXPECT_EQ(g_pCompileCanvas, &e.view->Canvas());
  EXPECT_NE(g_szOutPut, nullptr);
  EXPECT_NE(g_szOutSave, nullptr);
  EXPECT_EQ(e.frame->viewReady, 1);
  EXPECT_EQ(e.frame->View(), e.view);
  // The other tests depend on these two intervals: they advance the clock by 100 to have requests
  // carried out and by 1500 to have the title rewritten.
  EXPECT_EQ(e.timers.Interval(e.view, kTimerRequests), 100);
  EXPECT_EQ(e.timers.Interval(e.view, kTimerTitle), 1500);
  EXPECT_FALSE(vx::SystemParams().showGrid);
  EXPECT_FALSE(vx::SystemParams().showInVisible);
  EXPECT_EQ(vx::SystemParams().scrollBarMode, 0);
  const auto& fields = e.view->Canvas().Document()->FileFields();
  EXPECT_EQ(fields.paperWidth, 800.0);
  EXPECT_EQ(fields.paperHeight, 480.0);
  EXPECT_FALSE(fields.paperVisible);
  EXPECT_TRUE(e.view->Canvas().Document()->IsDesign());
  for (int id : {kCmdNewProject, kCmdOpenProject, kCmdSave, kCmdSaveAs, kCmdClose, kCmdExit, kCmdProtectFile})
    EXPECT_NE(e.frame->Commands().Find(id), nullptr) << id;
  EXPECT_FALSE(e.frame->Commands().State(kCmdSave).enabled);  // no project

  // The canvas fills the view.
  e.frame->resize(640, 400);
  e.frame->show();
  // The view is resized on its own, and the canvas must follow to the same rectangle without a
  // further call.
  e.view->resize(500, 300);
  EXPECT_EQ(e.view->Canvas().geometry(), e.view->rect());
  EXPECT_TRUE(e.view->Canvas().isVisible());
  // Beside it the template canvas, hidden and empty until parts are inserted.
  EXPECT_EQ(e.view->findChild<vx::VxControl*>(QString::number(kIdCanvas)), &e.view->Canvas());
  // The canvases are found by object name, which is their id as a decimal number, so the ids must
  // stay distinct among the view's children.
  auto* templates = e.view->findChild<vx::VxControl*>(QString::number(kIdTemplateCanvas));
  ASSERT_EQ(templates, &e.view->TemplateCanvas());
  EXPECT_FALSE(templates->isVisible());
  EXPECT_EQ(templates->Document(), nullptr);
}

// The frame's page commands reach the canvas through the view.
TEST(ProjectLifecycle, TheFramesCanvasCallsReachTheCanvas) {
  Editor e;
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *test::ExampleTables(2), 2);
  e.OpenWithCommand(path);
  // The calls go through the interface the frame holds and not through the view's own type, and
  // the results are then read from the canvas document.
  FrameView& glue = *e.frame->View();
  ASSERT_EQ(glue.CanvasDocument(), e.view->Canvas().Document());
  glue.SetCanvasBackColor(0x112233);
  glue.SetCanvasFrontColor(0x445566);
  glue.SetCanvasPattern(7);
  glue.SetCanvasPicture("背景.bmp");
  const vx::VxDocumentFileFields& fields = e.view->Canvas().Document()->FileFields();
  EXPECT_EQ(fields.backColor, 0x112233);
  EXPECT_EQ(fields.frontColor, 0x445566);
  EXPECT_EQ(fields.pattern, 7);
  EXPECT_EQ(fields.pictureFile, u"背景.bmp");
  glue.RepaintCanvas();
  glue.ResumeRedraw();
  EXPECT_TRUE(e.view->updatesEnabled());

  // The reload for editing after a compile: the file as it was saved.
  e.view->Canvas().Document()->DeleteSheet(e.view->Canvas().Document()->GetSheet(1));
  glue.DesignProject(path);
  EXPECT_EQ(e.view->GetScreenCount(), 2);
  EXPECT_TRUE(e.view->Canvas().IsDesign());
}

TEST(ProjectLifecycle, TimersShowTheRequestedPageAndKeepTheTitle) {
  Editor e;
  auto t = test::ExampleTables(3);
  const std::string path = e.files / "p.qvhmi";
  test::WriteProjectFile(path, *t, 3);
  e.OpenWithCommand(path);

  // A page is requested by setting both fields; the next tick shows it and resets pageRequest to
  // 0.
  e.frame->pageRequest = 1;
  e.frame->pageRequestIndex = 2;
  e.timers.Advance(100);
  EXPECT_EQ(e.frame->pageRequest, 0);
  vx::VxDocument& doc = *e.view->Canvas().Document();
  EXPECT_EQ(doc.IndexOfSheet(doc.ActiveSheet()), 2);
  // The background on the canvas comes from the record of the page shown, so showing a page writes
  // to the document's fields. That is why the modified flag is checked right after.
  EXPECT_EQ(doc.FileFields().backColor, t->screens[2].backColor);
  EXPECT_EQ(doc.FileFields().pattern, 1);
  EXPECT_EQ(doc.FileFields().pictureFile, u" ");
  // Showing a page is not a change of the project; a changed project stays changed.
  EXPECT_FALSE(e.view->IsProjectModified());
  e.view->SetModified(true);
  e.frame->pageRequest = 1;
  e.frame->pageRequestIndex = 0;
  e.timers.Advance(100);
  EXPECT_EQ(doc.IndexOfSheet(doc.ActiveSheet()), 0);
  EXPECT_TRUE(e.view->IsProjectModified());
  // The flag is cleared so that the first title below has no star, and page 2 is then shown again
  // as the starting point for the request that must be dropped.
  e.view->SetModified(false);
  e.frame->pageRequest = 1;
  e.frame->pageRequestIndex = 2;
  e.timers.Advance(100);

  e.frame->pageRequest = 1;  // a page that does not exist: the request is dropped
  e.frame->pageRequestIndex = 7;
  e.timers.Advance(100);
  EXPECT_EQ(e.frame->pageRequest, 0);
  EXPECT_EQ(doc.IndexOfSheet(doc.ActiveSheet()), 2);

  e.timers.Advance(1500);
  // The number is the page index filled up to three digits, so page 2 gives 002, followed by the
  // page's name and the project path. A modified project adds two blanks and a star.
  EXPECT_EQ(e.frame->windowTitle().toStdString(), "Kestrun  --  [002:画面2] [" + path + "]");
  e.view->SetModified(true);
  e.timers.Advance(1500);
  EXPECT_EQ(e.frame->windowTitle().toStdString(), "Kestrun  --  [002:画面2] [" + path + "]  *");
}

}  // namespace
}  // namespace kv
