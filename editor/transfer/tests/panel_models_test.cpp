// The panel model table: names by hardware code, the model check, the file names.
#include "transfer/panel_models.h"

#include <gtest/gtest.h>

namespace kv::transfer {
namespace {

std::string Names(int code, std::initializer_list<int> rows) {
  std::string text = "[" + std::to_string(code) + "] ";
  for (int r : rows) text += ModelDisplayName(r) + " ";
  return text;
}

TEST(PanelModels, NamesForHardwareCode) {
  struct Case {
    int code;
    std::string expected;
  } cases[] = {
      {7, Names(7, {7, 12, 13, 14, 16})},  {57, Names(57, {7, 12, 13, 14, 16})},
      {112, Names(112, {34, 36})},         {31, Names(31, {20, 21})},
      {81, Names(81, {20, 21})},           {0, "[0] "},
      {200, "[200] "},                     {230, "[230] "},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelNameForHardwareCode(c.code), c.expected) << c.code;
  EXPECT_EQ(ModelDisplayName(7), "QM08(480*272  4.3')");
}

TEST(PanelModels, ModelCheckComparesCodesWithCodes) {
  struct Case {
    const char* name;
    int model, code;
    bool accepted;
  } cases[] = {
      {"3A panel of the model", 7, 7, true},
      {"5A panel of the model", 7, 57, true},
      {"panel of a model sharing the codes", 12, 7, true},
      {"code equal to the project's index only", 30, 30, false},
      {"code of another model", 7, 3, false},
      {"no code for a model without codes", 0, 0, false},
      {"code 0 for a model without a 5A code", 17, 0, false},
      {"index outside the table", 41, 0, false},
      {"negative index", -1, 7, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPanelOfModel(c.model, c.code), c.accepted) << c.name;
}

TEST(PanelModels, FileNamesOfEveryRow) {
  struct Case {
    int row;
    const char *source3A, *archive3A, *download3A, *source5A, *archive5A;
  } cases[] = {
      {2, "zikuQM83.dat", "QVRamQM60.dat", "QVRamQM60.dat", "zikuQM835a.dat", "QVRamQM605A.dat"},
      {10, "zikuQM75.dat", "QVRamQM11.dat", "QVRamQM11.dat", "zikuQM755a.dat", "QVRamQM1105A.dat"},
      {18, "zikuQM73.dat", "QVRamQM19.dat", "QVRamQM109.dat", "zikuQM735a.dat", "QVRamQM1095A.dat"},
      {20, "zikuQM71.dat", "QVRamQM100.dat", "QVRamQM100.dat", "zikuQM108_5A.dat", "QVRamQM1005A.dat"},
      {0, "zikuQM85.dat", "QVRamQM01.dat", "", "", ""},
      {30, "", "QVRamQM93.dat", "", "zikuQM1075a.dat", "QVRamQM935A.dat"},
      {31, "", "", "QVRamQM111.dat", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Source3AName(c.row), c.source3A);
    EXPECT_EQ(Archive3AName(c.row), c.archive3A);
    EXPECT_EQ(Download3AName(c.row), c.download3A);
    EXPECT_EQ(Source5AName(c.row), c.source5A);
    EXPECT_EQ(Archive5AName(c.row), c.archive5A);
  }
  // Every defined row has a name; rows beyond it have neither name nor codes.
  for (int row = 0; row < kPanelModelCount; ++row) EXPECT_FALSE(ModelDisplayName(row).empty()) << row;
  for (int row = kPanelModelCount; row < kHardwareCodeRows; ++row) {
    EXPECT_EQ(ModelDisplayName(row), "");
    EXPECT_EQ(HardwareCode3A(row) + HardwareCode5A(row), 0);
  }
  EXPECT_TRUE(IsColourTextPanel(210));
  EXPECT_FALSE(IsColourTextPanel(7));
}

}  // namespace
}  // namespace kv::transfer
