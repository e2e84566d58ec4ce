// Shared pieces of the record tests: property lists built line by line, records written
// by hand as runs of hex bytes, a readable difference of two records, and links of the
// Modbus family whose two models convert bits of registers differently.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "records/part_record_encoder.h"
#include "platform/program_dir.h"

namespace kv::compiler::test {

// A property list: every line empty unless set.
class Lines {
 public:
  Lines() = default;
  Lines(std::initializer_list<std::pair<int, std::string>> lines) { Set(lines); }
  Lines& Set(std::initializer_list<std::pair<int, std::string>> lines) {
    for (const auto& [n, text] : lines) Set(n, text);
    return *this;
  }
  Lines& Set(int n, std::string text) {
    if (size_t(n) >= lines_.size()) lines_.resize(size_t(n) + 1);
    lines_[size_t(n)] = std::move(text);
    return *this;
  }
  // The five lines of an address from `first`: link, station, device, kind, number.
  Lines& Address(int first, int link, int station, std::string kind, std::string number) {
    Set(first, std::to_string(link)).Set(first + 1, std::to_string(station)).Set(first + 2, "1");
    return Set(first + 3, std::move(kind)).Set(first + 4, std::move(number));
  }
  const std::vector<std::string>& All() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// Bytes from a text of hex pairs ("01 02 FF").
inline std::vector<uint8_t> HexBytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) bytes.push_back(uint8_t(std::stoul(pair, nullptr, 16)));
  return bytes;
}

// Runs of bytes: at each start offset the bytes of a hex text; everything else 0.
using ByteRuns = std::vector<std::pair<size_t, std::string>>;

template <size_t N>
void ApplyRuns(std::array<uint8_t, N>& bytes, const ByteRuns& runs) {
  for (const auto& [at, hex] : runs) {
    std::vector<uint8_t> run = HexBytes(hex);
    for (size_t i = 0; i < run.size(); ++i) bytes.at(at + i) = run[i];
  }
}

inline PartRecord Golden(const ByteRuns& runs) {
  PartRecord record{};
  ApplyRuns(record, runs);
  return record;
}

// "" when equal, else each differing byte as "byte n: got xx want yy".
template <size_t N>
std::string Differences(const std::array<uint8_t, N>& got, const std::array<uint8_t, N>& want) {
  std::string out;
  for (size_t i = 0; i < N; ++i) {
    if (got[i] == want[i]) continue;
    char line[48];
    std::snprintf(line, sizeof line, "byte %zu: got %02X want %02X\n", i, got[i], want[i]);
    out += line;
  }
  return out;
}

// Link 1: Modbus RTU master (bits of registers read as word.bit); link 2: Modbus RTU
// slave (every number decimal). The converters load the modules of the build.
class RecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDirForTesting(KV_PROGRAM_DIR);
    links_[0].plcFamily = 19;
    links_[0].plcModel = 0;
    links_[1].plcFamily = 19;
    links_[1].plcModel = 1;
  }
  void TearDown() override { SetProgramDirForTesting(""); }

  EncodedPart Encode(int32_t kind, const Lines& lines, int32_t screen = 0, int32_t slot = 0,
                     RecordDump* dump = nullptr) {
    return EncodePart(kind, lines.All(), links_, screen, slot, converters_, dump, context_);
  }

  LinkSettings links_[2] = {};
  // What the graphs and the history data display see; every macro number a record can hold
  // names a compiled macro.
  RecordContext context_{nullptr, 0, 256};
  AddressConverters converters_;
};

}  // namespace kv::compiler::test
