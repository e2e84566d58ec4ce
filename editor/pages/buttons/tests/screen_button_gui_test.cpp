// The screen button's sheet through the real main frame and view: a screen button inserted
// with 53044 and double-clicked opens "画面按钮"; its general page is set by control id, OK
// writes the list and replaces the part, the list survives a save and a reopen and compiles
// to a record with the chosen function and screen. The functions a page cannot do are
// refused with nothing written; stored lines the page does not expect come back as read.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "page_sheet_support.h"
#include "pages/buttons/highpage.h"
#include "pages/buttons/mark_word.h"
#include "pages/buttons/screenbutton.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using S = CScreenbutton;

class ScreenButtonPage : public ::testing::Test, public PageSheets {
 protected:
  ~ScreenButtonPage() override { project::Tables().macros = {}; }

  // Opens the part, lets `edit` set the general page, presses OK. False when no sheet or no
  // screen button page opened.
  bool OkOn(vx::VxUnit* part, const std::function<void(S&)>& edit, bool closes = true) {
    bool page = false;
    const bool opened = Edit(part, [&](ui::PropertySheet& sheet) {
      auto* g = PageOf<S>(sheet, 0);
      if (g == nullptr) return;
      page = true;
      edit(*g);
      sheet.Click(ui::kIdOk);
      EXPECT_EQ(sheet.InModalLoop(), !closes);
    });
    return opened && page;
  }
  std::vector<std::string> Items(S& g, int list) {
    std::vector<std::string> items;
    for (int i = 0; i < g.ItemCount(list); ++i) items.push_back(g.ItemString(list, i));
    return items;
  }
};

TEST_F(ScreenButtonPage, OpensTheChosenScreenWrittenSavedAndCompiled) {
  vx::VxUnit* part = Insert(53044);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    EXPECT_EQ(sheet.Caption(), "画面按钮");
    ASSERT_EQ(sheet.PageCount(), 4);
    EXPECT_NE(PageOf<CHighpage>(sheet, 2), nullptr);
    EXPECT_NE(PageOf<VisibilityPage>(sheet, 3), nullptr);
    S& g = *PageOf<S>(sheet, 0);
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(g.ItemCheck(S::kIdOpenScreen), 1);
    // The project's sheets by number and by name; each list follows the other.
    EXPECT_EQ(Items(g, S::kIdScreenNumber), (std::vector<std::string>{"0", "1"}));
    ASSERT_EQ(g.ItemCount(S::kIdScreenName), 2);
    EXPECT_EQ(g.ItemString(S::kIdScreenName, 1), Utf16ToUtf8(Doc().GetSheet(1)->Name()));
    g.SetItemSel(S::kIdScreenNumber, 1);
    g.SendCommand(S::kIdScreenNumber, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemSel(S::kIdScreenName), 1);
    g.SetItemSel(S::kIdScreenName, 0);
    g.SendCommand(S::kIdScreenName, ui::Notify::SelChange);
    EXPECT_EQ(g.ItemSel(S::kIdScreenNumber), 0);
    g.SetItemSel(S::kIdScreenNumber, 1);
    g.SendCommand(S::kIdScreenNumber, ui::Notify::SelChange);
    // A change of the user level to 3 with a login; a press delay of 5.
    EXPECT_FALSE(g.IsItemVisible(S::kIdLevel));
    g.Click(S::kIdChangeLevel);
    EXPECT_TRUE(g.IsItemVisible(S::kIdLevel));
    EXPECT_EQ(Items(g, S::kIdLevel).back(), "8");
    g.SetItemSel(S::kIdLevel, 2);
    g.Click(S::kIdLogin);
    EXPECT_EQ(g.ItemCount(S::kIdDelay), 31);
    g.SetItemSel(S::kIdDelay, 5);
    // The preview shows the colours as they are chosen.
    g.SetItemColor(S::kIdBackColor, 0x00FF00);
    QCoreApplication::processEvents();
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.rc2.backColor"), u"65280");
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  EXPECT_EQ(IdOf(*placed), 3);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[43], "65280");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 45, lines.begin() + 55),
            (std::vector<std::string>{"0", "1", "1", "1", "2", "1", "0", "", "5", "0"}))
      << "line 52, the macro, as it was while no macro is used";
  EXPECT_EQ(lines[27], gbk::FromUtf8("画面1")) << "the label lines are kept";
  for (size_t i = 62; i < 70; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  ASSERT_EQ(IdOf(*Placed()), 3);
  EXPECT_EQ(Lines(*Placed()), lines);

  AddressConverters converters;
  const compiler::EncodedPart record = compiler::EncodePart(3, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[1], 0);  // open a screen
  EXPECT_EQ(record.record[2], 1);  // screen 1
  EXPECT_EQ(record.record[3], 1);  // the level changes
  EXPECT_EQ(record.record[4], 2);  // to level 3
  EXPECT_EQ(record.record[5], 1);  // with a login
}

// Closing belongs to windows, going back to screens.
TEST_F(ScreenButtonPage, FunctionsThePageCannotDoAreRefused) {
  const struct {
    int pageKind;
    int function;
    const char* refused;  // null: accepted
  } cases[] = {
      {0, S::kOpen, nullptr},
      {0, S::kOpenPrevious, nullptr},
      {0, S::kCloseAndOpen, "关闭和打开画面功能只能在窗口中使用"},
      {0, S::kClose, "关闭画面功能只能在窗口中使用"},
      {1, S::kOpen, nullptr},
      {1, S::kOpenPrevious, "打开前一画面-功能只能在画面中使用"},
      {1, S::kCloseAndOpen, nullptr},
      {1, S::kClose, nullptr},
      {2, S::kOpenPrevious, nullptr},
      {2, S::kClose, nullptr},
  };
  const int radios[] = {S::kIdOpenScreen, S::kIdOpenPrevious, S::kIdCloseAndOpen, S::kIdCloseScreen};
  for (const auto& c : cases) {
    const std::string name = "page kind " + std::to_string(c.pageKind) + ", function " + std::to_string(c.function);
    project::Tables().screens[0].pageKind = c.pageKind;
    vx::VxUnit* part = Insert(53044);
    ASSERT_NE(part, nullptr) << name;
    const std::vector<std::string> before = Lines(*part);
    const size_t messages = MessageCount();
    ASSERT_TRUE(OkOn(
        part,
        [&](S& g) {
          g.Click(radios[c.function]);
          // The screen lists only for the functions that open one.
          const bool lists = c.function == S::kOpen || c.function == S::kCloseAndOpen;
          EXPECT_EQ(g.IsItemVisible(S::kIdScreenNumber), lists) << name;
          EXPECT_EQ(g.IsItemVisible(S::kIdScreenName), lists) << name;
        },
        c.refused == nullptr))
        << name;
    if (c.refused != nullptr) {
      EXPECT_EQ(MessagesFrom(messages), std::vector<std::string>{c.refused}) << name;
      EXPECT_EQ(Lines(*part), before) << name << ": nothing written";
    } else {
      EXPECT_EQ(MessagesFrom(messages), std::vector<std::string>{}) << name;
      const std::vector<std::string> lines = Lines(*Placed());
      EXPECT_EQ(lines[45], std::to_string(c.function)) << name;
      // Hidden lists are written all the same.
      EXPECT_EQ(lines[46], "0") << name;
      EXPECT_EQ(lines[47], "0") << name;
    }
  }
}

TEST_F(ScreenButtonPage, StoredLinesThePageDoesNotExpect) {
  const auto noFunctionRadio = [](S& g) {
    for (int id : {S::kIdOpenScreen, S::kIdOpenPrevious, S::kIdCloseAndOpen, S::kIdCloseScreen})
      EXPECT_EQ(g.ItemCheck(id), 0) << id;
  };
  const auto levelOne = [](S& g) { EXPECT_EQ(g.ItemString(S::kIdLevel, g.ItemSel(S::kIdLevel)), "1"); };
  const struct {
    const char* name;
    std::vector<std::pair<size_t, std::string>> stored;
    std::vector<std::pair<size_t, std::string>> written;
    std::function<void(S&)> shown;
  } cases[] = {
      // A target beyond the project's sheets opens on the first one.
      {"target 7 of 2 sheets", {{46, "7"}, {47, "7"}}, {{46, "0"}, {47, "0"}}, {}},
      // A function outside 0..3 sets no radio, takes part in no check and stays.
      {"function 9", {{45, "9"}}, {{45, "9"}}, noFunctionRadio},
      {"no level chosen", {{49, "-1"}}, {{49, "0"}}, levelOne},
      {"macro kept while not used", {{51, "0"}, {52, "6"}}, {{51, "0"}, {52, "6"}}, {}},
      {"no number in the delay", {{53, "x"}}, {{53, "0"}}, {}},
      {"reserved lines", {{62, "5"}, {69, "x"}}, {{62, "0"}, {69, "0"}}, {}},
  };
  for (const auto& c : cases) {
    vx::VxUnit* part = Insert(53044, c.stored);
    ASSERT_NE(part, nullptr) << c.name;
    ASSERT_TRUE(OkOn(part, [&](S& g) {
      SCOPED_TRACE(c.name);
      if (c.shown) c.shown(g);
    })) << c.name;
    EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{}) << c.name;
    const std::vector<std::string> lines = Lines(*Placed());
    for (const auto& [line, text] : c.written) EXPECT_EQ(lines[line], text) << c.name << ", line " << line;
  }
}

TEST_F(ScreenButtonPage, HiddenButtonAndMacro) {
  project::MacroTable& macros = project::Tables().macros;
  macros.compiledCount = 2;
  macros.entries[0].number = 3;
  macros.entries[0].name = "Pump";
  macros.entries[1].number = 7;
  macros.entries[1].name = "Fan";
  vx::VxUnit* part = Insert(53044);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(OkOn(part, [&](S& g) {
    EXPECT_FALSE(g.IsItemVisible(S::kIdMacro));
    g.Click(S::kIdUseMacro);
    EXPECT_TRUE(g.IsItemVisible(S::kIdMacro));
    EXPECT_EQ(Items(g, S::kIdMacro), (std::vector<std::string>{"Pump (ID : 3)", "Fan (ID : 7)"}));
    EXPECT_EQ(g.ItemSel(S::kIdMacro), 0);
    g.SetItemSel(S::kIdMacro, 1);
    g.Click(S::kIdHidden);
    EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.text"), u"控件隐藏");
    // Cleared and set again: the label says so once more.
    g.Click(S::kIdHidden);
    g.Click(S::kIdHidden);
  }));
  const std::vector<std::string> lines = Lines(*Placed());
  EXPECT_EQ(lines[27], gbk::FromUtf8("控件隐藏"));
  EXPECT_EQ(lines[51], "1");
  EXPECT_EQ(lines[52], "1");
  EXPECT_EQ(lines[54], "1");
  AddressConverters converters;
  compiler::RecordContext context;
  context.compiledMacros = 2;
  const compiler::EncodedPart record =
      compiler::EncodePart(3, lines, project::OpenProjectLinkRecords(), 0, 0, converters, nullptr, context);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[100], 1);
  EXPECT_EQ(record.record[101], 1);
}

// Clearing "按钮隐形" brings back the label that setting it replaced, in the label page,
// the preview and the written line. Real clicks on the box.
TEST_F(ScreenButtonPage, ClearingTheHiddenBoxBringsTheLabelBack) {
  vx::VxUnit* part = Insert(53044, {{27, gbk::FromUtf8("开始")}});
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(OkOn(part, [&](S& g) {
    auto* label = dynamic_cast<CMark_Word*>(g.Sheet()->Page(1));
    ASSERT_NE(label, nullptr);
    const struct {
      const char* shown;
    } clicks[] = {{"控件隐藏"}, {"开始"}, {"控件隐藏"}, {"开始"}};
    for (const auto& c : clicks) {
      QTest::mouseClick(g.Item(S::kIdHidden), Qt::LeftButton);
      EXPECT_EQ(Property(*g.Part(), u"SHAPE0.txt1.text"), Utf8ToUtf16(c.shown));
      EXPECT_EQ(label->ItemText(CMark_Word::kIdText), c.shown);
    }
    EXPECT_EQ(g.ItemCheck(S::kIdHidden), 0);
  }));
  EXPECT_EQ(Lines(*Placed())[27], gbk::FromUtf8("开始"));
}

TEST_F(ScreenButtonPage, AnOutlineFromTheGalleryTakesThePartsPlaceAndColours) {
  vx::VxUnit* part = Insert(53044);
  ASSERT_NE(part, nullptr);
  // The gallery stands in with the screen button's own template as its outline.
  TemplateGallery gallery(e_.program.path(), 3);
  ASSERT_TRUE(gallery.Loaded());
  vx::CopyTextToClipboard(u"kept");
  ASSERT_TRUE(OkOn(part, [&](S& g) {
    g.SetItemColor(S::kIdBackColor, 0x00FF00);
    QCoreApplication::processEvents();
    vx::VxUnit* before = g.Part();
    before->SetHint(u"replaced");  // marks the part the outline is to take the place of
    g.Click(S::kIdAppearance);  // cancelled
    EXPECT_EQ(g.Part(), before);
    gallery.answer = true;
    g.Click(S::kIdAppearance);
    QCoreApplication::processEvents();
    vx::VxUnit* outline = g.Part();
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(outline->Hint(), u"replaced") << "the gallery's outline, not the part it replaced";
    EXPECT_EQ(IdOf(*outline), 3);
    EXPECT_EQ(Bounds(*outline), (std::array{kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight}));
    EXPECT_EQ(Property(*outline, u"SHAPE0.rc2.backColor"), u"65280");
  }));
  EXPECT_EQ(vx::ReadClipboardText(), std::u16string(u"kept"));
  EXPECT_EQ(Lines(*Placed())[43], "65280");
}

TEST_F(ScreenButtonPage, CancelChangesNothing) {
  vx::VxUnit* part = Insert(53044);
  ASSERT_NE(part, nullptr);
  const std::vector<std::string> before = Lines(*part);
  const int units = Screen().UnitCount();
  ASSERT_TRUE(Edit(part, [&](ui::PropertySheet& sheet) {
    S& g = *PageOf<S>(sheet, 0);
    g.Click(S::kIdCloseScreen);
    g.Click(S::kIdHidden);
    sheet.Click(ui::kIdCancel);
  }));
  EXPECT_EQ(Screen().UnitCount(), units);
  EXPECT_EQ(Lines(*Placed()), before);
}

}  // namespace
}  // namespace kv::pages
