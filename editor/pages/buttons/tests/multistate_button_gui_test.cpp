// The multi-state button's sheet through the real main frame and view: a button inserted
// with 53048 and double-clicked opens "多态按钮" with its general, text, picture, advanced
// and visibility pages; the general page writes the whole list, the advanced page's lines
// included, and the compiler turns it into the button's record.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <QCoreApplication>

#include "engine/api/model.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/polymorphism_button.h"
#include "pages/buttons/polymorphism_character.h"
#include "page_sheet_support.h"
#include "project/link_records.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using MB = CPolymorphismButton;
using H = CPolymorphisnHigepage;

class MultiStateButtonPages : public ::testing::Test, public PageSheets {};

TEST_F(MultiStateButtonPages, AddressesModeAndAdvancedLinesReachTheLinesAndTheRecord) {
  vx::VxUnit* button = Insert(53048);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(Edit(button, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "多态按钮");
    MB* general = PageOf<MB>(sheet, 0);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(PageOf<CPolymorphismCharacter>(sheet, 1), nullptr);
    H* advanced = PageOf<H>(sheet, 3);
    ASSERT_NE(advanced, nullptr);
    ASSERT_NE(PageOf<VisibilityPage>(sheet, 4), nullptr);
    MB& b = *general;
    b.SetItemText(MB::kIdCount, "3");
    b.SendCommand(MB::kIdCount, ui::Notify::KillFocus);
    b.SetItemText(MB::kIdState, "2");
    b.SetItemColor(MB::kIdBorderColour, 0x00FF00);
    QCoreApplication::processEvents();
    b.Click(MB::kIdIncrementSwitching);
    EXPECT_EQ(b.ItemCheck(MB::kIdInputSwitching), 0);
    // The same address: the watch field follows the write field and is disabled.
    b.CheckItem(MB::kIdSameAddress, 0);
    b.Click(MB::kIdSameAddress);  // on
    b.SetItemText(MB::kIdWriteAddress, "LW20");
    EXPECT_EQ(b.ItemText(MB::kIdWatchAddress), "LW20");
    EXPECT_FALSE(b.IsItemEnabled(MB::kIdWatchAddress));
    // An advanced page's notify bit, checked on OK.
    advanced->Click(H::kIdNotify);
    size_t seen = MessageCount();
    sheet.Click(ui::kIdOk);
    ASSERT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"高级页面-通知位地址不能为空"});
    advanced->SetItemText(H::kIdNotifyBit, "LB9");
    advanced->Click(H::kIdNotify1);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, button);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 570u);
  EXPECT_EQ(lines[522], "3");
  EXPECT_EQ(lines[524], "2");
  EXPECT_EQ(lines[530], "1");
  const std::vector<std::string> lw20{"0", "100", "1", "LW", "20"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 525, lines.begin() + 530), lw20);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 531, lines.begin() + 536), lw20);
  EXPECT_EQ(lines[541], "1");
  EXPECT_EQ(lines[537], "1");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 547, lines.begin() + 552),
            (std::vector<std::string>{"0", "100", "1", "LB", "9"}));
  EXPECT_EQ(lines[554], "1");
  EXPECT_EQ(lines[394 + 4 * 2], "65280");
  for (size_t i = 555; i < 570; ++i) EXPECT_EQ(lines[i], "0") << i;
  EXPECT_EQ(Property(*placed, u"SHAPE2.Visible"), Property(*placed, u"true"));

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(6, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[2], 3);  // number of states
  EXPECT_EQ(record.record[3], 1);  // the same address
  EXPECT_EQ(record.record[4], 1);  // add one

  // Reopened, the sheet shows what OK wrote.
  ASSERT_TRUE(Edit(placed, [&](ui::PropertySheet& sheet) {
    MB& b = *PageOf<MB>(sheet, 0);
    EXPECT_EQ(b.ItemText(MB::kIdState), "2");
    EXPECT_EQ(b.ItemCheck(MB::kIdIncrementSwitching), 1);
    EXPECT_EQ(b.ItemCheck(MB::kIdSameAddress), 1);
    EXPECT_EQ(b.ItemText(MB::kIdWriteAddress), "LW20");
    H& h = *PageOf<H>(sheet, 3);
    EXPECT_EQ(h.ItemCheck(H::kIdNotify), 1);
    EXPECT_EQ(h.ItemText(H::kIdNotifyBit), "LB9");
  }));
}

TEST_F(MultiStateButtonPages, TheWriteAddressIsCheckedBeforeTheWatchAddress) {
  struct Case {
    const char* name;
    const char* write;
    const char* watch;
    const char* message;
  };
  const Case cases[] = {
      {"both empty", "", "", "写入地址不能为空"},
      {"watch empty", "LW1", "", "监视地址不能为空"},
  };
  for (const Case& c : cases) {
    vx::VxUnit* button = Insert(53048);
    ASSERT_NE(button, nullptr) << c.name;
    const std::u16string before = button->Description();
    size_t seen = 0;
    ASSERT_TRUE(Edit(button, [&](ui::PropertySheet& sheet) {
      MB& b = *PageOf<MB>(sheet, 0);
      b.SetItemText(MB::kIdWriteAddress, c.write);
      b.SetItemText(MB::kIdWatchAddress, c.watch);
      seen = MessageCount();
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop()) << c.name;
    })) << c.name;
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(button->Description(), before) << c.name;
  }
}

// A count typed past 32 and refused: Return shows the one message and keeps the sheet
// open with the field focused; Escape then cancels without another word. Real keys, and
// message boxes that take the focus as the real ones do.
TEST_F(MultiStateButtonPages, ARefusedCountIsToldOnceAndEscapeCancelsSilently) {
  FocusTakingBoxes boxes;
  vx::VxUnit* button = Insert(53048);
  ASSERT_NE(button, nullptr);
  const std::u16string before = button->Description();
  ASSERT_TRUE(Edit(button, [&](ui::PropertySheet& sheet) {
    MB& b = *PageOf<MB>(sheet, 0);
    ASSERT_TRUE(FocusControl(b, MB::kIdCount));
    size_t seen = MessageCount();
    TypeAndPress(b, MB::kIdCount, "40", Qt::Key_Return);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一介于2和32之间的正整数：\n\n总状态数"});
    ASSERT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(QApplication::focusWidget(), b.Item(MB::kIdCount));
    seen = MessageCount();
    QTest::keyClick(b.Item(MB::kIdCount), Qt::Key_Escape);
    EXPECT_FALSE(sheet.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
  }));
  EXPECT_EQ(button->Description(), before);
}

}  // namespace
}  // namespace kv::pages
