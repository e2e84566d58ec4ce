// What a document's scripts may reach: EXTERN binds only libraries named in the setting,
// never one of the program folder that the setting does not name, one beside the
// document, above it or on the network; files a script writes stay in the document's
// folder (or the engine's and trusted ones).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_unit.h"
#include "tests/support/test_files.h"
#include "engine/model/vx_path.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

// Widens byte by byte, which is right only for ASCII; a temporary folder with other characters in
// its path would come out garbled.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(DocumentConfinementTest, ExternNeverLoadsFromTheDocumentsFolder) {
    namespace fs = std::filesystem;
    RegisterScriptBuiltins();
    // The extern settings are shared by the whole process, so a copy is kept and put back at the
    // end. The test then starts from an empty list of libraries.
    VxExternSettings saved = VxExternSettingsInUse();
    VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
    VxExternSettingsInUse().allowedLibraries.clear();
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // files.
    const fs::path folder = fs::temp_directory_path() / ("vx_confine_" + std::to_string(getpid()));
    fs::create_directories(folder / "sub");
    const fs::path module = fs::path(KV_PROGRAM_DIR) / "vx_script_test_module.so";
    // The copies are real, loadable modules, one under a new name and one under its own. A refusal
    // below is therefore due to the rule about places and not to a missing or broken library.
    fs::copy_file(module, folder / "docmod.so", fs::copy_options::overwrite_existing);
    fs::copy_file(module, folder / "vx_script_test_module.so", fs::copy_options::overwrite_existing);

    VxDocument doc(true);
    // The document lies one level down, so that "..\docmod.dll" leads to the folder holding the
    // copies.
    const std::u16string fileName = Wide((folder / "sub" / "main.tbl").string());
    doc.SetFileName(fileName);
    struct Case {
        const char* name;
        std::u16string library;
        bool named;  // the setting names the program folder's library
        int rc;
    };
    const std::string named = std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so";
    // Scripts name the library with .dll and the program folder holds it as .so; the two are
    // matched, as the case that expects 0 shows. Binding succeeds only when the setting lists the
    // module and the script asks for that file name. Listing it does not open the way for
    // docmod.dll.
    const Case cases[] = {
        {"beside the document", u"docmod.dll", false, kErrLoadDll},
        {"beside the document, full path", Wide((folder / "docmod.so").string()), false, kErrLoadDll},
        {"above the document", u"..\\docmod.dll", false, kErrLoadDll},
        {"a full path elsewhere", Wide((folder / "vx_script_test_module.so").string()), false, kErrLoadDll},
        {"on the network", u"http://127.0.0.1/docmod.dll", false, kErrLoadDll},
        {"the program folder", u"vx_script_test_module.dll", false, kErrLoadDll},
        {"the program folder's library the setting names", u"vx_script_test_module.dll", true, 0},
        {"a full path elsewhere binds the named library of that name", Wide((folder / "vx_script_test_module.so").string()),
         true, 0},
        {"beside the document, though one of that name is named", u"docmod.dll", true, kErrLoadDll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting outlives a case, so each one clears it and names the library only when asked
        // to.
        VxExternSettingsInUse().allowedLibraries.clear();
        if (c.named) VxExternSettingsInUse().allowedLibraries = {named};
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(&doc, fileName.c_str(), nullptr, nullptr);
        // A refused EXTERN ends the run with kErrLoadDll, so the call after it is not reached.
        // When it binds, the script returns 1 + 2 + 3, read back as the text "6".
        std::u16string text = u"EXTERN INT = vx_add3(INT,INT,INT) IN " + c.library + u"\nRETURN vx_add3(1,2,3)";
        EXPECT_EQ(engine.Run(text, nullptr, &locals, &result), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(result.Text(), u"6");
        }
    }
    VxExternSettingsInUse() = saved;
    fs::remove_all(folder);
}

// Gathers the error reports of a load. It is a global because the hook is a plain function without
// a place for test data; each case clears it before loading.
std::u16string g_reports;
void CollectReport(VxDocument*, std::u16string_view text) { g_reports += text; }

// A project file whose stored value runs a setter that binds a library of the program
// folder: the library is not loaded and the load says why, unless the setting names it.
TEST(DocumentConfinementTest, AStoredValueOfAFileBindsOnlyNamedLibraries) {
    RegisterScriptBuiltins();
    VxExternSettings saved = VxExternSettingsInUse();
    VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
    auto savedReport = VxScriptHooksInUse().reportError;
    VxScriptHooksInUse().reportError = &CollectReport;
    kv::test::TempDir dir("vx_confine");
    kv::test::WriteFile(dir / "project.tbl",
                        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<vx><sheet name=\"main\">"
                        "<rect name=\"box\" Value=\"1\"><programe><!--\r\nproperty Value read GetValue write SetValue\r\n"
                        "public function GetValue()\r\nRETURN Tag\r\nend function\r\n"
                        "public function SetValue(v)\r\n"
                        "EXTERN VOID = vx_store(INT, INT) IN vx_script_test_module.dll\r\n"
                        "x = 0\r\nvx_store(@x, 42)\r\nTag = x\r\nend function\r\n-->\r\n</programe></rect>"
                        "</sheet></vx>");
    struct Case {
        const char* name;
        std::vector<std::string> setting;
        int32_t tag;
    } cases[] = {
        {"not named", {}, 0},
        {"named", {std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so"}, 42},
    };
    // Loading applies the stored Value="1" through SetValue, which binds the library, lets it
    // write 42 through the address of x and copies x to Tag. When the library is refused, the
    // setter stops before that last step and Tag stays 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxExternSettingsInUse().allowedLibraries = c.setting;
        g_reports.clear();
        VxDocument doc(true);
        // The load succeeds in both cases: a refused library is reported but does not make the
        // file unreadable.
        ASSERT_EQ(VxLoadDocumentFile(doc, Wide(dir / "project.tbl"), true), 0);
        VxUnit* box = doc.GetSheet(0)->UnitByName(u"box");
        ASSERT_NE(box, nullptr);
        // Starts at -1, which neither case expects, so a getter that left the variable untouched
        // would be noticed.
        int32_t tag = -1;
        box->get_Tag(tag);
        EXPECT_EQ(tag, c.tag);
        const bool refused = g_reports.find(u"vx_script_test_module.dll: a document's scripts load only the libraries "
                                            u"named in [script] externLibraries") != std::u16string::npos;
        // Checks both directions: the message must appear when nothing is named and must be absent
        // when the library is.
        EXPECT_EQ(refused, c.setting.empty()) << kv::test::Narrow(g_reports);
    }
    VxScriptHooksInUse().reportError = savedReport;
    VxExternSettingsInUse() = saved;
}

TEST(DocumentConfinementTest, ScriptFilesStayInTheDocumentsFolder) {
    namespace fs = std::filesystem;
    RegisterScriptBuiltins();
    const fs::path root = fs::temp_directory_path() / ("vx_files_" + std::to_string(getpid()));
    fs::create_directories(root / "project");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "cwd");
    // A name that goes through this link looks as if it lay in the project folder, though its
    // target is outside. It catches a check that compares only the text of the path.
    fs::create_symlink(root / "elsewhere", root / "project" / "link");
    const fs::path savedCwd = fs::current_path();
    // The process moves to an empty folder of its own, so a file written relative to the current
    // folder instead of the document's would turn up there and fail the emptiness check below.
    fs::current_path(root / "cwd");

    VxDocument doc(true);
    doc.SetFileName(Wide((root / "project" / "main.tbl").string()));
    struct Case {
        const char* name;
        std::u16string file;
        const char16_t* result;
        fs::path written;  // where the file must appear (empty: nowhere)
    };
    const Case cases[] = {
        {"beside the document", u"list.txt", u"true", root / "project" / "list.txt"},
        {"a folder up", u"..\\up.txt", u"false", {}},
        {"the current folder by its full name", Wide((root / "cwd" / "x.txt").string()), u"false", {}},
        {"through a link out of the folder", u"link/x.txt", u"false", {}},
        {"a network name", u"http://127.0.0.1/x.txt", u"false", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(&doc, doc.FileName().c_str(), nullptr, nullptr);
        // The script saves a one-item list and returns the outcome. A refused file is not a script
        // error: Run still gives 0 and the script sees "false".
        std::u16string text = u"a = Array(1)\na.Add('x')\nRETURN a.SaveToFile('" + c.file + u"')";
        EXPECT_EQ(engine.Run(text, nullptr, &locals, &result), 0);
        EXPECT_EQ(result.Text(), c.result);
        if (!c.written.empty()) {
            EXPECT_TRUE(fs::exists(c.written));
        }
    }
    // The form saves itself only inside its folder too.
    const std::pair<std::u16string, const char16_t*> saves[] = {
        {u"copy.tbl", u"true"}, {u"link/copy.tbl", u"false"}, {u"..\\copy.tbl", u"false"}, {u"http://127.0.0.1/c.tbl", u"false"}};
    for (const auto& [file, expected] : saves) {
        SCOPED_TRACE(std::string(file.begin(), file.end()));
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(&doc, doc.FileName().c_str(), nullptr, nullptr);
        EXPECT_EQ(engine.Run(u"RETURN SaveToFile('" + file + u"')", nullptr, &locals, &result), 0);
        EXPECT_EQ(result.Text(), expected);
    }
    EXPECT_TRUE(fs::exists(root / "project" / "copy.tbl"));
    // Returning "false" is not enough: these checks make sure that no refused save left a file
    // behind.
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(root / "cwd"));
    EXPECT_FALSE(fs::exists(root / "up.txt"));
    // The engine's own folder is open to every script.
    SetVxEngineFolder(Wide((root / "elsewhere").string()));
    // The folder that was out of reach through the link is accepted once it is the engine's. A
    // path that is not empty means access is granted; y.txt itself need not exist.
    EXPECT_FALSE(ResolveScriptFile(doc.FileName(), Wide((root / "elsewhere" / "y.txt").string())).empty());
    // The engine folder is not tied to this document, so it is reset before later tests run.
    SetVxEngineFolder(u"");
    // The process has to leave the test folder before it is deleted, or it would be left with a
    // current folder that no longer exists.
    fs::current_path(savedCwd);
    fs::remove_all(root);
}

}  // namespace
}  // namespace vx
