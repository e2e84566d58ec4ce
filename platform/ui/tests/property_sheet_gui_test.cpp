// Property sheets with tabs and as wizards, their pages made when first shown.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTreeWidget>

#include "platform/recording_dialog_service.h"
#include "platform/ui/property_sheet.h"
#include "ui_test_support.h"

namespace kv::ui {
namespace {

// A page with one edit that must not be empty; it counts what the sheet asks of it.
class NamePage : public PropertyPage {
 public:
  NamePage(int id, const char* title)
      : PropertyPage({id, title, 160, 80, {{ControlKind::Edit, 1015 + id, {7, 7, 100, 12}, ""}}}), editId(1015 + id) {}
  int editId;
  std::string value;
  int inits = 0;
  int applies = 0;
  int resets = 0;
  int nextTarget = -2;  // -2: the default
  bool refuseApply = false;
  std::string* log = nullptr;  // "i<id>" at init, "a<id>" at apply

 protected:
  bool OnInitDialog() override {
    ++inits;
    if (log != nullptr) *log += "i" + std::to_string(editId - 1015);
    return PropertyPage::OnInitDialog();
  }
  bool FromControls() override {
    if (ItemText(editId).empty()) return Refuse(editId, "请输入名称");
    value = ItemText(editId);
    return true;
  }
  bool OnApply() override {
    ++applies;
    if (log != nullptr) *log += "a" + std::to_string(editId - 1015);
    return !refuseApply && PropertyPage::OnApply();
  }
  void OnReset() override { ++resets; }
  int OnWizardNext() override { return nextTarget == -2 ? PropertyPage::OnWizardNext() : nextTarget; }
};

TEST(PropertySheet, PagesAreMadeWhenShownAndCheckedWhenLeft) {
  RecordingDialogService answers;
  PropertySheet sheet(200, "工程属性");
  NamePage first(1, "常规");
  NamePage second(2, "高级");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  QueueModalActionForTesting([&](QWidget*) {
    EXPECT_EQ(first.inits, 1);
    EXPECT_EQ(second.inits, 0);
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("高级"));
    tabs->setCurrentIndex(1);  // the first page's edit is empty: refused
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_EQ(answers.messageBoxes().size(), 1u);
    EXPECT_EQ(answers.messageBoxes()[0].text, "请输入名称");
    sheet.SetItemText(1016, "pump");  // the sheet reaches its pages' controls by id
    tabs->setCurrentIndex(1);
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_EQ(second.inits, 1);
    EXPECT_FALSE(sheet.IsItemEnabled(kIdApply));
    second.SetModified();
    EXPECT_TRUE(sheet.IsItemEnabled(kIdApply));
    second.SetItemText(1017, "valve");
    sheet.Click(kIdOk);
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  EXPECT_EQ(first.value, "pump");
  EXPECT_EQ(second.value, "valve");
  EXPECT_EQ(first.applies, 1);
  EXPECT_EQ(second.applies, 1);
}

TEST(PropertySheet, CancelResetsThePagesThatWereMade) {
  PropertySheet sheet(200, "工程属性");
  NamePage first(1, "常规");
  NamePage second(2, "高级");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  QueueModalActionForTesting([&](QWidget*) { test::PressKey(sheet.Item(1016), Qt::Key_Escape); });
  EXPECT_EQ(sheet.DoModal(), kIdCancel);
  EXPECT_EQ(first.resets, 1);
  EXPECT_EQ(second.resets, 0);
  EXPECT_EQ(first.applies, 0);
}

TEST(PropertySheet, AWizardWalksItsPagesWithBackNextAndFinish) {
  RecordingDialogService answers;
  PropertySheet wizard(114, "Wizard");
  wizard.SetWizardMode();
  NamePage p1(1, "P1");
  NamePage p2(2, "P2");
  NamePage p3(3, "P3");
  for (NamePage* p : {&p1, &p2, &p3}) wizard.AddPage(p);
  QueueModalActionForTesting([&](QWidget*) {
    EXPECT_FALSE(wizard.IsItemEnabled(kIdBack));
    EXPECT_TRUE(wizard.IsItemVisible(kIdNext));
    EXPECT_FALSE(wizard.IsItemVisible(kIdFinish));
    wizard.SetItemText(1016, "a");
    wizard.Click(kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    EXPECT_TRUE(wizard.IsItemEnabled(kIdBack));
    p2.nextTarget = -1;  // the page keeps the user
    wizard.SetItemText(1017, "b");
    wizard.Click(kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 1);
    p2.nextTarget = -2;
    wizard.Click(kIdNext);
    EXPECT_EQ(wizard.ActiveIndex(), 2);
    EXPECT_FALSE(wizard.IsItemVisible(kIdNext));
    EXPECT_TRUE(wizard.IsItemVisible(kIdFinish));
    wizard.Click(kIdBack);  // leaving the last page checks it like any page it leaves
    EXPECT_EQ(wizard.ActiveIndex(), 2);
    EXPECT_EQ(answers.messageBoxes().size(), 1u);
    wizard.SetItemText(1018, "c");
    test::PressKey(wizard.Item(1018), Qt::Key_Return);  // Enter presses Finish on the last page
  });
  EXPECT_EQ(wizard.DoModal(), kIdFinish);
  EXPECT_EQ(p1.value + p2.value + p3.value, "abc");
  EXPECT_EQ(p3.applies, 1);
}

// A tree sheet: captions in a tree, every page made at opening in order, page 0 shown, no
// Apply, a node without a page showing its text, OK applying in order and a refusing page
// keeping the sheet open on itself.
TEST(PropertySheet, TreeSheetMakesEveryPageAtOpening) {
  RecordingDialogService answers;
  std::string log;
  PropertySheet sheet(200, "位按钮属性栏");
  sheet.SetTreeViewMode();
  sheet.SetEmptyPageText("请选择一个子项 ——  '%s'.");
  NamePage first(1, "一般");
  NamePage second(2, "标示");
  for (NamePage* p : {&first, &second}) {
    p->log = &log;
    sheet.AddPage(p);
  }
  sheet.AddEmptyPage("高级");
  QueueModalActionForTesting([&](QWidget*) {
    EXPECT_EQ(log, "i1i2");
    EXPECT_EQ(sheet.ActiveIndex(), 0);
    EXPECT_EQ(sheet.Item(kIdApply), nullptr);
    EXPECT_TRUE(sheet.IsItemVisible(kIdHelp));
    auto* tree = sheet.findChild<QTreeWidget*>();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 3);
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("高级"));
    EXPECT_EQ(sheet.findChild<QTabBar*>(), nullptr);
    sheet.SetItemText(1016, "a");
    tree->setCurrentItem(tree->topLevelItem(2));
    EXPECT_EQ(sheet.ActiveIndex(), 2);
    EXPECT_TRUE(sheet.IsEmptyPage(2));
    EXPECT_EQ(sheet.ActivePage()->ItemText(1000), "请选择一个子项 ——  '高级'.");
    sheet.SetItemText(1017, "b");
    second.refuseApply = true;
    sheet.Click(kIdOk);  // the second page refuses: the sheet stays, on that page
    EXPECT_EQ(sheet.ActiveIndex(), 1);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));
    EXPECT_TRUE(sheet.InModalLoop());
    second.refuseApply = false;
    log.clear();
    sheet.Click(kIdOk);
  });
  EXPECT_EQ(sheet.DoModal(), kIdOk);
  EXPECT_EQ(log, "a1a2");
}

TEST(PropertySheet, TabbedSheetCanMakeEveryPageAndDropApply) {
  PropertySheet sheet(200, "配方");
  sheet.SetMakeAllPagesAtOpen();
  sheet.SetNoApply();
  NamePage first(1, "一般");
  NamePage second(2, "数据项");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  QueueModalActionForTesting([&](QWidget*) {
    EXPECT_EQ(second.inits, 1);
    EXPECT_EQ(sheet.Item(kIdApply), nullptr);
    sheet.Click(kIdCancel);
  });
  EXPECT_EQ(sheet.DoModal(), kIdCancel);
}

}  // namespace
}  // namespace kv::ui
