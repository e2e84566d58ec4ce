// Fuzz target over a part's property lines, as a project document hands them in. Input
// layout: a byte choosing the kind, a byte choosing the links' families and models, a byte
// choosing the line number of the first line, then the lines separated by '\n'. Every
// encoding must keep to its record, and a failed one leaves a record of zeros.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records/part_record_encoder.h"
#include "platform/program_dir.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kv::SetProgramDirForTesting(KV_PROGRAM_DIR);  // the converter modules of the build
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::AddressConverters converters;
  static constexpr int32_t kKinds[] = {1,  2,  3,  4,  6,  7,  12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24,
                                       25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 77, 78, 79, 80, 81, 0,  5,  18};
  static kv::compiler::TrendGroupTable groups;
  kv::compiler::RecordContext context{&groups, int32_t(size) % 64};
  if (size < 3) return 0;
  const int32_t kind = kKinds[data[0] % std::size(kKinds)];
  kv::LinkSettings links[2] = {};
  links[0].plcFamily = data[1] & 1 ? 19 : int8_t(data[1]) >> 1;
  links[0].plcModel = data[1] >> 6;
  links[1].plcFamily = data[1] & 2 ? 19 : 4;
  links[1].plcModel = (data[1] >> 2) & 3;
  std::vector<std::string> lines(size_t(data[2]) * 3);
  std::string line;
  for (size_t i = 3; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += char(data[i]);
    }
  }
  lines.push_back(line);
  kv::compiler::EncodedPart part = kv::compiler::EncodePart(kind, lines, links, 1, 2, converters, nullptr, context);
  if (!part.Ok() || !kv::compiler::HasPartEncoding(kind)) {
    for (uint8_t b : part.record)
      if (b != 0) __builtin_trap();
  } else if (part.record[0] != (kind == 29 ? 28 : kind) || groups.count > kv::compiler::kTrendGroupCapacity || part.record[kv::compiler::kPartRecordPanelBytes - 1] != 0) {
    __builtin_trap();
  }
  return 0;
}
