// The tool box of independent groups: several open at once, clicks select and report
// their item.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QToolButton>

#include <set>

#include "platform/ui/task_panel.h"

namespace kv::ui {
namespace {

TEST(TaskPanel, GroupsOpenAndCloseEachOnItsOwnAndClicksReportTheirItem) {
  TaskPanel panel;
  std::vector<int> clicked;
  panel.onItemClicked = [&](const TaskPanel::Item& item) { clicked.push_back(item.data); };
  EXPECT_EQ(panel.AddGroup("基本图形", {{15001, "直线", "绘制直线", 51}, {15002, "折线", "折线", 52}}), 0);
  EXPECT_EQ(panel.AddGroup("标准控件", {{53042, "位按钮", "新建立位按钮", 1}}), 1);
  panel.show();
  EXPECT_TRUE(panel.IsExpanded(0));
  EXPECT_TRUE(panel.IsExpanded(1));  // both at once
  panel.SetExpanded(0, false);
  EXPECT_FALSE(panel.IsExpanded(0));
  EXPECT_TRUE(panel.IsExpanded(1));
  EXPECT_FALSE(panel.ItemButton(15001)->isVisible());
  EXPECT_TRUE(panel.ItemButton(53042)->isVisible());
  EXPECT_EQ(panel.ItemButton(15002)->text(), QStringLiteral("折线"));
  EXPECT_EQ(panel.ItemButton(53042)->toolTip(), QStringLiteral("新建立位按钮"));
  EXPECT_EQ(panel.SelectedItem(), 0);
  panel.ItemButton(53042)->click();
  EXPECT_EQ(panel.SelectedItem(), 53042);
  panel.ItemButton(15002)->click();
  EXPECT_EQ(clicked, (std::vector<int>{1, 52}));
  // One item of the whole panel is selected; a second click keeps it selected.
  EXPECT_EQ(panel.SelectedItem(), 15002);
  EXPECT_FALSE(panel.ItemButton(53042)->isChecked());
  panel.ItemButton(15002)->click();
  EXPECT_EQ(panel.SelectedItem(), 15002);
  panel.SelectItem(0);
  EXPECT_EQ(panel.SelectedItem(), 0);
  panel.SelectItem(53042);
  EXPECT_EQ(panel.SelectedItem(), 53042);
  panel.SelectItem(4242);
  EXPECT_EQ(panel.SelectedItem(), 0);
  EXPECT_EQ(panel.ItemButton(4242), nullptr);
  panel.Clear();
  EXPECT_EQ(panel.GroupCount(), 0);
  EXPECT_EQ(panel.ItemButton(15001), nullptr);
  EXPECT_TRUE(panel.GroupItems(0).empty());
  EXPECT_EQ(panel.SelectedItem(), 0);
}

}  // namespace
}  // namespace kv::ui

namespace kv::ui {
namespace {

// A caption wider than the column widens every column of its group: no caption is cut.
TEST(TaskPanel, ALongCaptionWidensTheColumnsOfItsGroup) {
  TaskPanel panel;
  panel.AddGroup("标准控件", {{53068, "仪表", "仪表", 19}, {53069, "历史数据显示器", "历史数据显示器", 77}});
  panel.show();
  QToolButton* longest = panel.ItemButton(53069);
  QToolButton* shortest = panel.ItemButton(53068);
  EXPECT_GE(longest->width(), longest->fontMetrics().horizontalAdvance(longest->text()));
  EXPECT_GE(longest->width(), 70);
  EXPECT_EQ(shortest->width(), longest->width()) << "one width for the group's columns";
}

// The columns follow the panel's width: as many as it holds whole (at least one, however
// narrow the panel); each item shows its icon.
TEST(TaskPanel, TheColumnsAreAsManyAsThePanelsWidthHolds) {
  TaskPanel panel;
  QPixmap picture(35, 35);
  picture.fill(Qt::red);
  std::vector<TaskPanel::Item> items;
  for (int i = 0; i < 6; ++i) items.push_back({100 + i, "历史数据显示器", "", i, QIcon(picture)});
  panel.AddGroup("标准控件", items);
  panel.show();
  const int column = panel.ItemButton(100)->width();
  for (const auto& [width, columns] :
       std::vector<std::pair<int, int>>{{column * 3 + 40, 3}, {column * 2 + 30, 2}, {column * 3 + 40, 3}, {column / 2, 1}}) {
    panel.resize(width, 600);
    QApplication::processEvents();
    std::set<int> lefts;
    for (int i = 0; i < 6; ++i) {
      QToolButton* b = panel.ItemButton(100 + i);
      const int left = b->mapTo(panel.viewport(), QPoint(0, 0)).x();
      lefts.insert(left);
      if (columns > 1) {
        EXPECT_LE(left + b->width(), panel.viewport()->width()) << width;
      }
    }
    EXPECT_EQ(int(lefts.size()), columns) << width;
  }
  EXPECT_FALSE(panel.ItemButton(100)->icon().isNull());
}

}  // namespace
}  // namespace kv::ui
