// The flow block's sheet through the real main frame and view: a part inserted with 53072
// and double-clicked opens "流动块" with its general and visibility pages; the general
// page rebuilds the preview's pipe from its orientation and block count and colours its
// blocks, gaps and border lines; OK writes the 60 lines the compiler turns into the
// record, and the part reopens as it was set.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/motion/motion_pages.h"
#include "pages/motion/pipe.h"
#include "pages/two_state_page.h"
#include "project/link_records.h"
#include "refusals.h"
#include "view/visibility_page.h"
#include "widgets/style_combos.h"

namespace kv::pages {
namespace {

using namespace test;
using F = pipe;

struct PipeSheet {
  ui::PropertySheet& sheet;
  pipe& general;
  VisibilityPage& visibility;
};

class PipePages : public ::testing::Test, public PageSheets {
 protected:
  PipePages() { RegisterMotionPages(); }

  bool EditPipe(vx::VxUnit* unit, const std::function<void(PipeSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<pipe>(sheet, 0);
      auto* visibility = PageOf<VisibilityPage>(sheet, 1);
      ASSERT_TRUE(general != nullptr && visibility != nullptr);
      PipeSheet s{sheet, *general, *visibility};
      edit(s);
    });
  }
  static void Colour(F& g, int control, uint32_t colour) {
    g.SetItemColor(control, colour);
    QCoreApplication::processEvents();
  }
  static std::string Cell(int n, const char* property) { return "pipe" + std::to_string(n) + "." + property; }
  static double Number(F& g, int cell, const char* property) { return PathNumber(*g.Part(), Cell(cell, property)); }
  // The number of cells the preview's pipe holds.
  static int Cells(F& g) {
    int n = 0;
    while (Number(g, n + 2, "width") > 0) ++n;
    return n;
  }
  static std::vector<std::string> Range(const std::vector<std::string>& lines, size_t from, size_t n) {
    return {lines.begin() + long(from), lines.begin() + long(from + n)};
  }
};

TEST_F(PipePages, OrientationBlocksColoursAndFlowReachTheLinesTheRecordAndTheReopenedSheet) {
  vx::VxUnit* part = Insert(53072);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditPipe(part, [&](PipeSheet& s) {
    F& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "流动块");
    EXPECT_EQ(g.ItemText(F::kIdBlocks), "3");
    EXPECT_EQ(g.ItemCheck(F::kIdHorizontal), 1);
    EXPECT_EQ(g.ItemCheck(F::kIdNormal), 1);
    ASSERT_EQ(g.ItemCount(F::kIdDirection), 2);
    EXPECT_EQ(g.ItemString(F::kIdDirection, 1), "向右");
    EXPECT_EQ(g.ItemColor(F::kIdFlowBack), 255u);
    // Three blocks: nine cells along a pipe 120 long, every third a gap.
    EXPECT_EQ(Cells(g), 9);
    EXPECT_NEAR(Number(g, 2, "width"), 120.0 / 9, 1e-3);
    EXPECT_EQ(Number(g, 2, "BackColor"), 255);
    EXPECT_EQ(Number(g, 4, "BackColor"), 16777215) << "a gap shows the pipe";
    // Down the screen, the cells run along Y and the directions are up and down.
    g.Click(F::kIdVertical);
    EXPECT_EQ(g.ItemString(F::kIdDirection, 0), "向上");
    EXPECT_EQ(g.ItemSel(F::kIdDirection), 0);
    EXPECT_NEAR(Number(g, 3, "height"), 120.0 / 9, 1e-3);
    EXPECT_NEAR(Number(g, 3, "width"), 20, 1e-3);
    // One block is two block cells and a gap of 40 each.
    g.SetItemText(F::kIdBlocks, "1");
    EXPECT_EQ(Cells(g), 3);
    EXPECT_NEAR(Number(g, 2, "height"), 40, 1e-3);
    g.SetItemSel(F::kIdDirection, 1);
    g.Click(F::kIdSlow);
    Colour(g, F::kIdFlowBack, 0x00FF00);
    Colour(g, F::kIdPipeBack, 0x0000FF);
    Colour(g, F::kIdFlowFront, 0x111111);
    Colour(g, F::kIdBorder, 0x222222);
    EXPECT_EQ(Number(g, 3, "BackColor"), 0x00FF00);
    EXPECT_EQ(Number(g, 4, "BackColor"), 0x0000FF);
    EXPECT_EQ(Number(g, 2, "FrontColor"), 0x111111);
    EXPECT_EQ(Number(g, 1, "LineColor"), 0x222222);
    g.Click(F::kIdNoBorder);
    EXPECT_EQ(Number(g, 1, "LineType"), 0);
    EXPECT_EQ(Number(g, 4, "LineType"), 0);
    g.SetItemSel(F::kIdStyle, 4);
    g.SendCommand(F::kIdStyle, ui::Notify::SelChange);
    EXPECT_EQ(Number(g, 2, "Pattern"), IndexToPattern(4));
    g.SetItemText(F::kIdTrigger, "LB7");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 79);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(Range(lines, 10, 6), (std::vector<std::string>{"1", "1", "2", std::to_string(0x111111), "16777215",
                                                           std::to_string(0x222222)}));
  EXPECT_EQ(Range(lines, 16, 5), (std::vector<std::string>{"0", "100", "1", "LB", "7"}));
  EXPECT_EQ(Range(lines, 21, 4), (std::vector<std::string>{"1", std::to_string(0x00FF00), std::to_string(0x0000FF), "4"}));
  EXPECT_EQ(Range(lines, 25, 35), std::vector<std::string>(35, "0"));
  // The placed pipe is the preview's: one block, its gap in the pipe's background.
  EXPECT_EQ(Property(*placed, u"pipe3.BackColor"), u"65280");
  EXPECT_EQ(Property(*placed, u"pipe4.BackColor"), u"255");
  EXPECT_EQ(Property(*placed, u"pipe5.BackColor"), u"<none>");

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(79, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 1);   // down the screen
  EXPECT_EQ(record.record[11], 1);  // blocks
  EXPECT_EQ(record.record[12], 2);  // slow
  EXPECT_EQ(record.record[19], 1);  // downwards
  EXPECT_EQ(record.record[20], 1);  // no border lines

  const std::u16string written = placed->Description();
  ASSERT_TRUE(EditPipe(placed, [&](PipeSheet& s) {
    F& g = s.general;
    EXPECT_EQ(g.ItemText(F::kIdBlocks), "1");
    EXPECT_EQ(g.ItemCheck(F::kIdVertical), 1);
    EXPECT_EQ(g.ItemString(F::kIdDirection, 1), "向下");
    EXPECT_EQ(g.ItemSel(F::kIdDirection), 1);
    EXPECT_EQ(g.ItemCheck(F::kIdSlow), 1);
    EXPECT_EQ(g.ItemCheck(F::kIdNoBorder), 1);
    EXPECT_EQ(g.ItemSel(F::kIdStyle), 4);
    EXPECT_EQ(g.ItemText(F::kIdTrigger), "LB7");
    EXPECT_EQ(g.ItemColor(F::kIdPipeBack), 0x0000FFu);
    EXPECT_EQ(Cells(g), 3);
    EXPECT_EQ(Number(g, 2, "LineType"), 0);
    EXPECT_EQ(Number(g, 4, "BackColor"), 0x0000FF);
    g.Click(F::kIdHorizontal);
    g.SetItemText(F::kIdBlocks, "5");
    s.sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Placed(), placed);
  EXPECT_EQ(placed->Description(), written);
}

TEST_F(PipePages, TheBlockCountTakesOneToThirtyAndFallsBackToThree) {
  vx::VxUnit* part = Insert(53072);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditPipe(part, [&](PipeSheet& s) {
    F& g = s.general;
    struct Case {
      const char* name;
      const char* typed;
      const char* message;
    };
    const Case cases[] = {
        {"none", "0", "块数在1-30之间"},
        {"above thirty", "31", "块数在1-30之间"},
        {"letters", "2x", "请输入数字!"},
        {"empty", "", "请输入数字!"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      g.SetItemText(F::kIdBlocks, "5");
      ASSERT_EQ(Cells(g), 15);
      const size_t seen = MessageCount();
      g.SetItemText(F::kIdBlocks, c.typed);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
      EXPECT_EQ(g.ItemText(F::kIdBlocks), "3");
      EXPECT_EQ(Cells(g), 9);
    }
    g.SetItemText(F::kIdBlocks, "30");
    EXPECT_EQ(Cells(g), 90);
    EXPECT_NEAR(Number(g, 91, "width"), 120.0 / 90, 1e-3);
    g.SetItemText(F::kIdTrigger, "LB1");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed())[10], "30");
}

TEST_F(PipePages, ARefusedOkWritesNothing) {
  vx::VxUnit* part = Insert(53072);
  ASSERT_NE(part, nullptr);
  const Refusal<PipeSheet> cases[] = {
      {"empty trigger", [](PipeSheet& s) { s.general.SetItemText(F::kIdTrigger, ""); }, {"触发地址不能为空"}},
      {"wrong trigger", [](PipeSheet& s) { s.general.SetItemText(F::kIdTrigger, "QQ"); },
       {"触发地址输入有误，请重新输入!"}},
      {"wrong control bit",
       [](PipeSheet& s) {
         s.general.SetItemText(F::kIdTrigger, "LB1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
         s.visibility.SetItemText(VisibilityPage::kIdAddress, "QQ");
       },
       {"显现页面-受控位地址输入有误，请重新输入!"}},
      {"no style",
       [](PipeSheet& s) {
         s.general.SetItemText(F::kIdTrigger, "LB1");
         s.general.SetItemSel(F::kIdStyle, -1);
       },
       {"请选择样式"}},
  };
  ExpectRefusals<PipeSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(PipeSheet&)>& e) { return EditPipe(unit, e); },
      cases);

  // A list that holds more blocks than a pipe takes opens, and is refused until mended.
  vx::VxUnit* crowded = Insert(53072, {{10, "40"}});
  ASSERT_NE(crowded, nullptr);
  const Refusal<PipeSheet> crowdedCase[] = {
      {"forty blocks", [](PipeSheet& s) { s.general.SetItemText(F::kIdTrigger, "LB1"); }, {"块数在1-30之间"}},
  };
  ExpectRefusals<PipeSheet>(
      *this, crowded, [this](vx::VxUnit* unit, const std::function<void(PipeSheet&)>& e) { return EditPipe(unit, e); },
      crowdedCase);
}

}  // namespace
}  // namespace kv::pages
