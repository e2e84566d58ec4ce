// Runs tables of script cases for the script tests and adds their script functions.
#include <gtest/gtest.h>

#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_engine.h"

namespace vx {

void RunScriptCases(VxDocument* document, std::initializer_list<VxScriptCase> cases) {
    for (const VxScriptCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Locals are made anew for each case, so variables don't carry over; the global table is
        // shared by all cases.
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(document, u"test", nullptr, nullptr);
        EXPECT_EQ(engine.Run(c.source, nullptr, &locals, &result), c.error);
        // Cases that expect an error may leave text null, so it must not be compared.
        if (c.error == 0) {
            EXPECT_EQ(result.Text(), c.text);
        }
    }
}

void AddScriptFunction(const char16_t* name, std::u16string params, const char16_t* body) {
    auto* fn = new VxScriptFunction;
    // An empty name ends the list, so "a\0b\0" is stored with a second zero after b. The view is
    // built with an explicit length because the zeros inside would otherwise cut it short.
    params.push_back(u'\0');
    fn->params = VxAllocString(std::u16string_view(params.data(), params.size()));
    fn->body = VxAllocString(body);
    VxScriptGlobals().Remove(std::u16string_view(name));
    VxScriptGlobals().Add(new VxScriptValue(name, fn, kVxFunction, true, true));
}

}  // namespace vx
