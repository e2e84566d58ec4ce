// The compile's macro step with the real ARM toolchain: two macros packed at their code and
// data addresses, a macro using every built-in function and PLC variables, a macro that
// does not build failing the compile with its diagnostics, hostile macros that fail it
// without reaching the program folder or the machine's files, and the limits of the macro
// files refused.
#include "compiler/project_macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "common/byte_order.h"
#include "compile_fixture.h"
#include "editor/macro/build/tests/macro_folder_fixture.h"
#include "emulated_panel.h"
#include "macrobuild/macro_builder.h"
#include "platform/settings.h"
#include "simulator/firmware/com_answers.h"
#include "simulator/firmware/com_link.h"
#include "simulator/firmware/link_record.h"
#include "simulator/firmware/link_requests.h"
#include "simulator/firmware/macro_files.h"
#include "simulator/firmware/value_codecs.h"
#include "simulator/firmware/tests/fixture/project_fixture.h"
#include "transfer/download.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;
using K = CompileEventKind;

// A project with one screen and its own copy of the shipped macro files. The builds work in that
// copy, so a test can compare the folder before and after a compile without touching the files
// under KV_PROGRAM_DIR.
struct MacroProject : test::FixtureProject {
  MacroProject() {
    fs::create_directories(fs::path(project.folders.programDir) / "macro");
    for (const char* name : macro::kShippedMacroFiles)
      fs::copy_file(fs::path(KV_PROGRAM_DIR) / "macro" / name, fs::path(project.folders.programDir) / "macro" / name);
    AddScreen(320, 240);
  }
  void AddMacro(const std::string& name, const std::string& body, const std::vector<project::MacroVariable>& variables = {}) {
    test::AddCompiledMacro(*tables, name, "#include \"MacroInit.h\"\n" + body, variables);
  }
  // Compiled macro m as the driver builds it.
  macro::MacroBuildInput Input(size_t m) const {
    const project::MacroRecord& record = project.CompiledMacros()[m];
    macro::MacroBuildInput in{record.name, record.source, {}};
    for (const project::MacroVariable& v : project.MacroVariables(m)) in.variables.push_back({v.name, v.dataType});
    return in;
  }
  std::vector<uint8_t> File(const char* name) const { return test::ReadBytes(CompileFolder() + "/" + name); }
};

// Both events must carry 1: Finished and End are checked separately, and a compile that sends just
// one of them with 1 counts as failed.
bool Succeeded(const std::vector<CompileEvent>& events) {
  return test::FirstValue(events, K::Finished) == 1 && test::FirstValue(events, K::End) == 1;
}

TEST(ProjectMacrosPeer, TwoMacrosArePackedAtTheirAddresses) {
  MacroProject p;
  p.AddMacro("First", "int seen = 7;\nvoid Macro_main(void) { seen += level; }\n",
             {{"level", 4, 2, 2, 0, 100, "LW", "20"}});
  p.AddMacro("Second", "void Macro_main(void) { lamp = !lamp; }\n", {{"lamp", 0, 1, 2, 0, 100, "LB", "3"}});
  const auto events = test::RunCompile(p.Request());
  ASSERT_TRUE(Succeeded(events)) << ::testing::PrintToString(test::Texts(events, K::OutputLine));
  const std::vector<std::string> lines = test::Texts(events, K::OutputLine);
  for (const char* line : {".........正在编译宏指令........", "正在编译First宏指令...", "正在连接First宏指令...",
                           "正在输出First宏指令可执行文件...", "正在输出Second宏指令可执行文件...", "编译成功，数据已生成."})
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;

  // Each image as the driver links it where the compile put it: the first at 0x719200 with
  // data at 0x799000, the second right behind the first with data at 0x799800.
  macro::test::MacroFolder scratch;
  // A second builder in a scratch folder makes the expected images, so the rebuild leaves the
  // project's own folders as the compile left them for the checks at the end.
  macro::MacroBuilder again(scratch.ProgramDir(), scratch.WorkDir());
  const auto image = [&](size_t m, uint32_t code, uint32_t data) {
    return again.Build(p.Input(m), {code, data, true}).image;
  };
  const std::vector<uint8_t> first = image(0, 0x719200, 0x799000);
  ASSERT_FALSE(first.empty());
  // The second macro's code address depends on the size of the first image, so the images must be
  // built in this order and with the same inputs as in the compile. A different first size would
  // link the second macro elsewhere and change its bytes.
  const std::vector<uint8_t> second = image(1, 0x719200 + uint32_t(first.size()), 0x799800);
  ASSERT_FALSE(second.empty());
  // The program file opens with a 512-byte header: the macro count in byte 0, then a big-endian
  // 16-bit size for each macro from byte 1 on, the rest zero. The second size therefore starts at
  // byte 3. The images follow with no padding between them.
  std::vector<uint8_t> expected(512, 0);
  expected[0] = 2;
  WriteBe16(&expected[1], uint16_t(first.size()));
  WriteBe16(&expected[3], uint16_t(second.size()));
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(p.File(kMacroProgFileName), expected);

  const std::vector<uint8_t> vars = p.File(kMacroVarFileName);
  // Each macro has a fixed block of 1001 bytes, whatever its number of variables, so the second
  // macro's block starts at byte 1001.
  ASSERT_EQ(vars.size(), 2u * 1001);
  EXPECT_EQ(vars[0], 1);
  // After the count byte come link 0, station 100, the letter 'W' of "LW", type 4, length 2,
  // access 2 and the address 20 as four big-endian bytes.
  EXPECT_EQ((std::vector<uint8_t>(vars.begin() + 1, vars.begin() + 11)),
            (std::vector<uint8_t>{0, 100, 'W', 4, 2, 2, 0, 0, 0, 20}));
  EXPECT_EQ(vars[1001], 1);
  // Offset 3 skips the count, link and station and lands on the letter, here the 'B' of "LB".
  EXPECT_EQ(vars[1001 + 3], 'B');

  // The simulator's readers take both files from the archive.
  fixture::reset_project_tables();
  fixture::FlashProject flash;
  // The archive must be in place before reload, and reload must succeed before macro_program_load,
  // which fills the globals checked below.
  fs::copy_file(p.Archive(), flash.archive());
  ASSERT_GT(flash.reload(), 0);
  macro_program_load();
  EXPECT_EQ(macros_present, 1);
  EXPECT_EQ(macro_count, 2);
  EXPECT_EQ(macro_numbers[0], first.size());
  EXPECT_EQ(macro_numbers[1], second.size());
  // The code area keeps the file's header in front, so the first image starts at index 512 here as
  // well.
  EXPECT_EQ(macro_code_area[512], first[0]);
  EXPECT_EQ(macro_var_blocks[0].count, 1);
  EXPECT_EQ(macro_var_blocks[0].vars[0].letter, 'W');
  EXPECT_EQ(macro_var_blocks[0].vars[0].address, 20u);
  EXPECT_EQ(macro_var_blocks[0].vars[0].data_type, 4);
  EXPECT_EQ(std::string(macro_var_blocks[0].vars[0].name, 5), "level");
  EXPECT_EQ(macro_var_blocks[1].vars[0].letter, 'B');

  // The download sends both to the panel with their progress texts.
  transfer::test::ManualClock clock;
  transfer::test::EmulatedPanel panel(clock);
  transfer::TransferRunState state;
  transfer::EventQueue transferEvents;
  transfer::UsbLink link(panel, state, clock);
  // The event queue is attached before the link is opened and the download runs, so that the
  // progress texts can be read from it afterwards.
  link.SetEvents(&transferEvents);
  ASSERT_EQ(link.OpenPanelLink().status, transfer::OpenStatus::Opened);
  state.Start(1);
  transfer::DownloadOptions o;
  o.modelIndex = 7;
  o.screenCount = 1;
  o.archivePath = p.Archive();
  o.password = kv::ArchivePassword();
  EXPECT_EQ(transfer::DownloadProject(link, o).status, transfer::DownloadStatus::Completed);
  std::vector<std::string> logged;
  // TryTake empties the queue until it returns false; events of other kinds are dropped.
  for (transfer::TransferEvent e; transferEvents.TryTake(e);)
    if (e.kind == transfer::TransferEventKind::Log) logged.push_back(e.text);
  for (const char* text : {"[N] 正在下载..宏指令", "[N] 正在下载..宏变量"})
    EXPECT_NE(std::find(logged.begin(), logged.end(), text), logged.end()) << text;
  // The count is asserted first because indexing a map with a missing key would add an empty
  // entry, and the test would then compare against that instead of reporting a missing file.
  ASSERT_EQ(panel.files.count("D:\\macroprogfile.dat"), 1u);
  EXPECT_EQ(panel.files["D:\\macroprogfile.dat"].data, expected);
  ASSERT_EQ(panel.files.count("D:\\macrovarfile.dat"), 1u);
  EXPECT_EQ(panel.files["D:\\macrovarfile.dat"].data, vars);

  // The macro folder holds the shipped files alone; the builds' folders are gone.
  std::vector<std::string> left = test::FileNames(p.project.folders.programDir + "/macro");
  // The list is sorted because the vectors are compared element by element.
  std::vector<std::string> shipped(std::begin(macro::kShippedMacroFiles), std::end(macro::kShippedMacroFiles));
  std::sort(shipped.begin(), shipped.end());
  EXPECT_EQ(left, shipped);
  // A prefix search from position 0 returns 0 just for names that begin with "macro_"; the same
  // text further inside a name passes.
  for (const auto& e : fs::directory_iterator(p.project.folders.workFolder))
    EXPECT_NE(e.path().filename().string().rfind("macro_", 0), 0u) << e.path();
}

// "Copy the set-point 4x12 to 4x13" with a local counter, calling every function of the
// function list as its usage line writes it.
constexpr const char* kEveryFunctionBody = R"(
char text[16];
unsigned char frame[8] = {1, 3, 0, 0, 0, 1};
void Macro_main(void)
{
  int n;
  float f;
  unsigned int u;
  char c;
  target = setpoint;
  count = count + 1;
  u = ADDSUM(frame, 6) + XORSUM(frame, 6) + CRC(frame, sizeof(frame));
  n = ASCII2DEC(text, sizeof(text)) + (int)ASCII2HEX(text, sizeof(text));
  f = ASCII2FLOAT(text, sizeof(text));
  u += BCD2BIN(setpoint) + BIN2BCD(setpoint);
  n += DEC2ASCII(count, text);
  n += FLOAT2ASCII(f * 1.5f, text);
  n += HEX2ASCII(u, text[n & 7]);
  n += GETBIT(setpoint, 3);
  count = SETBIT(count, 4, 1);
  INVBIT(count, 0);
  u += HIBYTE(u) + LOBYTE(u) + HIWORD(u) + LOWORD(u) + SWAPB(u) + SWAPW(u);
  if (GETCHARS(0, &c)) PUTCHARS(1, &c, 1);
  PUTCHARS(0, text, n & 15);
  DELAY(10);
  frame[7] = (unsigned char)(u + n);
}
)";

TEST(ProjectMacrosPeer, AMacroCallingEveryBuiltInFunctionIsPacked) {
  MacroProject p;
  // The variables on link 1 below use links[0], while link 0 is the panel's own memory, as for
  // "LW". The access values match the body: setpoint (0) is read, target (1) is written, and count
  // (2) is both.
  p.tables->links[0].deviceMaker = 19;  // a Modbus PLC on COM1
  p.AddMacro("CopySet", kEveryFunctionBody,
             {{"setpoint", 1, 1, 0, 1, 0, "4x", "12"},
              {"target", 1, 1, 1, 1, 0, "4x", "13"},
              {"count", 4, 2, 2, 0, 100, "LW", "20"}});
  const auto events = test::RunCompile(p.Request());
  ASSERT_TRUE(Succeeded(events)) << ::testing::PrintToString(test::Texts(events, K::OutputLine));

  // The image the driver links for it, calling into the library it carries.
  macro::test::MacroFolder scratch;
  const macro::MacroBuildInput in = p.Input(0);
  macro::MacroBuilder builder(scratch.ProgramDir(), scratch.WorkDir());
  const macro::MacroBuildResult built = builder.Build(in, {0x719200, 0x799000, true});
  ASSERT_EQ(built.status, macro::MacroBuildStatus::kBuilt) << ::testing::PrintToString(built.lines);
  // The symbols come from this second build because the compile removes its own build folders. nm
  // marks a global function in the code section with T, and the space before and line end after
  // the name make it match whole.
  const std::string symbols = kv::test::RunCommand("arm-none-eabi-nm " + builder.BuildFolder() + "/CopySet.axf");
  for (const char* name : {"ADDSUM", "ASCII2DEC", "ASCII2FLOAT", "ASCII2HEX", "BCD2BIN", "BIN2BCD", "CRC", "DEC2ASCII",
                           "FLOAT2ASCII", "GETBIT", "GETCHARS", "HEX2ASCII", "HIBYTE", "HIWORD", "INVBIT", "LOBYTE",
                           "LOWORD", "PUTCHARS", "SWAPB", "SWAPW", "SETBIT", "XORSUM", "DELAY"})
    EXPECT_NE(symbols.find(std::string(" T ") + name + "\n"), std::string::npos) << name;

  const std::vector<uint8_t> prog = p.File(kMacroProgFileName);
  ASSERT_GT(prog.size(), 512u);
  EXPECT_EQ(prog[0], 1);
  EXPECT_EQ(ReadBe16(&prog[1]), built.image.size());
  // Comparing everything from byte 512 to the end also shows that nothing follows the single
  // image.
  EXPECT_EQ((std::vector<uint8_t>(prog.begin() + 512, prog.end())), built.image);

  // The variable block: each variable's link, station, kind, type, length, access,
  // register and name, as the panel's macro variable requests read them.
  fixture::reset_project_tables();
  fixture::FlashProject flash;
  fs::copy_file(p.Archive(), flash.archive());
  ASSERT_GT(flash.reload(), 0);
  macro_program_load();
  ASSERT_EQ(macro_count, 1);
  EXPECT_EQ(macro_code_area[512], built.image[0]);
  const MacroVarBlock& block = macro_var_blocks[0];
  ASSERT_EQ(block.count, 3);
  struct Expected {
    const char* name;
    uint8_t link, type, access;
    uint32_t address;
  } expected[] = {{"setpoint", 1, 1, 0, 12}, {"target", 1, 1, 1, 13}, {"count", 0, 4, 2, 20}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].name);
    const MacroVar& v = block.vars[i];
    // strnlen bounds the read by the field's size, so a name that fills the field without a
    // closing zero is still read correctly.
    EXPECT_EQ(std::string(v.name, strnlen(v.name, sizeof v.name)), expected[i].name);
    EXPECT_EQ(v.link, expected[i].link);
    EXPECT_EQ(v.data_type, expected[i].type);
    EXPECT_EQ(v.access_mode, expected[i].access);
    EXPECT_EQ(v.address, expected[i].address);
  }
  // The test asks for the same nonzero letter for both 4x variables without fixing which one,
  // whereas the "LW" letter is checked by value.
  EXPECT_EQ(block.vars[0].letter, block.vars[1].letter) << "both holding registers";
  EXPECT_NE(block.vars[0].letter, 0);
  EXPECT_EQ(block.vars[2].letter, 'W');

  // The link reads the set-point as the block names it, and its answer lands in the block.
  const MacroVar& setpoint = block.vars[0];
  // The read is queued by hand: one entry built from the block's own letter, station and address,
  // a count of 1 and the pending mark. Taking the address from the block means a wrong register in
  // the variable file would show up in the request.
  com1_macro_reads[0] = {setpoint.letter, setpoint.station, setpoint.address, 1, 0, 0, {}};
  com1_macro_read_count = 1;
  macro_reads_pending[0] = 1;
  // This turns the queued entry into the link's current request. It has to run before the answer
  // is stored, since the two received bytes say nothing about which variable they belong to.
  com1_macro_read_next();
  EXPECT_EQ(com1_macro_read_marker, 1);
  EXPECT_EQ(com1_link.request_kind, request_read);
  EXPECT_EQ(com1_link.address, 12u);
  // The two bytes differ so that a swap would show: 0x1234 is 4660 and 0x3412 is 13330. The
  // expected value goes through the link's own conversion, so the check follows its byte order.
  const uint8_t answer[2] = {0x12, 0x34};
  std::memcpy(com1_receive, answer, sizeof answer);
  com1_answer_store();
  EXPECT_EQ(block.vars[0].value, double(com1_bytes_to_u16(0x12, 0x34)));
  EXPECT_EQ(macro_reads_done[0], 1);
}

// Each case must fail with its own message, leave no archive, keep the marker text out of the work
// folder and leave the start-up source unchanged.
TEST(ProjectMacrosPeer, AHostileMacroFailsTheCompileAndReachesNothing) {
  struct Case {
    const char* label;
    std::string name;
    std::string body;
    std::string says;  // a line of the output starts so
  } cases[] = {
      {"named after the start-up module", "MacroInit", "void Macro_main(void) { }\n",
       "宏指令MacroInit: 宏指令名称不能与宏指令编译文件MacroInit.sam同名!"},
      {"reading a file of the program folder", "Reader",
       "asm(\".inc\" \"bin \\\"@\\\"\");\nvoid Macro_main(void) { }\n", "Error: file not found: "},
  };
  for (const Case& c : cases) {
    MacroProject p;
    const std::string secret = p.project.folders.programDir + "/secret.txt";
    kv::test::WriteFile(secret, "SECRET-2b81c4-not-for-macros");
    std::string body = c.body;
    // The '@' stands for the marker file's path, which is known only once the project exists. The
    // first case has no '@' and keeps its body. In the second, the compiler joins the adjacent
    // literals, so the directive's name never appears whole in the source; writing it as one word
    // would test something else.
    if (const size_t at = body.find('@'); at != std::string::npos) body.replace(at, 1, secret);
    // A macro that builds comes first, so the failure has to stop the whole compile and not just
    // its own macro.
    p.AddMacro("Good", "void Macro_main(void) { }\n");
    p.AddMacro(c.name, body);
    // A macro's source file takes the macro's name, as Broken.c does in the next test, so one
    // called MacroInit would share the start-up file's name. The text is read before the compile
    // and compared after it.
    const std::string startup = kv::test::ReadFile(fs::path(p.project.folders.programDir) / "macro" / "MacroInit.c");
    const auto events = test::RunCompile(p.Request());
    EXPECT_FALSE(Succeeded(events)) << c.label;
    const std::vector<std::string> lines = test::Texts(events, K::OutputLine);
    // The expected text may stand anywhere in a line here; the tests below match the start of a
    // line.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(c.says) != std::string::npos; }),
              lines.end())
        << c.label << ::testing::PrintToString(lines);
    EXPECT_FALSE(fs::exists(p.Archive())) << c.label;
    // The walk goes through subfolders too and throws if the work folder does not exist, so this
    // loop relies on the failed compile leaving that folder in place.
    for (const auto& e : fs::recursive_directory_iterator(p.project.folders.workFolder))
      if (e.is_regular_file()) {
        EXPECT_EQ(kv::test::ReadFile(e.path()).find("SECRET-2b81c4"), std::string::npos) << c.label << e.path();
      }
    EXPECT_EQ(kv::test::ReadFile(fs::path(p.project.folders.programDir) / "macro" / "MacroInit.c"), startup);
  }
}

TEST(ProjectMacrosPeer, AMacroThatDoesNotBuildFailsTheCompile) {
  MacroProject p;
  p.AddMacro("Good", "void Macro_main(void) { }\n");
  p.AddMacro("Broken", "void Macro_main(void)\n{\n  int x = 1\n}\n");
  const auto events = test::RunCompile(p.Request());
  EXPECT_FALSE(Succeeded(events));
  const std::vector<std::string> lines = test::Texts(events, K::OutputLine);
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "编译成功，数据已生成."), lines.end());
  EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                         [](const std::string& l) { return l.rfind("Broken.c:5:1: error: ", 0) == 0; }),
            lines.end())
      << ::testing::PrintToString(lines);
  // The stop message must be the last line, after the diagnostics, so nothing may be reported
  // behind it.
  EXPECT_EQ(lines.back(), "宏指令编译失败，编译已停止!");
  EXPECT_FALSE(fs::exists(p.Archive()));
}

// The size limit of one image is what the header's 16-bit size field can hold. For the total, 16
// images of at least 63000 bytes make 1008000, over 999488, while each stays under 65535. Fewer
// macros could not reach that limit: 15 x 65535 is 983025.
TEST(ProjectMacrosPeer, TheLimitsOfTheMacroFilesAreRefused) {
  struct Case {
    const char* label;
    int macros;
    const char* body;
    const char* message;
  } cases[] = {
      {"100 macros", 100, "void Macro_main(void) { }\n", "工程有100条已编译的宏指令，最多只能有99条!"},
      {"an image over 65535 bytes", 1,
       "const char big[70000] = {1};\nvoid Macro_main(void) { (void)big[0]; }\n",
       "宏指令M0的代码有"},
      {"images over 999488 bytes", 16,
       "const char big[63000] = {1};\nvoid Macro_main(void) { (void)big[0]; }\n",
       "宏指令的代码共有"},
  };
  for (const Case& c : cases) {
    MacroProject p;
    // Names count from M0, which is why the message for a single oversized image names M0.
    for (int i = 0; i < c.macros; ++i) p.AddMacro("M" + std::to_string(i), c.body);
    const auto events = test::RunCompile(p.Request());
    EXPECT_FALSE(Succeeded(events)) << c.label;
    const std::vector<std::string> lines = test::Texts(events, K::OutputLine);
    // Just the start of the line is compared, because the size messages go on with figures that
    // depend on the toolchain.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(c.message, 0) == 0; }),
              lines.end())
        << c.label << ::testing::PrintToString(lines);
    // A refused project leaves no archive, so nothing half built can be downloaded.
    EXPECT_FALSE(fs::exists(p.Archive())) << c.label;
  }
}

}  // namespace
}  // namespace kv::compiler
