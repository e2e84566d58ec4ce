// The recipe sheet through the real frame and view, offscreen: opened from the recipe in
// the project tree, its settings page's controls as the recipe and the data type say, its
// OK's refusals (nothing stored), and the settings read back after save and reopen and
// found in the compiled recipe file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <sys/stat.h>

#include <filesystem>

#include "common/gbk.h"
#include "platform/ui/grid.h"
#include "platform/ui/popup_menu.h"
#include "project/recipe_pages.h"
#include "settings_sheet_support.h"

namespace kv {
namespace {

using project::Tables;
using test::Editor;
namespace rc = project::rc;

class RecipeSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    test::CopyAddressLibraries(e_);
    auto t = test::ExampleTables(1);
    t->system.recipesEnabled = 1;
    t->system.panelModel = 0;
    project::RecipeTable& r = t->recipes;
    r.recipeName = gbk::FromUtf8("配方0");
    r.recipeDescription = "";
    r.itemCount = 4;
    r.recipeCount = 2;
    r.dataType = 0;
    r.readSameAsWrite = 1;
    r.writeAddress = r.readAddress = {100, 0, 0, "", ""};
    r.recipeNames[0] = "RECIPE1";
    r.recipeNames[1] = "RECIPE2";
    r.recipeValues[5] = 77;
    path_ = e_.files / "recipe.qvhmi";
    test::WriteProjectFile(path_, *t, 1);
    e_.OpenWithCommand(path_);
    ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
    e_.frame->ProjectTree()->setMinimumHeight(900);
    e_.frame->resize(800, 1200);
    e_.frame->show();
  }
  // Chooses 打开 from the menu of the recipe in the project tree and acts on the settings
  // page.
  bool Run(const std::function<void(ui::PropertySheet&, ui::Dialog&)>& act) {
    QTreeWidgetItem* node = e_.frame->RecipeNode();
    if (node == nullptr || node->childCount() != 1) return false;
    QTreeWidget& tree = *e_.frame->ProjectTree();
    bool offered = false;
    ui::SetPopupMenuHandlerForTesting([&](const std::vector<ui::PopupMenuItem>& items) {
      for (const auto& i : items) offered = offered || i.command == kCmdRecipeProperties;
      return kCmdRecipeProperties;
    });
    tree.scrollToItem(node->child(0));
    const QPoint at = tree.visualItemRect(node->child(0)).center();
    const bool opened =
        test::RunSettingsSheet([&] { e_.frame->OnProjectTreeRClick(at); }, 2,
                               [&](ui::PropertySheet& sheet) { act(sheet, *sheet.Page(0)); });
    ui::SetPopupMenuHandlerForTesting({});
    return offered && opened;
  }
  std::vector<std::string> MessagesSince(size_t first) const { return test::MessagesSince(e_, first); }
  Editor e_;
  std::string path_;
};

TEST_F(RecipeSheet, SettingsFromTheTreeAreStoredSavedAndCompiled) {
  e_.view->SetModified(false);
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    EXPECT_EQ(page.ResourceId(), project::kPageRecipeSettings);
    EXPECT_EQ(page.ItemText(rc::kName), "配方0");
    EXPECT_EQ(page.ItemText(rc::kLength), "4");
    EXPECT_EQ(page.ItemText(rc::kCount), "2");
    EXPECT_EQ(page.ItemString(rc::kDataType, page.ItemSel(rc::kDataType)), "16位正整数");
    EXPECT_EQ(page.ItemText(rc::kMemoryRange), "RW1 - RW8");
    EXPECT_EQ(page.ItemText(rc::kCurrentRange), "RWI1 - RWI4");
    EXPECT_EQ(page.ItemText(rc::kNumberRegister), "RWI0");
    EXPECT_FALSE(page.IsItemVisible(rc::kWriteAddress));
    EXPECT_FALSE(page.IsItemVisible(rc::kSameAddress));
    page.SetItemText(rc::kName, "五个汉字名");  // ten bytes
    page.SetItemText(rc::kDescription, "mixer");
    page.SetItemText(rc::kLength, "10");
    page.SetItemText(rc::kCount, "3");
    page.SetItemSel(rc::kDataType, 1);
    page.SendCommand(rc::kDataType, ui::Notify::SelChange);
    EXPECT_EQ(page.ItemText(rc::kMemoryRange), "RW1 - RW60");
    EXPECT_EQ(page.ItemText(rc::kCurrentRange), "RWI1 - RWI20");
    page.Click(rc::kWriteToPlc);
    EXPECT_TRUE(page.IsItemVisible(rc::kWriteAddress));
    page.Click(rc::kReadFromPlc);
    EXPECT_TRUE(page.IsItemVisible(rc::kSameAddress));
    EXPECT_FALSE(page.IsItemEnabled(rc::kReadAddress));  // follows the write address
    test::TypeInto(page, rc::kWriteAddress, "LW100");  // typed, as well as on the keypad
    EXPECT_EQ(page.ItemText(rc::kWriteAddress), "LW100");
    EXPECT_EQ(page.ItemText(rc::kReadAddress), "LW100");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{});
  const project::RecipeTable& r = Tables().recipes;
  EXPECT_EQ(gbk::ToUtf8(r.recipeName), "五个汉字名");
  EXPECT_EQ(r.recipeDescription, "mixer");
  EXPECT_EQ(r.itemCount, 10);
  EXPECT_EQ(r.recipeCount, 3);
  EXPECT_EQ(r.dataType, 1);
  EXPECT_EQ(r.writeToPlc, 1);
  EXPECT_EQ(r.readFromPlc, 1);
  EXPECT_EQ(r.readSameAsWrite, 1);
  EXPECT_EQ(r.writeAddress.number, "100");
  EXPECT_EQ(r.readAddress.number, "100");
  // Each cell keeps its value in the new layout: item 1 of recipe 1 now at words 22, 23.
  EXPECT_EQ(r.recipeValues[22], 77);
  EXPECT_EQ(r.recipeValues[23], 0);
  EXPECT_EQ(r.recipeNames[2], "RECIPE3");  // the recipe the count added
  EXPECT_TRUE(e_.view->IsProjectModified());
  ASSERT_EQ(e_.frame->RecipeNode()->childCount(), 1);
  EXPECT_EQ(e_.frame->RecipeNode()->child(0)->text(0).toStdString(), "五个汉字名");

  ASSERT_TRUE(e_.frame->RunCommand(kCmdSave));
  ASSERT_TRUE(e_.frame->RunCommand(kCmdClose));
  e_.OpenWithCommand(path_);
  ASSERT_EQ(e_.frame->frameState, kFrameProjectOpen);
  EXPECT_EQ(Tables().recipes.itemCount, 10);
  EXPECT_EQ(Tables().recipes.recipeCount, 3);
  EXPECT_EQ(Tables().recipes.dataType, 1);
  EXPECT_EQ(Tables().recipes.writeAddress.number, "100");

  std::string error;
  const std::vector<uint8_t> bytes = test::CompiledRecipeFile(1, &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(bytes.size(), 296u + 20 * 3 + 2 * 60);
  EXPECT_EQ(bytes[21] << 8 | bytes[22], 10);  // items
  EXPECT_EQ(bytes[23], 3);                    // recipes
  EXPECT_EQ(bytes[24], 1);                    // 32-bit unsigned
  EXPECT_EQ(bytes[25], 1);
  EXPECT_EQ(bytes[26], 1);
}

TEST_F(RecipeSheet, RefusedSettingsKeepTheSheetOpenAndStoreNothing) {
  struct Case {
    const char* name;
    int field;
    const char* text;
    int type;  // data type chosen first
    const char* message;
    const char* kept;  // the field's text after the refusal, when the check changes it
  };
  const Case cases[] = {
      {"name of 11 bytes", rc::kName, "五个汉字名x", 0, "配方名称长度超过限制!", nullptr},
      {"description of 41 bytes", rc::kDescription, "12345678901234567890123456789012345678901", 0,
       "配方描述长度超过限制!", nullptr},
      {"recipe file too large", rc::kCount, "20", 0, "配方容量超限,请减小配方长度或配方总数!", nullptr},
      {"less-than in the name", rc::kName, "ab<cd", 0, "配方名称不能输入非法字符:小于号(<)和双引号(\") ", "ab"},
      {"quote in the description", rc::kDescription, "x\"y", 0, "配方描述不能输入非法字符:小于号(<)和双引号(\") ", "x"},
      {"empty write address", rc::kWriteAddress, "", 0, "写出地址不能为空", nullptr},
  };
  const project::RecipeTable before = Tables().recipes;
  for (const Case& c : cases) {
    const size_t shown = e_.answers.messageBoxes().size();
    ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
      if (c.field == rc::kCount) page.SetItemText(rc::kLength, "4096");
      if (c.field == rc::kWriteAddress) page.Click(rc::kWriteToPlc);
      page.SetItemText(c.field, c.text);
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop()) << c.name;
      if (c.kept != nullptr) {
        EXPECT_EQ(page.ItemText(c.field), c.kept) << c.name;
      }
    })) << c.name;
    EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(Tables().recipes == before) << c.name;
  }
}

TEST_F(RecipeSheet, DataGridIsEditedInPlaceBoundedCopiedAndStored) {
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog&) {
    ASSERT_TRUE(sheet.SetActivePage(1));
    ui::Dialog& page = *sheet.Page(1);
    EXPECT_EQ(page.ResourceId(), project::kPageRecipeData);
    auto* grid = page.ItemAs<ui::Grid>(project::rd::kGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Rows(), 5);
    EXPECT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->TextMatrix(0, 2), "RECIPE2");
    EXPECT_EQ(grid->TextMatrix(4, 0), "RWI:4");
    EXPECT_EQ(grid->TextMatrix(2, 2), "77");
    // A value past its type is bounded when the in-place edit ends.
    grid->ClickCell(3, 1);
    EXPECT_EQ(page.ItemText(project::rd::kValue), grid->TextMatrix(3, 1)) << "数据 shows the clicked cell";
    grid->DoubleClickCell(3, 1);
    ASSERT_TRUE(page.IsItemVisible(project::rd::kCellEdit));
    page.SetItemText(project::rd::kCellEdit, "70000");
    page.SendCommand(project::rd::kCellEdit, ui::Notify::KillFocus);
    EXPECT_FALSE(page.IsItemVisible(project::rd::kCellEdit));
    EXPECT_EQ(grid->TextMatrix(3, 1), "65535");
    EXPECT_EQ(page.ItemText(project::rd::kValue), "65535") << "数据 shows the cell's value after its edit";
    // The name edit renames the current cell's recipe.
    page.SetItemText(project::rd::kName, "mix");
    EXPECT_EQ(grid->TextMatrix(0, 1), "mix");
    // A copy onto a recipe that does not exist is refused; onto recipe 1 it copies.
    page.SetItemText(project::rd::kTarget, "5");
    page.Click(project::rd::kCopy);
    EXPECT_EQ(grid->TextMatrix(3, 2), "0");
    page.SetItemText(project::rd::kTarget, "1");
    page.Click(project::rd::kCopy);
    EXPECT_EQ(grid->TextMatrix(3, 2), "65535");
    EXPECT_EQ(grid->TextMatrix(0, 2), "RECIPE2");  // titles are not copied
    // The settings page resizes the grid and renames its rows.
    ui::Dialog& settings = *sheet.Page(0);
    settings.SetItemSel(rc::kDataType, 3);
    settings.SendCommand(rc::kDataType, ui::Notify::SelChange);
    EXPECT_EQ(grid->TextMatrix(2, 0), "RWI:3");
    settings.SetItemText(rc::kLength, "3");
    settings.SendCommand(rc::kLength, ui::Notify::KillFocus);
    EXPECT_EQ(grid->Rows(), 4);
    settings.SetItemSel(rc::kDataType, 0);
    settings.SendCommand(rc::kDataType, ui::Notify::SelChange);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{"目的配方号对应的配方不存在!"});
  const project::RecipeTable& r = Tables().recipes;
  EXPECT_EQ(r.recipeNames[0], "mix");
  EXPECT_EQ(r.itemCount, 3);
  EXPECT_EQ(r.recipeValues[2], 65535);  // item 2 of recipe 0
  EXPECT_EQ(r.recipeValues[5], 65535);  // its copy, item 2 of recipe 1 at word 1 x 3 + 2
}

// Enter in the editor over a cell of 数据 ends that cell's edit and moves one row down, as a
// spreadsheet does: it never reaches the sheet's OK, and the value typed is the cell's.
// Escape drops the edit and leaves the sheet open too. Real clicks and keys throughout.
TEST_F(RecipeSheet, EnterInACellEndsItsEditAndKeepsTheSheetOpen) {
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog&) {
    // The keys go where the focus is, in the active window, as they do for the user.
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    auto* tabs = sheet.findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    auto* grid = sheet.Page(1)->ItemAs<ui::Grid>(project::rd::kGrid);
    auto* edit = sheet.Page(1)->ItemAs<QLineEdit>(project::rd::kCellEdit);
    ASSERT_TRUE(grid != nullptr && edit != nullptr);
    auto editCell = [&](int row, int col, const char* typed, int key) {
      const QPoint at = grid->visualRect(grid->model()->index(row, col)).center();
      // What the system sends for two quick clicks.
      QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
      ASSERT_TRUE(edit->isVisible()) << "no editor over the cell";
      ASSERT_TRUE(edit->hasFocus());
      QTest::keyClicks(edit, typed);
      QTest::keyClick(edit, Qt::Key(key));
    };
    editCell(1, 2, "123", Qt::Key_Return);
    ASSERT_TRUE(sheet.InModalLoop()) << "Enter closed the sheet";
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(grid->TextMatrix(1, 2), "123");
    EXPECT_EQ(grid->Row(), 2) << "Enter moves one row down";
    EXPECT_EQ(grid->Col(), 2);
    editCell(2, 1, "9", Qt::Key_Escape);
    ASSERT_TRUE(sheet.InModalLoop()) << "Escape closed the sheet";
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(grid->TextMatrix(2, 1), "0") << "Escape keeps the cell as it was";
    // The keypad's Enter is the same key.
    editCell(3, 1, "45", Qt::Key_Enter);
    ASSERT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(grid->TextMatrix(3, 1), "45");
    auto* ok = qobject_cast<QPushButton*>(sheet.Item(ui::kIdOk));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const project::RecipeTable& r = Tables().recipes;
  EXPECT_EQ(r.recipeValues[4 + 0], 123) << "item 1 of recipe 2";
  EXPECT_EQ(r.recipeValues[2], 45) << "item 3 of recipe 1";
}

// 配方导出 and 配方导入 on the settings page: the file holds the page and the grid as they
// stand; an import of it after changes brings them back; a recipe name a spreadsheet would
// run goes out as text; the overwrite question's No writes nothing.
TEST_F(RecipeSheet, ExportWritesThePageAndImportBringsItBack) {
  const std::string file = e_.files / "mix";
  const size_t shown = e_.answers.messageBoxes().size();
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    auto* grid = sheet.Page(1)->ItemAs<ui::Grid>(project::rd::kGrid);
    ASSERT_NE(grid, nullptr);
    grid->SetTextMatrix(0, 1, "=cmd|' /C calc'!A0");
    grid->SetTextMatrix(2, 2, "65535");
    page.Click(rc::kWriteToPlc);
    page.SetItemText(rc::kWriteAddress, "RWI10");
    e_.answers.QueueFiles({file});
    page.Click(rc::kExport);
    const std::string bytes = test::ReadFile(file + ".csv");
    EXPECT_EQ(bytes.substr(0, 8), gbk::FromUtf8("配方名称")) << "saved as mix.csv";
    EXPECT_NE(bytes.find(gbk::FromUtf8("写出地址:RWI 10\n")), std::string::npos);
    EXPECT_NE(bytes.find("'=cmd|' /C calc'!A0,RECIPE2,\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("0,65535,\r\n"), std::string::npos);
    // Answered No, the file stays.
    e_.answers.QueueFiles({file + ".csv"});
    e_.answers.QueueButton(DialogButton::No);
    grid->SetTextMatrix(2, 2, "1");
    page.Click(rc::kExport);
    EXPECT_EQ(test::ReadFile(file + ".csv"), bytes);
    // Changed, then read back from the file.
    page.SetItemText(rc::kName, "other");
    page.Click(rc::kWriteToPlc);
    grid->SetTextMatrix(0, 1, "X");
    e_.answers.QueueFiles({file + ".csv"});
    page.Click(rc::kImport);
    EXPECT_EQ(page.ItemText(rc::kName), "配方0");
    EXPECT_EQ(page.ItemCheck(rc::kWriteToPlc), 1);
    EXPECT_EQ(page.ItemText(rc::kWriteAddress), "RWI10");
    EXPECT_EQ(grid->TextMatrix(0, 1), "=cmd|' /C calc'!A0");
    EXPECT_EQ(grid->TextMatrix(2, 2), "65535");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesSince(shown), (std::vector<std::string>{"已经成功导出数据！", file + ".csv已存在。\r\n要替换它吗",
                                                             "读取配方文件成功！"}));
  EXPECT_EQ(Tables().recipes.recipeValues[4 + 1], 65535) << "item 2 of recipe 2 stored on OK";
}

TEST_F(RecipeSheet, ImportRefusesABadFileAndChangesNothing) {
  const std::string good = gbk::FromUtf8(
      "配方名称:新的\n描述:\n配方长度:2\n配方总数:1\n数据类别:16位正整数\n是否写配方到PLC:否\n写出地址:\n"
      "是否从PLC读取配方:否\n读取地址与写入地址是否相同:否\n读取地址:\nNEW,\n5,\r\n7,\r\n");
  const std::filesystem::path dir = e_.files.path();
  test::WriteFile(dir / "good.csv", good);
  test::WriteFile(dir / "columns.csv", good.substr(0, good.size() - 4) + "7,8,\r\n");
  test::WriteFile(dir / "past.csv", good.substr(0, good.size() - 4) + "70000,\r\n");
  std::filesystem::create_symlink(dir / "good.csv", dir / "link.csv");
  ASSERT_EQ(mkfifo((dir / "fifo.csv").c_str(), 0600), 0);
  struct Case {
    const char* name;
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"a row with a second value", "columns.csv", "文件已损坏，无法读取！"},
      {"a value past its type", "past.csv", "文件已损坏,无法读取！"},
      {"no such file", "missing.csv", "文件不存在或已被其他程序占用!"},
      {"a FIFO in the file's place", "fifo.csv", "文件不存在或已被其他程序占用!"},
  };
  const project::RecipeTable before = Tables().recipes;
  for (const Case& c : cases) {
    const size_t shown = e_.answers.messageBoxes().size();
    ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
      auto* grid = sheet.Page(1)->ItemAs<ui::Grid>(project::rd::kGrid);
      ASSERT_NE(grid, nullptr);
      e_.answers.QueueFiles({(dir / c.file).string()});
      page.Click(rc::kImport);
      EXPECT_EQ(page.ItemText(rc::kName), "配方0") << c.name;
      EXPECT_EQ(page.ItemText(rc::kLength), "4") << c.name;
      EXPECT_EQ(grid->TextMatrix(0, 1), "RECIPE1") << c.name;
      sheet.Click(ui::kIdCancel);
    })) << c.name;
    EXPECT_EQ(MessagesSince(shown), std::vector<std::string>{c.message}) << c.name;
    EXPECT_TRUE(Tables().recipes == before) << c.name;
  }
  // A link to a good file reads the file it names.
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    e_.answers.QueueFiles({(dir / "link.csv").string()});
    page.Click(rc::kImport);
    EXPECT_EQ(page.ItemText(rc::kName), "新的");
    EXPECT_EQ(page.ItemText(rc::kLength), "2");
    auto* grid = sheet.Page(1)->ItemAs<ui::Grid>(project::rd::kGrid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Rows(), 3);
    EXPECT_EQ(grid->TextMatrix(2, 1), "7");
    sheet.Click(ui::kIdCancel);
  }));
}

// One recipe group holds the panel's current-recipe words RWI1 to RWI4095.
TEST_F(RecipeSheet, TheLengthStopsAtTheWordsOfOneGroup) {
  ASSERT_TRUE(Run([&](ui::PropertySheet& sheet, ui::Dialog& page) {
    page.SetItemText(rc::kCount, "1");
    page.SetItemText(rc::kLength, "4096");
    EXPECT_EQ(page.ItemText(rc::kLength), "4095");
    page.SetItemSel(rc::kDataType, 1);
    page.SendCommand(rc::kDataType, ui::Notify::SelChange);
    EXPECT_EQ(page.ItemText(rc::kLength), "2047");
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(project::RecipeMaxLength(0), 4095);
  EXPECT_EQ(project::RecipeMaxLength(4), 2047);
}

TEST(RecipeCapacity, TheModelsMemoryAndTheRecipeFileBoundIt) {
  struct Case {
    const char* name;
    int64_t length, count;
    int32_t type, model;
    bool fits;
  };
  const Case cases[] = {
      {"61440 words", 4096, 15, 0, 0, true},          {"65536 words break the file", 4096, 16, 0, 0, false},
      {"small panel, 40960 words", 4096, 10, 0, 5, true}, {"small panel, 45056 words", 4096, 11, 0, 5, false},
      {"two-word type doubles", 2048, 15, 4, 0, true},  {"two-word type, 16 recipes", 2048, 16, 3, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(project::RecipeFits(c.length, c.count, c.type, c.model), c.fits) << c.name;
}

}  // namespace
}  // namespace kv
