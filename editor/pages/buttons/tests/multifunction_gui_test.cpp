// The multi-function key's sheet through the real main frame and view: a key inserted with
// 53071 and double-clicked opens "多功能键"; its action page adds, edits, deletes and moves
// the key's actions in their own dialogs, and OK writes the 170 lines the compiler turns
// into the key's record; the advanced and visibility pages' control bits are checked on OK.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "address_dialogs/coil_address_dialog.h"
#include "common/gbk.h"
#include "editor/shell/address_text.h"
#include "editor/shell/editing_tables.h"
#include "pages/buttons/mark_word.h"
#include "pages/buttons/multifunction.h"
#include "pages/buttons/multifunction_conditions.h"
#include "pages/buttons/multifunction_dialogs.h"
#include "kept_through_save.h"
#include "page_sheet_support.h"
#include "platform/ui/modal_loop.h"
#include "project/link_records.h"

namespace kv::pages {
namespace {

using namespace test;
using M = CMultiFunction;

class MultiFunctionKey : public ::testing::Test, public PageSheets {
 protected:
  static void Add(M& m, int kind) {
    m.SetItemSel(M::kIdKinds, kind);
    m.Click(M::kIdAdd);
  }
  // The action's dialog worked by `edit` inside its modal loop; `edit` ends it.
  template <class Dialog>
  static bool Modify(M& m, int action, const std::function<void(Dialog&)>& edit) {
    bool ran = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* d = dynamic_cast<Dialog*>(window);
      if (d == nullptr) return;
      ran = true;
      edit(*d);
    });
    m.SetItemSel(M::kIdActions, action);
    m.Click(M::kIdModify);
    return ran;
  }
  static std::vector<std::string> ListOf(M& m) {
    std::vector<std::string> items;
    for (int i = 0; i < m.ItemCount(M::kIdActions); ++i) items.push_back(m.ItemString(M::kIdActions, i));
    return items;
  }
  static std::vector<std::string> Range(const std::vector<std::string>& lines, size_t from, size_t n) {
    return {lines.begin() + long(from), lines.begin() + long(from + n)};
  }
};

TEST_F(MultiFunctionKey, ActionsEditedInTheirDialogsReachTheLinesAndTheRecord) {
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(Edit(key, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "多功能键");
    M* page = PageOf<M>(sheet, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(PageOf<CMultiFucHigepage>(sheet, 2), nullptr);
    ASSERT_NE(PageOf<CMultiFucAppear>(sheet, 3), nullptr);
    M& m = *page;
    Add(m, M::kReset);
    Add(m, M::kSet);
    Add(m, M::kSetData);
    Add(m, M::kJump);
    Add(m, M::kInput);
    EXPECT_EQ(ListOf(m), (std::vector<std::string>{"复位线圈 LB0", "置位线圈 LB0", "设置数据 地址:LW0,设置值:0",
                                                   "画面跳转 至0号画面", "用户输入 地址:LW0"}));
    // One jump and one input only.
    for (int kind : {M::kJump, M::kInput}) {
      const size_t seen = MessageCount();
      Add(m, kind);
      EXPECT_EQ(MessagesFrom(seen).size(), 1u) << kind;
    }
    EXPECT_EQ(m.ActionCount(), 5);
    // The coil of action 1, the set value of action 2, the jump of action 3.
    EXPECT_TRUE(Modify<CoilAddressDialog>(m, 1, [](CoilAddressDialog& d) {
      EXPECT_EQ(d.ItemText(CoilAddressDialog::kIdLabel), "置位地址:");
      d.SetItemText(CoilAddressDialog::kIdAddress, "LB7");
      d.Click(ui::kIdOk);
    }));
    EXPECT_TRUE(Modify<UserInputDialog>(m, 2, [](UserInputDialog& d) {
      EXPECT_EQ(d.Caption(), "功能-设置数据");
      d.SetItemSel(UserInputDialog::kIdType, 0);
      d.SetItemText(UserInputDialog::kIdAddress, "LW12");
      d.SetItemText(UserInputDialog::kIdValue, "");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop()) << "an empty value";
      d.SetItemText(UserInputDialog::kIdValue, "70000");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop()) << "past a 16-bit word";
      d.SetItemText(UserInputDialog::kIdValue, "345");
      d.Click(ui::kIdOk);
    }));
    EXPECT_TRUE(Modify<ScreenNumberDialog>(m, 3, [](ScreenNumberDialog& d) {
      EXPECT_EQ(d.ItemCheck(ScreenNumberDialog::kIdNumbered), 1);
      EXPECT_EQ(d.ItemSel(ScreenNumberDialog::kIdScreens), 0);
      d.SetItemSel(ScreenNumberDialog::kIdScreens, 1);
      d.Click(ui::kIdOk);
    }));
    // A cancelled dialog changes nothing.
    EXPECT_TRUE(Modify<UserInputDialog>(m, 4, [](UserInputDialog& d) {
      EXPECT_EQ(d.Caption(), "功能-用户输入");
      EXPECT_FALSE(d.IsItemVisible(UserInputDialog::kIdValue));
      d.Click(ui::kIdCancel);
    }));
    // Deleting action 0 moves the others up with their addresses.
    m.SetItemSel(M::kIdActions, 0);
    m.Click(M::kIdDelete);
    EXPECT_EQ(m.ItemSel(M::kIdActions), -1);
    EXPECT_EQ(ListOf(m), (std::vector<std::string>{"置位线圈 LB7", "设置数据 地址:LW12,设置值:345", "画面跳转 至1号画面",
                                                   "用户输入 地址:LW0"}));
    EXPECT_EQ(kv::g_addressSlots[0].number, "7");
    m.SetItemColor(M::kIdBackColor, 0x00FF00);
    QCoreApplication::processEvents();
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, key);
  EXPECT_EQ(IdOf(*placed), 78);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 170u);
  EXPECT_EQ(lines[45], "4");
  EXPECT_EQ(lines[19], "1");
  EXPECT_EQ(lines[20], "1");
  EXPECT_EQ(lines[43], std::to_string(0x00FF00));
  EXPECT_EQ(Range(lines, 46, 6), (std::vector<std::string>{"0", gbk::FromUtf8("置位线圈 LB7"), "LB7", "", "0", "0"}));
  EXPECT_EQ(Range(lines, 52, 6),
            (std::vector<std::string>{"4", gbk::FromUtf8("设置数据 地址:LW12,设置值:345"), "LW12", "345", "1", "0"}));
  EXPECT_EQ(Range(lines, 58, 6), (std::vector<std::string>{"3", gbk::FromUtf8("画面跳转 至1号画面"),
                                                           gbk::FromUtf8("至1号画面"), "1", "2", "2"}));
  EXPECT_EQ(Range(lines, 94, 5), (std::vector<std::string>{"0", "100", "1", "LB", "7"}));
  EXPECT_EQ(Range(lines, 99, 5), (std::vector<std::string>{"0", "100", "1", "LW", "12"}));
  for (size_t i = 21; i <= 25; ++i) EXPECT_EQ(lines[i], "") << i;
  for (size_t i = 136; i < 170; ++i) EXPECT_EQ(lines[i], "0") << i;

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(78, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[0], 78);
  EXPECT_EQ(record.record[45], 4);          // actions in use
  EXPECT_EQ(record.record[46], 0);          // set
  EXPECT_EQ(record.record[46 + 17], 4);     // set data
  EXPECT_EQ(record.record[46 + 34], 3);     // jump
  EXPECT_EQ(record.record[46 + 34 + 15], 1);  // to screen 1

  // Reopened, the page shows what OK wrote; Cancel then changes nothing.
  const std::u16string written = placed->Description();
  ASSERT_TRUE(Edit(placed, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 0);
    EXPECT_EQ(m.ActionCount(), 4);
    EXPECT_EQ(m.ItemString(M::kIdActions, 2), "画面跳转 至1号画面");
    // The jump counted: a second one is refused.
    const size_t seen = MessageCount();
    Add(m, M::kJump);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"只能添加一项画面跳转功能!"});
    m.SetItemSel(M::kIdActions, 0);
    m.Click(M::kIdDelete);
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Placed(), placed);
  EXPECT_EQ(placed->Description(), written);
}

TEST_F(MultiFunctionKey, AFullListAndRefusedControlBits) {
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  const std::u16string before = key->Description();
  ASSERT_TRUE(Edit(key, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 0);
    for (int i = 0; i < M::kMaxActions; ++i) Add(m, M::kToggle);
    size_t seen = MessageCount();
    Add(m, M::kSet);
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"最大只能添加8项功能!"});
    EXPECT_EQ(m.ActionCount(), M::kMaxActions);
    auto& advanced = *PageOf<CMultiFucHigepage>(sheet, 2);
    auto& shown = *PageOf<CMultiFucAppear>(sheet, 3);
    advanced.Click(KeyConditionPage::kIdBit);
    EXPECT_TRUE(advanced.IsItemVisible(KeyConditionPage::kIdAddress));
    EXPECT_FALSE(advanced.IsItemVisible(CMultiFucHigepage::kIdLevels));
    shown.Click(KeyConditionPage::kIdBit);
    shown.SetItemText(KeyConditionPage::kIdAddress, "LB3");
    const struct {
      const char* name;
      const char* address;
      const char* message;
    } cases[] = {
        {"empty", "", "高级页面-控制位地址不能为空"},
        {"a word", "LW3", "高级页面-控制位地址输入有误，请重新输入!"},
    };
    for (const auto& c : cases) {
      advanced.SetItemText(KeyConditionPage::kIdAddress, c.address);
      seen = MessageCount();
      sheet.Click(ui::kIdOk);
      ASSERT_TRUE(sheet.InModalLoop()) << c.name;
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message}) << c.name;
    }
    advanced.SetItemText(KeyConditionPage::kIdAddress, "LB2");
    shown.SetItemText(KeyConditionPage::kIdAddress, "");
    seen = MessageCount();
    sheet.Click(ui::kIdOk);
    ASSERT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"显现页面-受控位地址不能为空"});
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Placed(), key);
  EXPECT_EQ(key->Description(), before) << "nothing written on a refused OK";

  // Accepted: the pages' lines 1 to 18.
  ASSERT_TRUE(OkOn<M>(key, [&](ui::PropertySheet& sheet, M&) {
    auto& advanced = *PageOf<CMultiFucHigepage>(sheet, 2);
    advanced.Click(KeyConditionPage::kIdBit);
    advanced.SetItemText(KeyConditionPage::kIdAddress, "LB2");
    advanced.Click(CMultiFucHigepage::kIdState0);
    auto& shown = *PageOf<CMultiFucAppear>(sheet, 3);
    shown.Click(KeyConditionPage::kIdLevel);
    shown.SetItemSel(CMultiFucAppear::kIdLevels, 3);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(Range(lines, 1, 4), (std::vector<std::string>{"0", lines[2], "1", "3"}));
  EXPECT_EQ(Range(lines, 10, 9), (std::vector<std::string>{"1", "0", "100", "1", "LB", "2", "0", "0", lines[18]}));
}

// Actions on link 2: the list and the dialogs show the link, so a second edit confirmed
// as it stands keeps it, through OK, a save and reopening, and the compiled record.
TEST_F(MultiFunctionKey, ActionsOnLinkTwoKeepTheirLink) {
  const auto savedLinks = project::Tables().links;
  // Family 0 model 1 on both links: X bits, D words; link 2 at station 9.
  for (auto& link : project::Tables().links) {
    link = {};
    link.deviceMaker = 0;
    link.deviceModel = 1;
  }
  project::Tables().links[1].plcStation = 9;
  struct Case {
    int kind;
    const char* address;
    const char* listed;
  };
  const Case cases[] = {
      {M::kSet, "2/X5", "置位线圈 2/X5"},
      {M::kSetData, "2/D4", "设置数据 地址:2/D4,设置值:7"},
      {M::kInput, "2/D6", "用户输入 地址:2/D6"},
  };
  // The action's dialog shows `shown` and is confirmed with `entered`.
  auto confirm = [](M& m, int action, int kind, const std::string& shown, const std::string& entered) {
    if (kind == M::kSet)
      return Modify<CoilAddressDialog>(m, action, [&](CoilAddressDialog& d) {
        EXPECT_EQ(d.ItemText(CoilAddressDialog::kIdAddress), shown);
        d.SetItemText(CoilAddressDialog::kIdAddress, entered);
        d.Click(ui::kIdOk);
      });
    return Modify<UserInputDialog>(m, action, [&](UserInputDialog& d) {
      EXPECT_EQ(d.ItemText(UserInputDialog::kIdAddress), shown);
      d.SetItemText(UserInputDialog::kIdAddress, entered);
      if (kind == M::kSetData) d.SetItemText(UserInputDialog::kIdValue, "7");
      d.Click(ui::kIdOk);
    });
  };
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(OkOn<M>(key, [&](ui::PropertySheet&, M& m) {
    for (size_t a = 0; a < std::size(cases); ++a) {
      const Case& c = cases[a];
      Add(m, c.kind);
      const std::string first = c.kind == M::kSet ? "LB0" : "LW0";
      EXPECT_TRUE(confirm(m, int(a), c.kind, first, c.address)) << c.address;
      // Confirmed again as the dialog shows it.
      EXPECT_TRUE(confirm(m, int(a), c.kind, c.address, c.address)) << c.address;
      EXPECT_EQ(m.ItemString(M::kIdActions, int(a)), c.listed);
    }
  }));
  // Saved, reopened and confirmed once more as shown.
  ExpectKeptThroughSave(*this, 78, Lines(*Placed()));
  ASSERT_TRUE(OkOn<M>(Placed(), [&](ui::PropertySheet&, M& m) {
    for (size_t a = 0; a < std::size(cases); ++a) {
      EXPECT_EQ(m.ItemString(M::kIdActions, int(a)), cases[a].listed);
      EXPECT_TRUE(confirm(m, int(a), cases[a].kind, cases[a].address, cases[a].address)) << cases[a].address;
    }
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(78, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  for (size_t a = 0; a < std::size(cases); ++a) {
    EXPECT_EQ(Range(lines, 94 + 5 * a, 2), (std::vector<std::string>{"2", "9"})) << cases[a].address;
    EXPECT_EQ(record.record[46 + 17 * a + 1], 2) << cases[a].address;  // the link
    EXPECT_EQ(record.record[46 + 17 * a + 2], 9) << cases[a].address;  // the station
  }
  EXPECT_TRUE(record.Ok()) << record.error;
  project::Tables().links = savedLinks;
}

// A refused set value leaves the action as it was, its data type included.
TEST_F(MultiFunctionKey, ARefusedSetValueKeepsTheAction) {
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(Edit(key, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 0);
    Add(m, M::kSetData);
    const MultiFunctionAction before = MultiFunctionActions[0];
    const int otherType = before.mode == 2 ? 3 : 2;
    EXPECT_TRUE(Modify<UserInputDialog>(m, 0, [&](UserInputDialog& d) {
      d.SetItemSel(UserInputDialog::kIdType, otherType);
      d.SetItemText(UserInputDialog::kIdValue, "x");
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      d.Click(ui::kIdCancel);
    }));
    EXPECT_EQ(MultiFunctionActions[0].mode, before.mode);
    EXPECT_EQ(MultiFunctionActions[0].value, before.value);
  }));
}

// Deleting the only screen jump or user input lets a new one be added.
TEST_F(MultiFunctionKey, DeletingTheOnlyJumpOrInputAllowsANewOne) {
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(Edit(key, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 0);
    for (int kind : {M::kJump, M::kInput}) {
      Add(m, M::kSet);
      Add(m, kind);
      m.SetItemSel(M::kIdActions, 1);
      m.Click(M::kIdDelete);
      const size_t seen = MessageCount();
      Add(m, kind);
      EXPECT_TRUE(MessagesFrom(seen).empty()) << kind;
      EXPECT_EQ(m.ActionCount(), 2) << kind;
      EXPECT_EQ(MultiFunctionActions[1].kind, kind);
      m.SetItemSel(M::kIdActions, 1);
      m.Click(M::kIdDelete);
      m.SetItemSel(M::kIdActions, 0);
      m.Click(M::kIdDelete);
    }
    EXPECT_EQ(m.ActionCount(), 0);
  }));
}

// Stored actions the page did not write: an unknown kind is shown and kept, with no dialog
// to edit it; a jump to a screen past the project's screens opens with no screen chosen
// and is not taken as a numbered jump until one is.
TEST_F(MultiFunctionKey, StoredActionsOfAnUnknownKindOrAMissingScreen) {
  vx::VxUnit* key = Insert(53071, {{45, "2"},
                                   {19, "1"},
                                   {46, "9"},
                                   {47, "?"},
                                   {52, "3"},
                                   {53, gbk::FromUtf8("画面跳转 至7号画面")},
                                   {54, gbk::FromUtf8("至7号画面")},
                                   {55, "7"},
                                   {56, "1"},
                                   {57, "2"}});
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(Edit(key, [&](ui::PropertySheet& sheet) {
    M& m = *PageOf<M>(sheet, 0);
    EXPECT_EQ(ListOf(m), (std::vector<std::string>{"?", "画面跳转 至7号画面"}));
    m.SetItemSel(M::kIdActions, 0);
    m.Click(M::kIdModify);  // no dialog for a kind the key does not know
    EXPECT_EQ(ui::PendingModalActionsForTesting(), 0);
    EXPECT_TRUE(Modify<ScreenNumberDialog>(m, 1, [](ScreenNumberDialog& d) {
      EXPECT_EQ(d.ItemSel(ScreenNumberDialog::kIdScreens), -1);
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop()) << "a numbered jump without a screen";
      d.Click(ScreenNumberDialog::kIdStart);
      d.Click(ui::kIdOk);
    }));
    EXPECT_EQ(m.ItemString(M::kIdActions, 1), "画面跳转 至起始画面");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(Range(lines, 46, 2), (std::vector<std::string>{"9", "?"}));
  EXPECT_EQ(Range(lines, 54, 4), (std::vector<std::string>{gbk::FromUtf8("至起始画面"), "7", "1", "0"}));
}


// An outline from the appearance gallery keeps the key's colours, its label and its actions;
// the preview shows state 0 only.
TEST_F(MultiFunctionKey, AnOutlineFromTheGalleryKeepsTheLookAndTheLabel) {
  TemplateGallery gallery(e_.program.path(), 78);
  ASSERT_TRUE(gallery.Loaded());
  gallery.answer = true;
  vx::VxUnit* key = Insert(53071);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(OkOn<M>(key, [&](ui::PropertySheet& sheet, M& m) {
    Add(m, M::kToggle);
    PageOf<CMark_Word>(sheet, 1)->SetItemText(CMark_Word::kIdText, "启动");
    m.SetItemColor(M::kIdBorderColor, 0x00FF00);
    QCoreApplication::processEvents();
    vx::VxUnit* before = m.Part();
    m.Click(M::kIdAppearance);
    vx::VxUnit* outline = m.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline, before);
    EXPECT_EQ(IdOf(*outline), 78);
    EXPECT_EQ(Property(*outline, u"SHAPE0.rc1.backColor"), u"65280");
    EXPECT_EQ(Property(*outline, u"SHAPE0.txt1.text"), u"启动");
    EXPECT_EQ(Property(*outline, u"SHAPE0.visible"), Property(*outline, u"true"));
    EXPECT_EQ(Property(*outline, u"SHAPE1.visible"), Property(*outline, u"false"));
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[41], "65280");
  EXPECT_EQ(lines[45], "1");
  EXPECT_EQ(lines[27], gbk::FromUtf8("启动"));
  EXPECT_EQ(Property(*Placed(), u"SHAPE0.txt1.text"), u"启动");
}


}  // namespace
}  // namespace kv::pages
