// The lexer of the script language: reads one token at the reading position, pushing a
// number's, string's or name's value onto the evaluation stack or giving an operator code,
// and recognises keywords where the language has them (a statement's first word, THEN, IF
// after END or ELSE; never after a member operator).
#include "engine/script/vx_script_engine.h"

#include <charconv>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_internal.h"

namespace vx {

using namespace script_internal;

// Reads one token: pushes a value and returns 0, or returns an operator code.
int VxScriptEngine::ReadToken() {
    while (pos_ < source_.size() && (source_[pos_] == u' ' || source_[pos_] == u'\t' || source_[pos_] == u'\r')) ++pos_;
    if (tokenIndex_ == 0) statementStart_ = pos_;
    eosAtEnd_ = false;
    if (pos_ >= source_.size()) {
        eosAtEnd_ = true;
        return kEos;
    }
    char16_t c = source_[pos_];
    if (c == u'\n' || c == u';') {
        ++pos_;
        return kEos;
    }
    if (tokenIndex_ == 0 && !expressionMode_ && (c == u'\'' || c == u'*')) {
        while (pos_ < source_.size() && source_[pos_++] != u'\n') {}
        return kEos;
    }
    bool afterDot = lastWasDot_;
    lastWasDot_ = false;
    int keyword = lastKeyword_;
    lastKeyword_ = 0;
    ++tokenIndex_;
    char16_t next = pos_ + 1 < source_.size() ? source_[pos_ + 1] : u'\0';
    if (c == u'$') return ReadHex();
    if (c == u'@') return ReadAddress();
    if (c == u'&') {
        ++pos_;
        lastKeyword_ = kExec;
        return kCtrl | 0;  // payload set in HandleOperator through lastKeyword_
    }
    if (c == u'.' && IsNameStart(next)) {
        ++pos_;
        lastWasDot_ = true;
        return kDot;
    }
    if ((c >= u'0' && c <= u'9') || c == u'.') return ReadNumber();
    if (c == u'"' || c == u'\'') return ReadString(c);
    if (IsNameStart(c)) {
        lastWasDot_ = false;
        int r;
        // Keywords are never recognised after a member operator.
        if (afterDot) {
            lastWasDot_ = true;  // tells ReadName the member belongs to the entry below
            r = ReadName();
            lastWasDot_ = false;
        } else {
            lastKeyword_ = keyword;  // lets ReadName see END or ELSE before IF
            r = ReadName();
        }
        return r;
    }
    ++pos_;
    switch (c) {
    case u'(': return kLParen;
    case u')': return kRParen;
    case u',': return kComma;
    case u'+': return kPlus;
    case u'-': return kMinus;
    case u'*': return kMul;
    case u'/': return kDiv;
    case u'^': return kPow;
    case u'=': return kEq;
    case u'[': return kLBracket;
    case u']': return kRBracket;
    case u'<':
        if (pos_ < source_.size() && source_[pos_] == u'=') { ++pos_; return kLe; }
        if (pos_ < source_.size() && source_[pos_] == u'>') { ++pos_; return kNe; }
        return kLt;
    case u'>':
        if (pos_ < source_.size() && source_[pos_] == u'=') { ++pos_; return kGe; }
        return kGt;
    default: error_ = kErrInvalidChar; return 0;
    }
}

int VxScriptEngine::ReadHex() {
    ++pos_;
    uint64_t value = 0;
    while (pos_ < source_.size()) {
        char16_t c = source_[pos_];
        int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'a' && c <= u'f') ? c - u'a' + 10
              : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
        if (d < 0) break;
        value = value * 16 + d;
        if (value > 0xFFFFFFFFull) {
            error_ = kErrInvalidNumber;
            return 0;
        }
        ++pos_;
    }
    Push(kVxInt, IntPayload(static_cast<int32_t>(static_cast<uint32_t>(value))), false);
    return 0;
}

int VxScriptEngine::ReadNumber() {
    std::size_t start = pos_;
    while (pos_ < source_.size() && source_[pos_] >= u'0' && source_[pos_] <= u'9') ++pos_;
    std::size_t digits = pos_ - start;
    bool fraction = pos_ < source_.size() && source_[pos_] == u'.';
    if (fraction || digits > 10) {
        if (fraction) {
            ++pos_;
            while (pos_ < source_.size() && source_[pos_] >= u'0' && source_[pos_] <= u'9') ++pos_;
            if (pos_ < source_.size() && (source_[pos_] == u'e' || source_[pos_] == u'E')) {
                std::size_t p = pos_ + 1;
                if (p < source_.size() && (source_[p] == u'+' || source_[p] == u'-')) ++p;
                if (p < source_.size() && source_[p] >= u'0' && source_[p] <= u'9') {
                    while (p < source_.size() && source_[p] >= u'0' && source_[p] <= u'9') ++p;
                    pos_ = p;
                }
            }
        }
        std::string text = Narrow(source_.substr(start, pos_ - start));
        if (text == ".") text = "0";
        double d = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), d);
        if (r.ec == std::errc::result_out_of_range) {
            if (text.find("e-") == std::string::npos && text.find("E-") == std::string::npos) {
                error_ = kErrFloatOverflow;
                return 0;
            }
            d = 0.0;  // underflow
        }
        Push(kVxDouble, DoublePayload(d), false);
        return 0;
    }
    uint32_t value = 0;
    for (std::size_t i = start; i < pos_; ++i) value = value * 10u + (source_[i] - u'0');
    Push(kVxInt, IntPayload(static_cast<int32_t>(value)), false);
    return 0;
}

int VxScriptEngine::ReadString(char16_t quote) {
    std::size_t end = source_.find(quote, pos_ + 1);
    if (end == std::u16string_view::npos) {
        error_ = kErrQuote;
        return 0;
    }
    char16_t* text = VxAllocString(source_.substr(pos_ + 1, end - pos_ - 1));
    pos_ = end + 1;
    Push(kVxString, PtrPayload(text), true);
    return 0;
}

// Reads the name at the reading position; false (-1117) when it is too long.
bool VxScriptEngine::ScanName(std::u16string_view* name) {
    std::size_t start = pos_;
    while (pos_ < source_.size() && IsNameChar(source_[pos_])) ++pos_;
    *name = source_.substr(start, pos_ - start);
    if (name->size() <= kVxMaxScriptName) return true;
    error_ = kErrTooLong;
    return false;
}

int VxScriptEngine::ReadAddress() {
    ++pos_;
    std::u16string_view name;
    if (!ScanName(&name)) return 0;
    std::size_t p = pos_;
    while (p < source_.size() && source_[p] == u' ') ++p;
    VxScriptValue* v = nullptr;
    if (!name.empty() && IsNameStart(name[0]) && !(p < source_.size() && source_[p] == u'(')) {
        v = locals_ ? locals_->Find(name) : nullptr;
        if (!v && locals_ != &VxScriptGlobals()) v = VxScriptGlobals().Find(name);
    }
    if (!v || v->type == kVxFunction || v->type == kVxProperty) {
        error_ = kErrNotDefined;
        return 0;
    }
    // The script sees a small handle; only an outside library receives the address.
    void* address = v->type == kVxString ? static_cast<void*>(v->payload.s)
                  : (v->type <= kVxBool) ? static_cast<void*>(&v->payload) : v->payload.obj;
    addresses_.push_back(address);
    if (Push(kVxInt, IntPayload(static_cast<int32_t>(addresses_.size())), false))
        stack_[top_].address = 1;
    return 0;
}

int VxScriptEngine::ReadName() {
    bool afterDot = lastWasDot_;
    int before = lastKeyword_;
    lastKeyword_ = 0;
    std::size_t start = pos_;
    std::u16string_view name;
    if (!ScanName(&name)) return 0;
    while (pos_ < source_.size() && source_[pos_] == u' ') ++pos_;
    if (!afterDot) {
        if (WordIs(name, "AND")) return kAnd;
        if (WordIs(name, "OR")) return kOr;
        if (WordIs(name, "NOT")) return kNot;
        if (!expressionMode_) {
            static const struct { std::string_view word; int kind; } words[] = {
                {"IF", kIf}, {"ELSE", kElse}, {"WHILE", kWhile}, {"WEND", kWend},
                {"BREAK", kBreak}, {"END", kEnd}, {"RETURN", kReturn}, {"EXTERN", 0},
                {"THEN", kThen}};
            for (const auto& w : words) {
                if (!WordIs(name, w.word)) continue;
                bool first = tokenIndex_ == 1;
                if (w.kind == kThen || first || (w.kind == kIf && (before == kEnd || before == kElse))) {
                    if (w.kind == 0) {
                        Extern();
                        return 0;
                    }
                    if (w.kind == kWhile) whilePos_ = start;
                    lastKeyword_ = w.kind;
                    return kCtrl;
                }
                error_ = kErrSyntax;
                return 0;
            }
        }
    }
    return ResolveName(name, afterDot);
}

}  // namespace vx
