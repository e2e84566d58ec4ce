// Members reached through an object's class: property getters and setters called with the
// object, a plain-value getter standing for its object, and properties without a setter.
#include <gtest/gtest.h>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"

namespace vx {
namespace {

// Runs short scripts against a small class registered under the system-parameters class id, to
// check how a path such as Params.ShowGrid ends in a callback call. ParamsClass owns the member
// table, the callbacks work on a Params, and the test binds one local Params to a global name that
// scripts can use. Writes from scripts show in setterCalls, so a refused assignment must leave
// that count at 0. The class and the bound values are locals of the test, while the globals and
// the class registry outlast it, so both entries are taken out again before the test ends.
struct Params {
    bool showGrid = true;
    int32_t setterCalls = 0;
};

// Member callbacks take the class and the object before their own arguments.
int32_t GetShowGrid(VxScriptClass*, Params* p) { return p->showGrid; }
void SetShowGrid(VxScriptClass*, Params* p, int32_t on) {
    p->showGrid = on != 0;
    ++p->setterCalls;
}

// A new object that the interpreter owns.
Params* MakeParams() {
    // The return value is a bare pointer, so its class and its ownership travel beside it in these
    // two globals and have to be set before the callback returns.
    g_vxResultType = kVxObjectBase + kVxClassSystemParams;
    g_vxResultOwned = true;
    return new Params;
}

class ParamsClass : public VxScriptClass {
public:
    ParamsClass() : VxScriptClass(kVxClassSystemParams) {
        // The parameter string has one digit for each argument after the class pointer: "6" is the
        // object alone, "63" the object and the flag.
        members_.Add(getter_ = new VxScriptValue(u"GetShowGrid", new VxScriptFunction(u"6", '3', reinterpret_cast<void*>(&GetShowGrid)), kVxFunction, true));
        members_.Add(setter_ = new VxScriptValue(u"SetShowGrid", new VxScriptFunction(u"63", '0', reinterpret_cast<void*>(&SetShowGrid)), kVxFunction, true));
        members_.Add(new VxScriptValue(u"ShowGrid", new VxScriptProperty(getter_, setter_), kVxProperty, true));
        int32_t limit = 7;
        members_.Add(new VxScriptValue(u"Limit", &limit, kVxInt));
        members_.Add(new VxScriptValue(u"ReadOnlyGrid", new VxScriptProperty(getter_, nullptr), kVxProperty, true));
        // Registered last, when the table is filled. The destructor unregisters, as the registry
        // is given a pointer to this local object.
        VxRegisterScriptClass(this);
    }
    ~ParamsClass() override { VxUnregisterScriptClass(this); }
    VxScriptValue* Lookup(void*, const char16_t* name, bool, bool*) override { return members_.Find(name); }
    // Matches the new in MakeParams. The test's own params is a local and must not end up here.
    void FreeObject(void* object) override { delete static_cast<Params*>(object); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    VxScriptTable members_;
    VxScriptValue* getter_;
    VxScriptValue* setter_;
};

TEST(ScriptMemberTest, PropertiesCallTheirMembersWithTheObject) {
    ParamsClass cls;
    Params params;
    // The global property whose getter is the plain object value, as SystemParams is.
    VxScriptValue objectValue(nullptr, &params, kVxObjectBase + kVxClassSystemParams);
    VxAddScriptFunction(u"MakeParams", u"", '6', reinterpret_cast<void*>(&MakeParams));
    VxScriptGlobals().Add(new VxScriptValue(u"Params", new VxScriptProperty(&objectValue, nullptr), kVxProperty, true, true));
    struct Case {
        const char* label;
        const char16_t* text;
        int error;
        const char16_t* value;
        int setterCalls;
    };
    const Case cases[] = {
        {"setter with object and value", u"Params.ShowGrid = false\nRETURN Params.ShowGrid", 0, u"false", 1},
        {"getter any case", u"RETURN params.showgrid", 0, u"true", 0},
        {"getter in an expression", u"RETURN NOT Params.ShowGrid AND true", 0, u"false", 0},
        {"object has no setter", u"Params = 1", kErrNoSetter, nullptr, 0},
        {"property has no setter", u"Params.ReadOnlyGrid = false", kErrNoSetter, nullptr, 0},
        {"unknown member", u"RETURN Params.Nothing", kErrNoMeaningDot, nullptr, 0},
        {"setter type checked", u"Params.ShowGrid = 'x'", kErrParameterType, nullptr, 0},
        {"member of a new object", u"RETURN MakeParams().Limit + 1", 0, u"8", 0},
        {"property of a new object", u"x = MakeParams().ShowGrid\nRETURN x", 0, u"true", 0},
        {"object compared with 0", u"RETURN Params <> 0", 0, u"true", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Assigned in place, because the global holds the address of this object. Each case starts
        // from showGrid true and a count of 0.
        params = Params{};
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
        EXPECT_EQ(engine.Run(c.text, nullptr, &locals, &result), c.error);
        // Failing cases carry a null expected value, so their result text is not compared.
        if (c.error == 0) {
            EXPECT_EQ(result.Text(), c.value);
        }
        EXPECT_EQ(params.setterCalls, c.setterCalls);
    }
    // The same path in expression mode, as a property path is read.
    VxScriptTable locals;
    VxScriptValue result;
    VxScriptEngine engine(nullptr, u"test", nullptr, nullptr);
    EXPECT_EQ(engine.Evaluate(u"Params.ShowGrid", nullptr, &locals, &result), 0);
    EXPECT_EQ(result.type, kVxBool);
    // Must happen before the test returns: the property points at objectValue, which points at
    // params, and both are locals.
    VxScriptGlobals().Remove(u"Params");
}

}  // namespace
}  // namespace vx
