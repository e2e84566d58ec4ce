#include "project_doc_support.h"

namespace kv::project::test {

vx::VxUnit* AddNamedUnit(vx::VxSheet& sheet, const std::u16string& name) {
  auto* u = new vx::VxUnit(sheet.Document());
  u->StoreName(name);
  sheet.AppendUnit(u);
  return u;
}

std::unique_ptr<vx::VxDocument> MakeProjectDocument(int sheets, bool borderUnits) {
  auto doc = std::make_unique<vx::VxDocument>(true);
  for (int i = 0; i < sheets; ++i) {
    vx::VxSheet* sheet = doc->AddSheet((u"画面" + std::u16string(1, char16_t(u'0' + i))).c_str());
    if (i == 0 && borderUnits)
      for (const char16_t* name : {u"Lock1", u"Lock2", u"Lock3", u"Lock4"}) AddNamedUnit(*sheet, name);
  }
  return doc;
}

std::unique_ptr<ProjectTables> NewTables() { return std::make_unique<ProjectTables>(); }

std::unique_ptr<ProjectTables> SampleTables(int screens) {
  auto t = NewTables();
  for (int i = 0; i < screens; ++i) {
    ScreenTableEntry& e = t->screens[size_t(i)];
    e = {i % 3, 16777215 - i, 2, 255, 65280, "\xB1\xB3\xBE\xB0" + std::to_string(i) + ".bmp",
         1, 0, i % 2, 801, 481, 1, 7, 10 + i, 20 + i, 1, 0, "Main Screen " + std::to_string(i)};
  }
  SystemSettings& s = t->system;
  s.panelModel = 17;
  s.displayMode = 1;
  s.screenWidth = 481;
  s.screenHeight = 801;
  s.startScreen = 2;
  s.screenSaverMinutes = 60;
  s.blinkTenths = 50;
  s.panelSetting5 = 10;
  s.panelSetting6 = 5;
  s.alarmSound = 1;
  s.touchSound = 1;
  s.levelPasswords = {1, 22, 333, 4444, 55555, 666666, 7777777, 88888888};
  s.defaultUserLevel = 7;
  s.screenSaverScreenOn = 1;
  s.screenSaverScreen = 3;
  s.loadScreenOn = 1;
  s.loadScreen = 4;
  s.loadScreenSeconds = 9;
  s.compileMode = 1;
  s.customWidth = 1024;
  s.customHeight = 600;
  s.retainHistoryData = 1;
  s.retainHistoryAlarms = 0;
  s.retainInternalRegisters = 1;
  s.showMousePointer = 0;
  s.showLevelLock = 0;
  s.englishKeyboard = 1;
  s.highSpeedLink1 = 1;
  s.highSpeedLink2 = 0;
  s.collectorCount = 1;
  s.recipesEnabled = 1;
  t->access = {1, "up123", 1, 0, 1, "top8"};
  for (int p = 0; p < 2; ++p) {
    LinkSettings& l = t->links[size_t(p)];
    l = {std::to_string(p + 1), p == 0 ? "COM1" : "COM2\xC1\xAC\xBD\xD3", 0, 19 - p, 1 + p, p, 6,
         3, 1, 2, 1, 1, 7 + p, 20, 5, p};
  }
  for (int k = 0; k < kPlcItemCount; ++k) {
    t->hmiStatus[size_t(k)] = {k % 2, {k % 3, 1, 100 - k, std::to_string(100 + k), "LW"}};
    t->plcControl[size_t(k)] = {1 - k % 2, {1, 1, k, std::to_string(k), "D"}};
  }
  t->clock.clockSwitches = {1, 0, 1};
  t->clock.directions = {ClockDirection{1, 2, 1, 60}, ClockDirection{0, 1, 0, 3600}};
  for (int a = 0; a < 4; ++a) t->clock.clockAddresses[size_t(a)] = {2, 1, 5, std::to_string(a * 10), "4x"};
  return t;
}

}  // namespace kv::project::test
