// The tokens of a script text, read once and kept for every later run of the same text.
// The interpreter reads statements straight from their text, one token at a time, and a
// loop's body or a function called again reads the same positions again; what a token is
// depends only on the text and the position it is read at, so each position is scanned
// once and its token (with its position, keyword and number already recognised) kept.
// The engine still decides at run time what a token means where it stands (a keyword only
// at a statement's start, a quote at a statement's start opens a comment), and an error a
// token holds is raised only when the token is read, so a fault in a branch that never
// runs stays unreported. Internal to the interpreter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class VxScriptTable;
class VxScriptValue;
}  // namespace vx

namespace vx::script_internal {

enum class VxTokenKind : uint8_t {
    kEnd,      // end of the text
    kBreak,    // LF or ";": end of a statement
    kOperator, // value: the operator code
    kInt,      // value: the number
    kDouble,
    kString,   // text: from start + 1 to end - 1
    kName,     // text: start, length; keyword: the word it could be
    kAddress,  // "@name": start + 1, length; callFollows: "(" after it
    kExec,     // "&"
    kDot,      // "." before a name
    kError,    // value: the error code raised when the token is read
};

// Words with a meaning of their own, recognised once; whether one is a keyword where it
// stands is the engine's decision.
enum class VxWord : uint8_t { kNone, kAnd, kOr, kNot, kIf, kElse, kWhile, kWend, kBreak, kEnd, kReturn, kExtern, kThen };

struct VxToken {
    std::size_t start = 0;       // first character, after the blanks before it
    std::size_t end = 0;         // where reading goes on (names: after the spaces behind)
    std::size_t commentEnd = 0;  // a quote or "*" at a statement's start: after its line
    union {
        int32_t i;
        double d;
    } value{};
    uint32_t length = 0;         // names
    uint32_t hash = 0;           // names: VxScriptTable::Hash of the name
    VxTokenKind kind = VxTokenKind::kEnd;
    VxWord word = VxWord::kNone;
    bool comment = false;        // starts with a quote or "*"
    bool callFollows = false;
};

// Reads the token at pos of text (blanks before it skipped). Pure: the same text and
// position give the same token.
VxToken VxLexToken(std::u16string_view text, std::size_t pos);

// The planned form of a statement: its tokens as the engine reads them from the statement's
// start, each with what the evaluation stack does on it, worked out from the tokens alone
// the first time the statement runs. It covers the statement up to its end or up to the
// first token whose effect the tokens alone do not tell (a member, an "&" text, a
// misplaced keyword, a token that holds an error); from there the engine reads on as
// without a plan. See vx_script_plan.cpp.
struct VxPlanReduction {
    int16_t at;        // the operator's stack entry
    int16_t op;        // its code
    int16_t topAfter;  // the stack's top once it is applied
    bool consumes;     // it takes the incoming token with it
    bool unary;        // an operator with an operator below it
};
struct VxPlanStep {
    enum Kind : uint8_t { kValue, kString, kName, kWord, kOperator, kEnd };
    Kind kind = kValue;
    bool assign = false;   // kName: a statement's first name before "=": its reference
    bool call = false;     // kName: "(" follows: a function to call
    bool atEnd = false;    // kEnd: the end of the text, not a break
    int32_t code = 0;      // kOperator: the code; kWord: the control keyword
    int32_t type = 0;      // kValue: kVxInt or kVxDouble
    uint64_t bits = 0;     // kValue: the payload
    std::size_t start = 0, end = 0;
    uint32_t length = 0, hash = 0;
    uint16_t firstReduction = 0, reductions = 0;
    int16_t topAfter = 0;  // kOperator, kEnd: the stack's top after the step
    // kName: where the name was found the last time, valid while the tables are unchanged.
    const VxScriptTable* table = nullptr;
    uint64_t localsGeneration = 0, globalsGeneration = 0;
    VxScriptValue* found = nullptr;
    bool foundInLocals = false;
};
// A statement whose value is worked out from numbers, names and elements of named lists
// alone (no member or text): "name = expr", "name[expr] = expr", "WHILE expr", "IF expr",
// "RETURN expr"; the last three may instead call scripted functions, one call at a time
// (RETURN F(n - 1) + F(n - 2)). Its value is worked out without the stack, from the
// operators in the order the stack applies them; the statement then ends as the stack
// would end it. Anything else on the way (a name that is not a number, a list that is not
// one, an element that is not there or not a number, an overflow, too little budget) runs
// the steps instead: from the statement's start before the first call, else from the step
// where it happened, with the stack built as the steps before would have left it.
struct VxPlanOp {
    // kElement: the index on top becomes the element of the list of step; kTarget: the
    // index on top is taken off, the element of the list of step is the one to assign.
    // kFunction: the function of a call; kCall: the call, its arguments on top.
    enum Kind : uint8_t { kNumber, kName, kUnary, kBinary, kElement, kTarget, kFunction, kCall };
    Kind kind = kNumber;
    int16_t code = 0;     // kUnary, kBinary: the operator; kCall: the number of arguments
    uint16_t step = 0;    // kElement, kTarget: the step of the list's name; else the step
                          // that pushes or applies it
    bool firstOfStep = false;  // the first op of its step (plans with calls)
    int32_t type = 0;     // kNumber
    uint64_t bits = 0;
};
struct VxPlan {
    bool planned = false;       // steps, reductions, shape and ops are worked out
    std::vector<VxPlanStep> steps;
    std::vector<VxPlanReduction> reductions;
    enum Shape : uint8_t { kSteps, kAssign, kControl, kKeywords };  // kKeywords: WEND, END IF, ...
    Shape shape = kSteps;
    std::vector<VxPlanOp> ops;  // the value of kAssign and kControl
    bool calls = false;         // ops call scripted functions

    // The statement skipped in a branch that does not run (SkipText): where its first word
    // starts and ends, which word it is, and where the statement after it starts.
    bool skipRead = false;
    uint8_t skipWord = 0;       // 0, or one of kIf, kWhile, kElse, kWend, kEnd
    std::size_t skipStart = 0, skipWordEnd = 0, skipEnd = 0;
};

// The tokens of one text, read position by position as the engine reaches them.
class VxScriptTokens {
public:
    explicit VxScriptTokens(std::u16string_view text);
    VxScriptTokens(const VxScriptTokens&) = delete;
    VxScriptTokens& operator=(const VxScriptTokens&) = delete;

    const std::u16string& Text() const { return text_; }
    // The token read at pos (0 .. text size); the reference lasts until the next token is
    // read (a call may read more of the same text), so callers keep a copy.
    const VxToken& At(std::size_t pos) {
        uint32_t slot = slots_[pos];
        return slot ? tokens_[slot - 1] : Read(pos);
    }

    // The tokens of that text, shared with every engine that runs the same text; found
    // by the text itself, so a changed text never meets the tokens of the old one.
    static std::shared_ptr<VxScriptTokens> For(std::u16string_view text);
    // Drops the kept tokens of texts that no engine is running now.
    static void DropUnused();

    // The plan of the statement read from pos, made empty the first time. A plan stays
    // where it is for the life of these tokens.
    VxPlan& PlanAt(std::size_t pos) {
        if (pos < planSlots_.size() && planSlots_[pos]) return *plans_[planSlots_[pos] - 1];
        return NewPlan(pos);
    }

private:
    const VxToken& Read(std::size_t pos);
    VxPlan& NewPlan(std::size_t pos);

    std::u16string text_;
    std::vector<uint32_t> slots_;  // per position: index + 1 of its token, 0 when not read
    std::vector<VxToken> tokens_;
    std::vector<uint32_t> planSlots_;  // per position: index + 1 of its plan
    std::vector<std::unique_ptr<VxPlan>> plans_;
};

}  // namespace vx::script_internal
