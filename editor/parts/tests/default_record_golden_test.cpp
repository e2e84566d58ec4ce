// The default record of every kind with its lines laid down here, against a table written
// line by line from the kind's layout, for a fixed device table on link 1 and on link 2.
#include "editor/parts/tests/record_support.h"

namespace kv::parts::test {
namespace {

// The touch and notification block from `first`.
void Touch(Golden& g, int first) {
  // Sixteen lines in all: six texts and two unused blocks of five. From 10 it ends at 25, just
  // before the labels at 26; the multi-state button places it at 536-551.
  g.Lines(first, {"0", "1", "1", "0", "0", "0"}).Unused(first + 6).Unused(first + 11);
}

// Lines 26-55 of the bit button and the bit lamp.
void TwoStateLabel(Golden& g, const std::string& colour) {
  g.Lines(26, {"宋体", "OFF", colour, "0", "0", "4", "16", "0", "0", "0", "0", "0", "0", "0"});
  g.Lines(40, {"宋体", "ON", colour, "0", "0", "4", "16", "0"});
  g.Lines(48, {"0", "1", "0", "4", "0", "1", "0", "4"});
}

// Lines 26-40 of the word, screen and function buttons and the multi-function key.
void OneStateLabel(Golden& g, const std::string& text, const std::string& colour) {
  g.Lines(26, {"宋体", text, colour, "0", "0", "4", "16", "0", "0", "0", "0", "0", "1", "0", "4"});
}

Golden BitButton(const DefaultAddress& bit, const DefaultAddress&) {
  Golden g(100);
  g.Line(0, "BB0000");
  g.AlwaysShown();
  Touch(g, 10);
  TwoStateLabel(g, "16777215");
  g.Lines(56, {"1", "0", "15263976", "15263976", "9211020", "0", "15263976", "15263976", "9211020"});
  g.Lines(65, {"3", "1", "1"});
  g.Block(68, bit);
  // These five texts are fixed and not taken from the bit address. On link 2 the block at 68-72
  // changes while these lines still expect "1" and "M".
  g.Lines(73, {"1", "0", "1", "M", "0"});
  g.Lines(78, {"0", ""});
  g.Range(80, 99, "0");
  return g;
}

Golden BitLamp(const DefaultAddress& bit, const DefaultAddress&) {
  Golden g(80);
  g.Line(0, "BL0000");
  g.AlwaysShown();
  g.Lines(10, {"14737632", "0", "14737632", "0", "14737632", "0", "14737632", "0"});
  g.Lines(18, {"0", "-1"});
  g.Block(20, bit);
  g.Line(25, "1");
  TwoStateLabel(g, "0");
  g.Range(56, 79, "0");
  return g;
}

Golden WordButton(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(80);
  g.Line(0, "WB0000");
  g.AlwaysShown();
  Touch(g, 10);
  OneStateLabel(g, "", "0");
  // Eleven texts fill 41-51, directly up to the word address at 52-56.
  g.Lines(41, {"0", "0", "1", "", "", "4", "0", "0", "14737632", "14737632", "0"});
  g.Block(52, word);
  g.Lines(57, {"0", "", "0"});
  g.Range(60, 79, "0");
  return g;
}

// No address block appears in this record, so the same table holds on both links.
Golden ScreenButton(const DefaultAddress&, const DefaultAddress&) {
  Golden g(70);
  g.Line(0, "SB0000");
  g.AlwaysShown();
  Touch(g, 10);
  OneStateLabel(g, "画面1", "0");
  g.Lines(41, {"14737632", "0", "14737632", "0", "0", "0", "0", "0", "0", "0", "0", "", "0"});
  g.Lines(54, {"", "", ""});
  g.Range(57, 69, "0");
  return g;
}

Golden FunctionButton(const DefaultAddress&, const DefaultAddress&) {
  Golden g(70);
  g.Line(0, "FB0000");
  g.AlwaysShown();
  Touch(g, 10);
  OneStateLabel(g, "功能", "16777215");
  g.Lines(41, {"14737632", "0", "14737632", "0", "0", "0", ""});
  g.Range(48, 69, "0");
  return g;
}

Golden MultiFunctionKey(const DefaultAddress&, const DefaultAddress&) {
  Golden g(170);
  g.Line(0, "MF0000");
  g.AlwaysShown();
  g.Line(10, "0").Unused(11).Lines(16, {"1", "0", "0", "0", "0"}).Range(21, 25, "");
  OneStateLabel(g, "", "0");
  g.Lines(41, {"14737632", "0", "14737632", "0", "0"});
  // Eight groups of six lines fill 46-93.
  for (int k = 0; k < 8; ++k) g.Lines(46 + 6 * k, {"0", "", "", "", "0", "0"});
  // The first of eight five-line blocks is fixed text, so it reads "1", "D" and "0" on link 2 as
  // well. The other seven are unused and cover 99-133.
  g.Lines(94, {"1", "0", "1", "D", "0"});
  for (int k = 1; k < 8; ++k) g.Unused(94 + 5 * k);
  g.Lines(134, {"0", "0"}).Range(136, 169, "0");
  return g;
}

// The 32 state records of a multi-state kind: texts, pictures and fills of the first
// states as given, then the state number, no picture and a solid fill.
void States(Golden& g, std::initializer_list<std::string> texts, std::initializer_list<std::string> pictures) {
  for (int k = 0; k < 32; ++k) {
    // The length of texts decides for both lists, so pictures must have at least as many entries
    // or the read below runs past its end.
    const bool given = size_t(k) < texts.size();
    g.Lines(10 + 7 * k, {"0", "16", "0", "0", "0", "5", given ? texts.begin()[k] : std::to_string(k)});
    g.Lines(234 + 5 * k, {"0", "0", "1", "0", given ? pictures.begin()[k] : ""});
    g.Lines(394 + 4 * k, {"15263976", "9211020", "15263976", given ? "0" : "1"});
  }
}

Golden MultiStateButton(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(570);
  g.Line(0, "MS0000");
  g.AlwaysShown();
  States(g, {"状态1", "状态2", "状态3"}, {"element32", "element73", "element69"});
  g.Lines(522, {"3", "0", "0"}).Block(525, word).Line(530, "1").Block(531, word);
  Touch(g, 536);
  g.Lines(552, {"0", "0", "0"}).Range(555, 569, "0");
  return g;
}

Golden MultiStateLamp(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(550);
  g.Line(0, "ML0000");
  g.AlwaysShown();
  States(g, {"", ""}, {"NA6", "NA4"});
  g.Lines(522, {"2", "0", "0"}).Block(525, word).Range(530, 549, "0");
  return g;
}

Golden MessageDisplay(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(670);
  g.Line(0, "MD0000");
  g.AlwaysShown();
  g.Lines(10, {"15263976", "9211020", "15263976", "0", "0", "1", "0"}).Block(17, word);
  g.Lines(22, {"16", "153", "消息显示", "0", "9"});
  // Message 0 is written apart because it has its own text and "153" in its second line. The
  // others carry their index, and message 127 ends at 661.
  for (int i = 1; i < 128; ++i) g.Lines(22 + 5 * i, {"16", "0", std::to_string(i), "0", "9"});
  g.Range(662, 669, "0");
  return g;
}

Golden NumericInput(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(80);
  g.Line(0, "NE0000");
  g.AlwaysShown();
  g.Lines(10, {"0", "0", "14737632", "0", "14737632", "0", "0", "0", "16"});
  g.Block(19, word).Line(24, "1").Block(25, word);
  g.Lines(30, {"0", "4", "0", "1", "9999", "0", "", "", "", "", "0", "0"});
  g.Unused(42).Unused(47).Line(52, "0").Unused(53).Lines(58, {"1", "0", "0", "0"}).Unused(62);
  g.Lines(67, {"1", "0", "0", "0", "", "0", "数值输入:"}).Range(74, 79, "0");
  return g;
}

Golden AsciiInput(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(70);
  g.Line(0, "AI0000");
  g.AlwaysShown();
  Touch(g, 10);
  g.Lines(26, {"1", "14737632", "14737632", "0", "0", "ABCD", "0", "16"});
  // Both blocks, 34-38 and 39-43, expect the same word address.
  g.Block(34, word).Block(39, word);
  g.Lines(44, {"4", "1", "1", "0", "1", "0", "0", "", "0"}).Range(53, 69, "0");
  return g;
}

Golden NumericDisplay(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(70);
  g.Line(0, "ND0000");
  g.AlwaysShown();
  g.Lines(10, {"0", "16", "8888", "0", "0", "0"}).Block(16, word);
  g.Lines(21, {"0", "4", "0", "0", "0", "0", "1", "0", "0", "65535", "0", "255", "0", "65280"});
  // Ten unused lines, 35-44, separate the two runs of texts.
  g.Unused(35).Unused(40);
  g.Lines(45, {"14737632", "14737632", "0", "0", "1", "0", "0"}).Range(52, 69, "0");
  return g;
}

Golden AsciiDisplay(const DefaultAddress&, const DefaultAddress& word) {
  Golden g(50);
  g.Line(0, "AS0000");
  g.AlwaysShown();
  g.Lines(10, {"1", "14737632", "14737632", "0", "0", "ABCD"}).Block(16, word);
  g.Lines(21, {"4", "0", "0", "16", "1", "0"}).Range(27, 49, "0");
  return g;
}

// Entries are matched by kind code, so their order here carries no meaning for the layout.
const KindGolden kGoldens[] = {
    {1, BitButton},       {14, BitLamp},          {2, WordButton},     {3, ScreenButton},
    {4, FunctionButton},  {78, MultiFunctionKey}, {6, MultiStateButton}, {15, MultiStateLamp},
    {7, MessageDisplay},  {12, NumericInput},     {13, AsciiInput},    {16, NumericDisplay},
    {17, AsciiDisplay},
};

using DefaultRecordGolden = RecordDefaults;

TEST_F(DefaultRecordGolden, EveryKindOnLinkOne) { ExpectGoldens(kGoldens); }

// On link 2 the link line reads "2" and register type and number are link 2's device's.
TEST_F(DefaultRecordGolden, EveryKindOnLinkTwo) {
  // Must run before the comparison, so that the records are built with link 2's device and not
  // link 1's.
  UseLinkTwo();
  ExpectGoldens(kGoldens);
}

}  // namespace
}  // namespace kv::parts::test
