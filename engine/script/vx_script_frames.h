// What a scripted call sets up, made cheap for the next call: the locals table with its
// parameter records, taken from the calls that ended, and the tokens of the function's
// body, kept on its descriptor. Internal to the interpreter.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/script/vx_script_engine.h"

namespace vx {

namespace script_internal {
class VxScriptTokens;
}  // namespace script_internal

// The tokens of a scripted function's body: the ones kept on the descriptor while they are
// still those of the body it holds now (compared by contents, so a body changed even in
// place is read afresh), else a new set kept in their place.
std::shared_ptr<script_internal::VxScriptTokens> VxBodyTokens(VxScriptFunction& fn);
// Frees what a descriptor kept (VxScriptFunction::Clear).
void VxFreeBodyCache(VxScriptBodyCache* cache);

// The locals of one scripted call. A frame takes a table that an ended call handed back and
// gives it back when it goes: the values the call declared are deleted, the parameter
// records are cleared and kept with their names, so a call of a function with the same
// parameters allocates nothing for them. What the table holds during the call, and in
// which order its values are freed when the call ends, is what a new table would give.
class VxCallFrame {
public:
    VxCallFrame();
    ~VxCallFrame();
    VxCallFrame(const VxCallFrame&) = delete;
    VxCallFrame& operator=(const VxCallFrame&) = delete;

    VxScriptTable& Locals() { return space_->locals; }
    // Adds the next parameter, named name, to the locals: a void value, not owned, not read-only.
    VxScriptValue& AddParameter(const char16_t* name);

private:
    struct Space {
        VxScriptTable locals;
        std::vector<VxScriptValue*> kept;  // cleared parameter records, not in the table
        std::vector<VxScriptValue*> used;  // the records of this call's parameters
        std::vector<VxScriptValue*> values;  // scratch of the frame's end
        std::vector<uint8_t> inTable;
    };
    void Release();
    Space* space_;
};

}  // namespace vx
