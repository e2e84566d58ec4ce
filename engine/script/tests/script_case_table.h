// A table of scripts with the error each must end with and, on success, its result text.
#pragma once

#include <initializer_list>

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

}  // namespace vx
