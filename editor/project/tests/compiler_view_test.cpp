// The compiler's view filled from the project tables: every field from its table.
#include "project/compiler_view.h"

#include <gtest/gtest.h>

#include "project_doc_support.h"

namespace kv::project {
namespace {

TEST(CompilerView, FromTheTables) {
  auto t = test::SampleTables(3);
  t->system.projectPath = "/p/a.qvhmi";
  t->globalMacros.entries[0] = {1, 7};
  t->globalMacros.entries[1] = {4, 2};
  t->globalMacros.count = 2;
  t->initMacros.count = 99;  // more than the list holds: only its entries
  compiler::ProjectView view;
  view.screenTable.screens.resize(9);
  FillCompilerView(*t, 2, 31, view);

  ASSERT_EQ(view.screenTable.screens.size(), 2u);
  const compiler::ScreenEntry& s1 = view.screenTable.screens[1];
  const ScreenTableEntry& e1 = t->screens[1];
  EXPECT_EQ(s1.backColor, uint32_t(e1.backColor));
  EXPECT_EQ(s1.pageKind, e1.pageKind);
  EXPECT_EQ(s1.width, 801);
  EXPECT_EQ(s1.x, e1.posX);
  EXPECT_EQ(s1.y, e1.posY);
  EXPECT_TRUE(s1.titleBar);
  EXPECT_FALSE(s1.closeButton);
  EXPECT_EQ(s1.title, e1.title);
  EXPECT_EQ(view.screenTable.panelWidth, 481);
  EXPECT_EQ(view.screenTable.panelHeight, 801);

  const compiler::SystemSettings& v = view.systemSettings;
  EXPECT_EQ(v.panelType, 31);
  EXPECT_EQ(v.displayMode, 1);
  EXPECT_EQ(v.blinkPeriod, 50);
  EXPECT_EQ(v.screenSaverMinutes, 60);
  EXPECT_EQ(v.passwords[7], 88888888u);
  EXPECT_EQ(v.defaultUserLevel, 7);
  EXPECT_EQ(v.loadTimeIndex, 9);
  EXPECT_TRUE(v.keepHistoryData);
  EXPECT_FALSE(v.keepHistoryAlarms);
  EXPECT_FALSE(v.showMousePointer);
  EXPECT_EQ(v.keyboardLanguage, 1);
  EXPECT_TRUE(v.com1HighSpeed);
  EXPECT_TRUE(v.topPasswordOn);
  EXPECT_EQ(v.topPassword, "top8");
  EXPECT_FALSE(v.uploadOn);
  EXPECT_TRUE(v.authorityOperationOn);
  EXPECT_TRUE(v.normalCompileMode);

  EXPECT_EQ(view.linkSettings[0].plcFamily, 19);
  EXPECT_EQ(view.linkSettings[1].plcStation, 8);
  EXPECT_EQ(view.panelStatusSettings[9].address.station, 91);
  EXPECT_EQ(view.plcControlSettings[2].address.type, "D");
  EXPECT_EQ(view.clockSettings.writeToPlc, 1);
  EXPECT_EQ(view.clockSettings.downloadClock, 1);
  EXPECT_EQ(view.clockSettings.sync.intervalSeconds, 3600);
  EXPECT_EQ(view.clockSettings.write.trigger.number, "10");
  EXPECT_EQ(view.clockSettings.sync.data.number, "20");
  ASSERT_EQ(view.globalMacroList.size(), 2u);
  EXPECT_EQ(view.globalMacroList[1].gridRow, 4);
  EXPECT_EQ(view.globalMacroList[1].macroIndex, 2);
  EXPECT_EQ(view.initMacroList.size(), 16u);
  EXPECT_EQ(view.projectPath, "/p/a.qvhmi");
}

}  // namespace
}  // namespace kv::project
