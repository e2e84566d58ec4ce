// Fuzzes the macro source scanner with arbitrary line bytes and start states.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "macrobuild/source_scanner.h"

// The first input byte picks the start state and the rest is the line; a broken scanner rule ends
// in a trap, which the fuzzer reports as a crash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kv::macro::SourceScanner scanner;
  if (size == 0) return 0;
  // The mask keeps the four state flags, also in combination: 0xFF gives 0x1E, 0x01 gives plain
  // code.
  const kv::macro::LineState start = kv::macro::LineState(data[0] & 0x1E);
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<kv::macro::ColourRun> runs;
  const kv::macro::LineState end = scanner.ParseLine(start, line, &runs);
  // The end state must not depend on whether runs are collected.
  if (end != scanner.ParseLine(start, line, nullptr)) __builtin_trap();
  // Equal starts and a start at the line's end pass, since runs may be empty.
  for (size_t k = 0; k < runs.size(); ++k)
    if (runs[k].start < 0 || size_t(runs[k].start) > line.size() || (k > 0 && runs[k].start < runs[k - 1].start))
      __builtin_trap();
  return 0;
}
