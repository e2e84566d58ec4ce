// A main frame with a project open on a document of its own, for the tests of the project
// tree, its commands and the page operations. The view records what the frame asks of it.
#pragma once
#include "project/tables.h"  // before Qt, which takes the name "slots"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidget>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/frame/main_frame.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/program_dir.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/popup_menu.h"
#include "tests/support/test_files.h"

namespace kv::test {

class RecordingView : public FrameView {
 public:
  std::unique_ptr<vx::VxDocument> document = std::make_unique<vx::VxDocument>(true);
  std::vector<std::string> calls;  // "back 255", "pattern 1", "picture  ", ...
  std::vector<int> usageRows;
  bool modified = false;
  int hooks = 0;

  void OpenProjectFile() override {}
  void SaveProject() override {}
  void NewProject() override {}
  void OnAddressLabels() override {}
  bool IsProjectModified() override { return modified; }
  vx::VxDocument* CanvasDocument() override { return document.get(); }
  void SetCanvasBackColor(int32_t c) override { calls.push_back("back " + std::to_string(c)); }
  void SetCanvasFrontColor(int32_t c) override { calls.push_back("front " + std::to_string(c)); }
  void SetCanvasPattern(int32_t p) override { calls.push_back("pattern " + std::to_string(p)); }
  void SetCanvasPicture(const std::string& p) override { calls.push_back("picture " + p); }
  void RepaintCanvas() override { calls.push_back("repaint"); }
  void SetModified(bool on) override { modified = on; }
  void ShowUsageEntry(int row) override { usageRows.push_back(row); }
  void DesignProject(const std::string& path) override { calls.push_back("design " + path); }
  void EmptyHook() override { ++hooks; }
};

// Pages are given as (name, page kind); every page is 801 x 481.
class ProjectFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "RQDevice.dll", program_.path() / "RQDevice.dll");
    SetProgramDirForTesting(program_.path().string());
    project::Tables() = project::ProjectTables{};
    ui::SetPopupMenuHandlerForTesting([this](const std::vector<ui::PopupMenuItem>& items) {
      menus_.push_back(items);
      return menuAnswer_;
    });
    ASSERT_TRUE(frame_.Create());
    frame_.SetView(&view_);
    frame_.cursorPos = [] { return QPoint(-1000, -1000); };  // away from the tree
  }
  void TearDown() override {
    ui::SetPopupMenuHandlerForTesting({});
    SetProgramDirForTesting("");
  }

  void OpenProject(const std::vector<std::pair<const char16_t*, int>>& pages) {
    for (size_t i = 0; i < pages.size(); ++i) {
      view_.document->AddSheet(pages[i].first);
      project::ScreenTableEntry& e = project::Tables().screens[i];
      e.pageKind = pages[i].second;
      e.width = 801;
      e.height = 481;
      e.backColor = int32_t(0x100 + i);
    }
    view_.document->SetActiveSheetIndex(0);
    frame_.frameState = kFrameProjectOpen;
    frame_.FillScreenNodes();
    frame_.FillWindowNodes();
  }
  QTreeWidget& Tree() { return *frame_.ProjectTree(); }
  std::vector<std::string> Children(QTreeWidgetItem* node) {
    std::vector<std::string> texts;
    for (int i = 0; i < node->childCount(); ++i) texts.push_back(node->child(i)->text(0).toStdString());
    return texts;
  }
  void Select(QTreeWidgetItem* item) { Tree().setCurrentItem(item); }
  QPoint At(QTreeWidgetItem* item) {
    Tree().scrollToItem(item);
    return Tree().visualItemRect(item).center();
  }
  // Shown tall enough for every item and some empty space below them.
  void Show() {
    Tree().setMinimumHeight(900);
    frame_.resize(800, 1200);
    frame_.show();
    QApplication::processEvents();
  }

  TempDir program_{"kv_tree"};
  RecordingDialogService answers_;
  RecordingView view_;
  CMainFrame frame_;
  std::vector<std::vector<ui::PopupMenuItem>> menus_;
  int menuAnswer_ = 0;
};

}  // namespace kv::test
