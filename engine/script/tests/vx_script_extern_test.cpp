// EXTERN declarations against a real shared library built beside the tests.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

class ScriptExternTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = VxExternSettingsInUse();
        VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
        VxExternSettingsInUse().allowedLibraries.clear();
    }
    void TearDown() override { VxExternSettingsInUse() = saved_; }
    int Run(const std::u16string& text, std::u16string* value) {
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        int code = engine.Run(text, nullptr, &locals, &result);
        *value = result.Text();
        return code;
    }
    VxExternSettings saved_;
};

const std::u16string kLib = u" IN vx_script_test_module.dll";

TEST_F(ScriptExternTest, CallsReachTheLibrary) {
    struct Case {
        const char* label;
        std::u16string text;
        int error;
        const char16_t* value;
    };
    const std::u16string sixteen = u"EXTERN INT = vx_sum16(INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT,INT)" + kLib +
                                   u"\nRETURN vx_sum16(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2)";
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
        if (c.error == 0) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(ScriptExternTest, OnlyProgramFolderOrSettingLibrariesLoad) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("vx_extern_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path copy = dir / "other_module.so";
    fs::copy_file(fs::path(KV_PROGRAM_DIR) / "vx_script_test_module.so", copy, fs::copy_options::overwrite_existing);
    const std::u16string text = u"EXTERN INT = vx_add3(INT,INT,INT) IN other_module.dll\nRETURN vx_add3(1,1,1)";
    std::u16string value;
    EXPECT_EQ(Run(text, &value), kErrLoadDll);
    VxExternSettingsInUse().allowedLibraries.push_back(copy.string());
    EXPECT_EQ(Run(text, &value), 0);
    EXPECT_EQ(value, u"3");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace vx
