// The Qt dialog service: message boxes by style, file and colour dialogs, driven as a user
// would.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/qt_dialog_service.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// The dialog's own accept (the Open or Save button), public through QDialog.
void Accept(QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }

// One row of the message box table: flags go into the call, buttons and defaultButton are what the
// box has to show, press is the user's move, and answer is what MessageBox has to return. The
// order of buttons does not matter, because both lists are sorted before they are compared.
struct BoxCase {
  const char* name;
  unsigned flags;
  std::vector<QMessageBox::StandardButton> buttons;
  QMessageBox::StandardButton defaultButton;
  QMessageBox::StandardButton press;  // NoButton: press Escape
  DialogButton answer;
};

TEST(QtDialogService, MessageBoxesShowTheStylesButtonsAndAnswerThePressedOne) {
  using SB = QMessageBox;
  // The escaped rows pin what Escape means for each set of buttons: Cancel where there is one, No
  // for a plain yes/no box, and Ok where OK is the only button.
  const BoxCase cases[] = {
      {"ok", mb::kOk, {SB::Ok}, SB::Ok, SB::Ok, DialogButton::Ok},
      {"ok, escaped", mb::kOk | mb::kIconInformation, {SB::Ok}, SB::Ok, SB::NoButton, DialogButton::Ok},
      {"ok cancel, second default", mb::kOkCancel | mb::kDefaultButton2, {SB::Ok, SB::Cancel}, SB::Cancel, SB::Ok,
       DialogButton::Ok},
      {"yes no cancel, No pressed", mb::kYesNoCancel | mb::kIconQuestion, {SB::Yes, SB::No, SB::Cancel}, SB::Yes,
       SB::No, DialogButton::No},
      {"yes no cancel, escaped", mb::kYesNoCancel, {SB::Yes, SB::No, SB::Cancel}, SB::Yes, SB::NoButton,
       DialogButton::Cancel},
      {"yes no, escaped", mb::kYesNo | mb::kIconExclamation, {SB::Yes, SB::No}, SB::Yes, SB::NoButton,
       DialogButton::No},
      {"abort retry ignore", mb::kAbortRetryIgnore | mb::kDefaultButton3, {SB::Abort, SB::Retry, SB::Ignore},
       SB::Ignore, SB::Retry, DialogButton::Retry},
      {"retry cancel", mb::kRetryCancel | mb::kIconError, {SB::Retry, SB::Cancel}, SB::Retry, SB::Cancel,
       DialogButton::Cancel},
  };
  QtDialogService service;
  for (const BoxCase& c : cases) {
    // The action has to be queued before MessageBox is called, because that call returns only once
    // the box is closed. The lambda runs while the call waits, so capturing c by reference is
    // fine: the row outlives the call.
    QueueModalActionForTesting([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr) << c.name;
      EXPECT_EQ(box->text(), QStringLiteral("是否保存当前工程？")) << c.name;
      EXPECT_EQ(box->windowTitle(), QStringLiteral("关闭工程")) << c.name;
      std::vector<QMessageBox::StandardButton> shown;
      for (QAbstractButton* b : box->buttons()) shown.push_back(box->standardButton(b));
      // The box lists its buttons in its own order, so both sides are sorted and only the set is
      // compared.
      std::sort(shown.begin(), shown.end());
      std::vector<QMessageBox::StandardButton> wanted = c.buttons;
      std::sort(wanted.begin(), wanted.end());
      EXPECT_EQ(shown, wanted) << c.name;
      // Both sides are pointers to the box's own buttons. Without a default flag the first button
      // is expected; kDefaultButton2 on an OK/Cancel box makes it Cancel, and kDefaultButton3 on
      // abort/retry/ignore makes it Ignore.
      EXPECT_EQ(box->defaultButton(), box->button(c.defaultButton)) << c.name;
      if (c.press == QMessageBox::NoButton)
        test::PressKey(box, Qt::Key_Escape);
      else
        box->button(c.press)->click();
    });
    EXPECT_EQ(service.MessageBox("是否保存当前工程？", "关闭工程", c.flags), c.answer) << c.name;
  }
}

TEST(QtDialogService, IconsFollowTheStyle) {
  struct Case {
    unsigned flags;
    QMessageBox::Icon icon;
  } cases[] = {{mb::kIconError, QMessageBox::Critical},
               {mb::kIconQuestion, QMessageBox::Question},
               {mb::kIconExclamation, QMessageBox::Warning},
               {mb::kIconInformation, QMessageBox::Information},
               {0, QMessageBox::NoIcon}};
  QtDialogService service;
  for (const Case& c : cases) {
    QueueModalActionForTesting([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->icon(), c.icon) << c.flags;
      // None of these flags names a set of buttons, yet the box has an OK button in each case.
      // Pressing it ends the modal call, so the loop can go on to the next icon.
      box->button(QMessageBox::Ok)->click();
    });
    service.MessageBox("x", "Kestrun", c.flags);
  }
}

TEST(QtDialogService, FiltersBecomeQtNameFilters) {
  // The input is a list of description and pattern pairs split by bars and closed by two bars. The
  // patterns already in the description are not repeated: "QV HMI(*.qvhmi;*.glo)" with
  // "*.qvhmi;*.glo" comes out as "QV HMI (*.qvhmi *.glo)", with spaces in place of semicolons.
  EXPECT_EQ(QtNameFilters("QV HMI(*.qvhmi;*.glo)|*.qvhmi;*.glo|所有文件 (*.*)|*.*||"),
            (QStringList{"QV HMI (*.qvhmi *.glo)", "所有文件 (*.*)"}));
  // A description without patterns gets them from its pair, and the blank after the semicolon does
  // not end up as a second space.
  EXPECT_EQ(QtNameFilters("Pictures|*.bmp; *.jpg||"), (QStringList{"Pictures (*.bmp *.jpg)"}));
  EXPECT_TRUE(QtNameFilters("").isEmpty());
}

// Gives each test a fresh temporary folder holding demo.qvhmi and old.glo, so a test can replace
// or add files without touching another's.
class FileDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"demo.qvhmi", "old.glo"}) {
      // The file closes when f goes out of scope at the end of the pass, so both files are on disk
      // before a dialog looks for them.
      QFile f(dir_.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("x");
    }
  }
  std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
  // Fills in only what the dialogs share. A test that needs a default extension, the overwrite
  // question or a name check sets it on the returned copy.
  FileDialogRequest Request(FileDialogRequest::Kind kind) const {
    FileDialogRequest r;
    r.kind = kind;
    r.title = "打开工程";
    r.initialFolder = dir_.path().toStdString();
    r.filter = "QV HMI(*.qvhmi;*.glo)|*.qvhmi;*.glo|All(*.*)|*.*||";
    return r;
  }
  QTemporaryDir dir_;
  QtDialogService service_;
};

TEST_F(FileDialogs, OpenGivesTheChosenFileAndTheFilterInUse) {
  QueueModalActionForTesting([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("打开工程"));
    EXPECT_EQ(dialog->nameFilters(), (QStringList{"QV HMI (*.qvhmi *.glo)", "All (*.*)"}));
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(dir_.path()).canonicalPath());
    // Switching the filter before accepting makes the result differ from the dialog's starting
    // filter, so the index checked below has to come from the user's choice.
    dialog->selectNameFilter("All (*.*)");
    dialog->selectFile("old.glo");
    Accept(dialog);
  });
  const FileDialogResult r = service_.FileDialog(Request(FileDialogRequest::Kind::Open));
  ASSERT_TRUE(r.accepted);
  // Canonical paths are compared because the temporary folder may be reached through a symbolic
  // link, which would give one file two spellings.
  EXPECT_EQ(QFileInfo(QString::fromStdString(r.path())).canonicalFilePath(),
            QFileInfo(QString::fromStdString(Path("old.glo"))).canonicalFilePath());
  // The index counts from 0: "All (*.*)" is the second filter, hence 1.
  EXPECT_EQ(r.filterIndex, 1);
}

TEST_F(FileDialogs, CancelGivesNothing) {
  QueueModalActionForTesting([&](QWidget* w) { qobject_cast<QFileDialog*>(w)->reject(); });
  const FileDialogResult r = service_.FileDialog(Request(FileDialogRequest::Kind::Open));
  EXPECT_FALSE(r.accepted);
  EXPECT_TRUE(r.paths.empty());
}

TEST_F(FileDialogs, SaveAddsTheDefaultExtensionAndAsksBeforeReplacing) {
  // It is never handed to service_; that it exists during the calls is enough for the overwrite
  // question to reach it. The queued answers are used in order, No and then Yes.
  RecordingDialogService answers;  // answers the overwrite question
  answers.QueueButton(DialogButton::No);
  answers.QueueButton(DialogButton::Yes);
  FileDialogRequest request = Request(FileDialogRequest::Kind::Save);
  request.defaultExtension = ".qvhmi";
  request.overwritePrompt = true;

  QueueModalActionForTesting([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    dialog->selectFile("fresh");
    Accept(dialog);
  });
  FileDialogResult r = service_.FileDialog(request);
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(QFileInfo(QString::fromStdString(r.path())).fileName(), "fresh.qvhmi");
  EXPECT_TRUE(answers.messageBoxes().empty());  // nothing to replace

  QueueModalActionForTesting([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    // Only demo.qvhmi exists, not demo, so the question can come up only if the extension is added
    // before the check for an existing file.
    dialog->selectFile("demo");
    Accept(dialog);  // No: the dialog stays
    EXPECT_TRUE(dialog->isVisible());
    Accept(dialog);  // Yes
  });
  r = service_.FileDialog(request);
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(QFileInfo(QString::fromStdString(r.path())).fileName(), "demo.qvhmi");
  // Both questions come from the second dialog, one for each Accept.
  ASSERT_EQ(answers.messageBoxes().size(), 2u);
  EXPECT_EQ(answers.messageBoxes()[0].text, "demo.qvhmi 已存在。\n要替换它吗?");
}

TEST_F(FileDialogs, ANameTheCallerRefusesKeepsTheDialogOpen) {
  FileDialogRequest request = Request(FileDialogRequest::Kind::Save);
  std::vector<std::string> asked;
  request.acceptName = [&](const std::string& path) {
    asked.push_back(QFileInfo(QString::fromStdString(path)).fileName().toStdString());
    // The size is taken after the push, so the first name is refused (1 > 1 is false) and the
    // second is accepted (2 > 1).
    return asked.size() > 1;
  };
  QueueModalActionForTesting([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    dialog->selectFile("first.qvhmi");
    Accept(dialog);
    EXPECT_TRUE(dialog->isVisible());
    dialog->selectFile("second.qvhmi");
    Accept(dialog);
  });
  const FileDialogResult r = service_.FileDialog(request);
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(asked, (std::vector<std::string>{"first.qvhmi", "second.qvhmi"}));
  EXPECT_EQ(QFileInfo(QString::fromStdString(r.path())).fileName(), "second.qvhmi");
}

TEST_F(FileDialogs, FolderDialogsChooseFolders) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("USB"));
  QueueModalActionForTesting([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(dir_.filePath("USB"));
    Accept(dialog);
  });
  const FileDialogResult r = service_.FileDialog(Request(FileDialogRequest::Kind::Folder));
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(QFileInfo(QString::fromStdString(r.path())).fileName(), "USB");
}

TEST(QtDialogService, ColourDialogAnswersRedInTheLowByte) {
  QtDialogService service;
  // Two actions are queued before either dialog opens. They are used in order: this one accepts
  // the first dialog, the next one rejects the second.
  QueueModalActionForTesting([](QWidget* w) {
    auto* dialog = qobject_cast<QColorDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->currentColor(), QColor(10, 20, 30)) << "the initial colour";
    dialog->setCurrentColor(QColor(200, 100, 50));
    dialog->accept();
  });
  QueueModalActionForTesting([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  ColorDialogRequest request;
  // Red is the lowest byte: 0x0A is 10, 0x14 is 20 and 0x1E is 30, which is the QColor(10, 20, 30)
  // seen in the dialog.
  request.initial = 0x1E140Au;
  const ColorDialogResult chosen = service.ColorDialog(request);
  EXPECT_TRUE(chosen.accepted);
  // The same order on the way back: 200 is 0xC8, 100 is 0x64 and 50 is 0x32, with blue highest.
  EXPECT_EQ(chosen.color, 0x3264C8u);
  EXPECT_FALSE(service.ColorDialog({}).accepted) << "cancelled";
}

}  // namespace
}  // namespace kv::ui
