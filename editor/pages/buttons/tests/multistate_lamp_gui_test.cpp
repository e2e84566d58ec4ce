// The multi-state lamp's sheet through the real main frame and view: a lamp inserted with
// 53047 and double-clicked opens "多状态指示灯"; its general page edits the number of states,
// the shown state and each state's colours, the watch address and its data type, and OK
// writes the 550 lines the compiler turns into the lamp's record.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/general_page.h"
#include "pages/buttons/polymorphism_lamp.h"
#include "page_sheet_support.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using ML = CPolymorphismLamp;

class MultiStateLampPages : public ::testing::Test, public PageSheets {
 protected:
  // The lamp's count field left, as the user leaves it.
  static void LeaveCount(ML& l, const std::string& count) {
    l.SetItemText(ML::kIdCount, count);
    l.SendCommand(ML::kIdCount, ui::Notify::KillFocus);
  }
  static std::vector<std::string> Range(const std::vector<std::string>& lines, size_t from, size_t n) {
    return {lines.begin() + long(from), lines.begin() + long(from + n)};
  }
};

TEST_F(MultiStateLampPages, StatesColoursAddressAndTypeReachTheLinesAndTheRecord) {
  vx::VxUnit* lamp = Insert(53047);
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "多状态指示灯");
    ML* general = PageOf<ML>(sheet, 0);
    ASSERT_NE(general, nullptr);
    ASSERT_NE(PageOf<VisibilityPage>(sheet, 3), nullptr);
    ML& l = *general;
    LeaveCount(l, "5");
    l.SetItemText(ML::kIdState, "3");
    EXPECT_EQ(l.CurrentState(), 3);
    l.SetItemColor(ML::kIdBackColour, 0x123456);
    QCoreApplication::processEvents();
    l.SetItemSel(ML::kIdPattern, 4);
    l.SendCommand(ML::kIdPattern, ui::Notify::SelChange);
    // Another state keeps its own colour; state 3 shows its own again.
    l.SetItemText(ML::kIdState, "1");
    QCoreApplication::processEvents();
    EXPECT_NE(uint32_t(l.ItemColor(ML::kIdBackColour)), 0x123456u);
    l.SetItemText(ML::kIdState, "3");
    QCoreApplication::processEvents();
    EXPECT_EQ(uint32_t(l.ItemColor(ML::kIdBackColour)), 0x123456u);
    EXPECT_EQ(l.ItemSel(ML::kIdPattern), 4);
    vx::VxUnit& part = *l.Part();
    EXPECT_EQ(Property(part, u"SHAPE3.Visible"), Property(part, u"true"));
    EXPECT_EQ(Property(part, u"SHAPE1.Visible"), Property(part, u"false"));
    l.SetItemSel(ML::kIdDataType, 1);
    l.SetItemText(ML::kIdWatchAddress, "LW10");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, lamp);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 550u);
  EXPECT_EQ(lines[522], "5");
  EXPECT_EQ(lines[523], "1");
  EXPECT_EQ(lines[524], "3");
  EXPECT_EQ(Range(lines, 525, 5), (std::vector<std::string>{"0", "100", "1", "LW", "10"}));
  EXPECT_EQ(lines[394 + 4 * 3 + 2], std::to_string(0x123456));
  EXPECT_EQ(lines[394 + 4 * 3 + 3], "4");
  for (size_t i = 530; i < 550; ++i) EXPECT_EQ(lines[i], "0") << i;
  EXPECT_EQ(Property(*placed, u"SHAPE3.Visible"), Property(*placed, u"true"));
  EXPECT_EQ(Property(*placed, u"SHAPE0.Visible"), Property(*placed, u"false"));
  EXPECT_EQ(Property(*placed, u"SHAPE3.rc2.backColor"), u"1193046");

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(15, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 1);  // 32-bit unsigned
  EXPECT_EQ(record.record[2], 5);  // number of states

  // Reopened, the sheet shows what OK wrote; Cancel then changes nothing.
  const std::u16string written = placed->Description();
  ASSERT_TRUE(Edit(placed, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    EXPECT_EQ(l.ItemText(ML::kIdCount), "5");
    EXPECT_EQ(l.ItemText(ML::kIdState), "3");
    EXPECT_EQ(l.CurrentState(), 3);
    EXPECT_EQ(l.ItemSel(ML::kIdDataType), 1);
    EXPECT_EQ(l.ItemText(ML::kIdWatchAddress), "LW10");
    EXPECT_EQ(uint32_t(l.ItemColor(ML::kIdBackColour)), 0x123456u);
    LeaveCount(l, "7");
    l.SetItemColor(ML::kIdBackColour, 0x00FF00);
    QCoreApplication::processEvents();
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Placed(), placed);
  EXPECT_EQ(placed->Description(), written);
}

TEST_F(MultiStateLampPages, CountAndStateFieldsRefuseWhatIsNoStateOfThePart) {
  vx::VxUnit* lamp = Insert(53047);
  ASSERT_NE(lamp, nullptr);
  const std::string countMessage = "请输入一介于2和32之间的正整数：\n\n总状态数";
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    LeaveCount(l, "4");
    struct Case {
      const char* name;
      const char* count;
    };
    for (const Case& c : {Case{"one", "1"}, Case{"above 32", "33"}, Case{"letters", "3a"}, Case{"negative", "-2"},
                          Case{"empty", ""}}) {
      const size_t seen = MessageCount();
      LeaveCount(l, c.count);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{countMessage}) << c.name;
      EXPECT_EQ(l.ItemText(ML::kIdCount), c.count) << c.name;
      // The old range is kept.
      EXPECT_EQ(l.ItemAs<ui::SpinButton>(ML::kIdStateSpin)->High(), 3) << c.name;
    }
    // While the count is refused, a state change does not loop.
    l.SetItemText(ML::kIdState, "2");
    EXPECT_EQ(l.ItemText(ML::kIdState), "0");
    LeaveCount(l, "32");
    EXPECT_EQ(l.ItemAs<ui::SpinButton>(ML::kIdStateSpin)->High(), 31);
    l.SetItemText(ML::kIdState, "20");
    EXPECT_EQ(l.CurrentState(), 20);
    // Lowering the count below the shown state shows the new highest state.
    LeaveCount(l, "6");
    EXPECT_EQ(l.ItemText(ML::kIdState), "5");
    EXPECT_EQ(l.CurrentState(), 5);
    EXPECT_EQ(Property(*l.Part(), u"SHAPE5.Visible"), Property(*l.Part(), u"true"));
    // A state at or above the count silently becomes the highest state.
    size_t seen = MessageCount();
    l.SetItemText(ML::kIdState, "9");
    EXPECT_EQ(l.ItemText(ML::kIdState), "5");
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    // A cleared state field shows state 0, then the message.
    l.SetItemText(ML::kIdState, "");
    EXPECT_EQ(l.ItemText(ML::kIdState), "0");
    EXPECT_EQ(l.CurrentState(), 0);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"请输入一有效的整数：\n\n状态"});
    // A refused count also refuses OK.
    l.SetItemText(ML::kIdWatchAddress, "LW1");
    l.SetItemText(ML::kIdCount, "40");
    seen = MessageCount();
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{countMessage});
  }));
  EXPECT_EQ(Placed(), lamp);
}

TEST_F(MultiStateLampPages, ARefusedOkWritesNothing) {
  struct Case {
    const char* name;
    const char* address;
    int brokenState;  // a state whose text holds a line break, -1 for none
    std::string message;
  };
  const Case cases[] = {
      {"empty watch address", "", -1, "监视地址不能为空"},
      {"a bit for the watch address", "LB4", -1, ""},
      {"a line break in a shown state's text", "LW1", 1, "文字页面-状态1文本不能含有回车换行!"},
      // Written, it would split the part's list; so no state's text may hold one.
      {"a line break in a state above the count", "LW1", 6, "文字页面-状态6文本不能含有回车换行!"},
  };
  for (const Case& c : cases) {
    vx::VxUnit* lamp = Insert(53047);
    ASSERT_NE(lamp, nullptr) << c.name;
    const std::u16string before = lamp->Description();
    size_t seen = 0;
    ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
      ML& l = *PageOf<ML>(sheet, 0);
      l.SetItemText(ML::kIdWatchAddress, c.address);
      // What the text page leaves in the state's record.
      if (c.brokenState >= 0) StateTextTable[size_t(c.brokenState)].text = "A\r\nB";
      seen = MessageCount();
      sheet.Click(ui::kIdOk);
      EXPECT_TRUE(sheet.InModalLoop()) << c.name;
    })) << c.name;
    const std::vector<std::string> shown = MessagesFrom(seen);
    ASSERT_EQ(shown.size(), 1u) << c.name;
    if (!c.message.empty()) {
      EXPECT_EQ(shown[0], c.message) << c.name;
    }
    EXPECT_EQ(Placed(), lamp) << c.name;
    EXPECT_EQ(lamp->Description(), before) << c.name;
  }
}

TEST_F(MultiStateLampPages, AllRecordsAreWrittenAndOnlyTheStatesInUseGoOntoThePart) {
  // A saved current state of 5 with 3 states opens on state 2.
  vx::VxUnit* lamp = Insert(53047, {{522, "3"}, {524, "5"}, {10 + 7 * 4 + 6, "FOUR"}, {10 + 7 * 2 + 6, "TWO"}});
  ASSERT_NE(lamp, nullptr);
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    EXPECT_EQ(l.ItemText(ML::kIdState), "2");
    EXPECT_EQ(l.CurrentState(), 2);
    EXPECT_EQ(l.ItemAs<ui::SpinButton>(ML::kIdStateSpin)->High(), 2);
    EXPECT_EQ(Property(*l.Part(), u"SHAPE2.txt1.text"), u"TWO");
    l.SetItemText(ML::kIdWatchAddress, "LW2");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  vx::VxUnit* placed = Placed();
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 550u);
  EXPECT_EQ(lines[524], "2");
  EXPECT_EQ(lines[10 + 7 * 4 + 6], "FOUR");
  EXPECT_EQ(lines[10 + 7 * 2 + 6], "TWO");
  EXPECT_EQ(Property(*placed, u"SHAPE2.txt1.text"), u"TWO");
  EXPECT_NE(Property(*placed, u"SHAPE4.txt1.text"), u"FOUR");
}

// A lamp whose stored list has another kind's length: a shorter one (as a bit lamp keeps)
// opens no sheet and stays as it is; a longer one (the multi-state button's 570 lines)
// opens, and OK writes the lamp's own 550 lines.
TEST_F(MultiStateLampPages, AStoredListOfAnotherLength) {
  struct Case {
    const char* name;
    size_t lines;
    bool opens;
  };
  for (const Case& c : {Case{"short", 40, false}, Case{"one line short", 549, false}, Case{"long", 570, true}}) {
    SCOPED_TRACE(c.name);
    vx::VxUnit* lamp = Insert(53047);
    ASSERT_NE(lamp, nullptr);
    std::vector<std::string> lines = Lines(*lamp);
    lines.resize(c.lines, "7");
    std::string list;
    for (const std::string& line : lines) list += line + "\r\n";
    lamp->SetDescription(gbk::ToUtf16(list));
    const std::u16string before = lamp->Description();
    if (!c.opens) {
      // The message and no sheet: nothing waits for one.
      Screen().ClearSelection();
      Screen().Select(lamp);
      const size_t seen = MessageCount();
      vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"该控件已损坏,请删掉重建!"});
      EXPECT_EQ(lamp->Description(), before);
      continue;
    }
    const size_t seen = MessageCount();
    ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
      PageOf<ML>(sheet, 0)->SetItemText(ML::kIdWatchAddress, "LW2");
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
    EXPECT_EQ(Lines(*Placed()).size(), 550u);
  }
}

TEST_F(MultiStateLampPages, AnOutlineFromTheGalleryKeepsEveryStatesLookAndTheShownState) {
  vx::VxUnit* lamp = Insert(53047);
  ASSERT_NE(lamp, nullptr);
  TemplateGallery gallery(e_.program.path(), 15);
  ASSERT_TRUE(gallery.Loaded());
  gallery.answer = true;
  vx::CopyTextToClipboard(u"kept");
  ASSERT_TRUE(Edit(lamp, [&](ui::PropertySheet& sheet) {
    ML& l = *PageOf<ML>(sheet, 0);
    LeaveCount(l, "8");
    l.SetItemText(ML::kIdState, "7");
    l.SetItemColor(ML::kIdBackColour, 0x0000FF);
    QCoreApplication::processEvents();
    l.SetItemText(ML::kIdState, "2");
    l.SetItemColor(ML::kIdBorderColour, 0x00FF00);
    QCoreApplication::processEvents();
    vx::VxUnit* before = l.Part();
    l.Click(ML::kIdAppearance);
    QCoreApplication::processEvents();
    vx::VxUnit* outline = l.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline, before);
    EXPECT_EQ(IdOf(*outline), 15);
    EXPECT_EQ(Bounds(*outline), (std::array{kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight}));
    EXPECT_EQ(Property(*outline, u"SHAPE7.rc2.backColor"), u"255");
    EXPECT_EQ(Property(*outline, u"SHAPE2.rc1.backColor"), u"65280");
    EXPECT_EQ(Property(*outline, u"SHAPE2.Visible"), Property(*outline, u"true"));
    EXPECT_EQ(Property(*outline, u"SHAPE7.Visible"), Property(*outline, u"false"));
    EXPECT_EQ(l.CurrentState(), 2);
    l.SetItemText(ML::kIdWatchAddress, "LW5");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"kept"));
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 550u);
  EXPECT_EQ(lines[394 + 4 * 7 + 2], "255");
  EXPECT_EQ(lines[394 + 4 * 2], "65280");
}

}  // namespace
}  // namespace kv::pages
