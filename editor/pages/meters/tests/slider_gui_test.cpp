// The slider's sheet through the real main frame and view: a slider placed with the insert
// command 53076 and double-clicked opens "滑块模拟量开关" with its general and scale pages;
// a direction loads the graph library's slider of it, the scale is drawn beside the track,
// OK checks the range and the write address, writes the 60 lines and replaces the part,
// which reopens as it was set and compiles to a record with direction, type, range and
// address.
// The address libraries' header first: it names a field "slots", which Qt's headers make a
// keyword.
#include "editor/shell/address_libs.h"
#include "records/part_record_encoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/api/control.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/meters/meter_pages.h"
#include "pages/meters/slider.h"
#include "pages/meters/slider_scale.h"
#include "parts/property_path.h"
#include "project/link_records.h"
#include "project/tables.h"
#include "refusals.h"

namespace kv::pages {
namespace {

using namespace test;
using D = CSliderDlg;
using C = CSliderScale;

struct SliderSheet {
  ui::PropertySheet& sheet;
  CSliderDlg& general;
  CSliderScale& scale;
};

class SliderPages : public ::testing::Test, public PageSheets {
 protected:
  SliderPages() {
    RegisterMeterPages();
    std::filesystem::copy_file(std::filesystem::path(KV_PROGRAM_DIR) / "RQGraph.dll", e_.program.path() / "RQGraph.dll");
    project::Tables().links[0].deviceMaker = 19;
    project::Tables().links[0].deviceModel = 0;
  }

  bool EditSlider(vx::VxUnit* unit, const std::function<void(SliderSheet&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* general = PageOf<CSliderDlg>(sheet, 0);
      auto* scale = PageOf<CSliderScale>(sheet, 1);
      ASSERT_TRUE(general != nullptr && scale != nullptr);
      SliderSheet s{sheet, *general, *scale};
      edit(s);
    });
  }
};

// The texts among the part's units.
int TextUnits(vx::VxUnit& part) {
  auto* element = dynamic_cast<vx::VxElement*>(&part);
  int n = 0;
  for (int i = 0; element != nullptr && i < element->UnitCount(); ++i)
    n += std::u16string_view(element->UnitAt(i)->ClassName()) == u"text";
  return n;
}

TEST_F(SliderPages, DirectionScaleRangeAndAddressAreWrittenReopenedAndCompiled) {
  vx::VxUnit* part = Insert(53076);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(IdOf(*part), 82);
  ASSERT_TRUE(EditSlider(part, [&](SliderSheet& s) {
    CSliderDlg& g = s.general;
    CSliderScale& c = s.scale;
    EXPECT_EQ(s.sheet.Caption(), "滑块模拟量开关");
    EXPECT_NE(g.ItemCheck(D::kIdUp), 0);
    EXPECT_EQ(int32_t(g.ItemColor(D::kIdFrameBack)), 15263976);
    EXPECT_EQ(g.ItemText(D::kIdMax), "65535");
    EXPECT_FALSE(c.IsItemVisible(C::kIdMain)) << "no scale on a new slider";
    // Left: the library's slider 2, lying, and the sides above and below.
    g.Click(D::kIdLeft);
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(Bounds(*g.Part()), (std::array<double, 4>{-15, 20, 140, 44}));
    // Its track lies along it, so the knob travels the slider's length.
    EXPECT_GT(parts::GetNumberByPath(*g.Part(), "Slider_Line.width"), 100);
    EXPECT_EQ(c.ItemText(C::kIdFirstSide), "上");
    EXPECT_EQ(Property(*g.Part(), u"Slider_Shape.BackColor"), u"15263976");
    g.Click(D::kIdUp);
    EXPECT_EQ(c.ItemText(C::kIdFirstSide), "左");
    // The scale: its axis in the frame's colour until "轴" gives it the scale's; the four
    // main ticks labelled once the side is chosen.
    c.Click(C::kIdShown);
    EXPECT_TRUE(c.IsItemVisible(C::kIdMain));
    ASSERT_NE(g.Part(), nullptr);
    EXPECT_EQ(TextUnits(*g.Part()), 0);
    EXPECT_EQ(Property(*g.Part(), u"Slider_Mark.LineColor"), u"0");
    c.Click(C::kIdAxis);
    EXPECT_EQ(Property(*g.Part(), u"Slider_Mark.LineColor"), u"255");
    c.Click(C::kIdLabels);
    c.Click(C::kIdSecondSide);
    EXPECT_EQ(c.Position(), 1);
    EXPECT_EQ(Property(*g.Part(), u"Slider_Rect.L_line1.LineColor"), u"160");
    EXPECT_EQ(TextUnits(*g.Part()), 4) << "rebuilt on the other side";
    g.SetItemText(D::kIdAddress, "4x200");
    g.SetItemText(D::kIdMax, "1000");
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 82);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 60u);
  EXPECT_EQ(lines[10], "0");
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 16, lines.begin() + 23),
            (std::vector<std::string>{"1", "0", "1", "4x", "200", "0", "1000"}));
  EXPECT_EQ(lines[23], "1");
  EXPECT_EQ(lines[27], "1");
  EXPECT_EQ(lines[28], "1");
  EXPECT_EQ(lines[34], "1");
  for (size_t i = 35; i < 60; ++i) EXPECT_EQ(lines[i], "0") << i;

  e_.view->SaveProject();
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  vx::VxUnit* reopened = Placed();
  EXPECT_EQ(Lines(*reopened), lines);
  ASSERT_TRUE(EditSlider(reopened, [&](SliderSheet& s) {
    EXPECT_EQ(s.general.ItemText(D::kIdAddress), "4x200");
    EXPECT_NE(s.scale.ItemCheck(C::kIdSecondSide), 0);
    EXPECT_TRUE(s.scale.IsItemVisible(C::kIdMain));
    ASSERT_NE(s.general.Part(), nullptr);
    EXPECT_EQ(TextUnits(*s.general.Part()), 4) << "the placed scale";
    s.sheet.Click(ui::kIdOk);
    EXPECT_FALSE(s.sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed()), lines);

  AddressConverters converters;
  const compiler::EncodedPart record =
      compiler::EncodePart(82, lines, project::OpenProjectLinkRecords(), 0, 0, converters);
  ASSERT_TRUE(record.Ok()) << record.error;
  EXPECT_EQ(record.record[0], 82);
  EXPECT_EQ(record.record[1], 0);  // up
  EXPECT_EQ(record.record[3], 9) << "the scale's divisions: 3 main intervals of 3";
  EXPECT_EQ(record.record[18], 0x03);  // the maximum 1000
  EXPECT_EQ(record.record[19], 0xE8);
  // Without its scale shown the slider has no divisions.
  std::vector<std::string> plain = lines;
  plain[23] = "0";
  EXPECT_EQ(compiler::EncodePart(82, plain, project::OpenProjectLinkRecords(), 0, 0, converters).record[3], 0);
}

TEST_F(SliderPages, ARefusedRangeOrAddressWritesNothing) {
  vx::VxUnit* part = Insert(53076);
  ASSERT_NE(part, nullptr);
  auto address = [](SliderSheet& s) { s.general.SetItemText(D::kIdAddress, "LW9"); };
  const Refusal<SliderSheet> cases[] = {
      {"minimum above maximum first",
       [](SliderSheet& s) {
         s.general.SetItemText(D::kIdMin, "10");
         s.general.SetItemText(D::kIdMax, "5");
       },
       {"最小值大于最大值!"}},
      {"maximum past the data type", [&](SliderSheet& s) {
         address(s);
         s.general.SetItemText(D::kIdMax, "70000");
       },
       {"请输入一正整数给下列项目：\n\n最大值"}},
      {"empty write address", [](SliderSheet& s) { s.general.SetItemText(D::kIdAddress, ""); }, {"写入地址不能为空"}},
  };
  ExpectRefusals<SliderSheet>(
      *this, part, [this](vx::VxUnit* unit, const std::function<void(SliderSheet&)>& e) { return EditSlider(unit, e); },
      cases);
}

}  // namespace
}  // namespace kv::pages
