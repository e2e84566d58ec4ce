// The panel model table: names by hardware code, the model check, the file names.
#include "transfer/panel_models.h"

#include <gtest/gtest.h>

namespace kv::transfer {
namespace {

// Builds the expected text from the table's own display names, with a space after each one. The
// cases below therefore check which rows are chosen and in what order, not how the names are
// spelled.
std::string Names(int code, std::initializer_list<int> rows) {
  std::string text = "[" + std::to_string(code) + "] ";
  for (int r : rows) text += ModelDisplayName(r) + " ";
  return text;
}

// A code lists the rows that carry it as 3A or 5A code, in ascending order, so 7 and 57 give the
// same five. Code 0 marks an absent code and must match no row here, although many rows hold it;
// codes that no row holds also leave just the bracketed prefix.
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
  // One name is written out in full, because the expectations above would follow a change of the
  // display names.
  EXPECT_EQ(ModelDisplayName(7), "QM08(480*272  4.3')");
}

// A code is accepted when it equals the model's index or either listed code. An absent code is
// stored as 0 and compared like the others, so code 0 passes for model 17 with codes {3, 0} but
// not for model 7 with {7, 57}. The range check comes first: 64 against 64 is refused although the
// numbers are equal.
TEST(PanelModels, ModelCheckTakesTheIndexOrEitherCode) {
  struct Case {
    const char* name;
    int model, code;
    bool accepted;
  } cases[] = {
      {"3A panel of the model", 7, 7, true},
      {"5A panel of the model", 7, 57, true},
      {"panel of a model sharing the codes", 12, 7, true},
      {"code equal to the project's index only", 30, 30, true},
      {"code of another model", 7, 3, false},
      {"code 0 for a model without codes", 0, 0, true},
      {"code 0 for a model without a 5A code", 17, 0, true},
      {"code 0 for a model with both codes", 7, 0, false},
      {"row past the defined models holds codes 0", 41, 0, true},
      {"index past the code columns", 64, 64, false},
      {"negative index", -1, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPanelOfModel(c.model, c.code, PanelModelMatch::kIndexOrListedCodes), c.accepted) << c.name;
}

// Every model row with the codes 0, M, its 3A code, its 5A code and another model's code.
// The codes are written out here as the model table gives them, not read from it.
TEST(PanelModels, ModelCheckOverEveryRow) {
  // Each pair is {3A code, 5A code}, 0 meaning none, and its position is the model index. Too many
  // pairs would not compile, but missing ones would silently become {0, 0}, so a new model needs
  // its pair added here.
  constexpr int kCodes[kPanelModelCount][2] = {
      {0, 0},    {0, 0},   {2, 52},  {3, 53},   {0, 0},    {0, 0},  {0, 0},   {7, 57},  {0, 82},
      {0, 0},    {10, 64}, {0, 0},   {7, 57},   {7, 57},   {7, 57}, {0, 0},   {7, 57},  {3, 0},
      {8, 58},   {30, 80}, {31, 81}, {31, 81},  {33, 83},  {35, 85}, {36, 84}, {51, 101}, {251, 0},
      {60, 0},   {50, 0},  {13, 0},  {0, 62},   {15, 0},   {110, 0}, {111, 0}, {112, 0},  {113, 0},
      {112, 0},  {114, 0}, {116, 0}, {115, 0},  {117, 0},
  };
  for (int m = 0; m < kPanelModelCount; ++m) {
    SCOPED_TRACE(ModelDisplayName(m));
    const int code3A = kCodes[m][0], code5A = kCodes[m][1];
    EXPECT_EQ(HardwareCode3A(m), code3A);
    EXPECT_EQ(HardwareCode5A(m), code5A);
    // Row 0 is named separately because there code 0 equals the index itself; in the other rows
    // code 0 passes only through an absent code.
    EXPECT_EQ(IsPanelOfModel(m, 0, PanelModelMatch::kIndexOrListedCodes), m == 0 || code3A == 0 || code5A == 0);
    EXPECT_TRUE(IsPanelOfModel(m, m, PanelModelMatch::kIndexOrListedCodes));
    EXPECT_TRUE(IsPanelOfModel(m, code3A, PanelModelMatch::kIndexOrListedCodes));
    EXPECT_TRUE(IsPanelOfModel(m, code5A, PanelModelMatch::kIndexOrListedCodes));
    int other = 0;
    // Finds a code this row must refuse, so the row's index is excluded along with its two codes.
    // The outer loop stops after the first row that offers one, and the later code of that row
    // wins: for model 0 this is 52, from the pair {2, 52}.
    for (int r = 0; r < kPanelModelCount && other == 0; ++r)
      for (int code : kCodes[r])
        if (code != 0 && code != m && code != code3A && code != code5A) other = code;
    ASSERT_NE(other, 0);
    EXPECT_FALSE(IsPanelOfModel(m, other, PanelModelMatch::kIndexOrListedCodes)) << "code " << other;
    // The batch program takes the model's index alone.
    EXPECT_TRUE(IsPanelOfModel(m, m, PanelModelMatch::kIndexOnly));
    // The expectation is `code == m` and not plain false because some codes coincide with the
    // index, as in row 2, whose 3A code is 2.
    for (int code : {0, code3A, code5A, other})
      EXPECT_EQ(IsPanelOfModel(m, code, PanelModelMatch::kIndexOnly), code == m) << "code " << code;
  }
}

// An empty string means that the row has no such file. Archive and download names are separate
// lookups: row 18 archives as QVRamQM19.dat but downloads QVRamQM109.dat, row 0 has an archive
// without a download, and row 31 the reverse.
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
  // The code columns are longer than the list of models. These spare rows can be looked up, and
  // have to give an empty name and zero codes.
  for (int row = kPanelModelCount; row < kHardwareCodeRows; ++row) {
    EXPECT_EQ(ModelDisplayName(row), "");
    EXPECT_EQ(HardwareCode3A(row) + HardwareCode5A(row), 0);
  }
  EXPECT_TRUE(IsColourTextPanel(210));
  EXPECT_FALSE(IsColourTextPanel(7));
}

}  // namespace
}  // namespace kv::transfer

namespace kv::transfer {
namespace {

// The dialog order differs from the model index in the first 14 positions, for example position 5
// is model 11; position 40 maps to itself.
TEST(PanelModels, ListOrderAndItsInverse) {
  const int expected[] = {9, 0, 1, 10, 2, 11, 3, 4, 5, 6, 7, 8, 12, 13};
  for (int position = 0; position < int(std::size(expected)); ++position)
    EXPECT_EQ(ModelIndexFromListPosition(position), expected[position]) << position;
  EXPECT_EQ(ModelIndexFromListPosition(5), 11);
  EXPECT_EQ(ModelIndexFromListPosition(40), 40);
  // Going there and back for each position also proves that no two positions share a model.
  for (int position = 0; position < kPanelModelCount; ++position)
    EXPECT_EQ(ListPositionFromModelIndex(ModelIndexFromListPosition(position)), position) << position;
  // Both directions answer -1 outside the table, including 41, the first value past the last
  // model.
  for (int outside : {-3, -1, 41, 99}) {
    EXPECT_EQ(ModelIndexFromListPosition(outside), -1) << outside;
    EXPECT_EQ(ListPositionFromModelIndex(outside), -1) << outside;
  }
}

// Width and height are one more than the nominal pixels, so 320 x 234 gives 321 x 235. Mode 1
// exchanges the two: model 3 changes from 801 x 481 to 481 x 801.
TEST(PanelModels, PageSizesAndVerticalMode) {
  struct Case {
    const char* name;
    int model, mode, width, height;
  } cases[] = {
      {"largest", 37, 0, 1025, 769},       {"320 x 234", 6, 0, 321, 235},
      {"vertical exchanges", 3, 1, 481, 801}, {"horizontal", 3, 0, 801, 481},
      {"model 11 by its name", 11, 0, 801, 601}, {"the simulator's model", 40, 0, 321, 241},
      {"480 x 320", 18, 0, 481, 321},       {"the name is wrong", 5, 0, 801, 601},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ASSERT_TRUE(PanelPageSize(c.model, c.mode, &w, &h)) << c.name;
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
  }
  // The 7 is a marker: a refused model must leave the caller's value as it was.
  int w = 7, h = 7;
  EXPECT_FALSE(PanelPageSize(41, 0, &w, &h));
  EXPECT_EQ(w, 7);
  // Runs from -1 up to and including the count, so an index just outside either end is covered and
  // must be refused.
  for (int model = -1; model <= kPanelModelCount; ++model)
    EXPECT_EQ(VerticalModeAllowed(model), model == 3 || model == 7 || model == 8 || model == 10) << model;
}

TEST(PanelModels, DatasheetTexts) {
  for (int model : {7, 12, 13, 14, 25, 26, 28}) {
    // Has to stop the test on null, since the next check dereferences the pointer.
    ASSERT_NE(ModelDatasheetOf(model), nullptr) << model;
    EXPECT_STREQ(ModelDatasheetOf(model)->size, "4.3 inch") << model;
  }
  ASSERT_NE(ModelDatasheetOf(16), nullptr);
  EXPECT_STREQ(ModelDatasheetOf(16)->size, "5 inch");
  for (int model : {11, 31, 35, 39, -1, 41}) EXPECT_EQ(ModelDatasheetOf(model), nullptr) << model;
  const ModelDatasheet* s = ModelDatasheetOf(6);
  EXPECT_STREQ(s->resolution, "320x240 Pixels (VGA)");
  EXPECT_STREQ(s->com2, "None");
  EXPECT_STREQ(s->usb, "2 Ports B-type/A-Type");
  EXPECT_EQ(s->largestScreens, 120);
  EXPECT_STREQ(s->colour, "262,144 Colors TFT LCD");
  EXPECT_STREQ(s->power, "DC24V(+/-15%)");
  // Compares pointers, not contents: both models must share one datasheet entry.
  EXPECT_EQ(ModelDatasheetOf(3), ModelDatasheetOf(27));
  EXPECT_STREQ(ModelDatasheetOf(40)->size, "模拟器自定义尺寸");
  EXPECT_EQ(ModelDatasheetOf(40)->largestScreens, 500);
}

}  // namespace
}  // namespace kv::transfer
