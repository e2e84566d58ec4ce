// The batch download program's table of panel models.
#include "batchprog/batch_models.h"

namespace kv::batch {

namespace {
struct BatchModelSlot {
  const char* name;
  int oldCode;  // 0: no panel of the old generation
  int newCode;  // 0: no panel of the new generation
};

// Slots 32 .. 63 have no name and no codes.
constexpr int kBatchModelSlots = 64;
constexpr BatchModelSlot kSlots[kBatchModelSlots] = {
    {"QM08", 7, 57},   {"QM51", 3, 53},   {"QM11", 10, 64},  {"QM50", 9, 0},    {"QM09", 23, 82},
    {"QM19", 8, 58},   {"QM49", 7, 0},    {"QM17", 7, 57},   {"QM18", 3, 0},    {"QM31", 12, 62},
    {"QM03", 2, 52},   {"QM48", 0, 52},   {"QM30", 13, 0},   {"QM47", 7, 57},   {"QM46", 7, 57},
    {"QM45", 7, 57},   {"QM44", 0, 77},   {"QM20", 30, 80},  {"QM21", 31, 81},  {"QM22", 31, 81},
    {"QM23", 33, 83},  {"QM25", 36, 84},  {"QM24", 35, 85},  {"QM27", 251, 0},  {"QM26", 51, 101},
    {"QM43", 0, 102},  {"QM28", 60, 0},   {"QM29", 50, 0},   {"QM42", 15, 0},   {"QM33", 110, 0},
    {"QM34", 111, 0},  {"QM35", 112, 0},
};
}  // namespace

std::string ModelNameList(int hardwareCode) {
  std::string list;
  for (int slot = 0; slot < kBatchModelSlots; ++slot) {
    const BatchModelSlot& s = kSlots[slot];
    if (s.oldCode != 0 && s.oldCode == hardwareCode) list.append(s.name).append("(旧) ");
    if (s.newCode != 0 && s.newCode == hardwareCode) list.append(s.name).append("(新) ");
  }
  return list;
}

}  // namespace kv::batch
