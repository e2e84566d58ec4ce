// A macro from writing to the panel's archive, through the real main frame and the real
// ARM toolchain: 宏指令编辑器's 新增宏指令 builds it, a bit button's page and a timer run it,
// and the compile packs it with the timer's record.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>

#include <chrono>

#include "common/zip_archive.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_manager.h"
#include "editor/macro/tests/macro_editor_support.h"
#include "page_sheet_support.h"
#include "pages/buttons/bitbutton.h"
#include "pages/macro/macro_pages.h"
#include "pages/macro/timer_page.h"
#include "platform/settings.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "view/compile_commands.h"
#include "view/edit_commands.h"

namespace kv::pages {
namespace {

class MacroRoad : public ::testing::Test, public test::PageSheets {};

constexpr const char* kPumpSource = "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  int x = 1;\n  (void)x;\n}\n";

TEST_F(MacroRoad, AMacroIsBuiltChosenOnABitButtonAndCompiled) {
  kv::test::LinkProgramData(e_.program.path());
  // A panel the compile takes: its model, screen size and start screen.
  project::ProjectTables& t = project::Tables();
  t.links[0].deviceMaker = 2;
  t.system.panelModel = 3;
  t.system.screenWidth = 481;
  t.system.screenHeight = 321;
  t.system.startScreen = 0;
  for (int s = 0; s < 2; ++s) {
    t.screens[size_t(s)].width = 481;
    t.screens[size_t(s)].height = 321;
  }
  std::vector<std::string> built;
  EXPECT_EQ(kv::test::WithNewMacro(*e_.frame,
                                   [&](MacroCompilerPage& page) {
                                     page.SetItemText(MacroCompilerPage::kIdName, "Pump");
                                     page.Editor()->SetText(kPumpSource);
                                     built = kv::test::BuildMacro(page);
                                   }),
            1);
  ASSERT_EQ(built, std::vector<std::string>{"0 errors!  编译成功!"});

  vx::VxUnit* button = Insert(53042);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(OkOn<CBitbutton>(button, [](ui::PropertySheet&, CBitbutton& page) {
    ASSERT_TRUE(page.IsItemEnabled(CBitbutton::kIdUseMacro));
    page.Click(CBitbutton::kIdUseMacro);
    ASSERT_EQ(page.ItemCount(CBitbutton::kIdMacro), 1);
    EXPECT_EQ(page.ItemString(CBitbutton::kIdMacro, 0), "Pump (ID : 1)");
    page.SetItemSel(CBitbutton::kIdMacro, 0);
  }));
  const std::vector<std::string> lines = test::Lines(*Placed());
  EXPECT_EQ(lines[78], "1");
  EXPECT_EQ(lines[79], "0");

  // A timer runs it every 2.5 s: 定时器's sheet, then the place the user draws.
  RegisterMacroPages();
  QWidget* canvas = kv::test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  ui::QueueModalActionForTesting([](QWidget* window) {
    auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
    ASSERT_NE(sheet, nullptr);
    CMacrTimer* page = test::PageOf<CMacrTimer>(*sheet, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ItemString(CMacrTimer::kIdMacro, page->ItemSel(CMacrTimer::kIdMacro)), "Pump");
    page->SetItemText(CMacrTimer::kIdPeriod, "25");
    sheet->Click(ui::kIdOk);
  });
  e_.frame->Commands().Run(kCmdInsertTimer);
  kv::test::QueueDrawing(canvas, kv::test::SheetToViewport(Doc(), 300, 200), kv::test::SheetToViewport(Doc(), 340, 240));
  e_.timers.Advance(100);
  ASSERT_EQ(test::IdOf(*Placed()), 81);

  EXPECT_TRUE(e_.frame->Commands().State(kCmdCompile).enabled);
  e_.Compile();
  const std::vector<std::string> output = e_.Output();
  ASSERT_FALSE(output.empty()) << ::testing::PrintToString(e_.Messages());
  EXPECT_EQ(output.back(), "编译成功，数据已生成.") << ::testing::PrintToString(output);
  ZipReader zip;
  ASSERT_EQ(zip.OpenFile(g_workFolder + "/Kestrun.hmi", kv::ArchivePassword()), ZipError::Ok);
  std::vector<uint8_t> prog;
  ASSERT_EQ(zip.Extract("Compile/macroprogfile.dat", prog), ZipError::Ok);
  ASSERT_GT(prog.size(), 512u);
  EXPECT_EQ(prog[0], 1) << "one macro";
  // The timer's record in the screen's page slots: kind, macro 0, period 25 (big-endian).
  std::vector<uint8_t> pages;
  ASSERT_EQ(zip.Extract("Compile/writecontrolpara.dat", pages), ZipError::Ok);
  bool timerRecord = false;
  for (size_t slot = 0; slot + 256 <= pages.size(); slot += 256)
    if (pages[slot + 30] == 81) {
      timerRecord = true;
      EXPECT_EQ(pages[slot + 31], 0);
      EXPECT_EQ(pages[slot + 33] * 256 + pages[slot + 34], 25);
    }
  EXPECT_TRUE(timerRecord);
}

}  // namespace
}  // namespace kv::pages
