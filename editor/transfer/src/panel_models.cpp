// The panel model table and the lookups on it.
#include "transfer/panel_models.h"

#include <cstdio>
#include <utility>

namespace kv::transfer {

namespace {
// Row, display name, 3A code, 5A code, 3A source, 3A archive, 3A download, 5A source
// (code and ending), 5A archive, page width and height, vertical, data-sheet row.
// Model 11 has the page its name gives; model 40, the simulator's own size, 320 x 240.
constexpr PanelModel kModels[kPanelModelCount] = {
    {"QM01(800*600 10.4')", 0, 0, "QM85", "QM01", "", "", "", 800, 600, false, 0},
    {"QM02(640*480 10.4')", 0, 0, "QM84", "QM02", "", "", "", 640, 480, false, 1},
    {"QM03(800*600  8.0')", 2, 52, "QM83", "QM60", "QM60", "QM835a", "QM60", 800, 600, false, 2},
    {"QM04(800*480  7.0')", 3, 53, "QM82", "QM106", "QM106", "QM825a", "QM106", 800, 480, true, 3},
    {"QM05(640*480  5.7')", 0, 0, "QM81", "QM105", "", "", "", 640, 480, false, 4},
    {"QM06(640*480  5.7')", 0, 0, "QM80", "QM104", "", "", "", 800, 600, false, 5},
    {"QM07(320*234  5.7')", 0, 0, "QM79", "QM103", "", "", "", 320, 234, false, 6},
    {"QM08(480*272  4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55", 480, 272, true, 7},
    {"QM09(320*240  3.5')", 0, 82, "QM77", "QM54", "QM54", "QM775a", "QM54", 320, 240, true, 9},
    {"QM10(800*600 12.1')", 0, 0, "QM76", "QM102", "", "", "", 800, 600, false, 10},
    {"QM11(1024*600 10.1')", 10, 64, "QM75", "QM11", "QM11", "QM755a", "QM110", 1024, 600, true, 11},
    {"QM12(800*600 8.0')", 0, 0, "QM74", "QM12", "", "", "", 800, 600, false, -1},
    {"QM13(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55", 480, 272, false, 7},
    {"QM14(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55", 480, 272, false, 7},
    {"QM15(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55", 480, 272, false, 7},
    {"QM16(800*480 5.0')", 0, 0, "QM82", "QM106", "", "", "", 800, 480, false, 12},
    {"QM17(480*272  5.0')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55", 480, 272, false, 8},
    {"QM18(800*480  5.0')", 3, 0, "QM82", "QM106", "QM106", "", "QM106", 800, 480, false, 12},
    {"QM19(480*320  3.5')", 8, 58, "QM73", "QM19", "QM109", "QM735a", "QM109", 480, 320, false, 13},
    {"QM20(320*240  3.5')", 30, 80, "QM72", "QM101", "QM101", "QM72_5A", "QM101", 320, 240, false, 14},
    {"QM21(480*272  4.3')", 31, 81, "QM71", "QM100", "QM100", "QM108_5A", "QM100", 480, 272, false, 15},
    {"QM22(480*272  5.0')", 31, 81, "QM71", "QM100", "QM100", "QM108_5A", "QM100", 480, 272, false, 16},
    {"QM23(800*480  7.0')", 33, 83, "QM70", "QM99", "QM99", "QM70_5A", "QM99", 800, 480, false, 17},
    {"QM24(1024*600 10.1')", 35, 85, "QM69", "QM24", "QM24", "QM69_5A", "QM24", 1024, 600, false, 18},
    {"QM25(800*600 8.0')", 36, 84, "QM68", "QM98", "QM98", "QM68_5A", "QM98", 800, 600, false, 19},
    {"QM26(480*272  4.3')", 51, 101, "QM67", "QM97", "QM97", "QM67_5A", "QM97", 480, 272, false, 7},
    {"QM27(480*272  4.3')", 251, 0, "QM66", "QM96", "QM96", "QM665a", "QM96", 480, 272, false, 7},
    {"QM28(800*480  7.0')", 60, 0, "QM65", "QM95", "QM95", "QM655a", "QM95", 800, 480, false, 3},
    {"QM29(480*272  4.3')", 50, 0, "QM64", "QM94", "QM94", "QM645a", "QM94", 480, 272, false, 7},
    {"QM30(1024*768 15.1')", 13, 0, "QM63", "QM30", "QM30", "QM635a", "QM30", 1024, 768, false, 20},
    {"QM31(854*480 5.0')", 0, 62, "", "QM93", "", "QM1075a", "QM93", 854, 480, false, 21},
    {"QM32", 15, 0, "", "", "QM111", "", "", 480, 272, false, -1},
    {"QM33", 110, 0, "QM33", "QM92", "QM92", "", "", 800, 480, false, -1},
    {"QM34", 111, 0, "QM34", "QM91", "QM91", "", "", 480, 272, false, -1},
    {"QM35", 112, 0, "QM35", "QM90", "QM90", "", "", 800, 600, false, -1},
    {"QM36", 113, 0, "QM36", "QM89", "QM89", "", "", 1024, 600, false, -1},
    {"QM37", 112, 0, "QM35", "QM90", "QM90", "", "", 800, 600, false, -1},
    {"QM38", 114, 0, "QM38", "QM88", "QM88", "", "", 1024, 768, false, -1},
    {"QM39", 116, 0, "QM39", "QM39", "QM39", "", "", 480, 320, false, -1},
    {"QM40", 115, 0, "QM40", "QM87", "QM87", "", "", 854, 480, false, -1},
    {"QM41", 117, 0, "QM41", "QM86", "QM86", "", "", 320, 240, false, 22},
};

// These strings are shared by the data-sheet rows below, so a change to one of them shows in each
// row that uses it.
constexpr const char* kColour = "262,144 Colors TFT LCD";
constexpr const char* kMemory = "128M";
constexpr const char* kPower = "DC24V(+/-15%)";
constexpr const char* kSerial = "RS232/RS422/RS485";
constexpr const char* kOneB = "1 Ports B-type";
constexpr const char* kTwoB = "2 Ports B-type";
constexpr const char* kTwoBA = "2 Ports B-type/A-Type";

// Fills in the colour, memory, power and first serial port, which are the same in all rows, and
// leaves five values to the row. The order is that of the fields of ModelDatasheet, because the
// braces initialise by position; a field moved there has to be moved here too.
#define KV_SPEC(size, resolution, com2, usb, screens) \
  {size, resolution, kColour, kMemory, kPower, kSerial, com2, usb, screens}
// The last column of kModels is a subscript into this table, so the order of the rows is part of
// the data. Model 8 holds 9 and gets the 3.5 inch row, model 16 holds 8 and gets the 5 inch row. A
// row put in the middle would shift the later ones under their models; a new one belongs at the
// end.
constexpr ModelDatasheet kDatasheets[] = {
    KV_SPEC("10.4 inch", "800x600 Pixels (VGA)", kSerial, kOneB, 50),     // 0: model 0
    KV_SPEC("10.4 inch", "640x480 Pixels (VGA)", kSerial, kOneB, 80),     // 1: model 1
    KV_SPEC("8 inch", "800x600 Pixels (VGA)", kSerial, kOneB, 80),        // 2: model 2
    KV_SPEC("7 inch", "800x480 Pixels (VGA)", kSerial, kOneB, 70),        // 3: models 3, 27
    KV_SPEC("5.7 inch", "640x480 Pixels (VGA)", kSerial, kTwoBA, 80),     // 4: model 4
    KV_SPEC("5.7 inch", "640x480 Pixels (VGA)", kSerial, kTwoBA, 40),     // 5: model 5
    KV_SPEC("5.7 inch", "320x240 Pixels (VGA)", "None", kTwoBA, 120),     // 6: model 6
    KV_SPEC("4.3 inch", "480x272 Pixels (VGA)", "None", kOneB, 85),       // 7: 7, 12-14, 25, 26, 28
    KV_SPEC("5 inch", "480x272 Pixels (VGA)", "None", kOneB, 85),         // 8: model 16
    KV_SPEC("3.5 inch", "320x240 Pixels (VGA)", "None", kOneB, 120),      // 9: model 8
    KV_SPEC("12.1 inch", "800x600 Pixels (VGA)", kSerial, kOneB, 50),     // 10: model 9
    KV_SPEC("10.1 inch", "1024x600 Pixels (VGA)", kSerial, kOneB, 70),    // 11: model 10
    KV_SPEC("5.0 inch", "800x480 Pixels (VGA)", "None", kOneB, 80),       // 12: models 15, 17
    KV_SPEC("3.5 inch", "480x320 Pixels (VGA)", "None", kOneB, 80),       // 13: model 18
    KV_SPEC("3.5 inch", "320x240 Pixels (VGA)", "None", kTwoB, 80),       // 14: model 19
    KV_SPEC("4.3 inch", "480x272 Pixels (VGA)", "None", kTwoB, 80),       // 15: model 20
    KV_SPEC("5.0 inch", "480x272 Pixels (VGA)", "None", kTwoB, 80),       // 16: model 21
    KV_SPEC("7.0 inch", "800x480 Pixels (VGA)", "None", kTwoB, 80),       // 17: model 22
    KV_SPEC("10.1 inch", "1024x600 Pixels (VGA)", "None", kTwoB, 80),     // 18: model 23
    KV_SPEC("8.0 inch", "800x600 Pixels (VGA)", "None", kTwoB, 80),       // 19: model 24
    KV_SPEC("15.0 inch", "1024x768 Pixels (VGA)", "None", kTwoB, 80),     // 20: model 29
    KV_SPEC("5.0 inch", "854x480 Pixels (VGA)", "None", kTwoB, 80),       // 21: model 30
    // 22: model 40, the simulator's size; its resolution is its page.
    KV_SPEC("模拟器自定义尺寸", "320x240 Pixels(VGA)", kSerial, kOneB, 500),
};
#undef KV_SPEC
// Taken from the array itself, so the range check in ModelDatasheetOf follows when rows are added.
constexpr int kDatasheetCount = int(sizeof kDatasheets / sizeof kDatasheets[0]);

// An empty or null code means that the model has no such file, and the answer is then an empty
// name instead of a bare "ziku.dat". With a code the three parts are joined: "QVRam", "QM55" and
// "5A.dat" give "QVRamQM555A.dat".
std::string Named(const char* prefix, const char* code, const char* suffix) {
  if (!code || !*code) return {};
  return std::string(prefix) + code + suffix;
}
}  // namespace

// The range check that the other lookups rely on: they pass their index through here and test for
// null. The pointer leads into the constant table, so it stays valid for the whole run and must
// not be freed.
const PanelModel* PanelModelAt(int index) {
  return index >= 0 && index < kPanelModelCount ? &kModels[index] : nullptr;
}

// The list shows the models in another order than the table. The mapping is one to one over 0 to
// kPanelModelCount - 1: six positions come from kFirst, the next six are shifted by three, and the
// rest are equal. A position outside the list gives -1.
int ModelIndexFromListPosition(int position) {
  // These are the indices that the shift below leaves out: 0, 1, 2, 9, 10 and 11. An index changed
  // here without its counterpart would appear twice in the list or not at all.
  constexpr int kFirst[] = {9, 0, 1, 10, 2, 11};
  if (position < 0 || position >= kPanelModelCount) return -1;
  if (position < 6) return kFirst[position];
  // Positions 6 to 11 hold models 3 to 8, for example position 10 holds model 7.
  if (position < 12) return position - 3;
  return position;
}

// Searches the forward mapping instead of keeping a second table, so the two directions cannot
// disagree. Model 10 is found at position 3. An index that is not in the table, -1 included, gives
// -1, since the loop stays within the positions that have a model.
int ListPositionFromModelIndex(int index) {
  for (int position = 0; position < kPanelModelCount; ++position)
    if (ModelIndexFromListPosition(position) == index) return position;
  return -1;
}

// Gives the page size of the table plus one in both directions: model 7, 480 by 272, gives 481 by
// 273, and 273 by 481 in display mode 1. An unknown index returns false and leaves both outputs as
// they were, so the caller has to look at the result first.
bool PanelPageSize(int index, int displayMode, int* screenWidth, int* screenHeight) {
  const PanelModel* m = PanelModelAt(index);
  if (m == nullptr) return false;
  int w = m->pageWidth + 1, h = m->pageHeight + 1;
  // The swap does not ask whether the model may stand upright; VerticalModeAllowed answers that
  // separately.
  if (displayMode == 1) std::swap(w, h);
  *screenWidth = w;
  *screenHeight = h;
  return true;
}

// Goes by the model and not by its hardware code: models 7 and 12 share their codes and page, yet
// 7 allows the mode and 12 does not. An unknown index counts as not allowed.
bool VerticalModeAllowed(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m != nullptr && m->vertical;
}

// Null covers two cases, an index outside the table and a model whose row holds -1, such as model
// 11. A caller must be ready for null even with a valid model.
const ModelDatasheet* ModelDatasheetOf(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m != nullptr && m->datasheet >= 0 && m->datasheet < kDatasheetCount ? &kDatasheets[m->datasheet] : nullptr;
}

std::string ModelDisplayName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? m->displayName : "";
}

// 0 stands both for a model without a 3A code and for a row that does not exist.
// ModelNameForHardwareCode therefore skips 0, while IsPanelOfModel compares it like any other
// code.
int HardwareCode3A(int row) {
  const PanelModel* m = PanelModelAt(row);
  return m ? m->code3A : 0;
}
int HardwareCode5A(int row) {
  const PanelModel* m = PanelModelAt(row);
  return m ? m->code5A : 0;
}

std::string Source3AName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? Named("ziku", m->source3A, ".dat") : "";
}
// The name of the image inside the project archive, which can differ from the one Download3AName
// gives: model 18 has QVRamQM19.dat here and QVRamQM109.dat there.
std::string Archive3AName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? Named("QVRam", m->archive3A, ".dat") : "";
}
std::string Download3AName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? Named("QVRam", m->download3A, ".dat") : "";
}
std::string Source5AName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? Named("ziku", m->source5A, ".dat") : "";
}
std::string Archive5AName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? Named("QVRam", m->archive5A, "5A.dat") : "";
}

// Lists the models that have the code in either generation, with a space after each. Code 7 gives
// "[7] " and then QM08, QM13, QM14, QM15 and QM17; code 0 gives "[0] " alone, because rows without
// a code are passed over.
std::string ModelNameForHardwareCode(int code) {
  // Keeps the low byte, so 263 is looked up as 7. It also bounds the number to three digits, which
  // fits the 16 bytes of head.
  code &= 0xFF;
  char head[16];
  std::snprintf(head, sizeof head, "[%d] ", code);
  std::string text = head;
  for (int row = 0; row < kHardwareCodeRows; ++row) {
    if (HardwareCode3A(row) != 0 && HardwareCode3A(row) == code) text += ModelDisplayName(row) + " ";
    if (HardwareCode5A(row) != 0 && HardwareCode5A(row) == code) text += ModelDisplayName(row) + " ";
  }
  return text;
}

// A panel that reports the model index itself is accepted under any match rule; the listed codes
// count only with kIndexOrListedCodes. Model 7 then takes 7 and 57. A missing code is 0 and takes
// part in the comparison, so model 17, which has no 5A code, also takes a panel reporting 0.
bool IsPanelOfModel(int modelIndex, int hardwareCode, PanelModelMatch match) {
  if (modelIndex < 0 || modelIndex >= kHardwareCodeRows) return false;
  if (hardwareCode == modelIndex) return true;
  return match == PanelModelMatch::kIndexOrListedCodes &&
         (hardwareCode == HardwareCode3A(modelIndex) || hardwareCode == HardwareCode5A(modelIndex));
}

// None of these four values occurs as a 3A or 5A code in kModels, so this test does not overlap
// with the listed codes.
bool IsColourTextPanel(int hardwareCode) {
  return hardwareCode == 200 || hardwareCode == 210 || hardwareCode == 220 || hardwareCode == 230;
}

// Not the same as HardwareCode3A: model 15 gives 3 here but has 0 in the table, and model 27 gives
// 27 here but 60 there. Models not listed give their own index, cut to a byte.
uint8_t ModelConnectCode(int modelIndex) {
  switch (modelIndex) {
    case 3: case 15: case 17: return 3;
    case 7: case 12: case 13: case 14: case 16: return 7;
    case 18: return 8;
    case 19: return 30;
    case 20: case 21: return 31;
    case 22: return 33;
    case 23: return 35;
    case 24: return 36;
    case 25: return 51;
    case 26: return 251;
    default: return uint8_t(modelIndex);
  }
}

}  // namespace kv::transfer
