// The clipboard between programs, on the test's own X server: units copied in one process
// are pasted by another, the picture of the copy is a PNG that xclip and ImageMagick read,
// and a picture that another program (xclip) offers pastes as a shape showing it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/process.h"
#include "tests/support/run_program.h"
#include "tests/support/test_files.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using kv::Process;
using kv::test::ReadFile;
using kv::test::RunProgram;

// Ends a started program when the test leaves, however it leaves.
struct Ended {
    Process& p;
    ~Ended() {
        int code = 0;
        if (!p.TryWait(&code)) p.Kill();
        p.Wait();
    }
};

// How long a side may take to answer: programs under the sanitizers start slowly on a
// loaded machine, and each answer is a round trip through the X server.
constexpr auto kAnswerTime = std::chrono::minutes(2);

// Waits until the clipboard offers that type; the clipboard's types as xclip lists them.
std::string WaitForTarget(const fs::path& out, const std::string& target) {
    std::string targets;
    for (const auto until = std::chrono::steady_clock::now() + kAnswerTime; std::chrono::steady_clock::now() < until;) {
        RunProgram({"xclip", "-selection", "clipboard", "-o", "-t", "TARGETS"}, out / "targets.txt", out / "targets.err");
        targets = ReadFile(out / "targets.txt");
        if (targets.find(target) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return targets;
}

TEST(ClipboardBetweenPrograms, UnitsAndPicturesTravelThroughTheDesktop) {
    kv::test::TempDir out("vx_clip_peer");
    kv::test::XServer server;
    std::string error;
    ASSERT_TRUE(server.Start("800x600x24", out.path(), &error)) << error;
    kv::test::ScopedEnv display("DISPLAY", server.Display().c_str()), qpa("QT_QPA_PLATFORM", "xcb"),
        asan("ASAN_OPTIONS", "detect_leaks=0");

    kv::test::WriteFile(out.path() / "two.tbl",
                        std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                                    "<vx version=\"723\" range=\"0,0,400,300\" backcolor=\"$FFFFFF\"><sheet name=\"main\">"
                                    "<rect name=\"a\" bounds=\"10,10,40,30\" backcolor=\"$FF\"/>"
                                    "<text name=\"b\" bounds=\"60.5,40,80,60.25\" text=\"中文\"/></sheet></vx>"));
    const fs::path copied = out.path() / "copied.txt", pasted = out.path() / "pasted.txt";
    Process copier;
    ASSERT_TRUE(copier.Start(KV_CLIPBOARD_PEER_PROGRAM, {"copy", (out.path() / "two.tbl").string(), copied.string()}, &error))
        << error;
    {
        Ended endCopier{copier};
        for (const auto until = std::chrono::steady_clock::now() + kAnswerTime;
             !fs::exists(copied) && std::chrono::steady_clock::now() < until;) {
            int code = 0;
            ASSERT_FALSE(copier.TryWait(&code)) << "the copying side ended with " << code;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(fs::exists(copied));
        const std::string targets = WaitForTarget(out.path(), "image/png");
        EXPECT_NE(targets.find("application/x-vectrel-units"), std::string::npos) << targets;
        EXPECT_NE(targets.find("image/png"), std::string::npos) << targets;

        // The picture: the selection's whole pixels, 10..80 by 10..61.
        ASSERT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-o", "-t", "image/png"}, out.path() / "copy.png"), 0);
        ASSERT_EQ(RunProgram({"identify", "-format", "%m %wx%h", (out.path() / "copy.png").string()}, out.path() / "id.txt"), 0);
        EXPECT_EQ(ReadFile(out.path() / "id.txt"), "PNG 70x51");

        ASSERT_EQ(RunProgram({KV_CLIPBOARD_PEER_PROGRAM, "paste", pasted.string()}, out.path() / "paste1.txt",
                             out.path() / "paste1.err"),
                  0)
            << ReadFile(out.path() / "paste1.err");
        // The same units, moved to the pasting view's left-top.
        const std::string units = ReadFile(pasted);
        EXPECT_EQ(ReadFile(copied).substr(0, 15), "<rect name=\"a\" ");
        EXPECT_EQ(units.substr(0, 15), "<rect name=\"a\" ") << units;
        EXPECT_NE(units.find("bounds=\"0,0,30,20\" backcolor=\"$FF\"/>\r\n<text name=\"b\""), std::string::npos) << units;
        EXPECT_NE(units.find("bounds=\"50.5,30,70,50.25\""), std::string::npos) << units;
        EXPECT_NE(units.find("text=\"中文\""), std::string::npos) << units;
        EXPECT_EQ(ReadFile(out.path() / "paste1.txt"), "3\n1\n");
    }

    // Another program's picture.
    Process xclip;
    ASSERT_TRUE(xclip.Start("xclip", {"-quiet", "-selection", "clipboard", "-t", "image/png", "-i", (out.path() / "copy.png").string()},
                            &error))
        << error;
    Ended endXclip{xclip};
    const std::string targets = WaitForTarget(out.path(), "image/png");
    ASSERT_NE(targets.find("image/png"), std::string::npos) << targets;
    ASSERT_EQ(targets.find("application/x-vectrel-units"), std::string::npos) << targets;
    ASSERT_EQ(RunProgram({KV_CLIPBOARD_PEER_PROGRAM, "paste", pasted.string()}, out.path() / "paste2.txt",
                         out.path() / "paste2.err"),
              0)
        << ReadFile(out.path() / "paste2.err");
    EXPECT_EQ(ReadFile(out.path() / "paste2.txt"), "3 picture 70x51\n");
}

}  // namespace
