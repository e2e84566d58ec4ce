// The editor's calls into the address helper libraries, against the modules of the program
// folder and against folders where a library or its export is missing.
#include "editor/shell/address_libs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// Runs the address helper calls against real modules, first in the build's program folder and then
// in temporary folders whose contents the tests choose. SetUp points the program directory at
// KV_PROGRAM_DIR and gives the two links their PLC families; UseProgramFolder switches to a folder
// holding just the named copies. The tests compare result codes, converted values, the cells
// written through a grid callback and the exact message texts. The program directory is shared by
// the whole process, so TearDown resets it, and tests that loop over folders call it after each
// case.
class AddressLibs : public ::testing::Test {
 protected:
  void SetUp() override {
    SetProgramDirForTesting(KV_PROGRAM_DIR);
    links_[0].plcFamily = 12;
    links_[1].plcFamily = 26;
  }
  void TearDown() override { SetProgramDirForTesting(""); }
  // A program folder holding `files` (copies of modules under other names) and nothing else.
  void UseProgramFolder(const std::map<std::string, std::string>& files) {
    // The fixture owns the folder, so it outlives this helper and stays in place for the calls
    // that follow; a second use replaces the earlier one.
    temp_ = std::make_unique<kv::test::TempDir>("kv_address_libs");
    const fs::path& folder = temp_->path();
    // The key is the file name the editor will look for, the value the module copied under it.
    // {"Valdrex.so", "Corvane.so"} therefore gives a library that is present but has another
    // module's exports.
    for (const auto& [name, source] : files)
      fs::copy_file(fs::path(KV_PROGRAM_DIR) / source, folder / name);
    SetProgramDirForTesting(folder.string());
  }

  LinkSettings links_[2] = {};
  std::unique_ptr<kv::test::TempDir> temp_;
};

TEST_F(AddressLibs, CheckInternalAndLinkAddresses) {
  // Links 1 and 2 have families 12 and 26. Given the same X and 12A, link 1 reports the number and
  // link 2 the kind, so the order of the two checks depends on the link's settings.
  struct Case {
    const char* name;
    int32_t link;
    const char* kind;
    const char* number;
    int32_t result;
  } cases[] = {
      {"internal word", 0, "LW", "100", QV_CHECK_WORD},
      {"internal RWI", 0, "RWI", "0", QV_CHECK_WORD},
      {"internal bit", 0, "LB", "5", QV_CHECK_BIT},
      {"internal lower case", 0, "lw", "100", QV_CHECK_REFUSED},
      {"internal bad number", 0, "LW", "12A", QV_CHECK_BAD_NUMBER},
      {"internal empty number", 0, "LB", "", QV_CHECK_BAD_NUMBER},
      {"internal null texts", 0, nullptr, nullptr, QV_CHECK_REFUSED},
      {"link 1 number first", 1, "X", "12A", QV_CHECK_BAD_NUMBER},
      {"link 2 kind first", 2, "X", "12A", QV_CHECK_REFUSED},
      {"link 2 word", 2, "D", "12", QV_CHECK_WORD},
      {"link 3", 3, "D", "12", QV_CHECK_REFUSED},
      {"link -1", -1, "D", "12", QV_CHECK_REFUSED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AddressCheck check = ClassifyAddress(links_, c.link, c.kind, c.number);
    EXPECT_EQ(check.result, c.result);
    // Refusing an address is an ordinary answer, so the report stays unfailed in the refused rows
    // as well.
    EXPECT_FALSE(check.report.Failed()) << check.report.detail;
  }
}

TEST_F(AddressLibs, ConvertAndList) {
  AddressConversion c = ConvertAddress("7:12/3", 10, 0, "B");
  EXPECT_EQ(c.value, 70195);
  EXPECT_FALSE(c.report.Failed());
  c = ConvertAddress("100", 4, 0, "VW");
  EXPECT_EQ(c.value, 0);
  // The message joins the kind and the number to VW100 and repeats the family 4 and model 0 that
  // were passed in.
  EXPECT_EQ(c.report.message, "Error: VW100  factory: 4  model: 0   result: 0");

  std::map<int32_t, std::string> cells;
  // The map reaches the callback through the context pointer. The column is ignored, and a second
  // write to the same row would replace the first.
  QvGridWriter grid{&cells, [](void* context, int32_t row, int32_t, const char* text) {
                      (*static_cast<std::map<int32_t, std::string>*>(context))[row] = text;
                    }};
  QvAddressSlot slot{"R1014", 1, 0, 0, "1014", "R"};
  QvAddressTable table{&slot, 1};
  links_[0].plcFamily = 14;
  EXPECT_FALSE(ListDigitalAlarmAddresses(grid, links_, table, 4, 0).Failed());
  // From R1014 the last two digits run up to 15 and then carry into the digits before them: 1014,
  // 1015, 1100. A count of 4 fills rows 1 to 3; row 0 is not written.
  EXPECT_EQ(cells, (std::map<int32_t, std::string>{{1, "R1014"}, {2, "R1015"}, {3, "R1100"}}));
  // Without this, rows 2 and 3 of the digital list would remain and break the comparison below,
  // which also fails on extra rows.
  cells.clear();
  int32_t types[6] = {0, 1, 0, 0, 0, 0};
  EXPECT_FALSE(ListAnalogAlarmAddresses(grid, links_, table, types, 6, 0).Failed());
  EXPECT_EQ(cells, (std::map<int32_t, std::string>{{1, "R1014"}, {5, "R1016"}}));
}

// Each call names what is missing, abandons its action, and a check that could not be
// made refuses the address.
TEST_F(AddressLibs, MissingLibraryOrExportIsReportedAndAbandoned) {
  // The two texts differ in their last character alone: an ASCII "!" when the file is missing, a
  // full-width "！" when the export is. Keep both as they are, or the cases can no longer be told
  // apart.
  const std::string lib = "缺少文件，请重新安装软件!", exp = "缺少文件，请重新安装软件！";
  // The second folder holds all four files with their contents swapped in pairs, so each library
  // is found but lacks the export asked of it.
  struct Case {
    const char* name;
    std::map<std::string, std::string> folder;  // file name -> module it is a copy of
    std::string check, convert, digital, analog;  // expected messages
    // A part of the detail text that shows what was missing: a file name (".so") or an export name
    // ("qv_").
    std::string detailNames;
  } cases[] = {
      {"libraries missing", {}, "[10007] " + lib, "[10002] " + lib, "[10004] " + lib, "[10003] " + lib, ".so"},
      {"exports missing",
       {{"Valdrex.so", "Corvane.so"}, {"Corvane.so", "Valdrex.so"}, {"Brisolt.so", "Glimmex.so"},
        {"Glimmex.so", "Brisolt.so"}},
       "[10007] " + exp, "[10003] " + exp, "[10003] " + exp, "[10003] " + exp, "qv_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProgramFolder(c.folder);
    AddressCheck check = ClassifyAddress(links_, 1, "X", "12");
    EXPECT_EQ(check.result, kAddressNotChecked);
    EXPECT_FALSE(check.Accepted());
    EXPECT_EQ(check.report.message, c.check);
    EXPECT_NE(check.report.detail.find(c.detailNames), std::string::npos) << check.report.detail;
    // Internal registers need no library.
    EXPECT_TRUE(ClassifyAddress(links_, 0, "LW", "1").Accepted());

    AddressConversion conversion = ConvertAddress("17", 0, 0, "X");
    EXPECT_EQ(conversion.value, 0);
    EXPECT_EQ(conversion.report.message, c.convert);

    int cells = 0;
    // Here the context is a counter, so the check for 0 below shows that neither list call touched
    // the grid.
    QvGridWriter grid{&cells, [](void* n, int32_t, int32_t, const char*) { ++*static_cast<int*>(n); }};
    QvAddressSlot slot{"LW1", 0, 0, 0, "1", "LW"};
    QvAddressTable table{&slot, 1};
    EXPECT_EQ(ListDigitalAlarmAddresses(grid, links_, table, 5, 0).message, c.digital);
    EXPECT_EQ(ListAnalogAlarmAddresses(grid, links_, table, nullptr, 5, 0).message, c.analog);
    EXPECT_EQ(cells, 0);
    // Resets the program directory before the next case replaces the temporary folder. The
    // framework calls TearDown once more after the test, which sets the same empty value again.
    TearDown();
  }
}

// A compile's converters: loaded once and kept (the files may go meanwhile), and a library
// that is missing is reported by every call without being looked for again.
TEST_F(AddressLibs, ConvertersKeepTheirLibrariesForTheRun) {
  UseProgramFolder({{"Corvane.so", "Corvane.so"}, {"RQComReg.so", "RQComReg.so"}});
  AddressConverters converters;
  // These two calls come before the files are removed, so both libraries are in use by then.
  EXPECT_EQ(converters.ConvertAddress("5.15", 19, 0, "4x_Bit").value, 95);
  EXPECT_EQ(converters.ConvertRegisterName("4x_Bit", 19, 0).name, "L");
  fs::remove(temp_->path() / "Corvane.so");
  fs::remove(temp_->path() / "RQComReg.so");
  AddressConversion number = converters.ConvertAddress("17", 0, 0, "X");
  // 15 is 17 read as an octal number (1 * 8 + 7).
  EXPECT_EQ(number.value, 15);
  EXPECT_FALSE(number.report.Failed());
  RegisterNameConversion name = converters.ConvertRegisterName("Q", 19, 0);
  EXPECT_EQ(name.name, "");
  // An empty name with an unfailed report means the library answered but gave no name for Q. A
  // missing library also leaves the name empty, so the report has to be tested as well.
  EXPECT_FALSE(name.report.Failed());
  number = converters.ConvertAddress("100", 4, 0, "VW");
  // The same text as the free ConvertAddress gives for these arguments.
  EXPECT_EQ(number.report.message, "Error: VW100  factory: 4  model: 0   result: 0");
}

TEST_F(AddressLibs, ConvertersReportAMissingLibraryOnEveryCall) {
  const std::string lib = "缺少文件，请重新安装软件!", exp = "缺少文件，请重新安装软件！";
  struct Case {
    const char* name;
    std::map<std::string, std::string> folder;
    // The register-name conversion gives the same code and text for a missing export as for a
    // missing file, while the number conversion changes from 10002 to 10003.
    std::string number, letter;
  } cases[] = {
      {"libraries missing", {}, "[10002] " + lib, "[10001] " + lib},
      {"exports missing", {{"Corvane.so", "RQComReg.so"}, {"RQComReg.so", "Corvane.so"}},
       "[10003] " + exp, "[10001] " + lib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProgramFolder(c.folder);
    // Each folder needs its own object, because a failed load is remembered for as long as the
    // object lives.
    AddressConverters converters;
    // The second pass runs with the right files in place and must still report the same failures.
    for (int call = 0; call < 2; ++call) {
      AddressConversion number = converters.ConvertAddress("17", 0, 0, "X");
      EXPECT_EQ(number.value, 0);
      EXPECT_EQ(number.report.message, c.number);
      EXPECT_NE(number.report.detail.find("Corvane"), std::string::npos) << number.report.detail;
      RegisterNameConversion name = converters.ConvertRegisterName("4x", 19, 0);
      EXPECT_EQ(name.name, "");
      EXPECT_EQ(name.report.message, c.letter);
      EXPECT_NE(name.report.detail.find("RQComReg"), std::string::npos) << name.report.detail;
      // The right files arriving later change nothing for this run (new files: a module
      // that is still loaded must not be overwritten in place).
      for (const char* module : {"Corvane.so", "RQComReg.so"}) {
        // In the empty folder there is nothing to remove on the first pass; remove then returns
        // false without an error.
        fs::remove(temp_->path() / module);
        fs::copy_file(fs::path(KV_PROGRAM_DIR) / module, temp_->path() / module);
      }
    }
    TearDown();
  }
}

}  // namespace
}  // namespace kv
