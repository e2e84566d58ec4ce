// The timer through the real main frame: 定时器 (53074) opens its sheet, whose page checks
// the period and the trigger address before the user draws where the timer goes; a placed
// timer edited again keeps its macro by place, and a project without compiled macros keeps
// no timer; the toolbox's 定时器 takes the same road.
#include <gtest/gtest.h>

#include <QToolButton>

#include <array>

#include "common/gbk.h"
#include "page_sheet_support.h"
#include "pages/macro/macro_pages.h"
#include "pages/macro/timer_page.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/task_panel.h"
#include "project/tables.h"
#include "view/edit_commands.h"
#include "view/part_editing.h"
#include "view_support.h"

namespace kv::pages {
namespace {

using TimerPg = CMacrTimer;
using test::IdOf;
using test::Lines;
using test::PageOf;

class TimerPage : public ::testing::Test, public test::PageSheets {
 protected:
  TimerPage() {
    RegisterMacroPages();
    project::MacroTable& macros = project::Tables().macros;
    macros = {};
    macros.entries[0] = {1, "Pump"};
    macros.entries[1] = {2, "Fan"};
    macros.compiledCount = 2;
  }
  ~TimerPage() override { project::Tables().macros = {}; }
};

TEST_F(TimerPage, ANewTimerIsCheckedByItsSheetThenPlacedWhereTheUserDraws) {
  QWidget* canvas = kv::test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(e_.frame->Commands().State(kCmdInsertTimer).enabled);
  const int before = Screen().UnitCount();
  size_t shown = MessageCount();
  bool ran = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
    ASSERT_NE(sheet, nullptr);
    TimerPg* page = PageOf<TimerPg>(*sheet, 0);
    ASSERT_NE(page, nullptr);
    ran = true;
    EXPECT_EQ(sheet->Caption(), "定时器");
    EXPECT_EQ(page->ItemText(TimerPg::kIdPeriod), "10");
    EXPECT_EQ(page->ItemText(TimerPg::kIdCount), "0");
    EXPECT_EQ(page->ItemString(TimerPg::kIdMode, page->ItemSel(TimerPg::kIdMode)), "始终执行");
    EXPECT_EQ(page->ItemString(TimerPg::kIdFunction, page->ItemSel(TimerPg::kIdFunction)), "宏指令");
    EXPECT_EQ(page->ItemString(TimerPg::kIdMacro, page->ItemSel(TimerPg::kIdMacro)), "Pump");
    EXPECT_FALSE(page->IsItemVisible(TimerPg::kIdAddress));
    // Periods 0 and 601 are refused; erasing the period puts "10" back.
    for (const char* period : {"0", "601"}) {
      page->SetItemText(TimerPg::kIdPeriod, period);
      sheet->Click(ui::kIdOk);
      EXPECT_TRUE(sheet->InModalLoop()) << period;
    }
    page->SetItemText(TimerPg::kIdPeriod, "");
    EXPECT_EQ(page->ItemText(TimerPg::kIdPeriod), "10");
    page->SetItemText(TimerPg::kIdCount, "x");
    EXPECT_EQ(page->ItemText(TimerPg::kIdCount), "0");
    page->SetItemText(TimerPg::kIdPeriod, "600");
    // Triggered by an address: it is shown empty and checked.
    page->SetItemText(TimerPg::kIdAddress, "LB9");
    page->SetItemSel(TimerPg::kIdMode, 1);
    page->SendCommand(TimerPg::kIdMode, ui::Notify::SelChange);
    EXPECT_TRUE(page->IsItemVisible(TimerPg::kIdAddress));
    EXPECT_EQ(page->ItemText(TimerPg::kIdAddress), "");
    sheet->Click(ui::kIdOk);
    EXPECT_TRUE(sheet->InModalLoop());
    page->SetItemText(TimerPg::kIdAddress, "LW5");  // a word
    sheet->Click(ui::kIdOk);
    EXPECT_TRUE(sheet->InModalLoop());
    page->SetItemText(TimerPg::kIdAddress, "LB5");
    page->SetItemSel(TimerPg::kIdMacro, 1);
    page->SetItemText(TimerPg::kIdCount, "3");
    sheet->Click(ui::kIdOk);
    EXPECT_FALSE(sheet->InModalLoop());
  });
  e_.frame->Commands().Run(kCmdInsertTimer);
  ASSERT_TRUE(ran);
  EXPECT_EQ(MessagesFrom(shown),
            (std::vector<std::string>{"时间设置在1-600之间!", "时间设置在1-600之间!", "请输入数字！", "请输入数字！",
                                      "触发地址不能为空", "触发地址输入有误，请重新输入!"}));
  ASSERT_TRUE(e_.view->PartPlacementPending());
  kv::test::QueueDrawing(canvas, kv::test::SheetToViewport(Doc(), 200, 100), kv::test::SheetToViewport(Doc(), 320, 190));
  e_.timers.Advance(100);
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  vx::VxUnit* timer = Screen().UnitAt(before);
  EXPECT_EQ(IdOf(*timer), 81);
  const std::vector<std::string> lines = Lines(*timer);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], "3");
  EXPECT_EQ(lines[1], "1") << "Fan, by its place in the compiled list";
  EXPECT_EQ(lines[2], "1");
  EXPECT_EQ(lines[3], "600");
  EXPECT_EQ(lines[4], "0") << "internal registers";
  EXPECT_EQ(lines[7], "LB");
  EXPECT_EQ(lines[8], "5");
  EXPECT_EQ(lines[9], "0");
  EXPECT_EQ(lines[10], "");

  // Edited again: the macro by its place; one that is gone is stored as none.
  shown = MessageCount();
  std::vector<std::string> edited = lines;
  edited[1] = "7";
  std::string list;
  for (const std::string& line : edited) list += line + "\r\n";
  timer->SetDescription(gbk::ToUtf16(list));
  ASSERT_TRUE(OkOn<TimerPg>(timer, [](ui::PropertySheet&, TimerPg& page) {
    EXPECT_EQ(page.ItemSel(TimerPg::kIdMacro), -1);
    EXPECT_EQ(page.ItemText(TimerPg::kIdAddress), "LB5");
    EXPECT_EQ(page.ItemText(TimerPg::kIdPeriod), "600");
  }));
  EXPECT_EQ(Lines(*timer)[1], "-1");
  EXPECT_TRUE(e_.view->IsProjectModified());
  EXPECT_EQ(MessagesFrom(shown), std::vector<std::string>{});
}

// The toolbox's 定时器 takes the road of 53074: its sheet first, and only its OK lets the
// user draw the timer's place; a cancelled sheet, or one refused for want of a compiled
// macro, places nothing.
TEST_F(TimerPage, TheToolboxTimerIsPlacedOnlyAfterItsSheetsOk) {
  QWidget* canvas = kv::test::ShowCanvasWindow(Doc());
  ASSERT_NE(canvas, nullptr);
  ui::TaskPanel* toolbox = e_.frame->Toolbox();
  ASSERT_NE(toolbox, nullptr);
  QToolButton* button = toolbox->ItemButton(kCmdInsertTimer);
  ASSERT_NE(button, nullptr);
  const int before = Screen().UnitCount();
  // What the sheet is answered with, and the captions of the sheets that opened.
  const auto click = [&](int answer, const std::function<void(TimerPg&)>& set = {}) {
    std::vector<std::string> sheets;
    ui::QueueModalActionForTesting([&sheets, answer, set](QWidget* window) {
      auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
      if (sheet == nullptr) return;
      sheets.push_back(sheet->Caption());
      if (TimerPg* page = PageOf<TimerPg>(*sheet, 0); page != nullptr && set) set(*page);
      sheet->Click(answer);
      if (sheet->InModalLoop()) sheet->Click(ui::kIdCancel);  // refused: the user gives up
    });
    button->click();
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0) << "no sheet opened";
    return sheets;
  };

  EXPECT_EQ(click(ui::kIdCancel), std::vector<std::string>{"定时器"});
  EXPECT_FALSE(e_.view->PartPlacementPending());
  e_.timers.Advance(100);
  EXPECT_EQ(Screen().UnitCount(), before);

  // Only an uncompiled macro: the toolbox lets the sheet open, whose OK refuses.
  project::Tables().macros.compiledCount = 0;
  project::Tables().macros.entries[199] = {3, "Draft"};
  project::Tables().macros.uncompiledCount = 1;
  size_t shown = MessageCount();
  EXPECT_EQ(click(ui::kIdOk), std::vector<std::string>{"定时器"});
  EXPECT_EQ(MessagesFrom(shown), std::vector<std::string>{"没有宏指令,不能使用定时器!"});
  EXPECT_FALSE(e_.view->PartPlacementPending());
  EXPECT_EQ(Screen().UnitCount(), before);

  project::Tables().macros.compiledCount = 2;
  shown = MessageCount();
  EXPECT_EQ(click(ui::kIdOk, [](TimerPg& page) { page.SetItemText(TimerPg::kIdPeriod, "25"); }),
            std::vector<std::string>{"定时器"});
  EXPECT_EQ(MessagesFrom(shown), std::vector<std::string>{});
  ASSERT_TRUE(e_.view->PartPlacementPending());
  EXPECT_EQ(Screen().UnitCount(), before) << "placed before the user drew";
  kv::test::QueueDrawing(canvas, kv::test::SheetToViewport(Doc(), 60, 70), kv::test::SheetToViewport(Doc(), 140, 150));
  e_.timers.Advance(100);
  ASSERT_EQ(Screen().UnitCount(), before + 1);
  vx::VxUnit* timer = Screen().UnitAt(before);
  EXPECT_EQ(IdOf(*timer), 81);
  EXPECT_EQ(Lines(*timer)[3], "25");
  EXPECT_EQ(Lines(*timer)[1], "0") << "the first compiled macro";
  const std::array<double, 4> box = test::Bounds(*timer);
  EXPECT_NEAR(box[0], 60, 1.5);
  EXPECT_NEAR(box[1], 70, 1.5);
  EXPECT_DOUBLE_EQ(box[2], 30.0);
  EXPECT_DOUBLE_EQ(box[3], 30.0);
}

TEST_F(TimerPage, WithoutCompiledMacrosNoTimerIsKept) {
  vx::VxUnit* timer = Insert(53042);  // any part; it becomes a timer below
  ASSERT_NE(timer, nullptr);
  timer->put_Id(81);
  std::string list = "0\r\n0\r\n0\r\n10\r\n";
  for (int i = 4; i < 40; ++i) list += "0\r\n";
  timer->SetDescription(gbk::ToUtf16(list));
  project::Tables().macros.compiledCount = 0;
  const size_t shown = MessageCount();
  ASSERT_TRUE(OkOn<TimerPg>(
      timer,
      [](ui::PropertySheet&, TimerPg& page) { EXPECT_EQ(page.ItemCount(TimerPg::kIdMacro), 0); },
      false));
  EXPECT_EQ(MessagesFrom(shown), std::vector<std::string>{"没有宏指令,不能使用定时器!"});
  EXPECT_EQ(Lines(*timer)[3], "10");
}

}  // namespace
}  // namespace kv::pages
