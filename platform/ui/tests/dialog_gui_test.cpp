// The dialog base on real widgets: controls by id, data exchange, command and key routing,
// modal results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "platform/recording_dialog_service.h"
#include "platform/ui/dialog.h"
#include "platform/ui/keys.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

using test::PressKey;

// The order matters: the first control that can take the focus is edit 1015. Each kGroup flag
// starts a new radio group, so 1311 and 1312 belong together, apart from 1320 and 1321. OK is the
// default button, and 1030 wants Enter for itself.
DialogTemplate TestTemplate() {
  return {400, "测试对话框", 220, 160,
          {
              {ControlKind::Static, kIdStatic, {7, 9, 40, 8}, "名称:"},
              {ControlKind::Edit, 1015, {50, 7, 100, 12}, ""},
              {ControlKind::CheckBox, 1029, {7, 24, 100, 10}, "使用密码保护文件"},
              {ControlKind::Radio, 1311, {7, 38, 50, 10}, "定时", cs::kGroup},
              {ControlKind::Radio, 1312, {60, 38, 50, 10}, "触发"},
              {ControlKind::Radio, 1320, {7, 50, 50, 10}, "甲", cs::kGroup},
              {ControlKind::Radio, 1321, {60, 50, 50, 10}, "乙"},
              {ControlKind::ComboBox, 1020, {7, 64, 80, 60}, ""},
              {ControlKind::ListBox, 1021, {100, 64, 80, 40}, "", cs::kVScroll},
              {ControlKind::Progress, 1053, {7, 108, 180, 8}, ""},
              {ControlKind::Edit, 1030, {7, 118, 100, 20}, "", cs::kMultiline | cs::kWantReturn},
              {ControlKind::Button, kIdOk, {60, 142, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {115, 142, 50, 14}, "取消"},
              {ControlKind::Button, 1003, {165, 142, 50, 14}, "开始下载"},
          }};
}

// A dialog with values of its own: a name (1 to 8 characters), a flag and a mode.
class TestDialog : public Dialog {
 public:
  // The command is registered before the controls are created, and it only counts, so pressing
  // 1003 never closes the dialog.
  TestDialog() : Dialog(TestTemplate()) { OnCommand(1003, [this] { ++starts; }); }

  std::string name = "pump";
  bool protect = true;
  int mode = 1;  // 0 timed, 1 triggered
  int starts = 0;

 protected:
  // Fills the controls from the members when the dialog opens; FromControls is the way back, taken
  // on OK.
  void ToControls() override {
    SetItemText(1015, name);
    CheckItem(1029, protect ? 1 : 0);
    CheckRadioButton(1311, 1312, mode == 0 ? 1311 : 1312);
  }
  bool FromControls() override {
    // Both checks come before the first assignment, so a refused name leaves all three members as
    // they were. Returning the result of Refuse keeps the dialog open.
    const std::string typed = ItemText(1015);
    if (typed.empty()) return Refuse(1015, "名称不能为空");
    if (typed.size() > 8) return Refuse(1015, "名称太长");
    name = typed;
    protect = ItemCheck(1029) == 1;
    // Anything but 1311 gives mode 1, including 0, which CheckedRadioButton returns when neither
    // button is checked.
    mode = CheckedRadioButton(1311, 1312) == 1311 ? 0 : 1;
    return true;
  }
};

TEST(Dialog, ControlsCarryTheirIdsAsObjectNames) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_EQ(dialog.ResourceId(), 400);
  EXPECT_EQ(dialog.Caption(), "测试对话框");
  struct Case {
    int id;
    const char* type;
  } cases[] = {{1015, "QLineEdit"},   {1029, "QCheckBox"},    {1311, "QRadioButton"},
               {1020, "QComboBox"},   {1021, "QListWidget"},  {1053, "QProgressBar"},
               {1030, "QPlainTextEdit"}, {kIdOk, "QPushButton"}, {1003, "QPushButton"}};
  for (const Case& c : cases) {
    // The search by object name must find the same widget as the lookup by id. The class name is
    // compared exactly.
    QWidget* found = dialog.findChild<QWidget*>(QString::number(c.id));
    ASSERT_NE(found, nullptr) << c.id;
    EXPECT_EQ(found, dialog.Item(c.id)) << c.id;
    EXPECT_STREQ(found->metaObject()->className(), c.type) << c.id;
    EXPECT_EQ(ControlId(found), c.id);
  }
  EXPECT_EQ(dialog.Item(9999), nullptr);
  // Dialog units: the OK button sits right of the name edit and below it.
  EXPECT_GT(dialog.Item(kIdOk)->geometry().top(), dialog.Item(1015)->geometry().bottom());
  // Template sizes are in dialog units and go through Units() to become pixels, so no pixel count
  // is fixed here.
  EXPECT_EQ(dialog.width(), dialog.Units().X(220));
}

// A drop-down list's template height is its opened list's: closed it is as high as a
// combo box is, and it opens no lower than the template says.
TEST(Dialog, ADropDownListTakesItsOwnHeight) {
  Dialog dialog({401, "", 200, 200, {{ControlKind::ComboBox, 1020, {10, 10, 100, 120}, ""},
                                     {ControlKind::ComboBox, 1021, {10, 40, 100, 4}, ""}}});
  ASSERT_TRUE(dialog.Create());
  auto* combo = dialog.ItemAs<QComboBox>(1020);
  ASSERT_NE(combo, nullptr);
  // The 120 units of the template describe the opened list, so the closed box must not take them
  // as its height.
  EXPECT_EQ(combo->height(), combo->sizeHint().height());
  EXPECT_EQ(combo->y(), dialog.Units().Y(10));
  EXPECT_EQ(dialog.Item(1021)->height(), dialog.Units().Y(4));  // lower than its own: kept
}

TEST(Dialog, ValuesGoToTheControlsAndBackThroughOk) {
  TestDialog dialog;
  // DoModal doesn't return until the dialog ends, so the action is queued beforehand and runs
  // inside the modal loop. It plays the user: it checks what ToControls wrote, edits the controls
  // and presses OK.
  QueueModalActionForTesting([&](QWidget* window) {
    ASSERT_EQ(window, &dialog);
    EXPECT_EQ(dialog.ItemText(1015), "pump");
    EXPECT_EQ(dialog.ItemCheck(1029), 1);
    EXPECT_EQ(dialog.CheckedRadioButton(1311, 1312), 1312);
    EXPECT_EQ(dialog.FocusedItem(), 1015);  // the first control that takes the focus
    dialog.SetItemText(1015, "valve");
    dialog.CheckItem(1029, 0);
    dialog.Click(1311);
    EXPECT_TRUE(dialog.Click(kIdOk));
  });
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  // The members are read after DoModal has returned, when FromControls has copied the controls
  // back: 1311 checked gives mode 0.
  EXPECT_EQ(dialog.name, "valve");
  EXPECT_FALSE(dialog.protect);
  EXPECT_EQ(dialog.mode, 0);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(Dialog, ARefusedValueKeepsTheDialogOpenWithTheFocusOnIt) {
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {{"", "名称不能为空"}, {"ninechars", "名称太长"}};
  for (const Case& c : cases) {
    // A fresh recorder for each case keeps the count of message boxes at exactly one.
    RecordingDialogService answers;
    TestDialog dialog;
    QueueModalActionForTesting([&](QWidget*) {
      dialog.SetItemText(1015, c.typed);
      // The focus is moved off the name first, so finding it on 1015 afterwards proves that the
      // refusal put it there.
      dialog.FocusItem(1030);
      dialog.Click(kIdOk);
      EXPECT_TRUE(dialog.InModalLoop()) << c.typed;
      EXPECT_TRUE(dialog.isVisible()) << c.typed;
      EXPECT_EQ(dialog.FocusedItem(), 1015) << c.typed;
      // The second OK, now with a valid name of four letters, ends the same modal loop, which
      // shows that a refusal can be corrected.
      dialog.SetItemText(1015, "tank");
      dialog.Click(kIdOk);
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk) << c.typed;
    ASSERT_EQ(answers.messageBoxes().size(), 1u) << c.typed;
    EXPECT_EQ(answers.messageBoxes()[0].text, c.message);
    EXPECT_EQ(answers.messageBoxes()[0].flags, mb::kOk | mb::kIconExclamation);
    EXPECT_EQ(dialog.name, "tank");
  }
}

TEST(Dialog, CancelLeavesTheValuesAsTheyWere) {
  TestDialog dialog;
  QueueModalActionForTesting([&](QWidget*) {
    // The control is changed but the member isn't, because leaving by Cancel doesn't copy the
    // controls back.
    dialog.SetItemText(1015, "valve");
    dialog.Click(kIdCancel);
  });
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_EQ(dialog.name, "pump");
}

// Enter and Escape as the system's dialogs route them.
TEST(Dialog, EnterAndEscapeFollowTheFocusAndTheDefaultButton) {
  // Button 1003 shows where Enter went: it raises starts without ending the dialog, so that case
  // expects -1 and 1. With OK disabled, Enter must not move on to another button, so starts stays
  // 0.
  struct Case {
    const char* name;
    int focus;
    int key;
    bool disableOk;
    int result;  // -1: the dialog stays open
    int starts;
  } cases[] = {
      {"Enter in an edit presses the default button", 1015, Qt::Key_Return, false, kIdOk, 0},
      {"keypad Enter too", 1015, Qt::Key_Enter, false, kIdOk, 0},
      {"Enter on a push button presses that button", 1003, Qt::Key_Return, false, -1, 1},
      {"Enter with the default button disabled does nothing", 1015, Qt::Key_Return, true, -1, 0},
      {"a multi-line edit that wants Enter keeps it", 1030, Qt::Key_Return, false, -1, 0},
      {"Escape cancels", 1015, Qt::Key_Escape, false, kIdCancel, 0},
  };
  for (const Case& c : cases) {
    TestDialog dialog;
    int stillOpen = 0;
    QueueModalActionForTesting([&](QWidget*) {
      dialog.EnableItem(kIdOk, !c.disableOk);
      dialog.FocusItem(c.focus);
      PressKey(dialog.Item(c.focus), c.key);
      // If the key didn't end the dialog, the loop would run on for ever, so it is ended here with
      // -1. The stillOpen flag separates this from a key that ended the dialog itself.
      if (dialog.InModalLoop()) {
        stillOpen = 1;
        dialog.EndDialog(-1);
      }
    });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
    EXPECT_EQ(stillOpen, c.result == -1 ? 1 : 0) << c.name;
    EXPECT_EQ(dialog.starts, c.starts) << c.name;
  }
}

// A dialog that swallows Escape and lets Enter start the download only while its button
// is enabled, as the batch program's main dialog does.
class DownloadDialog : public TestDialog {
 protected:
  // True means the key is used up and goes no further; false leaves it to the usual routing.
  bool PreTranslateKey(int key, unsigned) override {
    if (key == vk::kEscape) return true;
    if (key == vk::kReturn) {
      // Enter is swallowed even while the button is disabled; otherwise it would reach the default
      // button and close the dialog with OK.
      if (IsItemEnabled(1003)) SendCommand(1003);
      return true;
    }
    return false;
  }
};

TEST(Dialog, ADialogCanTakeEnterAndEscapeItself) {
  DownloadDialog dialog;
  QueueModalActionForTesting([&](QWidget*) {
    QWidget* edit = dialog.Item(1015);
    PressKey(edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.InModalLoop());
    PressKey(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.starts, 1);
    dialog.EnableItem(1003, false);
    // With 1003 disabled the count stays at 1 and the dialog stays open, so Enter has fallen
    // through to neither button.
    PressKey(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.starts, 1);
    EXPECT_TRUE(dialog.InModalLoop());
    PressKey(edit, Qt::Key_A, Qt::NoModifier, "a");  // other keys reach the control (its text
    EXPECT_EQ(dialog.ItemText(1015), "a");            // was selected by the first focus)
    // Any number can be a result; DoModal returns it unchanged.
    dialog.EndDialog(7);
  });
  EXPECT_EQ(dialog.DoModal(), 7);
}

// The close box asks before it closes, as the progress dialogs do.
class AskingDialog : public TestDialog {
 protected:
  // Overriding this replaces the usual cancel, so any answer but Yes leaves the dialog open.
  void OnClose() override {
    if (Dialogs().MessageBox("确定要关闭吗?", "提示", mb::kYesNo) == DialogButton::Yes) EndDialog(kIdCancel);
  }
};

TEST(Dialog, TheCloseBoxGoesThroughOnClose) {
  {
    TestDialog plain;
    // Without an override, closing the window gives the same result as the Cancel button.
    QueueModalActionForTesting([&](QWidget*) { plain.close(); });
    EXPECT_EQ(plain.DoModal(), kIdCancel);
  }
  RecordingDialogService answers;
  // The answers are used in order: the first close gets No and the loop goes on, the second gets
  // Yes and ends it. Both questions are recorded.
  answers.QueueButton(DialogButton::No);
  answers.QueueButton(DialogButton::Yes);
  AskingDialog asking;
  QueueModalActionForTesting([&](QWidget*) {
    asking.close();
    EXPECT_TRUE(asking.InModalLoop());
    asking.close();
  });
  EXPECT_EQ(asking.DoModal(), kIdCancel);
  EXPECT_EQ(answers.messageBoxes().size(), 2u);
}

class EndsAtOnce : public Dialog {
 public:
  EndsAtOnce() : Dialog({129, "请输入软件启动密码", 100, 50, {}}) {}

 protected:
  bool OnInitDialog() override {
    // The dialog is ended before its modal loop has begun, so DoModal has to notice this once
    // initialisation returns.
    EndDialog(kIdCancel);
    return true;
  }
};

TEST(Dialog, EndDialogDuringInitialisationReturnsWithoutALoop) {
  // No modal action is queued, so nothing would end a loop that was started by mistake, and the
  // test would hang.
  EndsAtOnce dialog;
  EXPECT_EQ(dialog.DoModal(), kIdCancel);
  EXPECT_FALSE(dialog.isVisible());
}

TEST(Dialog, RadioGroupsAreIndependent) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.show();
  // Qt by default makes radio buttons with the same parent exclude one another. The two groups
  // share the dialog, so a choice in one must be shown not to clear the other.
  dialog.CheckRadioButton(1320, 1321, 1321);
  dialog.Click(1311);
  EXPECT_EQ(dialog.CheckedRadioButton(1311, 1312), 1311);
  EXPECT_EQ(dialog.CheckedRadioButton(1320, 1321), 1321);
  dialog.Click(1312);
  EXPECT_EQ(dialog.ItemCheck(1311), 0);
  EXPECT_EQ(dialog.CheckedRadioButton(1320, 1321), 1321);
  // An id outside the range clears the whole group, which a click can't do, and the query then
  // answers 0.
  dialog.CheckRadioButton(1311, 1312, 0);
  EXPECT_EQ(dialog.CheckedRadioButton(1311, 1312), 0);
  dialog.hide();
}

TEST(Dialog, ListsAndCombosNotifyOnlyTheUsersChoices) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  std::vector<std::string> heard;
  dialog.OnNotify(1021, Notify::SelChange, [&] { heard.push_back("list " + std::to_string(dialog.ItemSel(1021))); });
  dialog.OnNotify(1020, Notify::SelChange, [&] { heard.push_back("combo " + std::to_string(dialog.ItemSel(1020))); });
  dialog.OnNotify(1021, Notify::DblClick, [&] { heard.push_back("double"); });
  for (const char* s : {"COM1", "COM2", "USB"}) {
    dialog.AddItemString(1021, s);
    dialog.AddItemString(1020, s);
  }
  // The list now reads COM1, LAN, COM2, USB, so index 2 is COM2, while the combo box still has it
  // at index 1.
  EXPECT_EQ(dialog.InsertItemString(1021, 1, "LAN"), 1);
  EXPECT_EQ(dialog.ItemCount(1021), 4);
  EXPECT_EQ(dialog.ItemString(1021, 2), "COM2");
  dialog.SetItemSel(1021, 2);
  dialog.SetItemSel(1020, 1);
  // Selections made through the dialog's own methods are silent, so code can fill and preset a
  // list without running its handlers.
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(dialog.ItemText(1021), "COM2");
  EXPECT_EQ(dialog.ItemText(1020), "COM2");
  dialog.ItemAs<QListWidget>(1021)->setCurrentRow(3);  // as a click would
  // Emitting the signal by hand doesn't change the current index, so the handler still reads 1 and
  // "combo 1" is expected, not "combo 2".
  emit dialog.ItemAs<QComboBox>(1020)->activated(2);
  emit dialog.ItemAs<QListWidget>(1021)->itemDoubleClicked(dialog.ItemAs<QListWidget>(1021)->item(3));
  EXPECT_EQ(heard, (std::vector<std::string>{"list 3", "combo 1", "double"}));
  // An index past the end clears the selection. Neither this nor the deletion and reset below may
  // notify, so the count of heard entries stays at 3.
  dialog.SetItemSel(1021, 9);
  EXPECT_EQ(dialog.ItemSel(1021), -1);
  dialog.DeleteItemString(1021, 0);
  dialog.ResetItemContent(1020);
  EXPECT_EQ(dialog.ItemCount(1021), 3);
  EXPECT_EQ(dialog.ItemCount(1020), 0);
  EXPECT_EQ(heard.size(), 3u);
}

TEST(Dialog, EditsNotifyEveryChangeAsTheSystemsEditsDo) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  int changes = 0;
  dialog.OnNotify(1015, Notify::Changed, [&] { ++changes; });
  // Unlike the lists, an edit also notifies when code sets its text: one change here and one from
  // the insert make 2. A handler that sets the text of its own edit would therefore be called
  // again.
  dialog.SetItemText(1015, "abc");
  dialog.ItemAs<QLineEdit>(1015)->insert("d");
  EXPECT_EQ(changes, 2);
  // The widget keeps line ends as \n, so the text has to be converted both ways to come back with
  // \r\n.
  dialog.SetItemText(1030, "line 1\r\nline 2");
  EXPECT_EQ(dialog.ItemAs<QPlainTextEdit>(1030)->blockCount(), 2);
  EXPECT_EQ(dialog.ItemText(1030), "line 1\r\nline 2");
}

TEST(Dialog, ItemIntReadsTheLeadingNumber) {
  // Reading stops at the first character that isn't a digit, so "12x" gives 12. Text without
  // digits fails with 0, and so does a number outside 32 bits: 2147483648 is one too large and is
  // not clamped.
  struct Case {
    const char* text;
    long value;
    bool ok;
  } cases[] = {{"12", 12, true},   {"  -7", -7, true},        {"12x", 12, true},          {"+3", 3, true},
               {"abc", 0, false},  {"", 0, false},            {"-", 0, false},
               {"2147483647", 2147483647L, true}, {"2147483648", 0, false}, {"-2147483648", -2147483648L, true}};
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  for (const Case& c : cases) {
    dialog.SetItemText(1015, c.text);
    // The flag starts as the opposite of what is expected, so a call that didn't set it would fail
    // the check.
    bool ok = !c.ok;
    EXPECT_EQ(dialog.ItemInt(1015, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  dialog.SetItemInt(1015, -42);
  EXPECT_EQ(dialog.ItemText(1015), "-42");
}

TEST(Dialog, StateOfControlsById) {
  TestDialog dialog;
  ASSERT_TRUE(dialog.Create());
  dialog.EnableItem(1003, false);
  EXPECT_FALSE(dialog.IsItemEnabled(1003));
  // Click acts as a user could: on a disabled or hidden control it returns false and runs no
  // command.
  EXPECT_FALSE(dialog.Click(1003));
  EXPECT_EQ(dialog.starts, 0);
  dialog.EnableItem(1003);
  dialog.ShowItem(1003, false);
  EXPECT_FALSE(dialog.IsItemVisible(1003));
  EXPECT_FALSE(dialog.Click(1003));
  dialog.ShowItem(1003);
  EXPECT_TRUE(dialog.Click(1003));
  EXPECT_EQ(dialog.starts, 1);

  dialog.SetItemRange(1053, 0, 120);
  // The position is clamped to the range, 130 to 120. QProgressBar by itself ignores a value
  // outside its range.
  dialog.SetItemPos(1053, 130);
  EXPECT_EQ(dialog.ItemPos(1053), 120);
  dialog.SetItemTextColor(1015, kv::draw::Rgb(255, 0, 0));
  EXPECT_EQ(dialog.Item(1015)->palette().color(QPalette::Text), QColor(255, 0, 0));
  // Missing ids are ignored.
  dialog.SetItemText(4242, "x");
  EXPECT_EQ(dialog.ItemText(4242), "");
  EXPECT_EQ(dialog.ItemCheck(4242), 0);
}

}  // namespace
}  // namespace kv::ui
