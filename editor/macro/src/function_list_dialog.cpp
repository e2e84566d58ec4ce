// The built-in function list.
#include "macro/function_list_dialog.h"

namespace kv {

// Offers the built-in macro functions in a drop-down list, with a call template and help text for
// the one picked, drawn from one constant table. Row i of the list is table index i. This string
// carries the result: the dialog sets it on opening and on a selection change, ShowFunction
// displays it, and the compiler page inserts it into the source when the dialog ends with OK.
// After Cancel it still holds the last template picked, so read it only after OK.
std::string g_macroFunctionTemplate = "ADDSUM( , )";

namespace {

struct MacroFunction {
  const char* name;
  // Goes into the macro source when the dialog is accepted. Argument places are left empty between
  // the commas, so "SETBIT(,,)" has room for three.
  const char* call;
  const char* description;  // lines separated by "\r\n"
  // Shown in the help only, not inserted; MacroFunctionHelp indents it.
  const char* usage;
  // Carries its own indentation, because MacroFunctionHelp puts no spaces in front of it.
  const char* example;      // lines separated by "\r\n"
};

// In the order of the list.
constexpr MacroFunction kMacroFunctions[] = {
    {"ADDSUM", "ADDSUM(,)", "Use addition to calculate checksum.", "checksum=ADDSUM(data, sizeof(data));",
     "  char data[3] = {1, 2, 3};\r\n  short checksum;\r\n  checksum = ADDSUM(data, sizeof(data)); // checksum = 6"},
    {"ASCII2DEC", "ASCII2DEC(,)", "Convert a string to a decimal value.", "result=ASCII2DEC(source , sizeof(source));",
     "  char source[3] = {'1', '2', '3'};\r\n  int result;\r\n  result = ASCII2DEC(source, sizeof(source)); // result = 123"},
    {"ASCII2FLOAT", "ASCII2FLOAT(,)", "Convert a string to a floating value.", "result=ASCII2FLOAT(source,sizeof(source));",
     "  char source[4] = {'1', '.', '2', '5'};\r\n  float result;\r\n  result = ASCII2FLOAT(source, sizeof(source)); // result = 1.25"},
    {"ASCII2HEX", "ASCII2HEX(,)", "Convert a string to a hexadecimal value.", "result=ASCII2HEX(source,sizeof(source));",
     "  char source[2] = {'1', 'A'};\r\n  int result;\r\n  result = ASCII2HEX(source, sizeof(source)); // result = 0x1A"},
    {"BCD2BIN", "BCD2BIN()", "Convert a BCD value to a BIN value.", "result=BCD2BIN(source);",
     "  short source = 0x0123, result;\r\n  result = BCD2BIN(source); // result = 123"},
    {"BIN2BCD", "BIN2BCD()", "Convert a binary value to a BCD value.", "result=BIN2BCD(source);",
     "  short source = 123, result;\r\n  result = BIN2BCD(source); // result = 0x0123"},
    {"CRC", "CRC(,)", "Get 16-bit CRC.", "bit_CRC=CRC(source,sizeof(source));",
     "  char source[2] = {0x01, 0x03};\r\n  short bit_CRC;\r\n  bit_CRC = CRC(source, sizeof(source)); // the CRC-16 of the two bytes"},
    {"DEC2ASCII", "DEC2ASCII(,)", "Convert a decimal value to a string.", "result= DEC2ASCII(source,sizeof(source));",
     "  int source = 123;\r\n  char result[3];\r\n  DEC2ASCII(source, result); // result = \"123\""},
    {"FLOAT2ASCII", "FLOAT2ASCII(,)", "Convert a floating value to a string.", "result=FLOAT2ASCII(source);",
     "  float source = 1.25;\r\n  char result[4];\r\n  FLOAT2ASCII(source, result); // result = \"1.25\""},
    {"GETBIT", "GETBIT(,)", "Get bit value.", "GETBIT(source, result);",
     "  short source = 5;\r\n  char result;\r\n  result = GETBIT(source, 2); // result = 1"},
    {"GETCHARS", "GETCHARS(,)",
     "Get data from communication port.\r\n  PortID--Serial Port ID,COM1=0, COM2=1\r\n  Success return 1, fail return 0",
     "GETCHARS(PortID, Data);", "  char data[8];\r\n  int ok;\r\n  ok = GETCHARS(0, data); // ok = 1 and data[0] = the byte when COM1 had one"},
    {"HEX2ASCII", "HEX2ASCII()", "Convert a hexadecimal value to a string.", "HEX2ASCII(source, result[start]);",
     "  short source = 0x1A;\r\n  char result[2];\r\n  HEX2ASCII(source, result[0]); // result = \"1A\""},
    {"HIBYTE", "HIBYTE()", "Retrieve the high byte from the low word of a specified value.", "result=HIBYTE(source);",
     "  short source = 0x1234;\r\n  char result;\r\n  result = HIBYTE(source); // result = 0x12"},
    {"HIWORD", "HIWORD()", "Retrieve the high word from the specified value.", "result=HIWORD(source);",
     "  int source = 0x12345678;\r\n  short result;\r\n  result = HIWORD(source); // result = 0x1234"},
    {"INVBIT", "INVBIT(,)", "Set specific bit to be inversed (ON->OFF, OFF->ON).", "INVBIT(source, result);",
     "  short source = 5;\r\n  INVBIT(source, 0); // source = 4"},
    {"LOBYTE", "LOBYTE()", "Retrieve the low byte from the specified value.", "result=LOBYTE(source);",
     "  short source = 0x1234;\r\n  char result;\r\n  result = LOBYTE(source); // result = 0x34"},
    {"LOWORD", "LOWORD()", "Retrieve the low word from the specified value.", "result=LOWORD(source);",
     "  int source = 0x12345678;\r\n  short result;\r\n  result = LOWORD(source); // result = 0x5678"},
    {"PUTCHARS", "PUTCHARS(,,)", "Send data to communication port.\r\n  PortID--Serial Port ID,COM1=0, COM2=1",
     "PUTCHARS(PortID, Data, Length);", "  char data[2] = {0x01, 0x02};\r\n  PUTCHARS(0, data, 2); // two bytes out of COM1"},
    {"SWAPB", "SWAPB() ", "Swap the low byte and high byte of the specified value.", "result=SWAPB(source);",
     "  short source = 0x1234, result;\r\n  result = SWAPB(source); // result = 0x3412"},
    {"SWAPW", "SWAPW()", "Swap the low word and high word of the specified value.", "result=SWAPW(source);",
     "  int source = 0x12345678, result;\r\n  result = SWAPW(source); // result = 0x56781234"},
    {"SETBIT", "SETBIT(,,)", "Set specific bit to be ON or OFF.", "result = SETBIT(source,bit_pos,1);",
     "  short source = 4, result;\r\n  result = SETBIT(source, 0, 1); // result = 5"},
    {"XORSUM", "XORSUM(,)", "Use XOR to calculate checksum.", "checksum = XORSUM(source, sizeof(source));",
     "  char source[3] = {1, 2, 4};\r\n  short checksum;\r\n  checksum = XORSUM(source, sizeof(source)); // checksum = 7"},
    {"DELAY", "DELAY()", "This command tells the system to sleep the specified amount of time.", "DELAY(source);",
     "  int source = 100;\r\n  DELAY(source); // the macro sleeps for 100 ms"},
};
// Taken from the array, so a new table row reaches the list and the range checks without another
// change. It is an int because list selections are ints and may be negative.
constexpr int kMacroFunctionCount = int(sizeof(kMacroFunctions) / sizeof(kMacroFunctions[0]));

kv::ui::DialogTemplate FunctionsTemplate() {
  using F = CMarionFunction;
  namespace cs = kv::ui::cs;
  using kv::ui::ControlKind;
  // Both edit fields are read-only: the drop-down list is the one control that changes what they
  // show.
  return {kDlgMacroFunctions,
          "函数",
          260,
          180,
          {{ControlKind::Static, kv::ui::kIdStatic, {10, 10, 45, 10}, "函数名称："},
           {ControlKind::ComboBox, F::kIdFunctions, {58, 8, 120, 120}, ""},
           {ControlKind::Edit, F::kIdTemplate, {10, 26, 240, 13}, "", cs::kReadOnly},
           {ControlKind::Edit, F::kIdHelp, {10, 44, 240, 110}, "", cs::kReadOnly | cs::kMultiline | cs::kVScroll},
           {ControlKind::Button, kv::ui::kIdOk, {146, 160, 50, 14}, "确定", cs::kDefault},
           {ControlKind::Button, kv::ui::kIdCancel, {200, 160, 50, 14}, "取消"}}};
}

}  // namespace

int MacroFunctionCount() { return kMacroFunctionCount; }

// An index outside the table, such as -1 when nothing is selected, gives an empty string.
const char* MacroFunctionName(int index) {
  return index >= 0 && index < kMacroFunctionCount ? kMacroFunctions[index].name : "";
}

// Unlike the name, the fallback here is a complete call, so an index outside the table still
// leaves something to insert.
const char* MacroFunctionTemplate(int index) {
  return index >= 0 && index < kMacroFunctionCount ? kMacroFunctions[index].call : "ADDSUM(,)";
}

std::string MacroFunctionHelp(int index) {
  if (index < 0 || index >= kMacroFunctionCount) return "";
  const MacroFunction& f = kMacroFunctions[index];
  // Joins three titled blocks with a blank line between them. Description and usage get two
  // leading spaces here; further description lines, as in GETCHARS, bring their own.
  return std::string("[Description]\r\n  ") + f.description + "\r\n\r\n[Usage]\r\n  " + f.usage +
         "\r\n\r\n[Example]\r\n" + f.example;
}

CMarionFunction::CMarionFunction(QWidget* parent) : Dialog(FunctionsTemplate(), parent) {
  OnNotify(kIdFunctions, kv::ui::Notify::SelChange, [this] {
    // The global has to be set before ShowFunction, which reads it back; the other way round the
    // field would show the previous function's call.
    g_macroFunctionTemplate = MacroFunctionTemplate(ItemSel(kIdFunctions));
    ShowFunction(ItemSel(kIdFunctions));
  });
}

bool CMarionFunction::OnInitDialog() {
  Dialog::OnInitDialog();
  // The list must keep the table's order, since its selection is used directly as a table index.
  for (int i = 0; i < kMacroFunctionCount; ++i) AddItemString(kIdFunctions, kMacroFunctions[i].name);
  SetItemSel(kIdFunctions, 0);
  // Matches row 0, so OK without any selection inserts an ADDSUM call. Picking ADDSUM again later
  // gives the table's form without the spaces.
  g_macroFunctionTemplate = "ADDSUM( , )";
  ShowFunction(0);
  return true;
}

// The template field shows the global string and only the help follows index, so callers set
// g_macroFunctionTemplate for the same function first.
void CMarionFunction::ShowFunction(int index) {
  SetItemText(kIdTemplate, g_macroFunctionTemplate);
  SetItemText(kIdHelp, MacroFunctionHelp(index));
}

}  // namespace kv
