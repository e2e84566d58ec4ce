// The language's built-in functions (Len, Substr, Str, ...) and the SystemParams global,
// registered once at engine start-up into the global table.
#pragma once

#include <cstdint>
#include <string>

namespace vx {

class VxDocument;
class VxUnit;

// What the built-ins need from the machine and the host; unset entries give the neutral
// answer (no cursor movement, no message box, no focused text).
struct VxScriptBuiltinHost {
    bool (*cursorPos)(double* x, double* y) = nullptr;    // screen pixels
    void (*showMessage)(const std::u16string& text) = nullptr;
    VxUnit* (*focusedText)() = nullptr;
    uint32_t (*tickCount)() = nullptr;
};
VxScriptBuiltinHost& VxScriptBuiltinHostInUse();

// What DoCommand hands to the host callback with notification 1034 as its pointer argument.
struct VxCommandNotice {
    VxUnit* unit = nullptr;
    std::u16string text;
};

// The object of the point class.
struct VxScriptPoint {
    double x = 0;
    double y = 0;
};

// Adds the built-in functions and SystemParams to the global table.
void RegisterScriptBuiltins();

}  // namespace vx
