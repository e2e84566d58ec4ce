// The recipe's CSV file: the bytes of an export, what a spreadsheet saves back, texts a
// spreadsheet would run, and the files an import refuses.
#include <gtest/gtest.h>

#include "common/gbk.h"
#include "project/recipe_csv.h"

namespace kv::project {
namespace {

// Expected texts stand in the source as UTF-8, while the CSV functions under test work on GBK
// bytes, so each Chinese literal has to pass through here before it is compared or parsed.
std::string G(const char* utf8) { return gbk::FromUtf8(utf8); }

// 配方0: length 2, count 1, RECIPE1 holding 5 and 7, written to RWI10, same address.
RecipeCsv Example() {
  RecipeCsv c;
  c.name = G("配方0");
  c.length = 2;
  c.count = 1;
  c.writeToPlc = true;
  c.sameAddress = true;
  // Link 0 gives no prefix, so the exported line reads "RWI 10"; the reader drops the space again
  // and returns "RWI10".
  c.writeAddress = c.readAddress = RecipeCsvAddress(0, "RWI", "10");
  c.names = {"RECIPE1"};
  // The outer index is the item, the inner one the recipe: two rows of one cell match length 2 and
  // count 1. Swapping them would give one item in two recipes.
  c.cells = {{"5"}, {"7"}};
  return c;
}

// Line ends are mixed on purpose: the header and the names row end in LF, the value rows in CR LF,
// and names and values keep a trailing comma. The export is compared byte for byte, so an editor
// or formatter must not even these out.
const char* const kExampleFile =
    "配方名称:配方0\n描述:\n配方长度:2\n配方总数:1\n数据类别:16位正整数\n是否写配方到PLC:是\n"
    "写出地址:RWI 10\n是否从PLC读取配方:否\n读取地址与写入地址是否相同:是\n读取地址:RWI 10\n"
    "RECIPE1,\n5,\r\n7,\r\n";

TEST(RecipeCsv, AnExportIsTheFilesLinesAndReadsBack) {
  const std::string bytes = WriteRecipeCsv(Example());
  EXPECT_EQ(bytes, G(kExampleFile));
  RecipeCsv back;
  ASSERT_EQ(ReadRecipeCsv(bytes, &back), RecipeCsvRead::kOk);
  EXPECT_EQ(back.name, G("配方0"));
  EXPECT_EQ(back.length, 2);
  EXPECT_EQ(back.count, 1);
  EXPECT_TRUE(back.writeToPlc && back.sameAddress && !back.readFromPlc);
  EXPECT_EQ(back.writeAddress, "RWI10") << "as the address field takes it";
  EXPECT_EQ(back.names, std::vector<std::string>{"RECIPE1"});
  EXPECT_EQ(back.cells, (std::vector<std::vector<std::string>>{{"5"}, {"7"}}));
  // A link above 0 goes in front with a slash, here "2/"; link 3 is already out of range and
  // yields an empty text.
  EXPECT_EQ(RecipeCsvAddress(2, "4x", "100"), "2/4x 100");
  EXPECT_EQ(RecipeCsvAddress(3, "4x", "100"), "");
}

TEST(RecipeCsv, WhatASpreadsheetSavesBackReadsTheSame) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> names;
  };
  // Both files must give the same cells and address, and only the names differ. In the second, the
  // names row splits into A, x and B, and with a recipe count of 2 the first two are taken, so B
  // is lost while the values stay in place.
  const Case cases[] = {
      {"CR LF everywhere, padded headers, no trailing commas",
       "配方名称:配方0,,\r\n描述:,,\r\n配方长度:2,,\r\n配方总数:2,,\r\n数据类别:16位正整数,,\r\n"
       "是否写配方到PLC:是,,\r\n写出地址:2/D  100,,\r\n是否从PLC读取配方:否,,\r\n"
       "读取地址与写入地址是否相同:是,,\r\n读取地址:,,\r\nA,B\r\n5,6\r\n7,8\r\n,,\r\n",
       {"A", "B"}},
      {"a name with a comma shifts the names after it",
       "配方名称:x\n描述:\n配方长度:2\n配方总数:2\n数据类别:16位正整数\n是否写配方到PLC:是\n写出地址:2/D  100\n"
       "是否从PLC读取配方:否\n读取地址与写入地址是否相同:是\n读取地址:\nA,x,B,\n5,6,\r\n7,8,\r\n",
       {"A", "x"}},
  };
  for (const Case& c : cases) {
    RecipeCsv r;
    ASSERT_EQ(ReadRecipeCsv(G(c.file), &r), RecipeCsvRead::kOk) << c.name;
    EXPECT_EQ(r.names, c.names) << c.name;
    EXPECT_EQ(r.cells, (std::vector<std::vector<std::string>>{{"5", "6"}, {"7", "8"}})) << c.name;
    EXPECT_EQ(r.writeAddress, "2/D100") << c.name;
    // The file says both addresses are the same yet leaves the read address blank; the reader
    // keeps that blank and does not copy the write address.
    EXPECT_EQ(r.readAddress, "") << c.name;
  }
}

TEST(RecipeCsv, TextsASpreadsheetWouldRunStayText) {
  RecipeCsv c = Example();
  // Type 2 is signed 16-bit, which the cells -5 and -1 need: under the example's unsigned type the
  // import would refuse them.
  c.dataType = 2;
  c.count = 4;
  c.name = "=1+1";
  c.names = {"=HYPERLINK(\"x\")", "+SUM(A1)", "@cmd", "-x"};
  c.cells = {{"-5", "5", "1", "2"}, {"-1", "0", "3", "4"}};
  const std::string bytes = WriteRecipeCsv(c);
  EXPECT_NE(bytes.find(G("配方名称:=1+1\n")), std::string::npos) << "inside the key's cell";
  EXPECT_NE(bytes.find("'=HYPERLINK(\"x\"),'+SUM(A1),'@cmd,'-x,\n"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("\n-5,5,1,2,\r\n-1,0,3,4,\r\n"), std::string::npos) << "numbers stay numbers";
  // A leading sign alone does not earn a quote: "-1.5" and "+5" are numbers and stay bare, whereas
  // "-x" above gets one.
  EXPECT_EQ(GuardCsvCell("-1.5"), "-1.5");
  EXPECT_EQ(GuardCsvCell("+5"), "+5");
  c.description = "a,=cmd";
  EXPECT_NE(WriteRecipeCsv(c).find(G("描述:a,'=cmd\n")), std::string::npos) << "a comma starts a cell";
  RecipeCsv back;
  ASSERT_EQ(ReadRecipeCsv(bytes, &back), RecipeCsvRead::kOk);
  // The names come back without the quote the export put in front, so a round trip does not change
  // them.
  EXPECT_EQ(back.names, c.names);
  EXPECT_EQ(back.name, "=1+1");
  EXPECT_EQ(GuardCsvCell("\tx"), "'\tx");
  EXPECT_EQ(GuardCsvCell("'=x"), "'=x") << "a quote first is no formula";
}

TEST(RecipeCsv, FilesOfTheWrongShapeAreRefusedWhole) {
  const std::string good = G(kExampleFile);
  // Swaps the first occurrence only, and the searched text must be in the example, or
  // std::string::replace throws on npos. With raw set, the new bytes skip the GBK conversion,
  // which the case with invalid bytes depends on.
  auto replaced = [&](const char* from, const char* to, bool raw = false) {
    std::string s = good;
    const std::string f = G(from);
    s.replace(s.find(f), f.size(), raw ? std::string(to) : G(to));
    return s;
  };
  std::string longFile = good;
  for (int i = 0; i < 100000; ++i) longFile += "1,\r\n";
  struct Case {
    const char* name;
    std::string file;
    RecipeCsvRead result;
  };
  // kBroken stands for a wrong shape: keys, number of rows or cells, encoding. kBadValue stands
  // for a line in its place whose content cannot be taken. So "5,6," in a one-recipe file is
  // broken, while an empty cell is a bad value.
  const Case cases[] = {
      {"a header key changed", replaced("描述:", "说明:"), RecipeCsvRead::kBroken},
      {"a header line missing", replaced("描述:\n", ""), RecipeCsvRead::kBroken},
      {"a data type of its own", replaced("16位正整数", "整数"), RecipeCsvRead::kBadValue},
      {"yes or no otherwise", replaced("PLC:是", "PLC:对"), RecipeCsvRead::kBadValue},
      {"an address without its space", replaced("写出地址:RWI 10", "写出地址:RWI10"), RecipeCsvRead::kBadValue},
      {"length 0", replaced("配方长度:2", "配方长度:0"), RecipeCsvRead::kBadValue},
      {"length no number", replaced("配方长度:2", "配方长度:2x"), RecipeCsvRead::kBadValue},
      {"recipe counts 9999", replaced("配方总数:1", "配方总数:9999"), RecipeCsvRead::kBadValue},
      {"a row with a second value", replaced("5,\r\n", "5,6,\r\n"), RecipeCsvRead::kBroken},
      {"a row without its value", replaced("5,\r\n", ",\r\n"), RecipeCsvRead::kBadValue},
      {"no number", replaced("5,\r\n", "five,\r\n"), RecipeCsvRead::kBadValue},
      {"past its type", replaced("5,\r\n", "70000,\r\n"), RecipeCsvRead::kBadValue},
      {"negative for an unsigned type", replaced("5,\r\n", "-5,\r\n"), RecipeCsvRead::kBadValue},
      {"the file ends before its rows", replaced("7,\r\n", ""), RecipeCsvRead::kBroken},
      {"100,000 rows more than it has", longFile, RecipeCsvRead::kBroken},
      {"bytes that are no GBK", replaced("RECIPE1", "RECIPE\x81\x20", true), RecipeCsvRead::kBroken},
      {"empty", "", RecipeCsvRead::kBroken},
  };
  for (const Case& c : cases) {
    // The output starts out filled, so a reader that stored fields before finding the fault would
    // show up as a changed name.
    RecipeCsv out = Example();
    out.name = "untouched";
    EXPECT_EQ(ReadRecipeCsv(c.file, &out), c.result) << c.name;
    EXPECT_EQ(out.name, "untouched") << c.name;
  }
  // The two messages differ only in their comma, full-width for kBroken and ASCII for kBadValue;
  // they are not duplicates.
  EXPECT_STREQ(RecipeCsvReadText(RecipeCsvRead::kBroken), "文件已损坏，无法读取！");
  EXPECT_STREQ(RecipeCsvReadText(RecipeCsvRead::kBadValue), "文件已损坏,无法读取！");
}

// The limits count bytes: 95 for the description, 27 for a name. Checking after a full round trip
// leaves open whether the writer or the reader cuts.
TEST(RecipeCsv, LongTextsAreCutAtTheirBuffers) {
  RecipeCsv c = Example();
  c.description = std::string(120, 'd');
  c.names = {std::string(40, 'n')};
  RecipeCsv back;
  ASSERT_EQ(ReadRecipeCsv(WriteRecipeCsv(c), &back), RecipeCsvRead::kOk);
  EXPECT_EQ(back.description, std::string(95, 'd'));
  EXPECT_EQ(back.names, std::vector<std::string>{std::string(27, 'n')});
}

}  // namespace
}  // namespace kv::project
