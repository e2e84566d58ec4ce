// The script interpreter: lexer, operator-precedence evaluation, control statements,
// calls of native and script functions, EXTERN declarations and error reports.
#include "engine/script/vx_script_engine.h"

#include <dlfcn.h>
#include <ffi.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/script/vx_script_class.h"
#include "platform/program_dir.h"

namespace vx {

int32_t g_vxResultType = kVxProperty;
int32_t g_vxCallError = 0;
bool g_vxResultOwned = false;
int32_t g_vxPendingMathError = 0;

namespace {

// Token codes; they are the Type of operator entries on the evaluation stack.
// ORDER: keep in step with Reduces() below.
enum Op : int {
    kLBracket = -1, kRBracket = -2, kDot = -3, kNot = -4, kOr = -5, kAnd = -6, kEq = -7,
    kNe = -8, kGt = -9, kLt = -10, kLe = -11, kGe = -12, kComma = -13, kEos = -14,
    kPlus = -15, kMinus = -16, kMul = -17, kDiv = -18, kPow = -19, kLParen = -20,
    kRParen = -21, kCtrl = -22,
};
// Control keywords: the payload of a kCtrl entry.
enum Ctrl : int { kBreak = 1, kIf = 2, kElse = 3, kExec = 5, kReturn = 7, kWhile = 8, kEnd = 9,
                  kThen = 10, kWend = 11 };
// Control stack flag bits.
enum : int32_t { kSkip = 1, kIfBlock = 2, kElseDue = 4, kWhileBlock = 8 };

bool IsComparison(int t) { return t <= kNe && t >= kGe; }

// Precedence table: whether the operator s on the stack is applied before the incoming t.
bool Reduces(int s, int t) {
    auto in = [t](std::initializer_list<int> set) { return std::find(set.begin(), set.end(), t) != set.end(); };
    auto comparisonSet = [&] {
        return in({kRBracket, kAnd, kOr, kComma, kRParen, kEos}) || t == kEq || IsComparison(t);
    };
    switch (s) {
    case kLBracket: return in({kRBracket, kRParen, kEos});
    case kRBracket: return t != kEq && t != kCtrl;
    case kDot: return t != kCtrl;
    case kNot: case kAnd: case kOr: case kEq: return in({kRBracket, kAnd, kOr, kComma, kRParen, kEos});
    case kPlus: case kMinus: return comparisonSet() || in({kPlus, kMinus});
    case kMul: case kDiv: return comparisonSet() || in({kPlus, kMinus, kMul, kDiv});
    case kPow: return comparisonSet() || in({kPlus, kMinus, kMul, kDiv, kPow});
    case kLParen: case kComma: return in({kRParen, kEos});
    case kCtrl: case kEos: return t == kEos;
    case kRParen: return t != kCtrl;
    default: return IsComparison(s) && comparisonSet();
    }
}

bool IsNameStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'#' || c >= 127;
}
bool IsNameChar(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

bool WordIs(std::u16string_view word, std::string_view keyword) {
    std::size_t n = keyword.size();
    if (word.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char16_t c = word[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
        if (c != static_cast<char16_t>(keyword[i])) return false;
    }
    return true;
}

// Type words of EXTERN declarations; -1 for any other word.
int TypeWord(std::u16string_view word) {
    static const struct { std::string_view word; int code; } words[] = {
        {"INT", 1}, {"DOUBLE", 2}, {"BOOL", 3}, {"STRING", 4}, {"VAR", 6}, {"VOID", 0}};
    for (const auto& w : words)
        if (WordIs(word, w.word)) return w.code;
    return -1;
}

VxScriptValue& Deref(VxScriptValue& v) {
    return (v.type == kVxReference && v.payload.ref) ? *v.payload.ref : v;
}

void SetValue(VxScriptValue& v, int type, VxScriptPayload payload, bool owned) {
    v.Clear();
    v.type = type;
    v.payload = payload;
    v.owned = owned;
    v.readOnly = v.stringOnly = v.address = 0;
}
// Exchanges two stack entries (values are not copyable; their fields move as they are).
void SwapEntries(VxScriptValue& a, VxScriptValue& b) {
    std::swap(a.name, b.name);
    std::swap(a.payload, b.payload);
    std::swap(a.type, b.type);
    std::swap(a.stringOnly, b.stringOnly);
    std::swap(a.owned, b.owned);
    std::swap(a.readOnly, b.readOnly);
    std::swap(a.address, b.address);
}
VxScriptPayload IntPayload(int32_t i) { VxScriptPayload p; p.bits = 0; p.i = i; return p; }
VxScriptPayload DoublePayload(double d) { VxScriptPayload p; p.d = d; return p; }
VxScriptPayload BoolPayload(bool b) { VxScriptPayload p; p.bits = 0; p.b = b; return p; }
VxScriptPayload PtrPayload(void* ptr) { VxScriptPayload p; p.bits = 0; p.obj = ptr; return p; }

// Runs of engines nested on the machine stack (script calls and "&" texts).
int g_nesting = 0;
// The file of the innermost running engine.
const std::u16string* g_runningFile = nullptr;
// Tokens scripts may still read; negative: no limit (VxScriptBudget).
int64_t g_tokenBudget = -1;

// The default list class: frees list objects; the object model replaces it with the class
// that also has the list's members.
class ListClass : public VxScriptClass {
public:
    ListClass() : VxScriptClass(kVxClassList) {}
    VxScriptValue* Lookup(void*, const char16_t*, bool, bool*) override { return nullptr; }
    void FreeObject(void* object) override { delete static_cast<VxScriptList*>(object); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
};

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::string Narrow(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}


}  // namespace

std::u16string VxScriptErrorMessage(int code) {
    if (std::u16string_view text = ErrorText(code); !text.empty()) return std::u16string(text);
    char text[32];
    std::snprintf(text, sizeof text, "error: %d", code);
    return Widen(text);
}

// --- tables --------------------------------------------------------------------------
VxScriptTable::~VxScriptTable() {
    for (VxScriptValue* v : values_) VxScriptValue::Delete(v);
}

namespace {
// Case-insensitive order of a stored name against a key; a null name sorts first.
int CompareName(const char16_t* stored, std::u16string_view key) {
    if (!stored) return -1;
    std::size_t n = VxStringLength(stored);
    std::size_t m = std::min(n, key.size());
    for (std::size_t i = 0; i < m; ++i) {
        char16_t a = stored[i], b = key[i];
        if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
        if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
        if (a != b) return a < b ? -1 : 1;
    }
    return n == key.size() ? 0 : n < key.size() ? -1 : 1;
}
}  // namespace

std::size_t VxScriptTable::LowerBound(std::u16string_view name) const {
    return std::lower_bound(values_.begin(), values_.end(), name,
                            [](const VxScriptValue* v, std::u16string_view k) {
                                return CompareName(v->name, k) < 0;
                            }) - values_.begin();
}

VxScriptValue* VxScriptTable::Find(std::u16string_view name) const {
    if (name.empty()) return nullptr;
    std::size_t i = LowerBound(name);
    if (i < values_.size() && CompareName(values_[i]->name, name) == 0) return values_[i];
    return nullptr;
}

VxScriptValue* VxScriptTable::Find(const char16_t* name) const {
    return name ? Find(std::u16string_view(name)) : nullptr;
}

void VxScriptTable::Add(VxScriptValue* value) {
    if (!value) return;
    std::size_t i = value->name ? LowerBound(std::u16string_view(value->name)) : 0;
    values_.insert(values_.begin() + i, value);
}

bool VxScriptTable::Remove(std::u16string_view name) {
    bool any = false;
    while (VxScriptValue* v = Find(name)) {
        values_.erase(std::find(values_.begin(), values_.end(), v));
        VxScriptValue::Delete(v);
        any = true;
    }
    return any;
}

VxScriptTable& VxScriptGlobals() {
    static VxScriptTable* globals = [] {
        auto* table = new VxScriptTable(10);
        uint8_t yes = 1, no = 0;
        table->Add(new VxScriptValue(u"true", &yes, kVxBool, false, true));
        table->Add(new VxScriptValue(u"false", &no, kVxBool, false, true));
        static ListClass listClass;
        if (!VxScriptClassOfType(kVxObjectBase + kVxClassList)) VxRegisterScriptClass(&listClass);
        return table;
    }();
    return *globals;
}

void VxAddScriptFunction(const char16_t* name, const char16_t* signature, int returnType,
                         void* callback) {
    VxScriptTable& globals = VxScriptGlobals();
    globals.Remove(std::u16string_view(name));
    auto* fn = new VxScriptFunction(signature, returnType & 0xFF, callback);
    globals.Add(new VxScriptValue(name, fn, kVxFunction, true, true));
}

VxScriptUnitHooks& VxScriptHooksInUse() {
    static VxScriptUnitHooks hooks;
    return hooks;
}

const std::u16string& VxRunningScriptFile() {
    static const std::u16string none;
    return g_runningFile ? *g_runningFile : none;
}

VxExternSettings& VxExternSettingsInUse() {
    static VxExternSettings settings{kv::ProgramDir(), {}};
    return settings;
}

// --- engine --------------------------------------------------------------------------
VxScriptEngine::VxScriptEngine(VxDocument* document, const char16_t* programName,
                               VxUnit* contextUnit, const char16_t* functionName)
    : programName_(programName ? programName : u""),
      contextUnit_(contextUnit),
      functionName_(functionName ? functionName : u""),
      document_(document) {
    auto& hooks = VxScriptHooksInUse();
    if (contextUnit && hooks.name) {
        for (VxUnit* u = contextUnit; u; u = hooks.parent ? hooks.parent(u) : nullptr) {
            std::u16string n = hooks.name(u);
            unitPath_ = unitPath_.empty() ? n : n + u"." + unitPath_;
        }
    }
    stack_[0].type = kEos;
}

VxScriptEngine::~VxScriptEngine() {
    PopTo(-1);
    DropTemporaries();
}

int VxScriptEngine::Run(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                        VxScriptValue* resultRecord) {
    return Start(text, thisUnit, locals, resultRecord, false);
}

int VxScriptEngine::Evaluate(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                             VxScriptValue* resultRecord) {
    return Start(text, thisUnit, locals, resultRecord, true);
}

int VxScriptEngine::Start(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                          VxScriptValue* resultRecord, bool expressionMode) {
    VxScriptGlobals();
    error_ = 0;
    resultRecord_ = resultRecord;
    if (resultRecord) {
        resultRecord->Clear();
        resultRecord->type = kVxVoid;
    }
    source_ = text;
    thisUnit_ = thisUnit;
    locals_ = locals;
    expressionMode_ = expressionMode;
    pos_ = 0;
    stopped_ = false;
    PopTo(0);
    controlDepth_ = 0;
    control_[0] = 0;
    tokenIndex_ = 0;
    lastKeyword_ = 0;
    lastWasDot_ = false;
    statementStart_ = 0;
    errorStatement_.clear();
    errorReported_ = false;
    if (g_nesting >= kVxMaxEngineNesting) {
        error_ = kErrTooManyEmbed;
    } else {
        ++g_nesting;
        std::u16string file = document_ && !document_->FileName().empty() ? document_->FileName() : programName_;
        const std::u16string* outer = g_runningFile;
        g_runningFile = &file;
        StatementLoop();
        g_runningFile = outer;
        --g_nesting;
    }
    if (!error_ && !stopped_ && controlDepth_ > 0) error_ = kErrControl;
    if (!error_ && expressionMode_) {
        if (top_ == 1 && stack_[1].type >= 0) {
            VxScriptValue& v = Deref(stack_[1]);
            if (resultRecord_) {
                resultRecord_->Clear();
                resultRecord_->type = v.type;
                resultRecord_->payload = v.payload;
                if (&v == &stack_[1] && v.owned) {
                    resultRecord_->owned = 1;
                    v.owned = 0;
                } else if (v.type == kVxString && v.payload.s) {
                    // A variable's text: the result gets its own copy.
                    resultRecord_->payload.s = VxAllocString(v.payload.s);
                    resultRecord_->owned = 1;
                } else {
                    resultRecord_->owned = 0;
                }
            }
        } else if (top_ > 1) {
            error_ = kErrSyntax;
        }
    }
    PopTo(0);
    DropTemporaries();
    // An error of a called function was reported where it happened: the host hears of it once.
    if (error_ && !errorReported_) Report();
    addresses_.clear();
    return error_;
}

void VxScriptEngine::Report() {
    std::size_t end = statementStart_;
    while (end < source_.size() && source_[end] != u'\r' && source_[end] != u'\n') ++end;
    std::u16string text = !errorStatement_.empty() ? errorStatement_
        : std::u16string(source_.substr(std::min(statementStart_, source_.size()),
                                        end - std::min(statementStart_, source_.size())));
    text += u"\r\n";
    text += VxScriptErrorMessage(error_);
    text += u"\r\n";
    std::u16string where = programName_;
    if (!unitPath_.empty()) where += (where.empty() ? u"" : u"->") + unitPath_;
    if (!functionName_.empty()) where += (where.empty() ? u"" : u".") + functionName_;
    text += where;
    report_ = text;
    auto& hooks = VxScriptHooksInUse();
    // Script errors go where every engine error goes: the control's OnError, else the
    // trace output.
    if (hooks.reportError) hooks.reportError(document_, text);
    else ReportError(document_, text);
}

// --- stack ---------------------------------------------------------------------------
bool VxScriptEngine::Push(int type, VxScriptPayload payload, bool owned) {
    bool full = top_ + 1 >= kStackSize;
    if (!full && top_ >= kStackLimit && type != kComma) {
        int commas = 0;
        for (int i = 1; i <= top_; ++i) commas += stack_[i].type == kComma;
        full = top_ - commas >= kStackLimit;
    }
    if (full) {
        if (owned) {
            VxScriptValue drop;
            drop.type = type;
            drop.payload = payload;
            drop.owned = 1;
        }
        error_ = kErrTooManyOperator;
        return false;
    }
    ++top_;
    SetValue(stack_[top_], type, payload, owned);
    symbols_[top_] = nullptr;
    return true;
}

void VxScriptEngine::KeepTemporary(int index) {
    VxScriptValue& e = stack_[index];
    if (!e.owned || !VxIsObjectType(e.type)) return;
    auto* kept = new VxScriptValue(nullptr, e.payload.obj, e.type, true);
    e.owned = 0;
    temporaries_.push_back(kept);
}

void VxScriptEngine::DropTemporaries() {
    for (VxScriptValue* v : temporaries_) VxScriptValue::Delete(v);
    temporaries_.clear();
}

bool VxScriptEngine::PushOperator(int code, int32_t extra) {
    return Push(code, IntPayload(extra), false);
}

void VxScriptEngine::PopTo(int top) {
    while (top_ > top) {
        stack_[top_].Clear();
        stack_[top_].type = kVxVoid;
        stack_[top_].address = 0;
        symbols_[top_] = nullptr;
        --top_;
    }
    if (top < 0) top_ = 0;
}

int VxScriptEngine::TopOperator() const {
    for (int i = top_; i >= 0; --i)
        if (stack_[i].type < 0) return i;
    return -1;
}

bool VxScriptEngine::AtStatementStart() const {
    if (expressionMode_) return false;
    if (top_ == 0) return true;
    return top_ == 2 && stack_[2].type == kDot && VxIsObjectType(stack_[1].type);
}

bool VxScriptEngine::NextIsAssign() const {
    std::size_t p = pos_;
    while (p < source_.size() && (source_[p] == u' ' || source_[p] == u'\t' || source_[p] == u'\r')) ++p;
    return p < source_.size() && source_[p] == u'=';
}

bool VxScriptEngine::PushControl(int32_t flags, int limit) {
    if (controlDepth_ >= limit) {
        error_ = kErrTooManyEmbed;
        return false;
    }
    control_[++controlDepth_] = flags;
    return true;
}

// --- statement loop ------------------------------------------------------------------
VxScriptBudget::VxScriptBudget(int64_t tokens) : outer_(g_tokenBudget) {
    // A nested guard can only tighten the limit.
    if (g_tokenBudget < 0 || tokens < g_tokenBudget) g_tokenBudget = tokens;
}
VxScriptBudget::~VxScriptBudget() { g_tokenBudget = outer_; }

void VxScriptEngine::StatementLoop() {
    while (!error_ && !stopped_) {
        if (g_tokenBudget >= 0 && g_tokenBudget-- == 0) {
            g_tokenBudget = 0;
            error_ = kErrTooManyEmbed;
            break;
        }
        if (tokenIndex_ == 0 && !expressionMode_ && Skipping()) {
            SkipText();
            continue;
        }
        int op = ReadToken();
        if (error_ || stopped_) break;
        if (op == 0) continue;
        HandleOperator(op);
        if (op == kEos && eosAtEnd_) break;
    }
}

// stat -> (skipped) first-word [rest of statement]
void VxScriptEngine::SkipText() {
    while (pos_ < source_.size() && (source_[pos_] == u' ' || source_[pos_] == u'\t' || source_[pos_] == u'\r')) ++pos_;
    if (pos_ >= source_.size()) {
        stopped_ = true;
        return;
    }
    statementStart_ = pos_;
    std::size_t start = pos_;
    while (pos_ < source_.size() && IsNameStart(source_[pos_])) ++pos_;
    std::u16string_view word = source_.substr(start, pos_ - start);
    int32_t top = control_[controlDepth_];
    if (WordIs(word, "IF")) {
        PushControl(kSkip | kIfBlock, 29);
    } else if (WordIs(word, "WHILE")) {
        if (controlDepth_ >= 28) {
            error_ = kErrTooManyEmbed;
        } else {
            control_[++controlDepth_] = static_cast<int32_t>(start);
            control_[++controlDepth_] = kSkip | kWhileBlock;
        }
    } else if (WordIs(word, "ELSE")) {
        if (!(top & kIfBlock)) {
            error_ = kErrTooManyEmbed;
        } else if (top & kElseDue) {
            // The ELSE statement is read again as executed text.
            control_[controlDepth_] &= ~kSkip;
            pos_ = start;
            return;
        }
    } else if (WordIs(word, "WEND")) {
        if (controlDepth_ <= 1 || !(top & kWhileBlock)) error_ = kErrTooManyEmbed;
        else controlDepth_ -= 2;
    } else if (WordIs(word, "END")) {
        if (!(top & kIfBlock) || controlDepth_ == 0) error_ = kErrTooManyEmbed;
        else --controlDepth_;
    }
    if (!error_) SkipStatement();
}

void VxScriptEngine::SkipStatement() {
    while (pos_ < source_.size()) {
        char16_t c = source_[pos_++];
        if (c == u'\n' || c == u';') break;
    }
    tokenIndex_ = 0;
    lastKeyword_ = 0;
}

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

int VxScriptEngine::ReadAddress() {
    ++pos_;
    std::size_t start = pos_;
    while (pos_ < source_.size() && IsNameChar(source_[pos_])) ++pos_;
    std::u16string_view name = source_.substr(start, pos_ - start);
    if (name.size() > kVxMaxScriptName) {
        error_ = kErrTooLong;
        return 0;
    }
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
    while (pos_ < source_.size() && IsNameChar(source_[pos_])) ++pos_;
    std::u16string_view name = source_.substr(start, pos_ - start);
    if (name.size() > kVxMaxScriptName) {
        error_ = kErrTooLong;
        return 0;
    }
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

// --- names ---------------------------------------------------------------------------
int VxScriptEngine::ResolveName(std::u16string_view name, bool afterDot) {
    std::u16string key(name);
    auto& hooks = VxScriptHooksInUse();
    VxScriptValue* found = nullptr;
    void* object = nullptr;
    int32_t objectType = 0;
    bool standsAlone = false;
    bool start = AtStatementStart();
    std::size_t p = pos_;
    while (p < source_.size() && source_[p] == u' ') ++p;
    bool callFollows = p < source_.size() && source_[p] == u'(';
    bool assignFollows = start && NextIsAssign();

    if (afterDot) {
        VxScriptValue& target = Deref(stack_[top_ - 1]);
        VxScriptClass* cls = top_ >= 2 ? VxScriptClassOfType(target.type) : nullptr;
        if (!cls || !target.payload.obj) {
            error_ = kErrNoMeaningDot;
            return 0;
        }
        object = target.payload.obj;
        objectType = target.type;
        VxSetScriptLookupThisUnit(thisUnit_);
        found = cls->Lookup(object, key.c_str(), object == thisUnit_, &standsAlone);
        VxSetScriptLookupThisUnit(nullptr);
        if (!found) {
            error_ = kErrNoMeaningDot;
            return 0;
        }
        KeepTemporary(top_ - 1);
        if (standsAlone || (found->type != kVxFunction && found->type != kVxProperty)) {
            // The found value takes the place of the object and the dot.
            PopTo(top_ - 2);
            start = AtStatementStart();
            assignFollows = start && NextIsAssign();
            object = nullptr;
        }
    } else {
        if (locals_) found = locals_->Find(name);
        if (!found && thisUnit_ && hooks.scriptClassId) {
            int id = hooks.scriptClassId(thisUnit_);
            if (id == kVxClassElement) id = kVxClassSheet;
            if (VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + id)) {
                found = cls->Lookup(thisUnit_, key.c_str(), true, &standsAlone);
                if (found && !standsAlone) {
                    object = thisUnit_;
                    objectType = kVxObjectBase + hooks.scriptClassId(thisUnit_);
                }
            }
        }
        if (!found && document_ && hooks.documentForm) {
            if (void* form = hooks.documentForm(document_)) {
                if (VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + kVxClassForm)) {
                    found = cls->Lookup(form, key.c_str(), true, &standsAlone);
                    if (found && !standsAlone) {
                        object = form;
                        objectType = kVxObjectBase + kVxClassForm;
                    }
                }
            }
        }
        if (!found && locals_ != &VxScriptGlobals()) found = VxScriptGlobals().Find(name);
        if (!found) {
            if (assignFollows && locals_) {
                auto* v = new VxScriptValue(key.c_str(), nullptr, kVxString, true);
                locals_->Add(v);
                Push(kVxReference, PtrPayload(v), false);
                return 0;
            }
            error_ = kErrNotDefined;
            return 0;
        }
    }

    if (found->type == kVxFunction) {
        if (callFollows) {
            if (object && !afterDot) {
                if (top_ + 2 >= kStackLimit) {
                    error_ = kErrTooManyOperator;
                    return 0;
                }
                Push(objectType, PtrPayload(object), false);
            }
            if (Push(kVxFunction, found->payload, false)) symbols_[top_] = found;
        } else {
            Push(kVxFunction, found->payload, false);
        }
        return 0;
    }
    if (found->type == kVxProperty) {
        VxScriptProperty* prop = found->payload.prop;
        if (assignFollows) {
            if (!prop || !prop->setter) {
                error_ = kErrNoSetter;
                return 0;
            }
            if (!afterDot) {
                if (object) Push(objectType, PtrPayload(object), false);
                else Push(kVxFunction, prop->setter->payload, false);
            }
            Push(kVxReference, PtrPayload(prop->setter), false);
            return 0;
        }
        if (!prop || !prop->getter) {
            error_ = kErrNoGetter;
            return 0;
        }
        VxScriptValue* getter = prop->getter;
        if (getter->type != kVxFunction) {
            if (afterDot) PopTo(top_ - 2);
            Push(getter->type, getter->payload, false);
            return 0;
        }
        const char16_t* sig = getter->payload.fn ? getter->payload.fn->params : nullptr;
        if (sig && std::u16string_view(sig) == u"61") {
            if (!afterDot && object) Push(objectType, PtrPayload(object), false);
            Push(kVxProperty, found->payload, false);
            symbols_[top_] = found;
            return 0;
        }
        VxScriptValue result;
        CallGetter(getter, object, objectType, nullptr, result);
        if (error_) return 0;
        if (afterDot) PopTo(top_ - 2);
        Push(result.type, result.payload, result.owned);
        result.Forget();
        return 0;
    }
    if (assignFollows) {
        Push(kVxReference, PtrPayload(found), false);
    } else {
        Push(found->type, found->payload, false);
    }
    return 0;
}

// --- operators -----------------------------------------------------------------------
void VxScriptEngine::HandleOperator(int incoming) {
    int kind = incoming == kCtrl ? lastKeyword_ : 0;
    if (incoming == kCtrl && kind == 0) kind = kExec;
    for (;;) {
        if (error_ || stopped_) return;
        int p = TopOperator();
        if (p < 0) {
            error_ = kErrTooFewOperand;
            return;
        }
        int s = stack_[p].type;
        bool reduce = Reduces(s, incoming);
        if (incoming == kCtrl && s != kCtrl && s != kEos) reduce = true;
        if (!reduce) {
            if (PushOperator(incoming, kind) && incoming == kCtrl && kind == kWhile)
                stack_[top_].payload.i = kWhile;
            return;
        }
        if (Apply(p, incoming)) return;
    }
}

bool VxScriptEngine::Apply(int p, int incoming) {
    int s = stack_[p].type;
    switch (s) {
    case kLParen:
        if (incoming != kRParen) {
            error_ = kErrBracket;
            return true;
        }
        ApplyBracket(p);
        return true;
    case kComma: {
        if (incoming != kRParen) {
            error_ = kErrComma;
            return true;
        }
        int q = p;
        while (q > 0 && (stack_[q].type >= 0 || stack_[q].type == kComma)) --q;
        if (stack_[q].type != kLParen) {
            error_ = kErrBracket;
            return true;
        }
        ApplyBracket(q);
        return true;
    }
    case kLBracket:
        if (incoming != kRBracket) {
            error_ = kErrBracket;
            return true;
        }
        ApplyIndex(p);
        return true;
    case kRBracket:
    case kRParen: error_ = s == kRParen ? kErrBracket : kErrSyntax; return true;
    case kDot: ApplyDot(p); return false;
    case kEos:
        if (!expressionMode_) {
            PopTo(0);
            DropTemporaries();
        }
        tokenIndex_ = 0;
        lastKeyword_ = 0;
        return true;
    case kCtrl:
        ApplyControl(p);
        if (!expressionMode_) {
            PopTo(0);
            DropTemporaries();
        }
        tokenIndex_ = 0;
        lastKeyword_ = 0;
        return true;
    case kEq: ApplyAssign(p); return false;
    default: ApplyUnaryOrBinary(p); return false;
    }
}

void VxScriptEngine::ApplyDot(int p) {
    if (top_ != p + 1 || p < 2) {
        error_ = kErrNoMeaningDot;
        return;
    }
    // object . member  ->  object member (a member call or a setter target follows)
    SwapEntries(stack_[p], stack_[p + 1]);
    std::swap(symbols_[p], symbols_[p + 1]);
    PopTo(p);
}

void VxScriptEngine::ApplyBracket(int p) {
    bool call = p >= 1 && stack_[p - 1].type == kVxFunction;
    if (!call) {
        if (top_ != p + 1 || stack_[p + 1].type < 0) {
            error_ = kErrBracket;
            return;
        }
        // ( value )  ->  value
        SwapEntries(stack_[p], stack_[p + 1]);
        PopTo(p);
        return;
    }
    VxScriptValue result;
    Call(p - 1, p + 1, top_ + 1, nullptr, result);
    if (error_) return;
    int base = p - 1;
    if (base >= 2 && VxIsObjectType(stack_[base - 1].type)) --base;
    PopTo(base - 1);
    Push(result.type, result.payload, result.owned);
    result.Forget();
}

void VxScriptEngine::ApplyIndex(int p) {
    if (top_ != p + 1 || stack_[p + 1].type < 0 || p < 2 || stack_[p - 1].type < 0) {
        error_ = kErrArrayUse;
        return;
    }
    VxScriptValue& ix = Deref(stack_[p + 1]);
    int64_t index;
    if (ix.type == kVxInt) {
        index = ix.payload.i;
    } else if (ix.type == kVxDouble && ix.payload.d >= 0 && ix.payload.d <= 2147483647.0 &&
               ix.payload.d == std::floor(ix.payload.d)) {
        index = static_cast<int64_t>(ix.payload.d);
    } else {
        error_ = kErrArrayUse;
        return;
    }
    VxScriptValue& target = Deref(stack_[p - 1]);
    bool assignTarget = !expressionMode_ && p - 1 == 1 && NextIsAssign();
    if (target.type == kVxObjectBase + kVxClassList && target.payload.obj) {
        auto* list = static_cast<VxScriptList*>(target.payload.obj);
        // A list made by the statement itself (a call result) dies with its stack entry.
        bool temporary = &target == &stack_[p - 1] && target.owned;
        if (assignTarget && temporary) {
            error_ = kErrSetValue;
            return;
        }
        if (assignTarget) {
            // Growing is bounded so that a huge index is an error, not an exhausted memory.
            if (index < 0 || index >= kVxMaxListSize) {
                error_ = kErrIndexOutOfRange;
                return;
            }
            int32_t zero = 0;
            while (static_cast<int64_t>(list->items.size()) <= index)
                list->items.push_back(new VxScriptValue(nullptr, &zero, kVxInt, true));
            PopTo(p - 2);
            Push(kVxReference, PtrPayload(list->items[index]), false);
            return;
        }
        if (index < 0 || index >= static_cast<int64_t>(list->items.size())) {
            error_ = kErrIndexOutOfRange;
            return;
        }
        VxScriptValue* e = list->items[index];
        int32_t type = e->type;
        VxScriptPayload payload = e->payload;
        // From a temporary list the element's payload moves out before the list is freed.
        bool owned = temporary && e->owned;
        if (owned) e->owned = 0;
        PopTo(p - 2);
        Push(type, payload, owned);
        return;
    }
    if (target.type == kVxString) {
        int64_t length = static_cast<int64_t>(VxStringLength(target.payload.s));
        if (index < 0 || index >= length) {
            error_ = kErrIndexOutOfRange;
            return;
        }
        if (assignTarget) {
            PushOperator(kRBracket);
            return;
        }
        int32_t code = target.payload.s[index];
        PopTo(p - 2);
        Push(kVxInt, IntPayload(code), false);
        return;
    }
    if (target.type == kVxProperty && symbols_[p - 1]) {
        VxScriptProperty* prop = target.payload.prop;
        void* object = p >= 3 && VxIsObjectType(stack_[p - 2].type) ? stack_[p - 2].payload.obj : nullptr;
        int32_t objectType = object ? stack_[p - 2].type : 0;
        if (assignTarget || (!expressionMode_ && p - 1 == 2 && object && NextIsAssign())) {
            const char16_t* sig = prop->setter && prop->setter->type == kVxFunction
                                      ? prop->setter->payload.fn->params : nullptr;
            std::u16string_view sv = sig ? std::u16string_view(sig) : std::u16string_view();
            if (sv.size() != 3 || sv.substr(0, 2) != u"61") {
                error_ = kErrNoSetter;
                return;
            }
            PushOperator(kRBracket);
            return;
        }
        VxScriptValue result;
        CallGetter(prop->getter, object, objectType, &ix, result);
        if (error_) return;
        PopTo(object ? p - 3 : p - 2);
        Push(result.type, result.payload, result.owned);
        result.Forget();
        return;
    }
    error_ = kErrArrayUse;
}

void VxScriptEngine::ApplyUnaryOrBinary(int p) {
    int op = stack_[p].type;
    bool unary = stack_[p - 1].type < 0;
    if (top_ < p + 1) {
        error_ = kErrTooFewOperand;
        return;
    }
    if (stack_[p + 1].type < 0 || top_ > p + 1) {
        error_ = kErrTooManyOperand;
        return;
    }
    VxScriptValue& b = Deref(stack_[p + 1]);
    VxScriptValue out;
    if (unary) {
        if (op == kNot) {
            if (b.type == kVxBool) SetValue(out, kVxBool, BoolPayload(!b.payload.b), false);
            else if (b.type == kVxInt) SetValue(out, kVxInt, IntPayload(~b.payload.i), false);
            else error_ = kErrLogicType;
        } else if (op == kPlus || op == kMinus) {
            if (b.type == kVxInt) {
                int32_t v = op == kMinus ? static_cast<int32_t>(0u - static_cast<uint32_t>(b.payload.i)) : b.payload.i;
                SetValue(out, kVxInt, IntPayload(v), false);
            } else if (b.type == kVxDouble) {
                SetValue(out, kVxDouble, DoublePayload(op == kMinus ? -b.payload.d : b.payload.d), false);
            } else {
                error_ = kErrMathType;
            }
        } else if (op == kMul || op == kDiv || op == kPow) {
            error_ = kErrTooManyOperand;
        } else {
            error_ = kErrTooFewOperand;
        }
        if (error_) return;
        PopTo(p - 1);
    } else {
        if (op == kNot) {
            error_ = kErrTooManyOperand;
            return;
        }
        VxScriptValue& a = Deref(stack_[p - 1]);
        if (op == kAnd || op == kOr) {
            if (a.type == kVxBool && b.type == kVxBool)
                SetValue(out, kVxBool, BoolPayload(op == kAnd ? (a.payload.b && b.payload.b) : (a.payload.b || b.payload.b)), false);
            else if (a.type == kVxInt && b.type == kVxInt)
                SetValue(out, kVxInt, IntPayload(op == kAnd ? (a.payload.i & b.payload.i) : (a.payload.i | b.payload.i)), false);
            else
                error_ = kErrLogicType;
        } else if (op == kEq || IsComparison(op)) {
            Compare(op, a, b, out);
        } else {
            Arithmetic(op, a, b, out);
        }
        if (error_) return;
        PopTo(p - 2);
    }
    Push(out.type, out.payload, out.owned);
    out.Forget();
}

void VxScriptEngine::Arithmetic(int op, VxScriptValue& a, VxScriptValue& b, VxScriptValue& out) {
    if (op == kPow && (a.type == kVxInt || a.type == kVxDouble) && (b.type == kVxInt || b.type == kVxDouble)) {
        double x = a.type == kVxInt ? a.payload.i : a.payload.d;
        double y = b.type == kVxInt ? b.payload.i : b.payload.d;
        std::feclearexcept(FE_ALL_EXCEPT);
        double r = std::pow(x, y);
        if (std::fetestexcept(FE_INVALID | FE_OVERFLOW | FE_DIVBYZERO)) g_vxPendingMathError = kErrMathOverflow;
        SetValue(out, kVxDouble, DoublePayload(r), false);
        if (g_vxPendingMathError) {
            error_ = g_vxPendingMathError;
            g_vxPendingMathError = 0;
        }
        return;
    }
    if (a.type == kVxInt && b.type == kVxInt) {
        int32_t x = a.payload.i, y = b.payload.i, r = 0;
        bool overflow = false;
        switch (op) {
        case kPlus: overflow = __builtin_add_overflow(x, y, &r); break;
        case kMinus: overflow = __builtin_sub_overflow(x, y, &r); break;
        case kMul: overflow = __builtin_mul_overflow(x, y, &r); break;
        case kDiv:
            if (y == 0) {
                error_ = kErrDivideByZero;
                return;
            }
            if (!(x == INT32_MIN && y == -1) && x % y == 0) {
                SetValue(out, kVxInt, IntPayload(x / y), false);
            } else {
                SetValue(out, kVxDouble, DoublePayload(static_cast<double>(x) / y), false);
            }
            return;
        }
        if (!overflow) {
            SetValue(out, kVxInt, IntPayload(r), false);
            return;
        }
        double dx = x, dy = y;
        double d = op == kPlus ? dx + dy : op == kMinus ? dx - dy : dx * dy;
        SetValue(out, kVxDouble, DoublePayload(d), false);
        return;
    }
    bool numbers = (a.type == kVxInt || a.type == kVxDouble) && (b.type == kVxInt || b.type == kVxDouble);
    if (numbers) {
        double x = a.type == kVxInt ? a.payload.i : a.payload.d;
        double y = b.type == kVxInt ? b.payload.i : b.payload.d;
        double r = 0;
        switch (op) {
        case kPlus: r = x + y; break;
        case kMinus: r = x - y; break;
        case kMul: r = x * y; break;
        case kDiv:
            if (y == 0.0) {
                error_ = kErrDivideByZero;
                return;
            }
            r = x / y;
            break;
        }
        SetValue(out, kVxDouble, DoublePayload(r), false);
        return;
    }
    if (op == kPlus && a.type == kVxString && b.type == kVxString) {
        std::u16string joined(VxStringView(a.payload.s));
        joined += VxStringView(b.payload.s);
        SetValue(out, kVxString, PtrPayload(VxAllocString(std::u16string_view(joined))), true);
        return;
    }
    error_ = kErrMathType;
}

void VxScriptEngine::Compare(int op, VxScriptValue& a, VxScriptValue& b, VxScriptValue& out) {
    int c = 0;
    bool orderable = true;
    auto isNumber = [](const VxScriptValue& v) { return v.type == kVxInt || v.type == kVxDouble; };
    if (a.type == kVxBool && b.type == kVxBool) {
        c = a.payload.b == b.payload.b ? 0 : 1;
        orderable = false;
    } else if (a.type == kVxInt && b.type == kVxInt) {
        c = a.payload.i < b.payload.i ? -1 : a.payload.i > b.payload.i ? 1 : 0;
    } else if (isNumber(a) && isNumber(b)) {
        double x = a.type == kVxInt ? a.payload.i : a.payload.d;
        double y = b.type == kVxInt ? b.payload.i : b.payload.d;
        c = x < y ? -1 : x > y ? 1 : 0;
        if (std::isnan(x) || std::isnan(y)) c = 2;  // unordered: only "<>" holds
    } else if (a.type == kVxString && b.type == kVxString) {
        if (!a.payload.s || !b.payload.s) {
            c = (!a.payload.s && !b.payload.s) ? 0 : !a.payload.s ? -1 : 1;
        } else {
            int r = VxStringView(a.payload.s).compare(VxStringView(b.payload.s));
            c = r < 0 ? -1 : r > 0 ? 1 : 0;
        }
    } else if (VxIsObjectType(a.type) && b.type == kVxInt && b.payload.i == 0) {
        c = a.payload.obj ? 1 : 0;
        orderable = false;
    } else if (VxIsObjectType(b.type) && a.type == kVxInt && a.payload.i == 0) {
        c = b.payload.obj ? 1 : 0;
        orderable = false;
    } else if (VxIsObjectType(a.type) && VxIsObjectType(b.type)) {
        c = a.payload.obj == b.payload.obj ? 0 : 1;
        orderable = false;
    } else {
        error_ = kErrLogicType;
        return;
    }
    if (!orderable && op != kEq && op != kNe) {
        error_ = kErrLogicType;
        return;
    }
    bool r = false;
    switch (op) {
    case kEq: r = c == 0; break;
    case kNe: r = c != 0; break;
    case kGt: r = c == 1; break;
    case kLt: r = c == -1; break;
    case kGe: r = c == 0 || c == 1; break;
    case kLe: r = c == 0 || c == -1; break;
    }
    SetValue(out, kVxBool, BoolPayload(r), false);
}

void VxScriptEngine::ApplyAssign(int p) {
    if (!expressionMode_) {
        // variable: reference "=" value
        if (p == 2 && top_ == 3 && stack_[1].type == kVxReference) {
            VxScriptValue* target = stack_[1].payload.ref;
            if (stack_[3].type < 0) {
                error_ = kErrTooManyOperand;
                return;
            }
            VxScriptValue& value = Deref(stack_[3]);
            if (target->readOnly) {
                error_ = kErrReadOnly;
                return;
            }
            if (target->stringOnly && value.type != kVxString) {
                error_ = kErrParameterType;
                return;
            }
            target->Assign(value);
            PopTo(0);
            return;
        }
        // setter: object-or-setter, reference to the setter, "=", value
        if (p == 3 && top_ == 4 && stack_[2].type == kVxReference) {
            VxScriptValue* setter = stack_[2].payload.ref;
            if (!setter || setter->type != kVxFunction || stack_[4].type < 0) {
                error_ = kErrSetValue;
                return;
            }
            VxScriptValue* args[1] = {&Deref(stack_[4])};
            VxScriptValue result;
            if (VxIsObjectType(stack_[1].type)) {
                if (setter->payload.fn->callback) {
                    CallNative(setter->payload.fn, args, 1, stack_[1].payload.obj, stack_[1].type, false, result);
                } else {
                    CallScript(setter, args, 1, static_cast<VxUnit*>(stack_[1].payload.obj), result);
                }
            } else if (setter->payload.fn->callback) {
                CallNative(setter->payload.fn, args, 1, nullptr, 0, false, result);
            } else {
                CallScript(setter, args, 1, nullptr, result);
            }
            if (!error_) PopTo(0);
            return;
        }
        // string character: string "[" index "]" "=" value
        if (p == 5 && top_ == 6 && stack_[4].type == kRBracket && stack_[2].type == kLBracket) {
            VxScriptValue& s = Deref(stack_[1]);
            VxScriptValue& ix = Deref(stack_[3]);
            int64_t index = ix.type == kVxInt ? ix.payload.i : static_cast<int64_t>(ix.payload.d);
            if (s.type != kVxString || index < 0 || index >= static_cast<int64_t>(VxStringLength(s.payload.s))) {
                error_ = kErrIndexOutOfRange;
                return;
            }
            s.payload.s[index] = static_cast<char16_t>(Deref(stack_[6]).payload.bits & 0xFFFF);
            PopTo(0);
            return;
        }
        // indexed property: object property "[" index "]" "=" value
        if (p == 6 && top_ == 7 && stack_[5].type == kRBracket && stack_[2].type == kVxProperty) {
            VxScriptProperty* prop = stack_[2].payload.prop;
            VxScriptValue* args[2] = {&Deref(stack_[4]), &Deref(stack_[7])};
            VxScriptValue result;
            CallNative(prop->setter->payload.fn, args, 2, stack_[1].payload.obj, stack_[1].type, false, result);
            if (!error_) PopTo(0);
            return;
        }
    }
    ApplyUnaryOrBinary(p);
}

// --- control statements --------------------------------------------------------------
void VxScriptEngine::ApplyControl(int p) {
    int kind = stack_[p].payload.i;
    int32_t& top = control_[controlDepth_];
    auto condition = [&](int at, bool* value) {
        if (top_ != at || stack_[at].type < 0) {
            error_ = kErrLogicType;
            return false;
        }
        VxScriptValue& v = Deref(stack_[at]);
        if (v.type != kVxBool) {
            error_ = kErrLogicType;
            return false;
        }
        *value = v.payload.b;
        return true;
    };
    switch (kind) {
    case kThen: {
        bool ok = p >= 3 && stack_[p - 1].type >= 0 && stack_[p - 2].type == kCtrl &&
                  stack_[p - 2].payload.i == kIf && top_ >= p;
        if (!ok) {
            error_ = kErrThen;
            return;
        }
        PopTo(p - 1);
        ApplyControl(p - 2);
        return;
    }
    case kIf: {
        bool cond = false;
        if (p >= 2 && stack_[p - 1].type == kCtrl && stack_[p - 1].payload.i == kEnd) {
            if (top_ != p) {
                error_ = kErrSyntax;
            } else if (controlDepth_ == 0) {
                error_ = kErrTooManyEmbed;
            } else if (!(top & kIfBlock)) {
                error_ = kErrEndIf;
            } else {
                --controlDepth_;
            }
            return;
        }
        if (p >= 2 && stack_[p - 1].type == kCtrl && stack_[p - 1].payload.i == kElse) {
            if (!(top & kIfBlock) || controlDepth_ == 0) {
                error_ = kErrElse;
                return;
            }
            if (!(top & kElseDue)) {
                top |= kSkip;
                return;
            }
            if (!condition(p + 1, &cond)) return;
            if (cond) top &= ~(kSkip | kElseDue);
            else top |= kSkip;
            return;
        }
        if (p != 1) {
            error_ = kErrSyntax;
            return;
        }
        if (!condition(p + 1, &cond)) return;
        PushControl(kIfBlock | (cond ? 0 : (kSkip | kElseDue)), 29);
        return;
    }
    case kElse:
        if (top_ != p || p != 1) {
            error_ = kErrElse;
            return;
        }
        if (!(top & kIfBlock) || controlDepth_ == 0) {
            error_ = kErrElse;
            return;
        }
        if (top & kElseDue) top &= ~(kSkip | kElseDue);
        else top |= kSkip;
        return;
    case kEnd: error_ = kErrSyntax; return;
    case kWhile: {
        if (p != 1 || top_ != 2 || stack_[2].type < 0) {
            error_ = kErrWhile;
            return;
        }
        bool cond = false;
        if (!condition(2, &cond)) return;
        if (controlDepth_ >= 28) {
            error_ = kErrTooManyEmbed;
            return;
        }
        control_[++controlDepth_] = static_cast<int32_t>(whilePos_);
        control_[++controlDepth_] = kWhileBlock | (cond ? 0 : kSkip);
        return;
    }
    case kWend:
        if (p != 1 || top_ != 1) {
            error_ = kErrWhile;
            return;
        }
        if (controlDepth_ <= 1) {
            error_ = kErrTooManyEmbed;
            return;
        }
        if (top & kWhileBlock) {
            if (!(top & kSkip)) {
                pos_ = static_cast<std::size_t>(control_[controlDepth_ - 1]);
                eosAtEnd_ = false;
            }
            controlDepth_ -= 2;
        }
        return;
    case kBreak:
        if (p != 1 || top_ != 1) {
            error_ = kErrSyntax;
            return;
        }
        for (int i = controlDepth_; i >= 1; --i) {
            control_[i] |= kSkip;
            if (control_[i] & kWhileBlock) break;
        }
        return;
    case kReturn: {
        if (p != 1 || top_ > 2) {
            error_ = kErrSyntax;
            return;
        }
        if (top_ == 2 && stack_[2].type < 0) {
            error_ = kErrTooManyOperand;
            return;
        }
        if (resultRecord_) {
            resultRecord_->Clear();
            resultRecord_->type = kVxVoid;
            if (top_ == 2) {
                VxScriptValue& entry = stack_[2];
                VxScriptValue& v = Deref(entry);
                resultRecord_->type = v.type;
                resultRecord_->payload = v.payload;
                resultRecord_->owned = 0;
                if (v.type == kVxString) {
                    if (&v == &entry && entry.owned) {
                        resultRecord_->owned = 1;
                        entry.owned = 0;
                    } else {
                        resultRecord_->payload.s = v.payload.s ? VxAllocString(v.payload.s) : nullptr;
                        resultRecord_->owned = 1;
                    }
                } else if (v.type > kVxBool) {
                    resultRecord_->owned = v.owned;
                    v.owned = 0;
                }
            }
        }
        stopped_ = true;
        return;
    }
    case kExec: {
        if (top_ != p + 1 || Deref(stack_[p + 1]).type != kVxString) {
            error_ = kErrExecString;
            return;
        }
        std::u16string text(VxStringView(Deref(stack_[p + 1]).payload.s));
        PopTo(0);
        RunNested(text.c_str());
        return;
    }
    }
    error_ = kErrSyntax;
}

// Runs a string's text as statements at this point, with the same locals and control stack.
void VxScriptEngine::RunNested(const char16_t* text) {
    if (g_nesting >= kVxMaxEngineNesting) {
        error_ = kErrTooManyEmbed;
        return;
    }
    std::u16string copy(text);
    std::u16string_view savedSource = source_;
    std::size_t savedPos = pos_, savedStart = statementStart_;
    source_ = copy;
    pos_ = 0;
    tokenIndex_ = 0;
    ++g_nesting;
    StatementLoop();
    --g_nesting;
    if (error_) {
        // The report shows the statement inside the string.
        std::size_t end = statementStart_;
        while (end < copy.size() && copy[end] != u'\r' && copy[end] != u'\n') ++end;
        if (errorStatement_.empty())
            errorStatement_ = copy.substr(std::min(statementStart_, copy.size()),
                                          end - std::min(statementStart_, copy.size()));
        source_ = savedSource;
        statementStart_ = savedStart;
        return;
    }
    source_ = savedSource;
    pos_ = savedPos;
    statementStart_ = savedStart;
    tokenIndex_ = 0;
    eosAtEnd_ = false;
}

// --- calls ---------------------------------------------------------------------------
void VxScriptEngine::Call(int fnIndex, int argFirst, int argEnd, void* object, VxScriptValue& out) {
    VxScriptValue* args[64];
    int count = 0;
    for (int i = argFirst; i < argEnd; ++i) {
        if (stack_[i].type == kComma) continue;
        if (count == 64) {
            error_ = kErrTooManyParams;
            return;
        }
        args[count++] = &stack_[i];
    }
    VxScriptFunction* fn = stack_[fnIndex].payload.fn;
    if (!fn) {
        error_ = kErrNotDefined;
        return;
    }
    VxScriptValue* symbol = symbols_[fnIndex];
    int32_t objectType = 0;
    if (fnIndex >= 2 && VxIsObjectType(stack_[fnIndex - 1].type)) {
        object = stack_[fnIndex - 1].payload.obj;
        objectType = stack_[fnIndex - 1].type;
    }
    if (fn->callback) {
        for (int i = 0; i < count; ++i)
            if (args[i]->type == kVxReference) args[i] = &Deref(*args[i]);
        CallNative(fn, args, count, object, objectType, fn->library != nullptr, out);
    } else {
        VxScriptValue fallback(nullptr, fn, kVxFunction);
        CallScript(symbol ? symbol : &fallback, args, count, static_cast<VxUnit*>(object), out);
        fallback.Forget();
    }
    if (error_ || out.owned) return;
    // A callback that returns an argument's own payload: the result keeps it alive.
    for (int i = 0; i < count; ++i) {
        if (args[i]->owned && args[i]->type == out.type && args[i]->payload.bits == out.payload.bits) {
            args[i]->owned = 0;
            out.owned = 1;
            break;
        }
    }
}

void VxScriptEngine::CallGetter(VxScriptValue* getter, void* object, int32_t objectType,
                                VxScriptValue* index, VxScriptValue& out) {
    VxScriptValue* args[1] = {index};
    if (getter->payload.fn && getter->payload.fn->callback) {
        CallNative(getter->payload.fn, args, index ? 1 : 0, object, objectType, false, out);
    } else {
        CallScript(getter, args, index ? 1 : 0, static_cast<VxUnit*>(object), out);
    }
}

void VxScriptEngine::CallNative(VxScriptFunction* fn, VxScriptValue** args, int count, void* object,
                                int32_t objectType, bool external, VxScriptValue& out) {
    std::u16string_view sig = fn->params ? std::u16string_view(fn->params) : std::u16string_view();
    bool member = object != nullptr && !external;
    if (member && !sig.empty()) sig.remove_prefix(1);  // the first character stands for the object
    if (count > static_cast<int>(sig.size())) {
        error_ = kErrTooManyParams;
        return;
    }
    if (count < static_cast<int>(sig.size())) {
        error_ = kErrTooFewParams;
        return;
    }
    constexpr int kMax = 40;
    if (count + 2 > kMax) {
        error_ = kErrTooManyParams;
        return;
    }
    union Slot { int32_t i; double d; void* p; };
    Slot slots[kMax];
    ffi_type* types[kMax];
    void* values[kMax];
    int n = 0;
    if (member) {
        slots[n].p = VxScriptClassOfType(objectType);
        types[n] = &ffi_type_pointer;
        ++n;
        slots[n].p = object;
        types[n] = &ffi_type_pointer;
        ++n;
    }
    for (int k = count - 1; k >= 0; --k) {
        VxScriptValue& a = *args[k];
        char16_t c = sig[k];
        int at = n + k;
        if (a.type < 0 || a.type == kVxVoid) {
            error_ = kErrTooManyOperand;
            return;
        }
        bool ok = true;
        switch (c) {
        case u'1':
            types[at] = &ffi_type_sint32;
            if (a.type == kVxInt && a.address) {
                // The handle of "@name": an outside library gets the real address.
                if (!external || a.payload.i < 1 || a.payload.i > static_cast<int32_t>(addresses_.size())) {
                    slots[at].i = a.payload.i;
                } else {
                    slots[at].p = addresses_[a.payload.i - 1];
                    types[at] = &ffi_type_pointer;
                }
            } else if (a.type == kVxInt) slots[at].i = a.payload.i;
            else if (a.type == kVxDouble) {
                double d = std::trunc(a.payload.d);
                slots[at].i = (d >= -2147483648.0 && d <= 2147483647.0) ? static_cast<int32_t>(d) : 0;
            } else if (a.type == kVxBool) slots[at].i = a.payload.b ? 1 : 0;
            else ok = false;  // never the low half of a pointer
            break;
        case u'2':
            types[at] = &ffi_type_double;
            if (a.type == kVxInt) slots[at].d = a.payload.i;
            else if (a.type == kVxDouble) slots[at].d = a.payload.d;
            else ok = false;
            break;
        case u'3':
            types[at] = &ffi_type_sint32;
            if (a.type == kVxBool) slots[at].i = a.payload.b ? 1 : 0;
            else ok = false;
            break;
        case u'4':
            types[at] = &ffi_type_pointer;
            if (a.type == kVxString) slots[at].p = a.payload.s;
            else if (a.type == kVxInt && a.payload.i == 0 && !a.address) slots[at].p = nullptr;
            else ok = false;
            break;
        case u'6':
            types[at] = &ffi_type_pointer;
            if (a.type == kVxProperty || VxIsObjectType(a.type)) slots[at].p = a.payload.obj;
            else if (a.type == kVxInt && a.payload.i == 0 && !a.address) slots[at].p = nullptr;
            else ok = false;
            break;
        case kVxAnySignature:
            types[at] = &ffi_type_pointer;
            slots[at].p = &a;
            break;
        default: ok = false; break;
        }
        if (!ok) {
            error_ = kErrParameterType;
            return;
        }
    }
    n += count;
    for (int i = 0; i < n; ++i) values[i] = &slots[i];
    int ret = fn->returnType & 0xFF;
    ffi_type* rtype = &ffi_type_void;
    if (ret == '1' || ret == '3') rtype = &ffi_type_sint32;
    else if (ret == '2') rtype = &ffi_type_double;
    else if (ret == '4' || ret == '6' || ret == kVxAnySignature) rtype = &ffi_type_pointer;
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, static_cast<unsigned>(n), rtype, types) != FFI_OK) {
        error_ = kErrParameterType;
        return;
    }
    union { ffi_arg i; double d; void* p; } result;
    result.i = 0;
    bool savedOwned = g_vxResultOwned;
    g_vxResultType = kVxProperty;
    g_vxCallError = 0;
    g_vxResultOwned = false;
    ffi_call(&cif, FFI_FN(fn->callback), &result, values);
    bool resultOwned = g_vxResultOwned;
    g_vxResultOwned = savedOwned;
    if (g_vxCallError) {
        error_ = g_vxCallError;
        g_vxCallError = 0;
        return;
    }
    switch (ret) {
    case '1': SetValue(out, kVxInt, IntPayload(static_cast<int32_t>(result.i)), false); break;
    case '3': SetValue(out, kVxBool, BoolPayload(static_cast<int32_t>(result.i) != 0), false); break;
    case '2': SetValue(out, kVxDouble, DoublePayload(result.d), false); break;
    case '4':
        if (external) {
            // A library's text is copied: it is not a script string and stays the library's.
            const char16_t* text = static_cast<const char16_t*>(result.p);
            SetValue(out, kVxString, PtrPayload(text ? VxAllocString(text) : nullptr), text != nullptr);
        } else {
            SetValue(out, kVxString, PtrPayload(result.p), resultOwned && result.p);
        }
        break;
    case '6':
        if (external) {
            // An outside library cannot describe what it returns: keep it as void.
            SetValue(out, kVxVoid, IntPayload(0), false);
        } else {
            SetValue(out, g_vxResultType, PtrPayload(result.p), resultOwned && result.p);
        }
        break;
    case kVxAnySignature: {
        auto* v = static_cast<VxScriptValue*>(result.p);
        if (!v || external) {
            SetValue(out, kVxVoid, IntPayload(0), false);
            break;
        }
        SetValue(out, v->type, v->payload, v->type > kVxBool && v->owned);
        if (v->type > kVxBool) v->owned = 0;
        if (resultOwned) VxScriptValue::Delete(v);
        break;
    }
    default: SetValue(out, kVxVoid, IntPayload(0), false); break;
    }
    if (g_vxPendingMathError) {
        error_ = g_vxPendingMathError;
        g_vxPendingMathError = 0;
    }
}

void VxScriptEngine::CallScript(VxScriptValue* fnValue, VxScriptValue** args, int count,
                                VxUnit* object, VxScriptValue& out) {
    VxScriptFunction* fn = fnValue->payload.fn;
    // Scripts of a document fetched from the network are kept but never run.
    if (VxUnitScriptsBlocked(fn->owner) || VxUnitScriptsBlocked(object)) {
        error_ = kErrSubNotFound;
        return;
    }
    VxScriptTable locals(2);
    int used = 0;
    for (const char16_t* p = fn->params; p && *p; p += std::char_traits<char16_t>::length(p) + 1) {
        if (used >= count) {
            error_ = kErrTooFewOperand;
            return;
        }
        VxScriptValue& a = *args[used++];
        if (a.type < 0) {
            error_ = kErrTooManyOperand;
            return;
        }
        auto* local = new VxScriptValue(p, nullptr, kVxVoid);
        local->type = a.type;
        local->payload = a.payload;
        local->owned = a.owned;
        local->readOnly = a.readOnly;
        a.owned = 0;
        locals.Add(local);
    }
    if (used < count) {
        error_ = kErrTooManyOperand;
        return;
    }
    VxUnit* owner = fn->owner ? fn->owner : object;
    auto& hooks = VxScriptHooksInUse();
    VxUnit* thisUnit = owner;
    if (owner && fn->scope == 2 && hooks.parent) {
        VxUnit* parent = hooks.parent(owner);
        if (parent) {
            int id = hooks.scriptClassId ? hooks.scriptClassId(parent) : 0;
            thisUnit = (id == kVxClassElement || id == kVxClassSheet) ? parent
                     : (hooks.parent(parent) ? hooks.parent(parent) : parent);
        }
    }
    SetValue(out, kVxVoid, IntPayload(0), false);
    if (!fn->body || !*fn->body) return;
    VxDocument* document = owner && hooks.document ? hooks.document(owner) : document_;
    std::u16string fileName = document && hooks.documentFileName ? hooks.documentFileName(document) : programName_;
    if (owner && hooks.setRunning) hooks.setRunning(owner, true);
    int code;
    {
        VxScriptEngine engine(document, fileName.c_str(), owner, fnValue->name);
        code = engine.Run(VxStringView(fn->body).empty() ? std::u16string_view(fn->body)
                                                         : VxStringView(fn->body),
                          thisUnit, &locals, &out);
        if (code) report_ = engine.LastReport();
    }
    if (owner && hooks.setRunning) hooks.setRunning(owner, false);
    if (code) {
        error_ = code;
        errorReported_ = true;
        return;
    }
    if (!out.owned && out.type > kVxBool) {
        for (int i = 0; i < locals.Count(); ++i) {
            VxScriptValue* l = locals.At(i);
            if (l->owned && l->type == out.type && l->payload.bits == out.payload.bits) {
                l->owned = 0;
                out.owned = 1;
                break;
            }
        }
    }
}

int VxScriptEngine::CallSetter(VxScriptValue* setter, VxUnit* unit, VxScriptValue* value) {
    error_ = 0;
    VxScriptValue* args[1] = {value};
    VxScriptValue result;
    if (!setter || setter->type != kVxFunction || !setter->payload.fn) return kErrSetValue;
    auto& hooks = VxScriptHooksInUse();
    int32_t type = unit && hooks.scriptClassId ? kVxObjectBase + hooks.scriptClassId(unit) : 0;
    if (setter->payload.fn->callback) CallNative(setter->payload.fn, args, 1, unit, type, false, result);
    else CallScript(setter, args, 1, unit, result);
    return error_;
}

// --- EXTERN --------------------------------------------------------------------------
// stat -> EXTERN type "=" name "(" [type {"," type}] ")" IN library [NAME export]
void VxScriptEngine::Extern() {
    auto spaces = [&] { while (pos_ < source_.size() && source_[pos_] == u' ') ++pos_; };
    auto word = [&](std::u16string_view stops) {
        std::size_t start = pos_;
        while (pos_ < source_.size() && stops.find(source_[pos_]) == std::u16string_view::npos) ++pos_;
        return source_.substr(start, pos_ - start);
    };
    spaces();
    std::u16string_view retWord = word(u" =\n;\r\t(");
    int ret = TypeWord(retWord);
    spaces();
    if (ret < 0 || pos_ >= source_.size() || source_[pos_] != u'=') {
        error_ = kErrExternReturn;
        return;
    }
    ++pos_;
    spaces();
    std::u16string_view name = word(u" (\n;");
    if (name.size() > kVxMaxScriptName) {
        error_ = kErrTooLong;
        return;
    }
    spaces();
    if (pos_ >= source_.size() || source_[pos_] != u'(' || name.empty()) {
        error_ = kErrExternSyntax;
        return;
    }
    ++pos_;
    std::u16string signature;
    for (;;) {
        spaces();
        if (pos_ >= source_.size()) {
            error_ = kErrExternSyntax;
            return;
        }
        if (source_[pos_] == u')' && signature.empty()) break;
        std::u16string_view t = word(u",) \n;");
        spaces();
        int code = TypeWord(t);
        if (code == 0) {
            error_ = kErrParameterType;
            return;
        }
        if (code < 0) {
            error_ = kErrMathType;
            return;
        }
        if (signature.size() == 16) {
            error_ = kErrTooManyParams;
            return;
        }
        signature.push_back(static_cast<char16_t>(u'0' + code));
        if (pos_ >= source_.size()) {
            error_ = kErrExternSyntax;
            return;
        }
        if (source_[pos_] == u',') {
            ++pos_;
            continue;
        }
        if (source_[pos_] == u')') break;
        error_ = kErrExternSyntax;
        return;
    }
    ++pos_;  // ")"
    if (locals_) locals_->Remove(name);
    spaces();
    if (pos_ + 2 >= source_.size() || !WordIs(source_.substr(pos_, 2), "IN") || source_[pos_ + 2] != u' ') {
        error_ = kErrNoDll;
        return;
    }
    pos_ += 3;
    std::u16string_view library = word(u" \r\n;");
    spaces();
    std::u16string exportName(name);
    if (pos_ < source_.size() && source_[pos_] != u'\n' && source_[pos_] != u';' && source_[pos_] != u'\r') {
        std::u16string_view w = word(u" \r\n;");
        if (!WordIs(w, "NAME")) {
            error_ = kErrExternSyntax;
            return;
        }
        spaces();
        exportName = std::u16string(word(u"\r\n;"));
        while (!exportName.empty() && exportName.back() == u' ') exportName.pop_back();
        if (exportName.empty()) {
            error_ = kErrExternSyntax;
            return;
        }
    }
    // Only libraries of the program folder, or named in the settings, are loaded.
    const VxExternSettings& settings = VxExternSettingsInUse();
    std::string file = Narrow(library);
    for (char& ch : file)
        if (ch == '\\') ch = '/';
    std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    if (base.size() > 4 && (base.ends_with(".dll") || base.ends_with(".DLL"))) base = base.substr(0, base.size() - 4) + ".so";
    std::string candidate = settings.programFolder + "/" + base;
    void* handle = nullptr;
    char resolved[PATH_MAX];
    auto allowed = [&](const std::string& path) {
        if (!realpath(path.c_str(), resolved)) return false;
        std::string real(resolved);
        char folder[PATH_MAX];
        if (realpath(settings.programFolder.c_str(), folder) && real.rfind(std::string(folder) + "/", 0) == 0 &&
            real.find('/', std::strlen(folder) + 1) == std::string::npos)
            return true;
        for (const std::string& a : settings.allowedLibraries) {
            char r[PATH_MAX];
            if (realpath(a.c_str(), r) && real == r) return true;
        }
        return false;
    };
    if (base.empty() || library.find(u"..") != std::u16string_view::npos) {
        error_ = kErrLoadDll;
        return;
    }
    if (allowed(candidate)) handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle && file.find('/') != std::string::npos && allowed(file)) handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        for (const std::string& a : settings.allowedLibraries) {
            if (a.size() >= base.size() && a.compare(a.size() - base.size(), base.size(), base) == 0 && allowed(a)) {
                handle = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
                if (handle) break;
            }
        }
    }
    if (!handle) {
        error_ = kErrLoadDll;
        return;
    }
    void* symbol = dlsym(handle, Narrow(exportName).c_str());
    if (!symbol) {
        dlclose(handle);
        error_ = kErrNoExport;
        return;
    }
    std::u16string key(name);
    auto* fn = new VxScriptFunction(signature.c_str(), u'0' + ret, symbol);
    fn->library = handle;
    auto* value = new VxScriptValue(key.c_str(), fn, kVxFunction, true, true);
    if (locals_) locals_->Add(value);
    else VxScriptValue::Delete(value);
    SkipStatement();
}

}  // namespace vx
