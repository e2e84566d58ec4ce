// The project password dialogs on real widgets: switching the protection on and off, the
// confirmation, and the prompt of the open path, with every refusal they answer.
#include <gtest/gtest.h>

#include <QLineEdit>

#include <memory>

#include "engine/api/document.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "project/password_dialogs.h"
#include "project/project_lock.h"
#include "project/record_places.h"

namespace kv::project {
namespace {

namespace ui = kv::ui;

// A project whose lock is kept twice: in the string `lock` and in the hint text of the unit
// "Lock2" in the document. The tests compare the two, and `modified` counts how often the dialog
// reported a change.
struct Project {
  std::unique_ptr<vx::VxDocument> doc = std::make_unique<vx::VxDocument>(true);
  std::string lock;
  int modified = 0;

  explicit Project(const std::string& documentLock, bool lockUnit = true) {
    vx::VxSheet* sheet = doc->AddSheet(u"画面0");
    if (lockUnit) {
      auto* unit = new vx::VxUnit(doc.get());
      unit->StoreName(u"Lock2");
      sheet->AppendUnit(unit);
      SetHintText(*unit, documentLock);
    }
    lock = documentLock;
  }
  // The result points into this object and its callback captures `this`, so the Project has to
  // outlive the dialog and must not be moved meanwhile.
  LockPlace Place() { return {doc.get(), &lock, [this] { ++modified; }}; }
  std::string DocumentLock() const { return HintText(FindBorderUnit(*doc, u"Lock2")); }
};

// A gtest ASSERT cannot be used in a function that returns a value, so the checks are EXPECTs and
// the ID is read only after the null test.
ui::Dialog* AsDialog(QWidget* window, int id) {
  auto* dialog = dynamic_cast<ui::Dialog*>(window);
  EXPECT_NE(dialog, nullptr);
  if (dialog) {
    EXPECT_EQ(dialog->ResourceId(), id);
  }
  return dialog;
}

// Besides collecting the texts in order, this checks that every box has the usual caption and the
// warning flags, so each test that calls it covers those as well.
std::vector<std::string> Texts(const RecordingDialogService& answers) {
  std::vector<std::string> texts;
  for (const auto& box : answers.messageBoxes()) {
    EXPECT_EQ(box.caption, "提示");
    EXPECT_EQ(box.flags, mb::kOk | mb::kIconExclamation);
    texts.push_back(box.text);
  }
  return texts;
}

// DoModal blocks, so the user's steps are queued beforehand and run once the dialog is up. What
// they observe goes into local flags that are checked after DoModal returns.
TEST(PasswordDialogs, ProtectingAProjectStoresAVerifierInBothPlaces) {
  RecordingDialogService answers;
  Project p("0");
  bool fieldOffAtStart = false, boxClearAtStart = false, confirmStaysOnMismatch = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    ui::Dialog* d = AsDialog(window, kDlgProtectFile);
    boxClearAtStart = d->ItemCheck(kIdUsePassword) == 0;
    fieldOffAtStart = !d->IsItemEnabled(kIdPasswordEdit);
    ASSERT_TRUE(d->Click(kIdUsePassword));
    EXPECT_TRUE(d->IsItemEnabled(kIdPasswordEdit));
    EXPECT_TRUE(d->ItemAs<QLineEdit>(kIdPasswordEdit)->echoMode() == QLineEdit::Password);
    d->SetItemText(kIdPasswordEdit, "Pass密码");
    // The steps for the confirmation must be queued before OK is clicked in the outer dialog,
    // because that click opens the confirmation and does not return until it closes.
    ui::QueueModalActionForTesting([&](QWidget* inner) {
      ui::Dialog* c = AsDialog(inner, kDlgConfirmPassword);
      c->Click(ui::kIdOk);  // empty second entry
      c->SetItemText(kIdPasswordEdit, "pass密码");
      c->Click(ui::kIdOk);  // differs in case
      // Still being in the modal loop after OK shows that the mismatch was refused and the dialog
      // left open.
      confirmStaysOnMismatch = c->InModalLoop();
      c->SetItemText(kIdPasswordEdit, "Pass密码");
      c->Click(ui::kIdOk);
    });
    d->Click(ui::kIdOk);
  });
  ProtectFileDialog dialog(p.Place());
  EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
  EXPECT_TRUE(boxClearAtStart);
  EXPECT_TRUE(fieldOffAtStart);
  EXPECT_TRUE(confirmStaysOnMismatch);
  EXPECT_EQ(Texts(answers), (std::vector<std::string>{"请输入密码!", "密码不一致!"}));
  EXPECT_EQ(LockStateOf(p.lock), LockState::Protected);
  // The leading '1' is the protection flag and the verifier follows it, which is why substr(1) is
  // what PasswordMatches receives below.
  EXPECT_EQ(p.lock.rfind("1$kv$", 0), 0u);
  EXPECT_EQ(p.DocumentLock(), p.lock);
  EXPECT_EQ(p.lock.find("Pass"), std::string::npos);
  EXPECT_TRUE(PasswordMatches(p.lock.substr(1), u"Pass密码"));
  EXPECT_EQ(p.modified, 1);
}

// Cancelling the inner dialog does not cancel the outer one: it still ends with kIdOk and reports
// one change, while both copies of the lock stay "0".
TEST(PasswordDialogs, CancelledConfirmationKeepsTheLockButMarksTheProject) {
  RecordingDialogService answers;
  Project p("0");
  ui::QueueModalActionForTesting([&](QWidget* window) {
    ui::Dialog* d = AsDialog(window, kDlgProtectFile);
    d->Click(kIdUsePassword);
    d->SetItemText(kIdPasswordEdit, "abc");
    ui::QueueModalActionForTesting([&](QWidget* inner) { AsDialog(inner, kDlgConfirmPassword)->Click(ui::kIdCancel); });
    d->Click(ui::kIdOk);
  });
  ProtectFileDialog dialog(p.Place());
  EXPECT_EQ(dialog.DoModal(), ui::kIdOk);
  EXPECT_EQ(p.lock, "0");
  EXPECT_EQ(p.DocumentLock(), "0");
  EXPECT_EQ(p.modified, 1);
  EXPECT_TRUE(answers.messageBoxes().empty());
}

TEST(PasswordDialogs, AProtectedProjectOpensTickedAndCanBeUnprotected) {
  RecordingDialogService answers;
  const std::string protectedLock = MakeLockText(u"x", std::array<uint8_t, 2>{1, 2}, 1);
  Project p(protectedLock);
  bool ticked = false, fieldOff = false, stayedOnEmpty = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    ui::Dialog* d = AsDialog(window, kDlgProtectFile);
    ticked = d->ItemCheck(kIdUsePassword) == 1;
    // The password is not shown for a protected project: the box is ticked, but the field is
    // disabled and empty.
    fieldOff = !d->IsItemEnabled(kIdPasswordEdit) && d->ItemText(kIdPasswordEdit).empty();
    d->Click(ui::kIdOk);  // ticked with an empty field: asks for a password
    stayedOnEmpty = d->InModalLoop();
    // Text typed before the box is cleared must not survive, otherwise OK could protect the
    // project again instead of storing "0".
    d->SetItemText(kIdPasswordEdit, "left over");
    d->Click(kIdUsePassword);  // cleared: the field empties
    EXPECT_TRUE(d->ItemText(kIdPasswordEdit).empty());
    d->Click(ui::kIdOk);
  });
  ProtectFileDialog dialog(p.Place());
  dialog.DoModal();
  EXPECT_TRUE(ticked);
  EXPECT_TRUE(fieldOff);
  EXPECT_TRUE(stayedOnEmpty);
  EXPECT_EQ(Texts(answers), std::vector<std::string>{"请输入密码!"});
  EXPECT_EQ(p.lock, "0");
  EXPECT_EQ(p.DocumentLock(), "0");
  EXPECT_EQ(p.modified, 1);

  // Cancel leaves a protection as it was.
  Project q(protectedLock);
  ui::QueueModalActionForTesting([&](QWidget* window) { AsDialog(window, kDlgProtectFile)->Click(ui::kIdCancel); });
  ProtectFileDialog other(q.Place());
  EXPECT_EQ(other.DoModal(), ui::kIdCancel);
  EXPECT_EQ(q.lock, protectedLock);
  // Cancelling this dialog itself reports no change, unlike cancelling only the confirmation.
  EXPECT_EQ(q.modified, 0);
}

// An empty lock counts as unprotected, so the box starts clear, and OK writes it out as "0". The
// missing unit is not created on the way.
TEST(PasswordDialogs, WithoutALockUnitOnlyTheTablesKeepTheLock) {
  RecordingDialogService answers;
  Project p("", /*lockUnit=*/false);
  ui::QueueModalActionForTesting([&](QWidget* window) {
    ui::Dialog* d = AsDialog(window, kDlgProtectFile);
    EXPECT_EQ(d->ItemCheck(kIdUsePassword), 0);
    d->Click(ui::kIdOk);
  });
  ProtectFileDialog dialog(p.Place());
  dialog.DoModal();
  EXPECT_EQ(p.lock, "0");
  EXPECT_EQ(FindBorderUnit(*p.doc, u"Lock2"), nullptr);
}

TEST(PasswordDialogs, OpenPromptTakesOnlyTheRightPassword) {
  // The prompt takes the lock without its leading '1', so that character is cut off here.
  const std::string verifier = MakeLockText(u"Right1", std::array<uint8_t, 4>{9, 8, 7, 6}, 20).substr(1);
  // Each case gives the stored rest of the lock, the entries typed in order and the messages
  // expected. In the first, "" and "right1" cause one message each and "Right1" opens, so three
  // tries leave two messages. A rest that is no verifier is compared as plain text, case included,
  // and an empty rest accepts neither of its tries.
  const struct {
    const char* name;
    std::string rest;
    std::vector<std::string> tries;  // typed in order; the last one is expected to open
    bool opens;
    std::vector<std::string> messages;
  } cases[] = {
      {"verifier", verifier, {"", "right1", "Right1"}, true, {"请输入密码!", "密码不正确!"}},
      {"old plain password", "oldpw", {"OLDPW", "oldpw"}, true, {"密码不正确!"}},
      {"lock '1' alone", "", {"", "x"}, false, {"请输入密码!", "密码不正确!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new service for each case keeps the messages of one from being counted in the next.
    RecordingDialogService answers;
    bool selectedAfterWrong = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      ui::Dialog* d = AsDialog(window, kDlgOpenPassword);
      EXPECT_EQ(d->ItemText(kIdProtectedNote), "该文件有密码保护！");
      for (const std::string& typed : c.tries) {
        d->SetItemText(kIdPasswordEdit, typed);
        d->Click(ui::kIdOk);
        // Only a refused, non-empty entry is looked at. After the right password the dialog has
        // left its loop, so the flag keeps the result of the last wrong try.
        if (!typed.empty() && d->InModalLoop())
          selectedAfterWrong = d->ItemAs<QLineEdit>(kIdPasswordEdit)->selectedText().toStdString() == typed;
      }
      // A case that is not meant to open has to be cancelled here, or DoModal would never return.
      if (d->InModalLoop()) d->Click(ui::kIdCancel);
    });
    OpenPasswordDialog dialog(c.rest);
    EXPECT_EQ(dialog.DoModal(), c.opens ? ui::kIdOk : ui::kIdCancel);
    EXPECT_EQ(Texts(answers), c.messages);
    EXPECT_TRUE(selectedAfterWrong);
  }
}

}  // namespace
}  // namespace kv::project
