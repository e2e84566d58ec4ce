// The engine ends with the program: a host that makes a control and leaves without
// stopping anything exits cleanly, also when its application object goes before the
// control. Each case runs as a program of its own (control_exit_program), whose exit code
// says whether the engine ran as long as it should and whose error output must hold no
// sanitizer report.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace {

constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx version=\"723\" range=\"0,0,200,100\">"
    "<sheet name=\"main\"><rect name=\"box\" bounds=\"10,10,50,40\"/>"
    "<text name=\"label\" bounds=\"60,10,180,40\" text=\"面板\"/></sheet></vx>";

TEST(ControlExit, TheEngineEndsWithTheProgram) {
    kv::test::TempDir dir("kv_control_exit");
    kv::test::WriteFile(dir.path() / "exit.tbl", kDocument);
    // The program's exit codes: 3 the engine still ran at the end, 4 it stopped while a
    // control was left, 5 the document did not load.
    for (const char* mode : {"leave", "application-first"}) {
        SCOPED_TRACE(mode);
        const std::string errors = dir / (std::string(mode) + ".err");
        const int rc = kv::test::RunProgram({KV_CONTROL_EXIT_PROGRAM, mode, dir / "exit.tbl"}, {}, errors);
        const std::string report = kv::test::ReadFile(errors);
        EXPECT_EQ(rc, 0) << report;
        for (const char* sign : {"Sanitizer", "runtime error:"}) EXPECT_EQ(report.find(sign), std::string::npos) << report;
    }
}

}  // namespace
