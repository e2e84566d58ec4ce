// The new-project wizard's sheet, opened by 新建工程 in the real main frame offscreen, with
// three stand-in pages of the project model on their templates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "editor_ui_support.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/modal_loop.h"
#include "widgets/new_wizard.h"

namespace kv {
namespace {

using test::EditorUi;

// A page that asks for its buttons as the project model's pages do: the first without
// Back, the second with Next, the last with Finish.
class StandInPage : public CPropPageBase {
 public:
  StandInPage(int id, int index) : CPropPageBase({id, "页", 200, 100, {}}), index_(index) {}

 protected:
  bool OnSetActive() override {
    auto* wizard = static_cast<CNewWizard*>(Sheet());
    if (index_ == 0) wizard->DisableBackButton();
    else wizard->EnableBackButton();
    if (index_ == 2) wizard->ShowFinishButton();
    else wizard->ShowNextButton();
    return true;
  }

 private:
  int index_;
};

class NewWizard : public ::testing::Test {
 protected:
  void SetUp() override {
    CNewWizard::SetPageMaker([](CNewWizard&) {
      std::vector<std::unique_ptr<ui::PropertyPage>> pages;
      for (int i = 0; i < 3; ++i) pages.push_back(std::make_unique<StandInPage>(115 + i, i));
      return pages;
    });
  }
  void TearDown() override { CNewWizard::SetPageMaker({}); }
  test::EditorFolders folders_;
  RecordingDialogService answers_;
};

TEST_F(NewWizard, NewProjectOpensTheWizardWithItsButtonsShiftedRight) {
  EditorUi ui;
  ASSERT_NE(ui.view, nullptr);
  bool shown = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* wizard = dynamic_cast<CNewWizard*>(window);
    ASSERT_NE(wizard, nullptr);
    shown = true;
    QApplication::processEvents();
    EXPECT_EQ(wizard->PageCount(), 3);
    EXPECT_EQ(wizard->Caption(), "Wizard");
    EXPECT_FALSE(wizard->IsItemVisible(ui::kIdHelp));
    EXPECT_FALSE(wizard->IsItemEnabled(ui::kIdBack));
    const QRect back = wizard->Item(ui::kIdBack)->geometry();
    const QRect next = wizard->Item(ui::kIdNext)->geometry();
    const QRect cancel = wizard->Item(ui::kIdCancel)->geometry();
    // Back, Next, Cancel from left to right, Cancel at the right edge.
    EXPECT_LT(back.x(), next.x());
    EXPECT_LT(next.x(), cancel.x());
    EXPECT_GT(cancel.right(), wizard->width() - 30);

    wizard->Click(ui::kIdNext);
    EXPECT_TRUE(wizard->IsItemEnabled(ui::kIdBack));
    wizard->Click(ui::kIdNext);
    QApplication::processEvents();
    EXPECT_FALSE(wizard->IsItemVisible(ui::kIdNext));
    EXPECT_TRUE(wizard->IsItemVisible(ui::kIdFinish));
    // In Next's place: as far from Cancel as Next was.
    const QRect finish = wizard->Item(ui::kIdFinish)->geometry();
    const QRect cancelNow = wizard->Item(ui::kIdCancel)->geometry();
    EXPECT_EQ(cancelNow.x() - finish.x(), cancel.x() - next.x());
    EXPECT_EQ(finish.y(), next.y());
    wizard->Click(ui::kIdBack);
    QApplication::processEvents();
    EXPECT_TRUE(wizard->IsItemVisible(ui::kIdNext));
    EXPECT_FALSE(wizard->IsItemVisible(ui::kIdFinish));
    EXPECT_EQ(wizard->Item(ui::kIdCancel)->x() - wizard->Item(ui::kIdNext)->x(), cancel.x() - next.x());
    wizard->Click(ui::kIdCancel);
  });
  ASSERT_TRUE(ui.frame->RunCommand(32790));
  EXPECT_TRUE(shown);
  EXPECT_FALSE(ui.frame->IsProjectOpen());
}

}  // namespace
}  // namespace kv
