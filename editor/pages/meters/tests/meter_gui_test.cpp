// The meter's sheet through the real main frame and view: a meter inserted with 53068 and
// double-clicked opens "仪表" with its general, scale and visibility pages; the preview
// shows the graph library's dial with the scale around it; OK writes the 60 lines and puts
// the rebuilt meter in place of the old one, which reopens as it was set and compiles.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/gbk.h"

#include "engine/api/model.h"
#include "galleries/appearance_gallery_dialog.h"
#include "page_sheet_support.h"
#include "pages/galleries.h"
#include "pages/meters/meter.h"
#include "pages/meters/meter_dial.h"
#include "pages/meters/meter_pages.h"
#include "pages/meters/meter_scale.h"
#include "parts/property_path.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"
#include "view/visibility_page.h"

namespace kv::pages {
namespace {

using namespace test;
using M = CMeter;
using S = CMeterScale;

// The sheet and its three pages, held by reference. EditMeter makes one on its stack for the
// length of the callback, so a test must not keep it or its pages beyond that.
struct MeterSheet {
  ui::PropertySheet& sheet;
  CMeter& general;
  CMeterScale& scale;
  VisibilityPage& visibility;
};

class MeterPages : public ::testing::Test, public PageSheets {
 protected:
  MeterPages() {
    RegisterMeterPages();
    // copy_file throws when the target already exists, so this relies on the program directory
    // starting without the library. The copy comes before a meter is opened, because the preview's
    // dial is taken from that library.
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "RQGraph.dll", e_.program.path() / "RQGraph.dll");
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }
  // The gallery replacement is global and would outlive the test that set it, so an empty one is
  // put back after each test.
  ~MeterPages() override { SetAppearanceGallery({}); }

  // Opens the sheet of `unit` and hands its pages to `edit`, which runs while the sheet is open.
  // The callback has to end the sheet itself, as the tests do by clicking OK; the result is that
  // of Edit.
  bool EditMeter(vx::VxUnit* unit, const std::function<void(MeterSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CMeter>(sheet, 0);
      auto* scale = PageOf<CMeterScale>(sheet, 1);
      auto* visibility = PageOf<VisibilityPage>(sheet, 2);
      // A failed ASSERT returns from this lambda only: `edit` is then not called, and the test
      // body goes on after EditMeter.
      ASSERT_TRUE(general != nullptr && scale != nullptr && visibility != nullptr);
      MeterSheet s{sheet, *general, *scale, *visibility};
      edit(s);
    });
  }
};

// The units of the preview's sheet of the classes given.
int CountUnits(vx::VxSheet& sheet, std::u16string_view className) {
  int n = 0;
  // Wrapping the name in a string view compares the characters and not the pointers; a match adds
  // 1 and a mismatch 0.
  for (int i = 0; i < sheet.UnitCount(); ++i) n += std::u16string_view(sheet.UnitAt(i)->ClassName()) == className;
  return n;
}

std::u16string PathText(vx::VxUnit& unit, const char* path) {
  const auto value = parts::GetPropertyByPath(unit, path);
  if (!value) return u"<none>";
  if (const bool* b = std::get_if<bool>(&*value)) return *b ? u"true" : u"false";
  if (const int32_t* i = std::get_if<int32_t>(&*value)) return Utf8ToUtf16(std::to_string(*i));
  // The fraction is cut off, not rounded: 1.9 reads as "1". Compare doubles through this only
  // where whole numbers are enough.
  if (const double* d = std::get_if<double>(&*value)) return Utf8ToUtf16(std::to_string(int(*d)));
  return std::get<std::u16string>(*value);
}

// One meter goes the whole way: edited, written as lines, saved, reopened, confirmed unchanged and
// compiled. The lines read after the first OK are the yardstick for the later steps.
TEST_F(MeterPages, DialRangeAndAddressAreWrittenReopenedAndCompiled) {
  vx::VxUnit* part = Insert(53068);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditMeter(part, [&](MeterSheet& s) {
    CMeter& g = s.general;
    EXPECT_EQ(s.sheet.Caption(), "仪表");
    // The library's dial 0 with 7 main ticks and labels and 2 minor ticks per interval.
    vx::VxUnit* meter = g.MeterUnit();
    ASSERT_NE(meter, nullptr);
    EXPECT_NE(parts::FindUnitByPath(*meter, "L1"), nullptr) << "the library's dial face";
    vx::VxSheet& preview = *g.Preview().ActiveSheet();
    EXPECT_EQ(CountUnits(preview, u"text"), 7);
    // On a half circle 7 main ticks leave 6 intervals, so 7 + 6 * 2 = 19 lines.
    EXPECT_EQ(CountUnits(preview, u"line"), 7 + 6 * 2);
    EXPECT_EQ(g.ItemText(M::kIdMin), "0");
    EXPECT_EQ(g.ItemText(M::kIdMax), "65535");
    g.SetItemText(M::kIdAddress, "4x100");
    g.SetItemText(M::kIdMax, "1000");
    g.Click(M::kIdCounterClockwise);
    g.SetItemSel(M::kIdPointerType, M::kTriangle);
    // The selection is set first and the notification sent after it, so that the page's handler
    // reads the new choice.
    g.SendCommand(M::kIdPointerType, ui::Notify::SelChange);
    s.scale.SetItemText(S::kIdMain, "5");
    s.scale.SetItemText(S::kIdMinor, "0");
    s.scale.SetItemText(S::kIdMax, "1000");
    // Leaving the field is sent explicitly after the scale's texts are set; the counts below are
    // taken after it. With 5 main ticks and no minor ones the dial has 5 labels and 5 lines.
    s.scale.SendCommand(S::kIdMax, ui::Notify::KillFocus);
    EXPECT_EQ(CountUnits(*g.Preview().ActiveSheet(), u"text"), 5);
    EXPECT_EQ(CountUnits(*g.Preview().ActiveSheet(), u"line"), 5);
    // Counter-clockwise on a half circle: the first label is the maximum.
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  // OK puts a new unit in place of the old one, so `part` serves only for this comparison and the
  // test continues with `placed`.
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 19);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[14], "1");
  EXPECT_EQ(lines[16], "0");
  EXPECT_EQ(lines[17], "1000");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 18, lines.begin() + 23),
            (std::vector<std::string>{"1", "0", "1", "4x", "100"}));
  EXPECT_EQ(lines[24], "5");
  EXPECT_EQ(lines[25], "0");
  EXPECT_EQ(lines[27], "1000");
  EXPECT_EQ(lines[34], "3");
  for (size_t i = 35; i < 60; ++i) EXPECT_EQ(lines[i], "0") << i;
  // The placed part holds the dial with the triangle shown as L2, and its labels.
  vx::VxUnit* dial = parts::FindUnitByPath(*placed, "Meter");
  ASSERT_NE(dial, nullptr);
  EXPECT_EQ(PathText(*placed, "Meter.L2.Visible"), u"true");
  EXPECT_EQ(PathText(*placed, "Meter.PT2.Visible"), u"false");

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  // The project has been opened anew, so the part is looked up again on sheet 0 and the earlier
  // unit pointers are not used any more.
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  ASSERT_EQ(IdOf(*reopened), 19);
  EXPECT_EQ(Lines(*reopened), lines);
  // Reopened and OK without a change: the same lines again.
  ASSERT_TRUE(EditMeter(reopened, [&](MeterSheet& s) {
    EXPECT_EQ(s.general.ItemText(M::kIdAddress), "4x100");
    EXPECT_EQ(s.general.ItemSel(M::kIdPointerType), M::kTriangle);
    EXPECT_EQ(s.scale.ItemText(S::kIdMain), "5");
    EXPECT_NE(s.general.ItemCheck(M::kIdCounterClockwise), 0);
    EXPECT_EQ(s.general.ItemCheck(M::kIdClockwise), 0);
    // 5 labels and not the 7 of a new meter: the preview was built from the stored lines.
    EXPECT_EQ(CountUnits(*s.general.Preview().ActiveSheet(), u"text"), 5);
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  // Placed() is asked again because OK may have replaced `reopened` too.
  EXPECT_EQ(Lines(*Placed()), lines);

  AddressConverters converters;
  // The encoder gets the same 60 lines the sheet wrote, under the placed part's kind 19, which
  // ties the page's output to the compiled record.
  const compiler::EncodedPart record =
      compiler::EncodePart(19, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[7], 1);   // counter-clockwise
  EXPECT_EQ(record.record[31], 3);  // triangle
}

// The pointer shown is the shape that bears the name L2. The three shapes are looked up once and
// then compared by address, which proves that names move between existing units and that no unit
// is made anew.
TEST_F(MeterPages, PointerTypesExchangeTheShapesUnderTheNameL2) {
  vx::VxUnit* part = Insert(53068);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditMeter(part, [&](MeterSheet& s) {
    CMeter& g = s.general;
    auto choose = [&](int type) {
      g.SetItemSel(M::kIdPointerType, type);
      g.SendCommand(M::kIdPointerType, ui::Notify::SelChange);
    };
    vx::VxUnit& meter = *g.MeterUnit();
    vx::VxUnit* line = parts::FindUnitByPath(meter, "L2");
    vx::VxUnit* diamond = parts::FindUnitByPath(meter, "PT1");
    vx::VxUnit* triangle = parts::FindUnitByPath(meter, "PT2");
    ASSERT_TRUE(line != nullptr && diamond != nullptr && triangle != nullptr);
    // Each row gives the unit expected under L2, PT1 and PT2 after the choice. From triangle to
    // diamond the earlier exchange is undone first: the triangle is PT2 again, and the line, not
    // the triangle, takes PT1. A plain swap with the current L2 would leave the line as PT2.
    const struct {
      int type;
      vx::VxUnit *l2, *pt1, *pt2;
    } steps[] = {
        {M::kTriangle, triangle, diamond, line},
        {M::kDiamond, diamond, line, triangle},
        {M::kDiamond, diamond, line, triangle},  // the same again renames nothing
        {M::kThickLine, line, diamond, triangle},
        {M::kArrow, line, diamond, triangle},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.type);
      choose(step.type);
      EXPECT_EQ(parts::FindUnitByPath(meter, "L2"), step.l2);
      EXPECT_EQ(parts::FindUnitByPath(meter, "PT1"), step.pt1);
      EXPECT_EQ(parts::FindUnitByPath(meter, "PT2"), step.pt2);
      EXPECT_EQ(PathText(meter, "L2.Visible"), u"true");
      EXPECT_EQ(PathText(meter, "PT1.Visible"), u"false");
      EXPECT_EQ(PathText(meter, "PT2.Visible"), u"false");
      EXPECT_EQ(g.ShownPointerType(), step.type);
    }
    // The arrow uses the same unit as the thick line, so after the last step the line's end is
    // what tells the two apart.
    EXPECT_EQ(PathText(meter, "L2.EndArrow"), u"1");
  }));
}

TEST_F(MeterPages, StyleFromTheGalleryAndScaleSwitchesRedrawTheDial) {
  // Answers for the gallery dialog as if style 1 had been picked and confirmed. It must be in
  // place before the style button is clicked.
  SetAppearanceGallery([](QWidget*) {
    g_galleryMeterStyle = 1;
    return true;
  });
  vx::VxUnit* part = Insert(53068);
  ASSERT_NE(part, nullptr);
  size_t seen = 0;
  std::vector<std::string> digits;
  ASSERT_TRUE(EditMeter(part, [&](MeterSheet& s) {
    CMeter& g = s.general;
    CMeterScale& c = s.scale;
    g.Click(M::kIdStyle);
    EXPECT_EQ(g.DialStyle(), 1);
    // A full circle: the seventh main tick would fall on the first.
    EXPECT_EQ(CountUnits(*g.Preview().ActiveSheet(), u"text"), 6);
    // Without labels the texts are drawn hidden; without the scale its controls go.
    c.Click(S::kIdLabels);
    EXPECT_FALSE(c.IsItemVisible(S::kIdFontSize));
    // The click is a toggle, so the second one brings the labels back before the whole scale is
    // switched off.
    c.Click(S::kIdLabels);
    c.Click(S::kIdShown);
    for (int id : {S::kIdColor, S::kIdMain, S::kIdMin, S::kIdAxis, S::kIdFontSize}) EXPECT_FALSE(c.IsItemVisible(id)) << id;
    c.Click(S::kIdShown);
    EXPECT_TRUE(c.IsItemVisible(S::kIdMin));
    // Messages are counted from here, so that `digits` holds only what the two entries below
    // raise.
    seen = MessageCount();
    c.SetItemText(S::kIdDecimals, "2");
    // 1 total digit is less than the 2 decimals just set: the page reports it and raises the total
    // to 2.
    c.SetItemText(S::kIdTotal, "1");
    digits = MessagesFrom(seen);
    EXPECT_EQ(c.ItemText(S::kIdTotal), "2");
    c.SetItemText(S::kIdTotal, "5");
    // The number of main ticks is held to at most 20, so 30 becomes 20.
    c.SetItemText(S::kIdMain, "30");
    EXPECT_EQ(c.ItemText(S::kIdMain), "20");
    c.SetItemText(S::kIdMain, "4");
    c.SetItemSel(S::kIdFontSize, 4);
    c.SendCommand(S::kIdFontSize, ui::Notify::SelChange);
    // OK refuses an empty address, so one is needed for the lines to be written.
    g.SetItemText(M::kIdAddress, "LW5");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(digits, std::vector<std::string>{"总位数小于小数位数!"});
  const std::vector<std::string> lines = Lines(*Placed());
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[10], "1");
  EXPECT_EQ(lines[24], "4");
  EXPECT_EQ(lines[28], "5");
  EXPECT_EQ(lines[29], "2");
  EXPECT_EQ(lines[33], "4");
}

TEST_F(MeterPages, ChecksRunInOrderAndARefusalWritesNothing) {
  vx::VxUnit* part = Insert(53068);
  ASSERT_NE(part, nullptr);
  // Cases that should fail on something other than the address fill it in first, so that the
  // empty-address refusal cannot be the one that appears.
  auto address = [](MeterSheet& s, const char* text) { s.general.SetItemText(M::kIdAddress, text); };
  const Refusal<MeterSheet> cases[] = {
      {"empty minimum before the address", [&](MeterSheet& s) { s.general.SetItemText(M::kIdMin, ""); },
       {"请输入一正确数给下列项目：\n\n最小值"}},
      {"minimum above maximum",
       [&](MeterSheet& s) {
         address(s, "LW1");
         s.general.SetItemText(M::kIdMin, "10");
         s.general.SetItemText(M::kIdMax, "5");
       },
       {"最小值大于最大值!"},
       [](MeterSheet& s) { EXPECT_EQ(s.general.LastCheck(), M::kMinRefused); }},
      {"maximum past the data type",
       [&](MeterSheet& s) {
         address(s, "LW1");
         // 70000 lies above the 65535 with which the page opens.
         s.general.SetItemText(M::kIdMax, "70000");
       },
       {"请输入一正整数给下列项目：\n\n最大值"}},
      {"scale minimum empty", [&](MeterSheet& s) {
         address(s, "LW1");
         s.scale.SetItemText(S::kIdMin, "");
       },
       {"请输入一正确数给下列项目：\n\n最小值"}},
      {"scale minimum above its maximum", [&](MeterSheet& s) {
         address(s, "LW1");
         s.scale.SetItemText(S::kIdMin, "200");
       },
       {"最小值大于最大值!"}},
      {"empty address", [&](MeterSheet& s) { address(s, ""); }, {"监视地址不能为空"}},
      {"visibility bit", [&](MeterSheet& s) {
         address(s, "LW1");
         // Turns the controlling bit on without giving it an address; the refusal names the
         // visibility page, so its check is reached from the same OK.
         s.visibility.Click(VisibilityPage::kIdBitControl);
       },
       {"显现页面-受控位地址不能为空"}},
  };
  ExpectRefusals<MeterSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(MeterSheet&)>& e) { return EditMeter(unit, e); },
      cases);
}

// Tests the layout alone, without a window or the graph library: ticks, label texts and alignment
// come from LayOutDial as plain numbers.
TEST(MeterDial, TicksLabelsAndAlignmentFollowTheStyle) {
  const struct {
    const char* name;
    DialScale scale;
    // A 0 for `minor`, like an empty `labels` or `aligns`, means that the row does not check it;
    // the main ticks and the number of labels are compared in each row. In the first row a minor
    // value of 3 splits each of 6 intervals in three, which takes 2 ticks each, 12 in all.
    size_t main, minor;
    std::vector<std::string> labels;
    std::vector<int> aligns;
  } cases[] = {
      {"half circle", {0, 7, 3, 0, 60, 3, 0, 10, false}, 7, 12, {"  0", " 10", " 20", " 30", " 40", " 50", " 60"},
       {6, 5, 5, 5, 5, 4, 4}},  // 0, 30, 60, 90, 120, 150 and 180 degrees
      {"full circle from the top", {1, 7, 1, 0, 60, 3, 0, 10, false}, 6, 0, {}, {}},
      {"counter-clockwise half circle", {0, 3, 1, 0, 100, 3, 0, 10, true}, 3, 0, {"100", " 50", "  0"}, {}},
      {"counter-clockwise full circle", {2, 3, 1, 0, 100, 3, 0, 10, true}, 2, 0, {"  0", " 50"}, {}},
      {"decimals", {3, 2, 1, 0, 1.5, 5, 1, 10, false}, 2, 0, {" 0.0", " 1.5"}, {}},
      {"one main tick", {0, 1, 3, 7, 9, 3, 0, 10, false}, 1, 0, {"  7"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DialLayout layout = LayOutDial(c.scale, 50, 50, 40);
    EXPECT_EQ(layout.main.size(), c.main);
    // A tick dropped on a full circle loses its label too: 7 main ticks in style 1 leave 6 of
    // both, while styles 0 and 3 keep their last one.
    EXPECT_EQ(layout.labels.size(), c.main);
    if (c.minor != 0) {
      EXPECT_EQ(layout.minor.size(), c.minor);
    }
    if (!c.labels.empty()) {
      std::vector<std::string> texts;
      for (const DialLabel& l : layout.labels) texts.push_back(l.text);
      EXPECT_EQ(texts, c.labels);
    }
    if (!c.aligns.empty()) {
      std::vector<int> aligns;
      for (const DialLabel& l : layout.labels) aligns.push_back(l.align);
      EXPECT_EQ(aligns, c.aligns);
    }
  }
  // The first main tick of the half circle runs from 26 left of the centre to the centre.
  const DialLayout half = LayOutDial({}, 50, 50, 40);
  EXPECT_NEAR(half.main[0].x, 24, 1e-9);
  EXPECT_NEAR(half.main[0].dx, 26, 1e-9);
  // Labels of 1 decimal are one character wider than the maximum.
  const DialLayout wide = LayOutDial({0, 2, 1, 0, 100, 5, 1, 16, false}, 50, 50, 40);
  // The maximum "100.0" has 5 characters, so 6 are reserved; at size 16 each takes 16 / 1.6 = 10,
  // which makes 60.
  EXPECT_NEAR(wide.labels[0].width, 6 * 16 / 1.6, 1e-9);
  // Style 4 is past the styles 0 to 3 used above and yields an empty layout instead of a guess.
  EXPECT_TRUE(LayOutDial({4, 7, 3}, 50, 50, 40).main.empty());
}

}  // namespace
}  // namespace kv::pages
