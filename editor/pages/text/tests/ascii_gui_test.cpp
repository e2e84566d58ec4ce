// The ASCII input's and the ASCII display's sheets through the real main frame and view: a
// part inserted with 53052 or 53051 and double-clicked opens its sheet; the pages are set by
// control id, OK writes the list and replaces the part, the list survives a save and a
// reopen and compiles to a record with the chosen words, addresses, font size and
// alignment; refused entries write nothing; Cancel leaves the part alone.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "kept_through_save.h"
#include "page_sheet_support.h"
#include "pages/buttons/highpage.h"
#include "pages/text/ascinput.h"
#include "pages/text/ascpage.h"
#include "pages/text/text_pages.h"
#include "platform/ui/spin_button.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using In = CASCInput;
using Out = CAscpage;

// The references point into the open sheet, so they hold only while the edit callback runs.
struct InputSheet {
  ui::PropertySheet& sheet;
  CASCInput& general;
  CHighpage& advanced;
  VisibilityPage& visibility;
};

struct DisplaySheet {
  ui::PropertySheet& sheet;
  CAscpage& general;
  VisibilityPage& visibility;
};

std::vector<std::string> Span(const std::vector<std::string>& lines, size_t from, size_t count) {
  return {lines.begin() + long(from), lines.begin() + long(from + count)};
}

// Each test inserts a part, works on its sheet in a callback and then reads the lines of the part
// on the screen. The page makers have to be registered first, or the sheet could not build the
// text pages.
class AsciiPages : public ::testing::Test, public PageSheets {
 protected:
  AsciiPages() {
    RegisterTextPages();
    // The first link talks Modbus, whose holding registers are 4x.
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  bool EditInput(vx::VxUnit* unit, const std::function<void(InputSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CASCInput>(sheet, 0);
      auto* advanced = PageOf<CHighpage>(sheet, 1);
      auto* visibility = PageOf<VisibilityPage>(sheet, 2);
      // A failed assertion leaves only this lambda, so the edit callback never runs with a missing
      // page.
      ASSERT_TRUE(general != nullptr && advanced != nullptr && visibility != nullptr);
      InputSheet s{sheet, *general, *advanced, *visibility};
      edit(s);
    });
  }

  // The display has no advanced page, so visibility is page 1 here and not page 2 as on the
  // input's sheet.
  bool EditDisplay(vx::VxUnit* unit, const std::function<void(DisplaySheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CAscpage>(sheet, 0);
      auto* visibility = PageOf<VisibilityPage>(sheet, 1);
      ASSERT_TRUE(general != nullptr && visibility != nullptr);
      DisplaySheet s{sheet, *general, *visibility};
      edit(s);
    });
  }

  // The preview is read from the part's own property, which shows that the page really changed the
  // part and not just its fields.
  static std::u16string PreviewText(AsciiLookPage& page) { return Property(*page.Part(), u"SHAPE0.txt1.text"); }

};

TEST_F(AsciiPages, InputAddressesWordsAndTitleAreWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53052, {{45, "1"}, {46, "1"}, {51, "2"}, {52, "0"}, {60, "7"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CASCInput& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "ASC输入与显示");
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(g.ItemText(In::kIdTitle), "数值输入:");
    EXPECT_EQ(g.ItemCheck(In::kIdByteSwap), 0);
    EXPECT_EQ(g.ItemAs<ui::SpinButton>(In::kIdWordsSpin)->High(), 64);
    EXPECT_TRUE(g.IsItemVisible(In::kIdMonitorAddress));
    EXPECT_FALSE(g.IsItemEnabled(In::kIdMonitorAddress));
    g.SetItemText(In::kIdWriteAddress, "4x100");
    // With the shared address the monitor field is visible but disabled, and it follows what is
    // typed as the write address.
    EXPECT_EQ(g.ItemText(In::kIdMonitorAddress), "4x100");
    g.SetItemText(In::kIdWords, "19");
    // The preview shows one letter for each word, so 19 words end at S. The next entry, 40, runs
    // past the alphabet and stops at Z.
    EXPECT_EQ(PreviewText(g), u"ABCDEFGHIJKLMNOPQRS");
    g.SetItemText(In::kIdWords, "40");
    EXPECT_EQ(PreviewText(g), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    g.CheckItem(In::kIdByteSwap, 1);
    g.SetItemSel(In::kIdFontSize, 2);
    // The font handler hangs on the selection notification, so the test sends it after setting the
    // row.
    g.SendCommand(In::kIdFontSize, ui::Notify::SelChange);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.FontSize"), u"32");
    g.Click(In::kIdAlignRight);
    // 29 bytes of GBK: the title keeps 19, cut at a whole character.
    g.SetItemText(In::kIdTitle, "a数数数数数数数数数数数数数数");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // OK puts a new unit in place of the old one, so everything after this reads placed and no
  // longer part.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 13);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[31], "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(lines[33], "32");
  // The last two of the five address lines hold the register type and the number typed as 4x100.
  EXPECT_EQ(Span(lines, 34, 5), (std::vector<std::string>{"1", "0", "1", "4x", "100"}));
  // The monitor address was never typed, yet its five lines equal those of the write address
  // because the two are shared.
  EXPECT_EQ(Span(lines, 39, 5), Span(lines, 34, 5));
  EXPECT_EQ(lines[44], "40");
  EXPECT_EQ(lines[45], "1");
  EXPECT_EQ(lines[46], "1");
  EXPECT_EQ(lines[47], "2");
  EXPECT_EQ(lines[48], "2");
  EXPECT_EQ(lines[51], "1");
  // The letter takes one byte and the nine characters two each, which makes 19. A tenth would need
  // 21.
  EXPECT_EQ(lines[52], gbk::FromUtf8("a数数数数数数数数数"));
  for (size_t i = 53; i < 70; ++i) EXPECT_EQ(lines[i], "0") << i;
  ExpectKeptThroughSave(*this, 13, lines);

  AddressConverters converters;
  // The record is compiled from the lines just written, so a page that stores a value on the wrong
  // line fails here even if the sheet looked right.
  const compiler::EncodedPart record =
      compiler::EncodePart(13, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 40);  // words
  EXPECT_EQ(record.record[2], 1);   // monitor the write address
  EXPECT_EQ(record.record[3], 1);   // monitor in use
  EXPECT_EQ(record.record[49], 2);  // font size index
  EXPECT_EQ(record.record[50], 2);  // right
  EXPECT_EQ(record.record[51], 1);  // bytes swapped
}

// Each case makes one check fail and satisfies those that run before it, so the expected message
// also proves the order.
TEST_F(AsciiPages, InputChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53052, {{45, "1"}, {46, "0"}});
  ASSERT_NE(part, nullptr);
  auto addresses = [](InputSheet& s, const char* write, const char* monitor) {
    s.general.SetItemText(In::kIdWriteAddress, write);
    s.general.SetItemText(In::kIdMonitorAddress, monitor);
  };
  const Refusal<InputSheet> cases[] = {
      {"empty write address before the monitor address",
       [&](InputSheet& s) { addresses(s, "", ""); },
       {"写入地址不能为空"}},
      {"wrong write address", [&](InputSheet& s) { addresses(s, "QQ1", "LW1"); }, {"写入地址输入有误，请重新输入!"}},
      {"empty monitor address", [&](InputSheet& s) { addresses(s, "LW1", ""); }, {"监视地址不能为空"}},
      {"advanced control bit after the general page",
       [&](InputSheet& s) {
         // Valid addresses carry the check past the general page, so the empty control bit is the
         // first thing refused.
         addresses(s, "LW1", "LW2");
         s.advanced.Click(CHighpage::kIdTouchByBit);
         s.advanced.SetItemText(CHighpage::kIdControlBit, "");
       },
       {"高级页面-控制位地址不能为空"}},
      {"visibility bit last",
       [&](InputSheet& s) {
         // The two earlier pages pass, which leaves the visibility page's empty address as the
         // only fault.
         addresses(s, "LW1", "LW2");
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
  };
  ExpectRefusals<InputSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(InputSheet&)>& e) { return EditInput(unit, e); },
      cases);
}

TEST_F(AsciiPages, WithoutMonitorABadMonitorTextIsNeverReadAndItsLinesStay) {
  vx::VxUnit* part = Insert(53052, {{45, "0"}, {46, "0"}, {39, "0"}, {40, "100"}, {41, "1"}, {42, "LW"}, {43, "9"}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditInput(part, [&](InputSheet& s) {
    CASCInput& g = s.general;
    EXPECT_FALSE(g.IsItemVisible(In::kIdMonitorAddress));
    EXPECT_FALSE(g.IsItemVisible(In::kIdSameAddress));
    g.SetItemText(In::kIdWriteAddress, "LW3");
    // The field is hidden but can still be filled. If OK read it, this text would be refused and
    // the sheet would stay open.
    g.SetItemText(In::kIdMonitorAddress, "nonsense");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(Span(lines, 39, 5), (std::vector<std::string>{"0", "100", "1", "LW", "9"}));
  EXPECT_EQ(lines[45], "0");
}

// A refused entry is answered during typing with a single message, and the field falls back to 1.
// The preview then shows the one letter A.
TEST_F(AsciiPages, WordEntriesAreRefusedAsTheyAreTyped) {
  // The display flag chooses which of the two sheets is opened, as the rule belongs to the look
  // page they share.
  struct Typed {
    const char* name;
    bool display;
    const char* text;
    std::string message;
  };
  const Typed cases[] = {
      {"zero", false, "0", "请在总字数输入一个1 - 64之间的数!"},
      {"past the last word", false, "65", "请在总字数输入一个1 - 64之间的数!"},
      {"far past the last word", true, "123456789", "请在总字数输入一个1 - 64之间的数!"},
      {"not a number", false, "12a", "请输入一个正确的总字数!"},
      {"empty on the input", false, "", "请输入总字数!"},
      {"empty on the display", true, "", "请输入总字数!"},
  };
  for (const Typed& c : cases) {
    SCOPED_TRACE(c.name);
    vx::VxUnit* part = Insert(c.display ? 53051 : 53052);
    ASSERT_NE(part, nullptr);
    auto type = [&](AsciiLookPage& g) {
      // Messages pile up over the cases, so each one compares only what came after this point.
      const size_t seen = MessageCount();
      g.SetItemText(AsciiLookPage::kIdWords, c.text);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
      EXPECT_EQ(g.ItemText(AsciiLookPage::kIdWords), "1");
      EXPECT_EQ(PreviewText(g), u"A");
    };
    if (c.display) {
      ASSERT_TRUE(EditDisplay(part, [&](DisplaySheet& s) { type(s.general); }));
    }
    else ASSERT_TRUE(EditInput(part, [&](InputSheet& s) { type(s.general); }));
  }
}

TEST_F(AsciiPages, DisplayLinesAreNormalisedWrittenSavedAndCompiled) {
  std::vector<std::pair<size_t, std::string>> stored = {{21, "007"}, {26, "2"}, {23, "41"}};
  for (size_t i = 27; i < 50; ++i) stored.emplace_back(i, "9");
  vx::VxUnit* part = Insert(53051, stored);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditDisplay(part, [&](DisplaySheet& s) {
    CAscpage& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "ASC显示");
    EXPECT_EQ(g.ItemText(Out::kIdWords), "7");
    EXPECT_EQ(g.ItemCheck(Out::kIdByteSwap), 0);
    g.SetItemText(Out::kIdMonitorAddress, "4x7");
    g.SetItemSel(Out::kIdFontSize, 10);
    g.SendCommand(Out::kIdFontSize, ui::Notify::SelChange);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.FontSize"), u"128");
    g.Click(Out::kIdAlignLeft);
    g.SetItemText(Out::kIdWords, "24");
    // With 24 words the letters end at X, before the alphabet runs out.
    EXPECT_EQ(PreviewText(g), u"ABCDEFGHIJKLMNOPQRSTUVWX");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_EQ(IdOf(*placed), 17);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 50u);
  EXPECT_EQ(lines[15], "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(Span(lines, 16, 5), (std::vector<std::string>{"1", "0", "1", "4x", "7"}));
  EXPECT_EQ(lines[21], "24");
  EXPECT_EQ(lines[22], "10");
  EXPECT_EQ(lines[23], "41");
  EXPECT_EQ(lines[24], "128");
  EXPECT_EQ(lines[25], "0");
  EXPECT_EQ(lines[26], "0");
  for (size_t i = 27; i < 50; ++i) EXPECT_EQ(lines[i], "0") << i;
  ExpectKeptThroughSave(*this, 17, lines);

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(17, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  // The error text is printed with the failure, so a refused address or size can be told apart.
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 24);
  EXPECT_EQ(record.record[2], 10);
  EXPECT_EQ(record.record[3], 0);
  EXPECT_EQ(record.record[51], 0);
}

// Each refusal comes from a single field. The visibility case first sets a valid monitor address,
// because an empty one would be reported before it.
TEST_F(AsciiPages, DisplayRefusalsWriteNothing) {
  vx::VxUnit* part = Insert(53051);
  ASSERT_NE(part, nullptr);
  const Refusal<DisplaySheet> cases[] = {
      {"empty monitor address",
       [](DisplaySheet& s) { s.general.SetItemText(Out::kIdMonitorAddress, ""); },
       {"监视地址不能为空"}},
      {"a bit for a word",
       [](DisplaySheet& s) { s.general.SetItemText(Out::kIdMonitorAddress, "LB1"); },
       {"监视地址输入有误，请重新输入!"}},
      {"visibility bit",
       [](DisplaySheet& s) {
         s.general.SetItemText(Out::kIdMonitorAddress, "LW1");
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
  };
  ExpectRefusals<DisplaySheet>(
      *this, part,
      [this](vx::VxUnit* unit, const std::function<void(DisplaySheet&)>& e) { return EditDisplay(unit, e); }, cases);
}

// The box "使用宏指令" is offered only with compiled macros to choose from.
TEST_F(AsciiPages, OnlyCompiledMacrosCanBeChosen) {
  // This refers to the shared project tables, so every case starts by clearing them and the test
  // clears them again at its end.
  project::MacroTable& macros = project::Tables().macros;
  const struct {
    const char* name;
    int compiled, uncompiled;
    bool enabled;
  } cases[] = {{"only uncompiled", 0, 1, false}, {"one compiled", 1, 0, true}};
  for (const auto& c : cases) {
    macros = {};
    macros.compiledCount = c.compiled;
    macros.uncompiledCount = c.uncompiled;
    // Both cases fill the same two entries and differ only in the counts. With a compiled count of
    // 0 the list must stay empty although entry 0 has a name.
    macros.entries[0] = {3, "Pump"};
    macros.entries[199] = {9, "Draft"};
    vx::VxUnit* part = Insert(53052);
    ASSERT_NE(part, nullptr) << c.name;
    // A failed expectation here does not end the test, so the second case still runs.
    EXPECT_TRUE(EditInput(part, [&](InputSheet& s) {
      EXPECT_EQ(s.general.IsItemEnabled(In::kIdUseMacro), c.enabled) << c.name;
      EXPECT_EQ(s.general.ItemCount(In::kIdMacro), c.compiled) << c.name;
    })) << c.name;
  }
  macros = {};
}

TEST_F(AsciiPages, CancelChangesNothing) {
  for (int command : {53052, 53051}) {
    SCOPED_TRACE(command);
    vx::VxUnit* part = Insert(command);
    ASSERT_NE(part, nullptr);
    // The lines are copied before the sheet opens, so later changes to the part cannot alter what
    // they are compared with.
    const std::vector<std::string> before = Lines(*part);
    const int units = Screen().UnitCount();
    ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      // Both sheets are driven through the base class of their first pages, which holds all three
      // controls used here.
      auto* g = PageOf<AsciiLookPage>(sheet, 0);
      ASSERT_NE(g, nullptr);
      g->SetItemText(AsciiLookPage::kIdMonitorAddress, "LW20");
      g->SetItemText(AsciiLookPage::kIdWords, "9");
      // Address, words and alignment would each change a stored line if Cancel let them through.
      g->Click(AsciiLookPage::kIdAlignRight);
      sheet.Click(ui::kIdCancel);
    }));
    // An equal count shows that Cancel neither added a unit nor removed one.
    EXPECT_EQ(Screen().UnitCount(), units);
    EXPECT_EQ(Lines(*Placed()), before);
  }
}

}  // namespace
}  // namespace kv::pages
