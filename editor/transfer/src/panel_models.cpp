// The panel model table and the lookups on it.
#include "transfer/panel_models.h"

#include <cstdio>

namespace kv::transfer {

namespace {
// Row, display name, 3A code, 5A code, 3A source, 3A archive, 3A download, 5A source
// (code and ending), 5A archive.
constexpr PanelModel kModels[kPanelModelCount] = {
    {"QM01(800*600 10.4')", 0, 0, "QM85", "QM01", "", "", ""},
    {"QM02(640*480 10.4')", 0, 0, "QM84", "QM02", "", "", ""},
    {"QM03(800*600  8.0')", 2, 52, "QM83", "QM60", "QM60", "QM835a", "QM60"},
    {"QM04(800*480  7.0')", 3, 53, "QM82", "QM106", "QM106", "QM825a", "QM106"},
    {"QM05(640*480  5.7')", 0, 0, "QM81", "QM105", "", "", ""},
    {"QM06(640*480  5.7')", 0, 0, "QM80", "QM104", "", "", ""},
    {"QM07(320*234  5.7')", 0, 0, "QM79", "QM103", "", "", ""},
    {"QM08(480*272  4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55"},
    {"QM09(320*240  3.5')", 0, 82, "QM77", "QM54", "QM54", "QM775a", "QM54"},
    {"QM10(800*600 12.1')", 0, 0, "QM76", "QM102", "", "", ""},
    {"QM11(1024*600 10.1')", 10, 64, "QM75", "QM11", "QM11", "QM755a", "QM110"},
    {"QM12(800*600 8.0')", 0, 0, "QM74", "QM12", "", "", ""},
    {"QM13(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55"},
    {"QM14(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55"},
    {"QM15(480*272 4.3')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55"},
    {"QM16(800*480 5.0')", 0, 0, "QM82", "QM106", "", "", ""},
    {"QM17(480*272  5.0')", 7, 57, "QM78", "QM55", "QM55", "QM785a", "QM55"},
    {"QM18(800*480  5.0')", 3, 0, "QM82", "QM106", "QM106", "", "QM106"},
    {"QM19(480*320  3.5')", 8, 58, "QM73", "QM19", "QM109", "QM735a", "QM109"},
    {"QM20(320*240  3.5')", 30, 80, "QM72", "QM101", "QM101", "QM72_5A", "QM101"},
    {"QM21(480*272  4.3')", 31, 81, "QM71", "QM100", "QM100", "QM108_5A", "QM100"},
    {"QM22(480*272  5.0')", 31, 81, "QM71", "QM100", "QM100", "QM108_5A", "QM100"},
    {"QM23(800*480  7.0')", 33, 83, "QM70", "QM99", "QM99", "QM70_5A", "QM99"},
    {"QM24(1024*600 10.1')", 35, 85, "QM69", "QM24", "QM24", "QM69_5A", "QM24"},
    {"QM25(800*600 8.0')", 36, 84, "QM68", "QM98", "QM98", "QM68_5A", "QM98"},
    {"QM26(480*272  4.3')", 51, 101, "QM67", "QM97", "QM97", "QM67_5A", "QM97"},
    {"QM27(480*272  4.3')", 251, 0, "QM66", "QM96", "QM96", "QM665a", "QM96"},
    {"QM28(800*480  7.0')", 60, 0, "QM65", "QM95", "QM95", "QM655a", "QM95"},
    {"QM29(480*272  4.3')", 50, 0, "QM64", "QM94", "QM94", "QM645a", "QM94"},
    {"QM30(1024*768 15.1')", 13, 0, "QM63", "QM30", "QM30", "QM635a", "QM30"},
    {"QM31(854*480 5.0')", 0, 62, "", "QM93", "", "QM1075a", "QM93"},
    {"QM32", 15, 0, "", "", "QM111", "", ""},
    {"QM33", 110, 0, "QM33", "QM92", "QM92", "", ""},
    {"QM34", 111, 0, "QM34", "QM91", "QM91", "", ""},
    {"QM35", 112, 0, "QM35", "QM90", "QM90", "", ""},
    {"QM36", 113, 0, "QM36", "QM89", "QM89", "", ""},
    {"QM37", 112, 0, "QM35", "QM90", "QM90", "", ""},
    {"QM38", 114, 0, "QM38", "QM88", "QM88", "", ""},
    {"QM39", 116, 0, "QM39", "QM39", "QM39", "", ""},
    {"QM40", 115, 0, "QM40", "QM87", "QM87", "", ""},
    {"QM41", 117, 0, "QM41", "QM86", "QM86", "", ""},
};

std::string Named(const char* prefix, const char* code, const char* suffix) {
  if (!code || !*code) return {};
  return std::string(prefix) + code + suffix;
}
}  // namespace

const PanelModel* PanelModelAt(int index) {
  return index >= 0 && index < kPanelModelCount ? &kModels[index] : nullptr;
}

std::string ModelDisplayName(int index) {
  const PanelModel* m = PanelModelAt(index);
  return m ? m->displayName : "";
}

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

std::string ModelNameForHardwareCode(int code) {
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

bool IsPanelOfModel(int modelIndex, int hardwareCode) {
  if (modelIndex < 0 || modelIndex >= kHardwareCodeRows) return false;
  return hardwareCode == modelIndex || hardwareCode == HardwareCode3A(modelIndex) ||
         hardwareCode == HardwareCode5A(modelIndex);
}

bool IsColourTextPanel(int hardwareCode) {
  return hardwareCode == 200 || hardwareCode == 210 || hardwareCode == 220 || hardwareCode == 230;
}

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
