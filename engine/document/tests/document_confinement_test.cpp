// What a document's scripts may reach: EXTERN binds libraries of the program folder (or
// named in the setting) only, never one beside the document, above it or on the network;
// files a script writes stay in the document's folder (or the engine's and trusted ones).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_path.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(DocumentConfinementTest, ExternNeverLoadsFromTheDocumentsFolder) {
    namespace fs = std::filesystem;
    RegisterScriptBuiltins();
    VxExternSettings saved = VxExternSettingsInUse();
    VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
    VxExternSettingsInUse().allowedLibraries.clear();
    const fs::path folder = fs::temp_directory_path() / ("vx_confine_" + std::to_string(getpid()));
    fs::create_directories(folder / "sub");
    const fs::path module = fs::path(KV_PROGRAM_DIR) / "vx_script_test_module.so";
    fs::copy_file(module, folder / "docmod.so", fs::copy_options::overwrite_existing);
    fs::copy_file(module, folder / "vx_script_test_module.so", fs::copy_options::overwrite_existing);

    VxDocument doc(true);
    const std::u16string fileName = Wide((folder / "sub" / "main.tbl").string());
    doc.SetFileName(fileName);
    struct Case {
        const char* name;
        std::u16string library;
        int rc;
    };
    const Case cases[] = {
        {"beside the document", u"docmod.dll", kErrLoadDll},
        {"beside the document, full path", Wide((folder / "docmod.so").string()), kErrLoadDll},
        {"above the document", u"..\\docmod.dll", kErrLoadDll},
        {"a full path elsewhere binds the program folder's library of that name", Wide((folder / "vx_script_test_module.so").string()), 0},
        {"on the network", u"http://127.0.0.1/docmod.dll", kErrLoadDll},
        {"the program folder", u"vx_script_test_module.dll", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(&doc, fileName.c_str(), nullptr, nullptr);
        std::u16string text = u"EXTERN INT = vx_add3(INT,INT,INT) IN " + c.library + u"\nRETURN vx_add3(1,2,3)";
        EXPECT_EQ(engine.Run(text, nullptr, &locals, &result), c.rc);
        if (c.rc == 0) {
            EXPECT_EQ(result.Text(), u"6");
        }
    }
    VxExternSettingsInUse() = saved;
    fs::remove_all(folder);
}

TEST(DocumentConfinementTest, ScriptFilesStayInTheDocumentsFolder) {
    namespace fs = std::filesystem;
    RegisterScriptBuiltins();
    const fs::path root = fs::temp_directory_path() / ("vx_files_" + std::to_string(getpid()));
    fs::create_directories(root / "project");
    fs::create_directories(root / "elsewhere");
    fs::create_directories(root / "cwd");
    fs::create_symlink(root / "elsewhere", root / "project" / "link");
    const fs::path savedCwd = fs::current_path();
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
    EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
    EXPECT_TRUE(fs::is_empty(root / "cwd"));
    EXPECT_FALSE(fs::exists(root / "up.txt"));
    // The engine's own folder is open to every script.
    SetVxEngineFolder(Wide((root / "elsewhere").string()));
    EXPECT_FALSE(ResolveScriptFile(doc.FileName(), Wide((root / "elsewhere" / "y.txt").string())).empty());
    SetVxEngineFolder(u"");
    fs::current_path(savedCwd);
    fs::remove_all(root);
}

}  // namespace
}  // namespace vx
