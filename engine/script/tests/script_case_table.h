// What the script tests share: a table of scripts with the error each must end with and,
// on success, its result text; script functions in the global table.
#pragma once

#include <initializer_list>
#include <string>

namespace vx {

class VxDocument;

struct VxScriptCase {
    const char* label;
    const char16_t* source;
    int error;
    const char16_t* text;  // checked only when error is 0
};

// Runs each script in statement mode for the document and checks error and result.
void RunScriptCases(VxDocument* document, std::initializer_list<VxScriptCase> cases);

// Puts a script function into the global table (replacing one of that name); params holds
// the parameter names, each ended by a zero: "a\0b\0".
void AddScriptFunction(const char16_t* name, std::u16string params, const char16_t* body);

}  // namespace vx
