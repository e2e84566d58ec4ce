// Runs tables of script cases for the script tests.
#include <gtest/gtest.h>

#include "engine/script/tests/script_case_table.h"
#include "engine/script/vx_script_engine.h"

namespace vx {

void RunScriptCases(VxDocument* document, std::initializer_list<VxScriptCase> cases) {
    for (const VxScriptCase& c : cases) {
        SCOPED_TRACE(c.label);
        VxScriptTable locals;
        VxScriptValue result;
        VxScriptEngine engine(document, u"test", nullptr, nullptr);
        EXPECT_EQ(engine.Run(c.source, nullptr, &locals, &result), c.error);
        if (c.error == 0) {
            EXPECT_EQ(result.Text(), c.text);
        }
    }
}

}  // namespace vx
