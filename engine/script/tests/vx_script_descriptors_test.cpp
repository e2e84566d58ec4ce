// Function and property descriptors: what the makers store, what clearing releases, and
// the library references EXTERN functions hold.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_builtins.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

// Matches the signature code "2" and the result code '2' of the HalfOf registration below: one
// double in, one double out. The engine calls it through a plain void pointer, so the codes have
// to agree with this C++ type.
double Half(double x) { return x / 2; }

// Runs the text on the caller's table, so names the script declares can still be inspected after
// the engine is gone. The value is filled in even when the run fails, and the error code is
// returned either way.
int RunScript(const std::u16string& text, VxScriptTable& locals, std::u16string* value = nullptr) {
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
    int code = engine.Run(text, nullptr, &locals, &result);
    if (value) *value = result.Text();
    return code;
}

TEST(ScriptDescriptorsTest, NativeDescriptorsKeepWhatTheyAreGiven) {
    VxScriptValue none(u"a", new VxScriptFunction(nullptr, '1', reinterpret_cast<void*>(&Half)), kVxFunction, true);
    VxScriptValue empty(u"b", new VxScriptFunction(u"", 0x1FF, nullptr), kVxFunction, true);
    EXPECT_EQ(none.payload.fn->params, nullptr) << "a null signature stays null";
    ASSERT_NE(empty.payload.fn->params, nullptr) << "an empty signature is an empty text";
    EXPECT_EQ(empty.payload.fn->params[0], u'\0');
    // 0x1FF does not fit in one byte, so reading it back whole shows that the constructor does not
    // narrow it. VxAddScriptFunction below does narrow.
    EXPECT_EQ(empty.payload.fn->returnType, 0x1FF) << "the code is stored unchecked";
    for (const VxScriptValue* v : {&none, &empty}) {
        EXPECT_EQ(v->payload.fn->owner, nullptr);
        EXPECT_EQ(v->payload.fn->body, nullptr);
        EXPECT_EQ(v->payload.fn->scope, 0);
        EXPECT_EQ(v->payload.fn->library, nullptr);
    }

    // A host function: only the low byte of the result code counts.
    VxAddScriptFunction(u"HalfOf", u"2", 0x132, reinterpret_cast<void*>(&Half));
    VxScriptValue* added = VxScriptGlobals().Find(u"HalfOf");
    ASSERT_NE(added, nullptr);
    // 0x132 is 0x100 + 0x32, and 0x32 is the character '2', so the function returns a double and
    // HalfOf(5) gives 2.5.
    EXPECT_EQ(added->payload.fn->returnType, u'2');
    VxScriptTable locals;
    std::u16string value;
    EXPECT_EQ(RunScript(u"RETURN HalfOf(5)", locals, &value), 0);
    EXPECT_EQ(value, u"2.5");
    // The global table outlives this test; the name is taken out so that later tests in the same
    // process don't find it.
    VxScriptGlobals().Remove(u"HalfOf");
}

TEST(ScriptDescriptorsTest, ScopeWords) {
    const std::pair<int32_t, const char16_t*> cases[] = {{0, u"private"}, {1, u"public"}, {2, u"published"}};
    for (auto [scope, word] : cases) {
        VxScriptFunction fn;
        fn.scope = scope;
        char16_t buffer[kVxScopeTextSize];
        fn.GetScopeText(buffer);
        EXPECT_EQ(std::u16string(buffer), word);
    }
    VxUnit unit(nullptr);
    ASSERT_EQ(unit.SetProgram(u"published function Go()\r\nend function\r\n"), 0);
    // "published " is ten characters with its space, which is why ten are compared.
    EXPECT_EQ(unit.GetProgram(false).substr(0, 10), u"published ") << "the header line starts with the word";
}

TEST(ScriptDescriptorsTest, PropertiesPointToMembersTheyDoNotOwn) {
    RegisterScriptBuiltins();
    VxScriptValue* settings = VxScriptGlobals().Find(u"SystemParams");
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->type, kVxProperty);
    const VxScriptProperty* readOnly = settings->payload.prop;
    EXPECT_EQ(readOnly->getterName, nullptr) << "the getter value has no name";
    EXPECT_EQ(readOnly->setterName, nullptr);
    EXPECT_EQ(readOnly->setter, nullptr);
    EXPECT_NE(readOnly->getter, nullptr);

    int32_t stored = 5;
    VxScriptTable table;
    // Both values are made over the same local integer and go into the table, which keeps them
    // under their own names. The property made from them holds plain pointers to these records.
    auto* getter = new VxScriptValue(u"GetLevel", &stored, kVxInt);
    auto* setter = new VxScriptValue(u"SetLevel", &stored, kVxInt);
    table.Add(getter);
    table.Add(setter);
    auto* property = new VxScriptProperty(getter, setter);
    property->displayName = VxAllocString(std::u16string_view(u"Level"));
    table.Add(new VxScriptValue(u"Level", property, kVxProperty, true));
    EXPECT_EQ(std::u16string(property->getterName), u"GetLevel");
    EXPECT_EQ(std::u16string(property->setterName), u"SetLevel");
    EXPECT_TRUE(property->visible);
    EXPECT_TRUE(table.Remove(u"Level")) << "the property and its texts go";
    // Comparing the address as well as the name proves that the very same record survived the
    // removal of the property.
    ASSERT_EQ(table.Find(u"GetLevel"), getter) << "its members stay";
    EXPECT_EQ(getter->Text(), u"5");
    EXPECT_EQ(table.Find(u"SetLevel"), setter);
}

// RTLD_NOLOAD makes dlopen report a library that is already resident instead of loading it. A
// successful probe adds a reference of its own, so it is closed again at once; otherwise asking
// would keep the module loaded. Afterwards the handle is just compared with null.
bool ModuleLoaded() {
    const std::string path = std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Each EXTERN function holds one reference to its library; the library stays until the
// last of them is cleared, and a declaration that fails after loading gives its back.
TEST(ScriptDescriptorsTest, ExternFunctionsHoldTheirLibrary) {
    VxExternSettings saved = VxExternSettingsInUse();
    VxExternSettingsInUse().programFolder = KV_PROGRAM_DIR;
    VxExternSettingsInUse().allowedLibraries = {std::string(KV_PROGRAM_DIR) + "/vx_script_test_module.so"};
    // The starting point must be "not loaded", or the later checks that the module has gone would
    // prove nothing.
    ASSERT_FALSE(ModuleLoaded());
    {
        VxScriptTable locals;
        // The scripts say .dll while the allowed file ends in .so; the declarations succeed all
        // the same and the checks below find that .so loaded.
        ASSERT_EQ(RunScript(u"EXTERN INT = vx_add3(INT,INT,INT) IN vx_script_test_module.dll\n"
                      u"EXTERN DOUBLE = vx_scale(DOUBLE,INT) IN vx_script_test_module.dll",
                      locals),
                  0);
        VxScriptValue* add = locals.Find(u"vx_add3");
        VxScriptValue* scale = locals.Find(u"vx_scale");
        ASSERT_NE(add, nullptr);
        ASSERT_NE(scale, nullptr);
        EXPECT_EQ(add->payload.fn->library, scale->payload.fn->library);
        EXPECT_EQ(add->payload.fn->returnType, u'1');
        // One digit for each parameter in order: DOUBLE gives 2 and INT gives 1, so (DOUBLE,INT)
        // becomes "21".
        EXPECT_EQ(std::u16string(scale->payload.fn->params), u"21");
        EXPECT_TRUE(locals.Remove(u"vx_add3"));
        // Two declarations made two references. Removing vx_add3 leaves one, and removing vx_scale
        // drops the last, so the module is unloaded there.
        EXPECT_TRUE(ModuleLoaded()) << "the other function still holds it";
        EXPECT_TRUE(locals.Remove(u"vx_scale"));
        EXPECT_FALSE(ModuleLoaded());

        // The library is found and the name in it is not, so this failure comes after the load and
        // has a reference to return.
        EXPECT_EQ(RunScript(u"EXTERN INT = missing(INT) IN vx_script_test_module.dll", locals), kErrNoExport);
        EXPECT_FALSE(ModuleLoaded()) << "a failed declaration leaves no library loaded";
    }
    VxExternSettingsInUse() = saved;
}

}  // namespace
}  // namespace vx
