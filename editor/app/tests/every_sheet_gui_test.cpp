// The editor started as its main starts it, with the page makers its start-up registers
// and none of the test's own: every part's sheet, opened by a double-click on the part,
// and every settings sheet, opened by its command, has each of its pages made, none shown
// as the empty page of a maker missing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "editor/app/startup.h"
#include "editor/frame/main_frame.h"
#include "editor_ui_support.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "common/gbk.h"
#include "parts/default_record.h"
#include "parts/part_kinds.h"
#include "parts/property_list.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/window.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/part_editing.h"

namespace kv {
namespace {

// The pages of the sheet the next modal loop shows that are empty, as "sheet/page"; the
// sheet is cancelled. `shown` tells whether a sheet came.
void CheckNextSheet(std::vector<std::string>& empty, bool& shown) {
  ui::QueueModalActionForTesting([&empty, &shown](QWidget* window) {
    auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
    if (sheet == nullptr) return;
    shown = true;
    for (int i = 0; i < sheet->PageCount(); ++i)
      if (sheet->IsEmptyPage(i)) empty.push_back(sheet->Caption() + "/" + std::to_string(i));
    sheet->Click(ui::kIdCancel);
  });
}

TEST(EverySheet, TheStartUpRegistersAPageMakerForEveryPage) {
  RegisterEditorPages();
  test::EditorFolders folders;
  test::EditorUi ui;
  ASSERT_NE(ui.view, nullptr);
  const std::string path = (folders.Files() / "sheets.qvhmi").string();
  test::WriteOneScreenProject(path);
  ASSERT_TRUE(test::OpenProject(ui, path));
  project::ProjectTables& t = project::Tables();
  t.macros.compiledCount = 1;  // the timer asks for a macro first
  t.system.recipesEnabled = 1;
  t.system.collectorCount = 1;
  ui.frame->resize(1600, 900);
  ui.frame->show();
  QApplication::processEvents();
  vx::VxControl& canvas = ui.view->Canvas();
  vx::VxDocument& doc = *canvas.Document();
  vx::VxSheet& screen = *canvas.ActiveSheet();
  ui::Window* window = doc.Window().Widget();
  ASSERT_NE(window, nullptr);
  QWidget* viewport = window->viewport();

  std::vector<std::string> empty;
  // The parts of a screen: the kinds with a sheet, but for the codes of the settings.
  for (int32_t kind = 0; kind < 256; ++kind) {
    if (FindPartSheet(kind) == nullptr || (kind >= 70 && kind <= 76)) continue;
    SCOPED_TRACE(kind);
    const int before = screen.UnitCount();
    vx::VxUnit* part = vx::VxCreateUnit(doc, &screen, u"rect", 100, 100, 80, 40);
    ASSERT_NE(part, nullptr);
    part->put_Id(kind);
    // The drawn shapes have no default record: their tools write lines of their own.
    std::string record = parts::BuildDefaultPartRecord(kind, {&screen});
    if (record.empty()) {
      auto blank = std::make_unique<parts::PartPropertyImage>();
      record = parts::JoinPropertyList(*blank, size_t(parts::PropertyLineCount(kind)));
    }
    part->SetDescription(gbk::ToUtf16(record));
    screen.ClearSelection();
    screen.Select(part);
    vx::VxPoint centre{140, 120};
    doc.SheetToClient(centre);
    const QPoint at(int(centre.x), int(centre.y));
    bool shown = false;
    CheckNextSheet(empty, shown);
    // What the system sends for two quick clicks.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    ASSERT_TRUE(shown) << "the double-click opened no sheet";
    while (screen.UnitCount() > before) screen.DeleteUnit(screen.UnitAt(screen.UnitCount() - 1));
  }
  // The settings sheets, from their commands: the recipe's and the collector's in the
  // project tree's menus, the timer's in the toolbox.
  for (int command : {kCmdRecipeProperties, kCmdCollectorProperties, kCmdInsertTimer}) {
    SCOPED_TRACE(command);
    bool shown = false;
    CheckNextSheet(empty, shown);
    ASSERT_TRUE(ui.frame->RunCommand(command));
    ASSERT_TRUE(shown) << "the command opened no sheet";
  }
  EXPECT_EQ(empty, std::vector<std::string>{});
}

}  // namespace
}  // namespace kv
