// The scale's sheet through the real main frame and view: a scale inserted with 15012 and
// double-clicked opens "刻度"; its page draws the axis, ticks and labels in the preview,
// checks the fields while they are typed, and OK writes the 20 lines and puts the scale,
// merged into one part, in place of the old one, which reopens on its axis.
#include <gtest/gtest.h>

#include <cmath>

#include <map>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "pages/meters/kedu.h"
#include "pages/meters/meter_pages.h"
#include "parts/property_path.h"

namespace kv::pages {
namespace {

using namespace test;
using K = CKEDU;

class ScalePage : public ::testing::Test, public PageSheets {
 protected:
  ScalePage() { RegisterMeterPages(); }

  bool EditScale(vx::VxUnit* unit, const std::function<void(ui::PropertySheet&, CKEDU&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* page = PageOf<CKEDU>(sheet, 0);
      ASSERT_NE(page, nullptr);
      edit(sheet, *page);
    });
  }
};

int32_t UnitId(const vx::VxUnit& unit) {
  int32_t id = 0;
  unit.get_Id(id);
  return id;
}

// The preview's units by Id: labels 0..18 with their texts, the ticks' tops.
struct Drawn {
  std::vector<std::string> labels;
  std::vector<double> labelTops, mainTicks, minorTicks;
  std::vector<int32_t> minorIds;
  double labelWidth = 0, labelLeft = 0;
  bool axis = false;
};

Drawn DrawnOn(CKEDU& page) {
  Drawn d;
  vx::VxSheet& sheet = *page.Preview().ActiveSheet();
  std::map<int32_t, vx::VxUnit*> byId;
  for (int i = 0; i < sheet.UnitCount(); ++i) byId[UnitId(*sheet.UnitAt(i))] = sheet.UnitAt(i);
  for (const auto& [id, unit] : byId) {
    double top = 0;
    unit->get_Top(top);
    if (id <= 18) {
      d.labels.push_back(Utf16ToUtf8(Property(*unit, u"Text")));
      d.labelTops.push_back(top);
      unit->get_Width(d.labelWidth);
      unit->get_Left(d.labelLeft);
    } else if (id == K::kAxisId) {
      d.axis = true;
    } else if (id >= K::kFirstMinorTickId) {
      d.minorTicks.push_back(top);
      d.minorIds.push_back(id);
    } else {
      d.mainTicks.push_back(top);
    }
  }
  return d;
}

TEST_F(ScalePage, TicksAndLabelsFollowTheFieldsAndAreWrittenAndReopened) {
  vx::VxUnit* part = Insert(15012);
  ASSERT_NE(part, nullptr);
  ASSERT_TRUE(EditScale(part, [&](ui::PropertySheet& sheet, CKEDU& k) {
    EXPECT_EQ(sheet.Caption(), "刻度");
    // The placed template has the axis of its kind's default look, inside the part (the
    // preview shows it 10 from the top and 40 high): four ticks of 0 to 100 along it.
    const double top = k.AxisTop(), height = k.AxisHeight();
    EXPECT_GE(top, 10);
    EXPECT_GT(height, 0);
    EXPECT_LE(top + height, 50);
    auto along = [&](std::initializer_list<double> steps, double shift = 0) {
      std::vector<double> at;
      for (double step : steps) at.push_back(top + step * height + shift);
      return at;
    };
    auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
      if (got.size() != want.size()) return false;
      for (size_t i = 0; i < got.size(); ++i)
        if (std::abs(got[i] - want[i]) > 1e-9) return false;
      return true;
    };
    Drawn d = DrawnOn(k);
    EXPECT_TRUE(d.axis);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"100", "67", "33", "0"}));
    EXPECT_TRUE(near(d.mainTicks, along({0, 1.0 / 3, 2.0 / 3, 1}))) << ::testing::PrintToString(d.mainTicks);
    EXPECT_TRUE(near(d.labelTops, along({0, 1.0 / 3, 2.0 / 3, 1}, -6))) << ::testing::PrintToString(d.labelTops);
    EXPECT_DOUBLE_EQ(d.labelLeft, k.AxisLeft() + 35);
    EXPECT_TRUE(d.minorTicks.empty());
    k.SetItemText(K::kIdMain, "3");
    k.SetItemText(K::kIdMinor, "2");
    k.SetItemSel(K::kIdDecimals, 2);
    k.SendCommand(K::kIdDecimals, ui::Notify::SelChange);
    k.SetItemSel(K::kIdFontSize, 23);
    k.SendCommand(K::kIdFontSize, ui::Notify::SelChange);
    d = DrawnOn(k);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"100.00", "50.00", "0.00"}));
    EXPECT_TRUE(near(d.minorTicks, along({1.0 / 6, 2.0 / 6, 4.0 / 6, 5.0 / 6}))) << ::testing::PrintToString(d.minorTicks);
    EXPECT_EQ(d.minorIds, (std::vector<int32_t>{5000, 5001, 5002, 5003}));
    EXPECT_DOUBLE_EQ(d.labelWidth, 3 * 31 / 1.6 + 40);
    // A number still being typed changes nothing and is stored as it stands.
    k.SetItemText(K::kIdMin, "12.");
    EXPECT_EQ(DrawnOn(k).labels.back(), "0.00");
    // Without the axis its units and fields are hidden.
    k.Click(K::kIdShowAxis);
    EXPECT_FALSE(k.IsItemVisible(K::kIdMain));
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_NE(placed, part);
  EXPECT_EQ(IdOf(*placed), 5);
  EXPECT_NE(parts::FindUnitByPath(*placed, "LL0"), nullptr);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10),
            (std::vector<std::string>{"0", "0", "0", "3", "2", "1", "23", "2", "12.", "100"}));
  for (size_t i = 10; i < 20; ++i) EXPECT_EQ(lines[i], "0") << i;

  ASSERT_TRUE(EditScale(placed, [&](ui::PropertySheet& sheet, CKEDU& k) {
    EXPECT_EQ(k.ItemText(K::kIdMain), "3");
    EXPECT_EQ(k.ItemCheck(K::kIdShowAxis), 0);
    const Drawn d = DrawnOn(k);
    EXPECT_TRUE(d.axis);
    EXPECT_EQ(d.labels, (std::vector<std::string>{"100.00", "56.00", "12.00"}));
    EXPECT_EQ(d.minorIds.size(), 4u);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed()), lines);
}

TEST_F(ScalePage, FieldsAreCheckedAsTheyAreTyped) {
  vx::VxUnit* part = Insert(15012);
  ASSERT_NE(part, nullptr);
  const struct {
    const char* name;
    std::vector<std::pair<int, const char*>> typed;
    std::vector<std::string> messages;
    int field;
    const char* left;
  } cases[] = {
      {"one main tick", {{K::kIdMain, "1"}}, {"请输入一介于2和18之间的整数：\n\n主刻度数"}, K::kIdMain, "4"},
      {"nineteen main ticks", {{K::kIdMain, "19"}}, {"请输入一介于2和18之间的整数：\n\n主刻度数"}, K::kIdMain, "4"},
      {"six minor ticks", {{K::kIdMinor, "6"}}, {"请输入一介于0和5之间的整数：\n\n次刻度数"}, K::kIdMinor, "0"},
      {"a lone minus", {{K::kIdMin, "-"}}, {"请输入一个正确的数：\n\n最小值"}, K::kIdMin, "0"},
      {"minimum above maximum", {{K::kIdMin, "200"}}, {"最小值大于最大值：\n\n最小值"}, K::kIdMin, "0"},
      {"maximum below minimum", {{K::kIdMax, "-5"}}, {"最大值小于最小值：\n\n最大值"}, K::kIdMax, "100"},
      {"equal range", {{K::kIdMin, "100"}}, {}, K::kIdMin, "100"},
      // The reset "0" is above the negative maximum: refused once, not for ever.
      {"reset refused again",
       {{K::kIdMin, "-20"}, {K::kIdMax, "-10"}, {K::kIdMin, "x"}},
       {"请输入一个正确的数：\n\n最小值"},
       K::kIdMin,
       "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t seen = 0;
    std::string left;
    ASSERT_TRUE(EditScale(part, [&](ui::PropertySheet&, CKEDU& k) {
      seen = MessageCount();
      for (const auto& [field, text] : c.typed) k.SetItemText(field, text);
      left = k.ItemText(c.field);
    }));
    EXPECT_EQ(MessagesFrom(seen), c.messages);
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace kv::pages
