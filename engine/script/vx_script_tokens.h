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

private:
    const VxToken& Read(std::size_t pos);

    std::u16string text_;
    std::vector<uint32_t> slots_;  // per position: index + 1 of its token, 0 when not read
    std::vector<VxToken> tokens_;
};

}  // namespace vx::script_internal
