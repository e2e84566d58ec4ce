// Multi-copy's address counting: numbers advanced in the notation of their family and kind,
// the counters that give each copy its number across the calls of one run, and the lines
// left alone where a number cannot be counted.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "address/multicopy.h"

namespace kv::address {
namespace {

struct Case {
  int32_t family, model, link;
  const char* kind;
  const char* number;
  int64_t units;
  std::optional<std::string> expected;
};

TEST(MultiCopyCounting, NumbersAdvanceInTheirNotation) {
  const Case cases[] = {
      {0, 0, 0, "LB", "5", 3, "8"},              // the panel's own registers: decimal
      {0, 0, 1, "X", "7", 1, "10"},              // octal
      {0, 0, 1, "X", "17", 9, "30"},
      {0, 0, 1, "D", "100", 25, "125"},          // decimal
      {0, 0, 1, "B", "1F", 1, "20"},             // hexadecimal, the case typed kept
      {0, 0, 1, "B", "1f", 1, "20"},
      {0, 0, 1, "B", "af", 1, "b0"},
      {2, 0, 1, "IR", "1.15", 1, "2.00"},        // word and bit 00..15
      {2, 0, 1, "IR", "1.03", 20, "2.07"},
      {4, 0, 1, "I", "0.7", 1, "1.0"},           // byte and octal bit
      {27, 0, 1, "X", "17", 1, "20"},            // decimal word, octal last digit
      {6, 0, 1, "X", "1F", 1, "20"},             // decimal word, hexadecimal last digit
      {23, 0, 1, "X", "1A95", 1, "1B00"},        // hexadecimal word, last two 00..95
      {14, 0, 1, "R", "115", 1, "200"},          // channel and bit 0..15
      {14, 0, 1, "R", "1015", 1 << 23, std::nullopt},  // past channel 999
      {10, 0, 1, "B", "3:1/15", 1, "3:2/0"},     // file, word and bit
      {10, 0, 1, "N", "7:255", 1, std::nullopt},  // past the file's last word
      {0, 0, 1, "X", "8", 1, std::nullopt},      // no octal number
      {0, 0, 1, "D", "12a", 1, std::nullopt},
      {0, 0, 1, "D", "", 1, std::nullopt},
      {0, 0, 1, "D", "16777215", 1, std::nullopt},  // past 24 bits
      {0, 0, 1, "D", "16777214", 1, "16777215"},
      {0, 0, 1, "D", "5", -6, std::nullopt},
      {15, 0, 1, "D", "5", 1, std::nullopt},     // a family without listings
      {0, 0, 3, "D", "5", 1, std::nullopt},      // no such link
  };
  for (const Case& c : cases) {
    LinkSettings links[2] = {};
    links[0].plcFamily = c.family;
    links[0].plcModel = c.model;
    EXPECT_EQ(AdvanceAddressNumber(links, c.link, c.kind, c.number, c.units), c.expected)
        << "family " << c.family << " " << c.kind << c.number << " + " << c.units;
  }
  EXPECT_EQ(AdvanceAddressNumber(nullptr, 1, "D", "1", 1), std::nullopt);
}

// The lines the module wrote, by index.
struct Written {
  std::map<int32_t, std::string> lines;
  QvLineWriter writer{this, [](void* self, int32_t index, const char* text) {
                        static_cast<Written*>(self)->lines[index] = text;
                      }};
};

class Module {
 public:
  Module() : handle_(dlopen((std::string(KV_PROGRAM_DIR) + "/RQmca.so").c_str(), RTLD_NOW | RTLD_LOCAL)) {}
  ~Module() {
    if (handle_) dlclose(handle_);
  }
  QvMulticpyFn Entry(const char* name) const {
    return handle_ ? reinterpret_cast<QvMulticpyFn>(dlsym(handle_, name)) : nullptr;
  }

 private:
  void* handle_;
};

TEST(MultiCopyCounting, EachCopysAddressesAdvanceAlike) {
  Module module;
  const QvMulticpyFn copy = module.Entry("qv_multicpy");
  ASSERT_NE(copy, nullptr) << dlerror();
  LinkSettings links[2] = {};
  int32_t counter1 = 0, counter2 = 0;
  // Three copies of a numeric input (write and monitor address, the view taking one back
  // between them), then of a trend graph (three addresses, modes 0, 1 and 2).
  for (int n = 1; n <= 3; ++n) {
    Written w;
    copy(&w.writer, links, &counter1, &counter2, 1, "D", "100", 2, 23, 0);
    --counter1;
    copy(&w.writer, links, &counter1, &counter2, 1, "D", "200", 2, 29, 1);
    EXPECT_EQ(w.lines, (std::map<int32_t, std::string>{{23, std::to_string(100 + 2 * n)}, {29, std::to_string(200 + 2 * n)}}));
  }
  counter1 = counter2 = 0;
  for (int n = 1; n <= 2; ++n) {
    Written w;
    copy(&w.writer, links, &counter1, &counter2, 0, "LW", "10", 1, 49, 0);
    copy(&w.writer, links, &counter1, &counter2, 0, "LW", "20", 1, 54, 1);
    copy(&w.writer, links, &counter1, &counter2, 0, "LW", "30", 1, 66, 2);
    EXPECT_EQ(w.lines, (std::map<int32_t, std::string>{{49, std::to_string(10 + n)}, {54, std::to_string(20 + n)},
                                                       {66, std::to_string(30 + n)}}));
  }
  // The older name is the same entry; hostile arguments write nothing and crash nothing.
  const QvMulticpyFn older = module.Entry("Multicpy");
  ASSERT_NE(older, nullptr);
  Written w;
  older(&w.writer, links, &counter1, &counter2, 1, "X", "8", 1, 7, 0);
  older(&w.writer, nullptr, &counter1, &counter2, 2, nullptr, nullptr, 1, 7, 0);
  older(nullptr, links, &counter1, &counter2, 1, "D", "1", 1, 7, 0);
  older(&w.writer, links, nullptr, nullptr, 1, "D", "1", 1, 7, 0);
  older(&w.writer, links, &counter1, &counter2, 1, "D", "1", 1, -1, 0);
  EXPECT_TRUE(w.lines.empty());
}

}  // namespace
}  // namespace kv::address
