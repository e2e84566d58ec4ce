// What the interpreter's files share and nothing outside them includes: the token codes,
// the character classes of names, and the helpers that set and read evaluation-stack entries.
#pragma once

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/script/vx_script_value.h"

namespace vx {
struct VxScriptList;
}  // namespace vx

namespace vx::script_internal {

// Token codes; they are the Type of operator entries on the evaluation stack.
// ORDER: keep in step with Reduces() below.
enum Op : int {
    kLBracket = -1, kRBracket = -2, kDot = -3, kNot = -4, kOr = -5, kAnd = -6, kEq = -7,
    kNe = -8, kGt = -9, kLt = -10, kLe = -11, kGe = -12, kComma = -13, kEos = -14,
    kPlus = -15, kMinus = -16, kMul = -17, kDiv = -18, kPow = -19, kLParen = -20,
    kRParen = -21, kCtrl = -22,
};
// The assignment target "list[index]" at a statement's start: a stack entry of this type
// holds the list, the engine keeps the index, and the element is found when the value is
// stored (the right side may have deleted it or cleared the list).
constexpr int32_t kElementTarget = kVxReference + 1;
// Control keywords: the payload of a kCtrl entry.
enum Ctrl : int { kBreak = 1, kIf = 2, kElse = 3, kExec = 5, kReturn = 7, kWhile = 8, kEnd = 9,
                  kThen = 10, kWend = 11 };
// Control stack flag bits.
enum : int32_t { kSkip = 1, kIfBlock = 2, kElseDue = 4, kWhileBlock = 8 };

// Makes the list long enough to hold index, with zeros (an element assigned past its end).
void GrowList(VxScriptList& list, int32_t index);
// The index a number gives a list or a text: an integer, or a double that is a whole number
// from 0 to INT32_MAX; false for anything else.
inline bool ElementIndex(int32_t type, VxScriptPayload payload, int64_t* index) {
    if (type == kVxInt) {
        *index = payload.i;
        return true;
    }
    if (type == kVxDouble && payload.d >= 0 && payload.d <= 2147483647.0 && payload.d == std::floor(payload.d)) {
        *index = static_cast<int64_t>(payload.d);
        return true;
    }
    return false;
}

inline bool IsComparison(int t) { return t <= kNe && t >= kGe; }

// Tokens scripts may still read; negative: no limit (VxScriptBudget).
extern int64_t g_tokenBudget;

// Whether the operator s on the evaluation stack is applied before the incoming t.
bool Reduces(int s, int t);

// What a statement's plan leaves to the statement loop (VxScriptEngine::RunPlanned): read
// the token at the reading position (its budget already counted), go on with the next
// round, or stop at the end of the text.
enum : int { kPlanRead = 0, kPlanGoOn = 1, kPlanStop = 2 };

inline bool IsNameStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'#' || c >= 127;
}
inline bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

// Whether a word is the upper-case keyword, ASCII letters compared without regard to case.
inline bool WordIs(std::u16string_view word, std::string_view keyword) {
    std::size_t n = keyword.size();
    if (word.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = word[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != static_cast<char16_t>(keyword[i])) return false;
    }
    return true;
}

// Whether two texts hold the same characters, compared as they stand.
inline bool SameText(std::u16string_view a, std::u16string_view b) {
    // An empty view may hold no pointer at all, which memcmp must not be given.
    if (a.size() != b.size()) return false;
    return a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
}

inline VxScriptValue& Deref(VxScriptValue& v) {
    return (v.type == kVxReference && v.payload.ref) ? *v.payload.ref : v;
}

inline void SetValue(VxScriptValue& v, int type, VxScriptPayload payload, bool owned) {
    v.Clear();
    v.type = type;
    v.payload = payload;
    v.owned = owned;
    v.readOnly = v.stringOnly = v.address = 0;
}
inline VxScriptPayload IntPayload(int32_t i) { VxScriptPayload p; p.bits = 0; p.i = i; return p; }
inline VxScriptPayload DoublePayload(double d) { VxScriptPayload p; p.d = d; return p; }
inline VxScriptPayload BoolPayload(bool b) { VxScriptPayload p; p.bits = 0; p.b = b; return p; }
inline VxScriptPayload PtrPayload(void* ptr) { VxScriptPayload p; p.bits = 0; p.obj = ptr; return p; }

// ASCII text of a name or number; other characters become '?'.
inline std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace vx::script_internal
