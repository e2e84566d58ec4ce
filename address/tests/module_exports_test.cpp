// The modules as the editor binds them: loaded from the program folder by file name,
// exports found by name, and every export safe on hostile input.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "address/address_api.h"

namespace {

// Loads the shared modules from the program folder at run time and calls their exports through
// typed function pointers, as a host that links none of them would. Each test opens the modules it
// needs, looks up their exports, asserts that the pointers exist and then compares results or
// collects grid writes. A pointer is usable only while the Module it came from is in scope,
// because the destructor closes the library. The hostile texts feed the register-name test and the
// sweep over families and models.
class Module {
 public:
  explicit Module(const char* name) {
    std::string path = std::string(KV_PROGRAM_DIR) + "/" + name + ".so";
    // RTLD_NOW resolves the module's symbols at load, so a missing dependency shows up here as a
    // null handle and not at the first call. RTLD_LOCAL keeps its symbols from satisfying lookups
    // of modules loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~Module() {
    if (handle_) dlclose(handle_);
  }
  template <typename Fn>
  Fn Get(const char* exportName) const {
    // Null means either that the module did not load or that it has no such export. The cast is
    // unchecked: Fn must be the pointer type of the export's real signature.
    return handle_ ? reinterpret_cast<Fn>(dlsym(handle_, exportName)) : nullptr;
  }
  bool Loaded() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

// Texts no caller should send but every export must survive.
std::vector<std::string> HostileTexts() {
  // The run of 10240 sevens consists of digits valid in octal, decimal and hexadecimal alike, so
  // it overflows each of those readings.
  return {"",          std::string(10240, '7'), "99999999999999999999", "-99999999999.99",
          "\xb5\xd8\xd6\xb7", "x",              "X ",                    "1.2.3:4/5",
          ":/",        ".",                     "-",                     "7:/",
          "12.",       "FFFFFFFFFFFF",          "1A95",                  "0.0",
          // station prefixes of extended addresses, out of range
          "256:100",   "-1:5",                  "99999999999:1",         "1:"};
}

TEST(ModuleExports, EveryModuleLoadsWithItsExports) {
  struct Expect {
    const char* module;
    std::vector<const char*> exports;
  } modules[] = {
      {"Corvane", {"qv_convcom", "qv_GetAddressValue", "qv_convcom_ex"}},
      {"Valdrex", {"qv_check"}},
      {"Brisolt", {"qv_settext"}},
      {"Glimmex", {"qv_settext_ex"}},
      {"RQComReg", {"qv_convreg"}},
      {"RQmca", {"qv_multicpy", "Multicpy"}},
  };
  for (const Expect& m : modules) {
    SCOPED_TRACE(m.module);
    Module module(m.module);
    ASSERT_TRUE(module.Loaded()) << dlerror();
    for (const char* name : m.exports) EXPECT_NE(module.Get<void*>(name), nullptr) << name;
    // The rules stay inside: no C++ symbol of the static library is visible.
    EXPECT_EQ(module.Get<void*>("_ZN2kv7address11ReadDecimalESt17basic_string_viewIcSt11char_traitsIcEE"), nullptr);
  }
}

TEST(ModuleExports, CheckAndConvertThroughTheExports) {
  Module valdrex("Valdrex"), corvane("Corvane");
  auto check = valdrex.Get<QvCheckFn>("qv_check");
  auto convert = corvane.Get<QvConvcomFn>("qv_convcom");
  auto copyConvert = corvane.Get<QvGetAddressValueFn>("qv_GetAddressValue");
  auto convertEx = corvane.Get<QvConvcomExFn>("qv_convcom_ex");
  ASSERT_TRUE(check && convert && copyConvert && convertEx);

  kv::LinkSettings links[2] = {};
  // Link numbers count from 1: link 1 reads links[0] and link 2 reads links[1]. The two families
  // answer the same text "12A" differently, which shows that the right record was picked.
  links[0].plcFamily = 12;
  links[1].plcFamily = 26;
  EXPECT_EQ(check(links, 1, "X", "12A"), QV_CHECK_BAD_NUMBER);
  EXPECT_EQ(check(links, 2, "X", "12A"), QV_CHECK_REFUSED);
  EXPECT_EQ(check(links, 2, "X", "12"), QV_CHECK_BIT);
  // Bad links are refused before the records are read: a null array is never touched.
  EXPECT_EQ(check(nullptr, 0, "X", "1"), QV_CHECK_REFUSED);
  EXPECT_EQ(check(nullptr, 3, "X", "1"), QV_CHECK_REFUSED);
  // Link 1 is a valid link number, so here the refusal comes from the null array alone.
  EXPECT_EQ(check(nullptr, 1, "X", "1"), QV_CHECK_REFUSED);
  EXPECT_EQ(check(links, 1, nullptr, nullptr), QV_CHECK_BAD_NUMBER);  // number first
  EXPECT_EQ(check(links, 2, nullptr, "1"), QV_CHECK_REFUSED);
  links[0].plcFamily = 44;
  links[1].plcFamily = -1;
  EXPECT_EQ(check(links, 1, "X", "1"), QV_CHECK_REFUSED);
  EXPECT_EQ(check(links, 2, "X", "1"), QV_CHECK_REFUSED);

  EXPECT_EQ(convert("1A95", 23, 0, "X"), 2695);
  EXPECT_EQ(copyConvert("7:12/3", 10, 0, "B"), 70195);
  EXPECT_EQ(convert(nullptr, 0, 0, "D"), 0);
  EXPECT_EQ(copyConvert(nullptr, 0, 0, nullptr), 0);
  // Without a kind the number is read as decimal; read in octal, as an X of this family is, it
  // would be 15.
  EXPECT_EQ(convert("17", 0, 0, nullptr), 17);
  // Starts at a value other than 0, so the 0 below shows that a failed conversion still writes its
  // result.
  int32_t value = -5;
  EXPECT_EQ(convertEx("100", 4, 0, "VW", &value), QV_CONVERT_UNKNOWN_KIND);
  EXPECT_EQ(value, 0);
  // The typed 101 is halved and the remainder dropped, giving 50.
  EXPECT_EQ(convertEx("101", 4, 0, "MW", &value), QV_CONVERT_OK);
  EXPECT_EQ(value, 50);
  EXPECT_EQ(convertEx("101", 4, 0, "MW", nullptr), QV_CONVERT_OK);
}

TEST(ModuleExports, RegisterNamesThroughTheExport) {
  Module rqcomreg("RQComReg");
  auto convreg = rqcomreg.Get<QvConvregFn>("qv_convreg");
  ASSERT_NE(convreg, nullptr);
  EXPECT_STREQ(convreg("4x_D", 19, 0), "c");
  EXPECT_STREQ(convreg("0x", 19, 3), "Y");  // every model of the family alike
  EXPECT_STREQ(convreg("4x", 0, 0), "");
  EXPECT_STREQ(convreg("D", 0, 0), "D");
  EXPECT_STREQ(convreg("T*", 0, 1), "t");
  EXPECT_STREQ(convreg("4X", 19, 0), "");
  EXPECT_STREQ(convreg(nullptr, 19, 0), "");
  for (const std::string& text : HostileTexts())
    for (int32_t family : {-1, 19, 44, 1 << 30}) EXPECT_NE(convreg(text.c_str(), family, -7), nullptr);
}

// Every family, model and hostile text through the exports: results stay in the defined
// sets (the sanitizer build turns any overflow or bad read into a failure).
TEST(ModuleExports, HostileInputSweep) {
  Module valdrex("Valdrex"), corvane("Corvane"), brisolt("Brisolt"), glimmex("Glimmex");
  auto check = valdrex.Get<QvCheckFn>("qv_check");
  auto convert = corvane.Get<QvConvcomFn>("qv_convcom");
  auto list = brisolt.Get<QvSettextFn>("qv_settext");
  auto listEx = glimmex.Get<QvSettextExFn>("qv_settext_ex");
  ASSERT_TRUE(check && convert && list && listEx);
  const std::vector<std::string> texts = HostileTexts();
  const char* kinds[] = {"X", "D", "D_Bit", "4x_Bit", "%MX", "B", "R", "I", "N", "x", "X ", "\xb5\xd8"};
  int32_t dataTypes[12] = {0, 1, 3, 0, 0, 5, 6, 0, 0, 2, 0, 0};
  int cells = 0;
  // The lambda captures nothing, so it converts to the plain function pointer the writer holds;
  // the counter reaches it through the context pointer.
  QvGridWriter grid{&cells, [](void* context, int32_t row, int32_t column, const char* text) {
                      EXPECT_GE(row, 1);
                      EXPECT_EQ(column, 0);
                      EXPECT_NE(text, nullptr);
                      ++*static_cast<int*>(context);
                    }};
  for (int32_t family = -1; family <= 44; ++family) {
    for (int32_t model = -1; model <= 6; ++model) {
      kv::LinkSettings links[2] = {};
      links[1].plcFamily = family;
      links[1].plcModel = model;
      for (const char* kind : kinds) {
        for (const std::string& number : texts) {
          int32_t r = check(links, 2, kind, number.c_str());
          EXPECT_TRUE(r >= -2 && r <= 1) << family << " " << kind << " " << r;
          convert(number.c_str(), family, model, kind);
          QvAddressSlot slot{"", 2, 0, 0, number.c_str(), kind};
          QvAddressTable table{&slot, 1};
          list(&grid, links, &table, 12, 0);
          listEx(&grid, links, &table, dataTypes, 12, 0);
        }
      }
    }
  }
  // The expectations on row, column and text run inside the callback, so a sweep that wrote
  // nothing would pass without this.
  EXPECT_GT(cells, 0);
  // No grid, or a grid without a writer: nothing happens.
  kv::LinkSettings links[2] = {};
  // LW on link 0 is an address the lists do write, so only the missing grid or writer can keep
  // them silent.
  QvAddressSlot slot{"", 0, 0, 0, "1", "LW"};
  QvAddressTable table{&slot, 1};
  QvGridWriter noWriter{nullptr, nullptr};
  list(nullptr, links, &table, 5, 0);
  list(&noWriter, links, &table, 5, 0);
  listEx(nullptr, links, &table, nullptr, 5, 0);
}

TEST(ModuleExports, GridListsWriteColumnZero) {
  Module brisolt("Brisolt"), glimmex("Glimmex");
  auto list = brisolt.Get<QvSettextFn>("qv_settext");
  auto listEx = glimmex.Get<QvSettextExFn>("qv_settext_ex");
  ASSERT_TRUE(list && listEx);
  std::map<int32_t, std::string> cells;
  QvGridWriter grid{&cells, [](void* context, int32_t row, int32_t, const char* text) {
                      (*static_cast<std::map<int32_t, std::string>*>(context))[row] = text;
                    }};
  kv::LinkSettings links[2] = {};
  links[0].plcFamily = 0;
  QvAddressSlot slots[] = {{"LW100", 0, 0, 0, "100", "LW"}, {"X16", 1, 0, 0, "16", "X"}};
  QvAddressTable table{slots, 2};
  // Index 1 picks the X16 slot. With a count of 5 the rows 1 to 4 are written and row 0 is not;
  // the numbers count in octal, so X20 follows X17.
  list(&grid, links, &table, 5, 1);
  EXPECT_EQ(cells, (std::map<int32_t, std::string>{{1, "X16"}, {2, "X17"}, {3, "X20"}, {4, "X21"}}));
  cells.clear();
  // One type for each row. Type 0 at row 1 takes one register, so row 5 starts at 101; type 1 at
  // row 5 takes two, so row 9 starts at 103.
  int32_t types[10] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  listEx(&grid, links, &table, types, 10, 0);
  EXPECT_EQ(cells, (std::map<int32_t, std::string>{{1, "LW100"}, {5, "LW101"}, {9, "LW103"}}));
}

}  // namespace
