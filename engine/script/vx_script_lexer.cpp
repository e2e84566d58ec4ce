// The lexer of the script language: reads the token at a position of a text (VxLexToken,
// kept by the token cache), and the engine's side of it, which takes the token the cache
// holds for the reading position and pushes its value or gives its operator code,
// recognising keywords where the language has them (a statement's first word, THEN, IF
// after END or ELSE; never after a member operator).
#include "engine/script/vx_script_engine.h"

#include <charconv>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_internal.h"
#include "engine/script/vx_script_tokens.h"

namespace vx {

using namespace script_internal;

namespace script_internal {

namespace {

// The token's end stays at its start, where VxLexToken put it, so ReadToken does not move past a
// bad token. It copies the code into error_.
void Fail(VxToken& t, int code) {
    t.kind = VxTokenKind::kError;
    t.value.i = code;
}

// Reads the digits after the dollar sign up to the first character that is not hexadecimal; with
// no digit at all the value is 0.
void LexHex(std::u16string_view s, VxToken& t) {
    std::size_t pos = t.start + 1;
    uint64_t value = 0;
    while (pos < s.size()) {
        char16_t c = s[pos];
        int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
        if (d < 0) break;
        value = value * 16 + d;
        // Tested after each digit, so the 64-bit value cannot wrap however many digits follow, and
        // leading zeros do no harm.
        if (value > 0xFFFFFFFFull) return Fail(t, kErrInvalidNumber);
        ++pos;
    }
    t.kind = VxTokenKind::kInt;
    // The 32 bits are kept as they are, so $FFFFFFFF gives -1.
    t.value.i = static_cast<int32_t>(static_cast<uint32_t>(value));
    t.end = pos;
}

void LexNumber(std::u16string_view s, VxToken& t) {
    std::size_t start = t.start, pos = start;
    while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') ++pos;
    std::size_t digits = pos - start;
    bool fraction = pos < s.size() && s[pos] == u'.';
    // A point or more than ten digits makes a double: 12345678901 is one even without a point,
    // while 42 stays an integer.
    if (fraction || digits > 10) {
        if (fraction) {
            ++pos;
            while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') ++pos;
            // An exponent counts only after a point. 1.5e3 is 1500, but 1e5 is the integer 1
            // followed by the name e5.
            if (pos < s.size() && (s[pos] == u'e' || s[pos] == u'E')) {
                std::size_t p = pos + 1;
                if (p < s.size() && (s[p] == u'+' || s[p] == u'-')) ++p;
                // Without a digit after the e and its sign, pos stays before the e, which then
                // begins the next token.
                if (p < s.size() && s[p] >= u'0' && s[p] <= u'9') {
                    while (p < s.size() && s[p] >= u'0' && s[p] <= u'9') ++p;
                    pos = p;
                }
            }
        }
        std::string text = Narrow(s.substr(start, pos - start));
        // A lone point holds no digits for from_chars to convert, so it is made to read as zero.
        if (text == ".") text = "0";
        double d = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), d);
        // from_chars reports too large and too small alike and leaves d alone, so the sign of the
        // exponent tells them apart: 1.0e400 is an error, 1.0e-400 becomes 0.
        if (r.ec == std::errc::result_out_of_range) {
            if (text.find("e-") == std::string::npos && text.find("E-") == std::string::npos)
                return Fail(t, kErrFloatOverflow);
            d = 0.0;  // underflow
        }
        t.kind = VxTokenKind::kDouble;
        t.value.d = d;
        t.end = pos;
        return;
    }
    uint32_t value = 0;
    // Unsigned arithmetic keeps the wrap of a ten-digit number well defined: 4294967295 becomes
    // -1.
    for (std::size_t i = start; i < pos; ++i) value = value * 10u + (s[i] - u'0');
    t.kind = VxTokenKind::kInt;
    t.value.i = static_cast<int32_t>(value);
    t.end = pos;
}

// The end of the name that starts at pos; false (-1117) when it is too long.
bool ScanName(std::u16string_view s, std::size_t pos, std::size_t* end, VxToken& t) {
    std::size_t p = pos;
    while (p < s.size() && IsNameChar(s[p])) ++p;
    *end = p;
    // Set before the length test, so a name that is too long still leaves its length in the error
    // token.
    t.length = static_cast<uint32_t>(std::min<std::size_t>(p - pos, UINT32_MAX));
    if (p - pos <= kVxMaxScriptName) return true;
    Fail(t, kErrTooLong);
    return false;
}

// ORDER: VxWord.
VxWord WordOf(std::u16string_view name) {
    // The texts must be in upper case, because WordIs folds only the script's word. A word matches
    // as a whole, so ENDIF is an ordinary name.
    static const struct { std::string_view text; VxWord word; } words[] = {
        {"AND", VxWord::kAnd}, {"OR", VxWord::kOr}, {"NOT", VxWord::kNot}, {"IF", VxWord::kIf},
        {"ELSE", VxWord::kElse}, {"WHILE", VxWord::kWhile}, {"WEND", VxWord::kWend},
        {"BREAK", VxWord::kBreak}, {"END", VxWord::kEnd}, {"RETURN", VxWord::kReturn},
        {"EXTERN", VxWord::kExtern}, {"THEN", VxWord::kThen}};
    for (const auto& w : words)
        if (WordIs(name, w.text)) return w.word;
    return VxWord::kNone;
}

// Marks a keyword wherever it stands, since the lexer does not know the context; ReadName decides
// whether it acts as one. The token's end takes in the spaces after the name but its length does
// not: "Max  (" has length 3 and ends at the parenthesis.
void LexName(std::u16string_view s, VxToken& t) {
    std::size_t end;
    if (!ScanName(s, t.start, &end, t)) return;
    t.kind = VxTokenKind::kName;
    t.word = WordOf(s.substr(t.start, t.length));
    t.hash = VxScriptTable::Hash(s.substr(t.start, t.length));
    while (end < s.size() && s[end] == u' ') ++end;
    t.end = end;
    t.callFollows = end < s.size() && s[end] == u'(';
}

// An empty name or one that starts with a digit passes here and is refused by ReadAddress. Unlike
// in LexName, the end stays right after the name; the spaces are skipped just to look for a
// parenthesis.
void LexAddress(std::u16string_view s, VxToken& t) {
    std::size_t end;
    if (!ScanName(s, t.start + 1, &end, t)) return;
    t.kind = VxTokenKind::kAddress;
    t.hash = VxScriptTable::Hash(s.substr(t.start + 1, t.length));
    t.end = end;
    while (end < s.size() && s[end] == u' ') ++end;
    t.callFollows = end < s.size() && s[end] == u'(';
}

void LexOperator(std::u16string_view s, VxToken& t) {
    std::size_t pos = t.start + 1;
    int code = 0;
    switch (s[t.start]) {
    case u'(': code = kLParen; break;
    case u')': code = kRParen; break;
    case u',': code = kComma; break;
    case u'+': code = kPlus; break;
    case u'-': code = kMinus; break;
    case u'*': code = kMul; break;
    case u'/': code = kDiv; break;
    case u'^': code = kPow; break;
    case u'=': code = kEq; break;
    case u'[': code = kLBracket; break;
    case u']': code = kRBracket; break;
    case u'<':
        if (pos < s.size() && s[pos] == u'=') code = kLe, ++pos;
        else if (pos < s.size() && s[pos] == u'>') code = kNe, ++pos;
        else code = kLt;
        break;
    case u'>':
        if (pos < s.size() && s[pos] == u'=') code = kGe, ++pos;
        else code = kGt;
        break;
    default: return Fail(t, kErrInvalidChar);
    }
    t.kind = VxTokenKind::kOperator;
    t.value.i = code;
    t.end = pos;
}

}  // namespace

// The result depends on the text and the position alone, which is what lets a token be cached.
// Whatever depends on the statement so far is left to ReadToken and ReadName.
VxToken VxLexToken(std::u16string_view s, std::size_t pos) {
    VxToken t;
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\t' || s[pos] == u'\r')) ++pos;
    t.start = t.end = pos;
    if (pos >= s.size()) return t;
    char16_t c = s[pos];
    if (c == u'\n' || c == u';') {
        t.kind = VxTokenKind::kBreak;
        t.end = pos + 1;
        return t;
    }
    // Both characters have two meanings: a comment at the start of a statement, otherwise a quote
    // or a multiplication. The token carries both readings and ReadToken picks one.
    if (c == u'\'' || c == u'*') {
        std::size_t p = pos;
        // Stops after the newline or at the end of the text; a semicolon does not end a comment.
        while (p < s.size() && s[p++] != u'\n') {}
        t.comment = true;
        t.commentEnd = p;
    }
    char16_t next = pos + 1 < s.size() ? s[pos + 1] : u'\0';
    if (c == u'$') {
        LexHex(s, t);
    } else if (c == u'@') {
        LexAddress(s, t);
    } else if (c == u'&') {
        t.kind = VxTokenKind::kExec;
        t.end = pos + 1;
    } else if (c == u'.' && IsNameStart(next)) {
        // Tested before numbers, so that the point in a.b is a member operator while .5 goes to
        // LexNumber.
        t.kind = VxTokenKind::kDot;
        t.end = pos + 1;
    } else if ((c >= u'0' && c <= u'9') || c == u'.') {
        LexNumber(s, t);
    } else if (c == u'"' || c == u'\'') {
        // The same quote character closes the text, so "it's" is one string. There are no escapes,
        // and a newline may stand inside.
        std::size_t end = s.find(c, pos + 1);
        if (end == std::u16string_view::npos) {
            Fail(t, kErrQuote);
        } else {
            t.kind = VxTokenKind::kString;
            t.end = end + 1;
        }
    } else if (IsNameStart(c)) {
        LexName(s, t);
    } else {
        LexOperator(s, t);
    }
    return t;
}

}  // namespace script_internal

// Reads one token: pushes a value and returns 0, or returns an operator code.
int VxScriptEngine::ReadToken() {
    const VxToken t = tokens_->At(pos_);
    if (tokenIndex_ == 0) statementStart_ = t.start;
    eosAtEnd_ = false;
    // eosAtEnd_ tells the end of the text from a statement break, as both return kEos.
    if (t.kind == VxTokenKind::kEnd) {
        pos_ = t.start;
        eosAtEnd_ = true;
        return kEos;
    }
    if (t.kind == VxTokenKind::kBreak) {
        pos_ = t.end;
        return kEos;
    }
    // Must come before the switch: an apostrophe comment with no closing quote is also an error
    // token, and would fail there.
    if (tokenIndex_ == 0 && !expressionMode_ && t.comment) {
        pos_ = t.commentEnd;
        return kEos;
    }
    // Both marks describe the token just before this one, so they are taken and cleared here and
    // set again below when they apply.
    bool afterDot = lastWasDot_;
    lastWasDot_ = false;
    int keyword = lastKeyword_;
    lastKeyword_ = 0;
    ++tokenIndex_;
    pos_ = t.end;
    switch (t.kind) {
    // Returning 0 does not mean success; the caller has to look at error_ as well.
    case VxTokenKind::kError: error_ = t.value.i; return 0;
    case VxTokenKind::kOperator: return t.value.i;
    case VxTokenKind::kInt: Push(kVxInt, IntPayload(t.value.i), false); return 0;
    case VxTokenKind::kDouble: Push(kVxDouble, DoublePayload(t.value.d), false); return 0;
    case VxTokenKind::kString:
        // Drops the two quotes: "ab" at 0 ends at 4, so two characters are taken from 1. The entry
        // owns the new string.
        Push(kVxString, PtrPayload(VxAllocString(source_.substr(t.start + 1, t.end - t.start - 2))), true);
        return 0;
    case VxTokenKind::kExec:
        lastKeyword_ = kExec;
        return kCtrl;  // payload set in HandleOperator through lastKeyword_
    case VxTokenKind::kDot: lastWasDot_ = true; return kDot;
    case VxTokenKind::kAddress: return ReadAddress(t);
    case VxTokenKind::kName: return ReadName(t, afterDot, keyword);
    default: return 0;
    }
}

int VxScriptEngine::ReadAddress(const VxToken& t) {
    std::u16string_view name = source_.substr(t.start + 1, t.length);
    VxScriptValue* v = nullptr;
    // The address of a call's result cannot be taken, so a name followed by a parenthesis stays
    // unresolved and ends as not defined.
    if (!name.empty() && IsNameStart(name[0]) && !t.callFollows) {
        v = locals_ ? locals_->Find(name, t.hash) : nullptr;
        // Locals hide globals; the second search is skipped when the locals are the global table
        // itself.
        if (!v && locals_ != &VxScriptGlobals()) v = VxScriptGlobals().Find(name, t.hash);
    }
    if (!v || v->type == kVxFunction || v->type == kVxProperty) {
        error_ = kErrNotDefined;
        return 0;
    }
    // The script sees a small handle; only an outside library receives the address.
    void* address = v->type == kVxString ? static_cast<void*>(v->payload.s)
                  : (v->type <= kVxBool) ? static_cast<void*>(&v->payload) : v->payload.obj;
    // Stored before the handle is made, so handles count from 1 and 0 is never one.
    addresses_.push_back(address);
    if (Push(kVxInt, IntPayload(static_cast<int32_t>(addresses_.size())), false))
        stack_[top_].address = 1;
    return 0;
}

// name -> keyword | operator word | primary
int VxScriptEngine::ReadName(const VxToken& t, bool afterDot, int before) {
    // After a member operator a keyword is a plain member name, so obj.End reaches ResolveName.
    if (!afterDot && t.word != VxWord::kNone) {
        switch (t.word) {
        case VxWord::kAnd: return kAnd;
        case VxWord::kOr: return kOr;
        case VxWord::kNot: return kNot;
        default: break;
        }
        // In an expression the control words are not reserved and resolve like other names; AND,
        // OR and NOT were handled above in both modes.
        if (!expressionMode_) {
            int kind = 0;
            switch (t.word) {
            case VxWord::kIf: kind = kIf; break;
            case VxWord::kElse: kind = kElse; break;
            case VxWord::kWhile: kind = kWhile; break;
            case VxWord::kWend: kind = kWend; break;
            case VxWord::kBreak: kind = kBreak; break;
            case VxWord::kEnd: kind = kEnd; break;
            case VxWord::kReturn: kind = kReturn; break;
            case VxWord::kThen: kind = kThen; break;
            default: break;  // EXTERN
            }
            bool first = tokenIndex_ == 1;
            // ReadToken has already counted this token, hence first at 1. EXTERN keeps kind 0 and
            // gets in here only as the first word.
            if (kind == kThen || first || (kind == kIf && (before == kEnd || before == kElse))) {
                if (kind == 0) {
                    Extern();
                    return 0;
                }
                // Taken from the token because pos_ is already past the word.
                if (kind == kWhile) whilePos_ = t.start;
                // Serves twice: it tells which keyword the returned kCtrl stands for, and it lets
                // a following IF see END or ELSE before it.
                lastKeyword_ = kind;
                return kCtrl;
            }
            // A control word elsewhere in a statement, as in x = WHILE, is an error and never a
            // variable.
            error_ = kErrSyntax;
            return 0;
        }
    }
    return ResolveName(source_.substr(t.start, t.length), t.hash, afterDot);
}

}  // namespace vx
