// What the button and lamp sheets make of stored lines a page does not expect (numbers out
// of range or no numbers, a very long label) and of the project's macros: such a line is
// shown as far as it can be and written back as it was read; nothing crashes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "pages/buttons/bitbutton.h"
#include "pages/buttons/bitpilotlamp.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark.h"
#include "pages/buttons/polymorphism_button.h"
#include "page_sheet_support.h"
#include "project/tables.h"

namespace kv::pages {
namespace {

using namespace test;
using B = CBitbutton;
using H = CHighpage;
using MB = CPolymorphismButton;

class StoredLines : public ::testing::Test, public PageSheets {
 protected:
  ~StoredLines() override { project::Tables().macros = {}; }
  // Opens the part, lets `look` see the sheet, presses OK; the list written.
  std::vector<std::string> OkOn(vx::VxUnit* part, const std::function<void(ui::PropertySheet&)>& look = {}) {
    EXPECT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
      if (look) look(sheet);
      sheet.Click(ui::kIdOk);
      EXPECT_FALSE(sheet.InModalLoop());
    }));
    return Lines(*Placed());
  }
};

TEST_F(StoredLines, OutOfRangeNumbersComeBackAsTheyWereRead) {
  const struct {
    const char* name;
    int command;
    size_t line;
    const char* stored;
    const char* written;
  } cases[] = {
      {"button state 7", 53042, 56, "7", "7"},
      {"button state no number", 53042, 56, "x", "0"},
      {"button function 9", 53042, 65, "9", "9"},
      {"button function no number", 53042, 65, "", "0"},
      {"touch valid state 5", 53042, 12, "5", "5"},
      {"lamp state -3", 53046, 25, "-3", "-3"},
  };
  for (const auto& c : cases) {
    // The write or monitor address the OK needs.
    const size_t address = c.command == 53042 ? 71 : 23;
    vx::VxUnit* part = Insert(c.command, {{c.line, c.stored}, {address, "LB"}, {address + 1, "1"}, {address - 3, "0"}});
    ASSERT_NE(part, nullptr) << c.name;
    const std::vector<std::string> before = Lines(*part);
    const std::vector<std::string> after = OkOn(part, [&](ui::PropertySheet& sheet) {
      // With no state shown the colour buttons change nothing.
      if (auto* look = PageOf<TwoStatePage>(sheet, 0); look != nullptr && (look->State() < 0 || look->State() > 1)) {
        look->SetItemColor(kIdBackColor, 0x010203);
        QCoreApplication::processEvents();
      }
    });
    ASSERT_EQ(after.size(), before.size()) << c.name;
    EXPECT_EQ(after[c.line], c.written) << c.name;
    if (c.command == 53042 && c.line == 56) {
      EXPECT_EQ(std::vector<std::string>(after.begin() + 57, after.begin() + 65),
                std::vector<std::string>(before.begin() + 57, before.begin() + 65))
          << c.name;
    }
  }
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
}

TEST_F(StoredLines, BothTouchConditionsOpenWithTheBitOnly) {
  vx::VxUnit* part = Insert(53042, {{10, "1"}, {13, "1"}, {14, "3"}, {16, "0"}, {17, "100"}, {18, "1"}, {19, "LB"}, {20, "4"}, {71, "LB"}, {72, "1"}});
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> lines = OkOn(part, [](ui::PropertySheet& sheet) {
    H& h = *PageOf<H>(sheet, 2);
    EXPECT_EQ(h.ItemCheck(H::kIdTouchByBit), 1);
    EXPECT_EQ(h.ItemCheck(H::kIdTouchByLevel), 0);
    EXPECT_FALSE(h.IsItemVisible(H::kIdLevel));
    EXPECT_TRUE(h.IsItemVisible(H::kIdControlBit));
    EXPECT_EQ(h.ItemText(H::kIdControlBit), "LB4");
    EXPECT_EQ(h.ItemSel(H::kIdLevel), 3);
  });
  EXPECT_EQ(lines[10], "1");
  EXPECT_EQ(lines[13], "0");
  EXPECT_EQ(lines[14], "3");
}

TEST_F(StoredLines, ALongGbkLabelIsKept) {
  std::string label;
  for (int i = 0; i < 2000; ++i) label += gbk::FromUtf8("中");
  vx::VxUnit* part = Insert(53042, {{27, label}, {71, "LB"}, {72, "1"}});
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> lines = OkOn(part, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(gbk::FromUtf8(PageOf<CMark>(sheet, 1)->ItemText(CMark::kIdText)), label);
  });
  EXPECT_EQ(lines[27], label);
}

// The box "使用宏指令" is offered only with compiled macros to choose from, on every
// page that has one; the list shows the compiled ones.
TEST_F(StoredLines, OnlyCompiledMacrosCanBeChosen) {
  project::MacroTable& macros = project::Tables().macros;
  const struct {
    const char* name;
    int command, box, list;
    size_t useLine;
    std::vector<std::pair<size_t, std::string>> stored;
  } parts[] = {
      {"bit button", 53042, B::kIdUseMacro, B::kIdMacro, 78, {{71, "LB"}, {72, "1"}, {78, "0"}, {79, "5"}}},
      {"multi-state button", 53048, MB::kIdUseMacro, MB::kIdMacro, 552, {{552, "0"}, {553, "5"}}},
  };
  const struct {
    const char* name;
    int compiled, uncompiled;
    bool enabled;
    std::vector<std::string> rows;
  } cases[] = {
      {"none", 0, 0, false, {}},
      {"only uncompiled", 0, 1, false, {}},
      {"two compiled", 2, 1, true, {"Pump (ID : 3)", "Fan (ID : 7)"}},
  };
  for (const auto& p : parts) {
    for (const auto& c : cases) {
      const std::string name = std::string(p.name) + ", " + c.name;
      macros = {};
      macros.compiledCount = c.compiled;
      macros.uncompiledCount = c.uncompiled;
      macros.entries[0] = {3, "Pump"};
      macros.entries[1] = {7, "Fan"};
      macros.entries[199] = {9, "Draft"};
      vx::VxUnit* part = Insert(p.command, p.stored);
      ASSERT_NE(part, nullptr) << name;
      const std::vector<std::string> lines = OkOn(part, [&](ui::PropertySheet& sheet) {
        ui::PropertyPage& b = *sheet.Page(0);
        EXPECT_EQ(b.IsItemEnabled(p.box), c.enabled) << name;
        std::vector<std::string> rows;
        for (int i = 0; i < b.ItemCount(p.list); ++i) rows.push_back(b.ItemString(p.list, i));
        EXPECT_EQ(rows, c.rows) << name;
        EXPECT_FALSE(b.IsItemVisible(p.list)) << name;
        if (c.enabled) {
          b.Click(p.box);
          EXPECT_EQ(b.ItemSel(p.list), 0) << name;
          b.SetItemSel(p.list, 1);
        }
      });
      EXPECT_EQ(lines[p.useLine], c.enabled ? "1" : "0") << name;
      EXPECT_EQ(lines[p.useLine + 1], c.enabled ? "1" : "5") << name;  // kept while the box is off
    }
  }
}

}  // namespace
}  // namespace kv::pages
