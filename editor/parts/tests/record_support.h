// Shared pieces of the default-record tests: a device table and links of the tests' own,
// records split into lines, and golden records written line by line.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "parts/default_record.h"

namespace kv::parts::test {

// The lines of a list, without their CR LF.
inline std::vector<std::string> SplitLines(const std::string& list) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find("\r\n", start);
    if (end == std::string::npos) end = list.size();
    lines.push_back(list.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The three texts a default address block receives.
struct DefaultAddress {
  std::string link, registerType, number;
};

// A golden record: every line given once, in UTF-8.
class Golden {
 public:
  explicit Golden(int lines) : lines_(size_t(lines)), given_(size_t(lines)) {}
  Golden& Line(int n, const std::string& utf8) {
    if (n < 0 || size_t(n) >= lines_.size()) {
      ADD_FAILURE() << "golden line " << n << " lies outside the record";
      return *this;
    }
    if (given_[size_t(n)]++) ADD_FAILURE() << "golden line " << n << " given twice";
    lines_[size_t(n)] = gbk::FromUtf8(utf8);
    return *this;
  }
  Golden& Lines(int first, std::initializer_list<std::string> utf8) {
    for (const std::string& t : utf8) Line(first++, t);
    return *this;
  }
  Golden& Range(int first, int last, const std::string& utf8) {
    for (int n = first; n <= last; ++n) Line(n, utf8);
    return *this;
  }
  Golden& Block(int first, const DefaultAddress& a) { return Lines(first, {a.link, "0", "1", a.registerType, a.number}); }
  Golden& Unused(int first) { return Lines(first, {"0", "0", "0", "", ""}); }
  // Lines 1-9 of a part shown always, with no control bit.
  Golden& AlwaysShown() { return Lines(1, {"0", "1", "0", "0", "0", "0", "0", "", ""}); }

  // Each line against the list's; every golden line must have been given.
  void Expect(const std::string& list) const {
    for (size_t n = 0; n < given_.size(); ++n)
      if (given_[n] == 0) ADD_FAILURE() << "golden line " << n << " not given";
    const std::vector<std::string> got = SplitLines(list);
    EXPECT_EQ(got.size(), lines_.size());
    EXPECT_TRUE(list.size() >= 2 && list.compare(list.size() - 2, 2, "\r\n") == 0);
    for (size_t n = 0; n < std::min(got.size(), lines_.size()); ++n)
      EXPECT_EQ(gbk::ToUtf8(got[n]), gbk::ToUtf8(lines_[n])) << "line " << n;
  }

 private:
  std::vector<std::string> lines_;
  std::vector<int> given_;
};

// A kind's golden record for given default bit and word addresses.
struct KindGolden {
  int32_t kind;
  std::function<Golden(const DefaultAddress& bit, const DefaultAddress& word)> golden;
};

inline void SetDevice(DeviceRecord& r, int number, int kind, std::initializer_list<const char*> bit,
                      std::initializer_list<const char*> word) {
  r = {};
  r.number = number;
  r.kind = kind;
  auto b = bit.begin(), w = word.begin();
  // Fixed-width fields: the text's bytes, the rest left zero, no terminator needed.
  auto put = [](auto& field, const char* text) {
    std::memcpy(field, text, std::min(std::strlen(text), sizeof field));
  };
  put(r.bitRegister, b[0]);
  put(r.bitNumber, b[1]);
  put(r.bitLink, b[2]);
  put(r.wordRegister, w[0]);
  put(r.wordNumber, w[1]);
  put(r.wordLink, w[2]);
}

// Link 1 on device (0, 1): bits M 0, words D 100; link 2 on device (19, 0): bits X 7,
// words 4x 40. An empty screen of a document of the test's own.
class RecordDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    for (DeviceRecord& r : devices_) r.number = -1;
    SetDevice(devices_[0], 0, 1, {"M", "0", "1"}, {"D", "100", "1"});
    SetDevice(devices_[1], 19, 0, {"X", "7", "1"}, {"4x", "40", "1"});
    links_[0].deviceMaker = 0;
    links_[0].deviceModel = 1;
    links_[1].deviceMaker = 19;
    links_[1].deviceModel = 0;
    defaults_ = {sheet_, &devices_, &links_};
  }
  // Link 1's device sends its default addresses to link 2.
  void UseLinkTwo() {
    std::strcpy(devices_[0].bitLink, "2");
    std::strcpy(devices_[0].wordLink, "2");
  }
  void Add(int32_t id, const std::u16string& name) {
    auto* u = new vx::VxUnit(&doc_);
    u->StoreName(name);
    u->put_Id(id);
    sheet_->AppendUnit(u);
  }
  std::vector<std::string> Record(int32_t kind) { return SplitLines(BuildDefaultPartRecord(kind, defaults_)); }
  // Every kind's record against its golden one for the default addresses of the links in
  // use: bits M 0 and words D 100 on link 1; on link 2 the link line reads "2" and
  // register type and number are link 2's device's.
  void ExpectGoldens(std::span<const KindGolden> goldens) {
    const bool two = std::strcmp(devices_[0].bitLink, "2") == 0;
    const DefaultAddress bit = two ? DefaultAddress{"2", "X", "7"} : DefaultAddress{"1", "M", "0"};
    const DefaultAddress word = two ? DefaultAddress{"2", "4x", "40"} : DefaultAddress{"1", "D", "100"};
    for (const KindGolden& k : goldens) {
      SCOPED_TRACE(k.kind);
      k.golden(bit, word).Expect(BuildDefaultPartRecord(k.kind, defaults_));
    }
  }

  vx::VxDocument doc_{true};
  vx::VxSheet* sheet_ = doc_.AddSheet(u"main");
  DeviceTable devices_{};
  std::array<project::LinkSettings, 2> links_{};
  PartDefaults defaults_;
};

}  // namespace kv::parts::test
