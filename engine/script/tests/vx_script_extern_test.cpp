// EXTERN declarations against a real shared library built beside the tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_engine.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

// Runs short scripts through a new engine and checks the error code and result text when EXTERN
// lines bind functions of a shared library. SetUp saves the shared extern settings, points them at
// the build's program folder and empties the list of allowed libraries; TearDown puts the saved
// copy back. One test walks parameter and result types, the other varies the origin and the
// allowed list. Run reads the settings as they stand, so a case must set them before it calls Run.
class ScriptExternTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = VxExternSettingsInUse();
        VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
        VxExternSettingsInUse().allowedLibraries.clear();
    }
    void TearDown() override { VxExternSettingsInUse() = saved_; }
    // A statement of the host by default, as the calls below are.
    int Run(const std::u16string& text, std::u16string* value, VxScriptOrigin origin = VxScriptOrigin::kHost,
            std::u16string* report = nullptr) {
        VxScriptTable locals;
        VxScriptValue result;
        // The document is null, so these scripts have no form or units to name, and the origin is
        // what tells a host statement from a document's script.
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr, origin);
        int code = engine.Run(text, nullptr, &locals, &result);
        *value = result.Text();
        if (report) *report = engine.LastReport();
        return code;
    }
    VxExternSettings saved_;
};

// The scripts ask for a .dll although the module on disk is a .so, so the cases that expect 0 also
// need the loader to map one name to the other.
const std::u16string kLib = u" IN vx_script_test_module.dll";

TEST_F(ScriptExternTest, CallsReachTheLibrary) {
    struct Case {
        const char* label;
        std::u16string text;
        int error;
        const char16_t* value;
    };
    // The expected 152 matches a sum weighted by position: fifteen ones give 1 + 2 + ... + 15 =
    // 120, and the last argument gives 16 * 2 = 32. A swapped or dropped argument would show,
    // which a plain sum of 17 would not do for a swap.
    const std::u16string sixteen = u"EXTERN INT = vx_sum16(INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT)" + kLib +
                                   u"\nRETURN vx_sum16(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2)";
    // In the first row 3.9 reaches the INT parameter as 3, since 1 + 2 + 3 is 6 and rounding would
    // give 7. The missing export row holds no call, so its error comes from the declaration
    // itself.
    const Case cases[] = {
        {"ints", u"EXTERN INT = vx_add3(INT, INT, INT)" + kLib + u"\nRETURN vx_add3(1, 2, 3.9)", 0, u"6"},
        {"double and int", u"extern double = vx_scale( DOUBLE , INT )" + kLib + u"\nRETURN vx_scale(1.25, 2)", 0, u"2.5"},
        {"export name", u"EXTERN INT = Plus(INT,INT,INT) in vx_script_test_module.dll NAME vx_add3\nRETURN Plus(4, 5, 6)", 0, u"15"},
        {"string", u"EXTERN INT = vx_len(STRING)" + kLib + u"\nRETURN vx_len('abcd')", 0, u"4"},
        {"null string", u"EXTERN INT = vx_len(STRING)" + kLib + u"\nRETURN vx_len(0)", 0, u"-1"},
        {"bool", u"EXTERN INT = vx_is_true(BOOL)" + kLib + u"\nRETURN vx_is_true(true)", 0, u"7"},
        {"string result copied", u"EXTERN STRING = vx_greeting()" + kLib + u"\nRETURN vx_greeting() + '!'", 0, u"hi!"},
        {"address of int", u"x = 1\nEXTERN VOID = vx_store(INT, INT)" + kLib + u"\nvx_store(@x, 42)\nRETURN x", 0, u"42"},
        {"address of double", u"d = 0.5\nEXTERN VOID = vx_store_double(INT, DOUBLE)" + kLib + u"\nvx_store_double(@d, 8.25)\nRETURN d", 0, u"8.25"},
        {"sixteen parameters", sixteen, 0, u"152"},
        {"string for int", u"EXTERN INT = vx_add3(INT, INT, INT)" + kLib + u"\nRETURN vx_add3('a', 2, 3)", kErrParameterType, nullptr},
        {"missing export", u"EXTERN INT = nothing(INT)" + kLib, kErrNoExport, nullptr},
        {"path outside the folder", u"EXTERN INT = vx_add3(INT,INT,INT) IN ../vx_script_test_module.so", kErrLoadDll, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::u16string value;
        EXPECT_EQ(Run(c.text, &value), c.error);
        // Failing rows hold a null expected value, which must not be compared with a string.
        if (c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

// The host's statements may load the program folder's libraries and those the setting
// names; a document's scripts only those the setting names, and a refusal says which
// library and which setting.
TEST_F(ScriptExternTest, ALibraryLoadsOnlyForWhomTheSettingOrTheFolderAllows) {
    namespace fs = std::filesystem;
    kv::test::TempDir dir("vx_extern");
    const fs::path copy = dir.path() / "other_module.so";
    // The copy has another name and lies outside the program folder, so it can be reached through
    // the allowed list alone.
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "vx_script_test_module.so", copy);
    const std::string inFolder = std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so";
    auto text = [](std::u16string_view library) {
        return u"EXTERN INT = vx_add3(INT,INT,INT) IN " + std::u16string(library) + u"\nRETURN vx_add3(1,1,1)";
    };
    struct Case {
        const char* label;
        VxScriptOrigin origin;
        std::u16string library;
        std::vector<std::string> setting;
        int error;
    };
    const std::string copyName = copy.string();
    const std::u16string copyPath(copyName.begin(), copyName.end());
    const std::string programModule = std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so";
    const std::u16string programModulePath(programModule.begin(), programModule.end());
    const Case cases[] = {
        {"host, program folder", VxScriptOrigin::kHost, u"vx_script_test_module.dll", {}, 0},
        {"host, elsewhere, not named", VxScriptOrigin::kHost, u"other_module.dll", {}, kErrLoadDll},
        {"host, elsewhere, named", VxScriptOrigin::kHost, u"other_module.dll", {copy.string()}, 0},
        {"document, program folder, not named", VxScriptOrigin::kDocument, u"vx_script_test_module.dll", {}, kErrLoadDll},
        {"document, program folder by full path, not named", VxScriptOrigin::kDocument,
         programModulePath, {}, kErrLoadDll},
        {"document, program folder, named", VxScriptOrigin::kDocument, u"vx_script_test_module.dll", {inFolder}, 0},
        {"document, named, by its file name", VxScriptOrigin::kDocument, u"other_module.dll", {copy.string()}, 0},
        {"document, named, by its full path", VxScriptOrigin::kDocument, copyPath, {copy.string()}, 0},
        {"document, another library named", VxScriptOrigin::kDocument, u"vx_script_test_module.dll", {copy.string()},
         kErrLoadDll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The whole list is replaced for each row, so nothing carries over. The first row has
        // already loaded the program module for the host when a document asks for it later, and
        // the refusal must hold all the same.
        VxExternSettingsInUse().allowedLibraries = c.setting;
        std::u16string value, report;
        EXPECT_EQ(Run(text(c.library), &value, c.origin, &report), c.error);
        if (c.error == 0) {
            EXPECT_EQ(value, u"3");
        } else if (c.origin == VxScriptOrigin::kDocument) {
            // The report is searched, not compared whole, because the name of the settings file
            // follows the quoted part. The library appears as the script wrote it, whether file
            // name or full path.
            EXPECT_NE(report.find(c.library + u": a document's scripts load only the libraries named in [script] "
                                                u"externLibraries of "),
                      std::u16string::npos)
                << kv::test::Narrow(report);
        }
    }
}

}  // namespace
}  // namespace vx
