// The script interpreter's evaluation: the statement loop, the operator-precedence
// evaluation stack, assignments, control statements (IF, ELSE, WHILE, WEND, BREAK, RETURN,
// "&" texts), the skipping of statements in a branch that does not run, and error reports.
// The lexer, the calls and the symbol tables have files of their own.
#include "engine/script/vx_script_engine.h"

#include <algorithm>
#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_internal.h"
#include "engine/script/vx_script_tokens.h"

namespace vx {

using namespace script_internal;

namespace {

// Precedence rules: whether the operator s on the stack is applied before the incoming t.
bool ReducesByRule(int s, int t) {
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

// Runs of engines nested on the machine stack (script calls and "&" texts).
int g_nesting = 0;
// The file of the innermost running engine.
const std::u16string* g_runningFile = nullptr;

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace

namespace script_internal {

int64_t g_tokenBudget = -1;

// The rules as a table of every pair of operator codes, worked out once.
bool Reduces(int s, int t) {
    constexpr int kCodes = -kCtrl + 1;
    static const auto table = [] {
        std::array<std::array<bool, kCodes>, kCodes> rules{};
        for (int a = 1; a < kCodes; ++a)
            for (int b = 1; b < kCodes; ++b) rules[a][b] = ReducesByRule(-a, -b);
        return rules;
    }();
    if (s >= 0 || t >= 0 || -s >= kCodes || -t >= kCodes) return ReducesByRule(s, t);
    return table[-s][-t];
}

}  // namespace script_internal

std::u16string VxScriptErrorMessage(int code) {
    if (std::u16string_view text = ErrorText(code); !text.empty()) return std::u16string(text);
    char text[32];
    std::snprintf(text, sizeof text, "error: %d", code);
    return Widen(text);
}

VxScriptUnitHooks& VxScriptHooksInUse() {
    static VxScriptUnitHooks hooks;
    return hooks;
}

const std::u16string& VxRunningScriptFile() {
    static const std::u16string none;
    return g_runningFile ? *g_runningFile : none;
}

// --- engine --------------------------------------------------------------------------
struct VxScriptEngine::Stack {
    VxScriptValue values[kStackSize];
    VxScriptValue* symbols[kStackSize] = {};
};

namespace {
// Stacks of engines that are gone, clean (every entry void, nothing owned), for the next
// engines; kept for the life of the process.
std::vector<void*>& FreeStacks() {
    static auto* stacks = new std::vector<void*>;
    return *stacks;
}
}  // namespace

VxScriptEngine::VxScriptEngine(VxDocument* document, const char16_t* programName,
                               VxUnit* contextUnit, const char16_t* functionName, VxScriptOrigin origin)
    : programName_(programName ? programName : u""), kept_(&VxScriptKeptRecords()) {
    std::vector<void*>& free = FreeStacks();
    if (free.empty()) {
        stackSpace_ = new Stack;
    } else {
        stackSpace_ = static_cast<Stack*>(free.back());
        free.pop_back();
    }
    stack_ = stackSpace_->values;
    symbols_ = stackSpace_->symbols;
    stack_[0].type = kEos;
    Reset(document, contextUnit, functionName ? functionName : u"");
    origin_ = origin;
}

void VxScriptEngine::SetUnitPath() {
    unitPath_.clear();
    auto& hooks = VxScriptHooksInUse();
    if (contextUnit_ && hooks.name) {
        for (VxUnit* u = contextUnit_; u; u = hooks.parent ? hooks.parent(u) : nullptr) {
            std::u16string n = hooks.name(u);
            unitPath_ = unitPath_.empty() ? n : n + u"." + unitPath_;
        }
    }
}

void VxScriptEngine::Reset(VxDocument* document, VxUnit* contextUnit, std::u16string_view functionName) {
    // A run leaves its stack at the sentinel, its temporaries dropped and its tokens let go.
    document_ = document;
    contextUnit_ = contextUnit;
    if (!SameText(functionName_, functionName)) functionName_.assign(functionName);
    origin_ = VxScriptOrigin::kDocument;
    SetUnitPath();
    report_.clear();
    resultRecord_ = nullptr;
    error_ = 0;
    errorReported_ = false;
    controlDepth_ = 0;
    statementStart_ = 0;
    thisUnit_ = nullptr;
    pos_ = 0;
    stopped_ = false;
    locals_ = nullptr;
    expressionMode_ = false;
    tokenIndex_ = 0;
    lastKeyword_ = 0;
    lastWasDot_ = false;
    eosAtEnd_ = false;
    whilePos_ = 0;
    elementIndex_ = 0;
}

VxScriptEngine::~VxScriptEngine() {
    PopTo(-1);
    DropTemporaries();
    stack_[0].type = kVxVoid;
    FreeStacks().push_back(stackSpace_);
}

int VxScriptEngine::Run(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                        VxScriptValue* resultRecord) {
    return Start(text, nullptr, thisUnit, locals, resultRecord, false);
}

int VxScriptEngine::Evaluate(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                             VxScriptValue* resultRecord) {
    return Start(text, nullptr, thisUnit, locals, resultRecord, true);
}

int VxScriptEngine::Start(std::u16string_view text, std::shared_ptr<VxScriptTokens> tokens, VxUnit* thisUnit,
                          VxScriptTable* locals, VxScriptValue* resultRecord, bool expressionMode) {
    VxScriptGlobals();
    error_ = 0;
    resultRecord_ = resultRecord;
    if (resultRecord) {
        resultRecord->Clear();
        resultRecord->type = kVxVoid;
    }
    tokens_ = tokens ? std::move(tokens) : VxScriptTokens::For(text);
    source_ = tokens_->Text();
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
    errorDetail_.clear();
    if (g_nesting >= kVxMaxEngineNesting) {
        error_ = kErrTooManyEmbed;
    } else {
        ++g_nesting;
        ++kept_->runs;
        // The document's file name as the run starts, else the engine's name.
        std::u16string copy;
        const std::u16string* file = &programName_;
        if (document_ && !document_->FileName().empty() && document_->FileName() != programName_)
            file = &(copy = document_->FileName());
        const std::u16string* outer = g_runningFile;
        g_runningFile = file;
        StatementLoop();
        g_runningFile = outer;
        --kept_->runs;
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
                    VxHoldScriptList(*resultRecord_);
                }
            }
        } else if (top_ > 1) {
            error_ = kErrSyntax;
        }
    }
    PopTo(0);
    DropTemporaries();
    if (kept_->runs == 0 && !kept_->records.empty()) kept_->Free();
    // An error of a called function was reported where it happened: the host hears of it once.
    if (error_ && !errorReported_) Report();
    addresses_.clear();
    source_ = {};
    tokens_.reset();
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
    if (!errorDetail_.empty()) text += u" " + errorDetail_;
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

void VxScriptEngine::FreeKept() {
    if (kept_->runs == 1) {
        kept_->Free();
        return;
    }
    // A statement of a called function: the statements of the engines around it still read
    // what their stacks hold (values read before the call, its arguments, element targets).
    // When an engine around it was not started by a scripted call (a handler that a native
    // member ran), its callers are not known, and everything waits for the outermost end.
    std::vector<uint64_t>& held = kept_->held;
    held.clear();
    int engines = 1;
    for (const VxScriptEngine* e = outer_; e; e = e->outer_, ++engines)
        for (int i = 1; i <= e->top_; ++i)
            if (e->stack_[i].type > kVxBool) held.push_back(e->stack_[i].payload.bits);
    if (engines < kept_->runs) return;
    if (held.empty()) kept_->Free();
    else kept_->FreeUnless(held);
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

// chunk -> { stat eos }
// eos -> LF | ";" | end of text
// Statements are read and run one token at a time; in a branch that does not run only the
// first word of each statement is read (SkipText).
void VxScriptEngine::StatementLoop() {
    while (!error_ && !stopped_) {
        if (g_tokenBudget >= 0 && g_tokenBudget-- == 0) {
            g_tokenBudget = 0;
            error_ = kErrTooManyEmbed;
            break;
        }
        if (tokenIndex_ == 0 && !expressionMode_) {
            if (Skipping()) {
                SkipText();
                continue;
            }
            // The statement's plan runs what it covers; the token where it stops is read here.
            int planned = RunPlanned();
            if (planned == kPlanStop) break;
            if (planned == kPlanGoOn) continue;
        }
        int op = ReadToken();
        if (error_ || stopped_) break;
        if (op == 0) continue;
        HandleOperator(op);
        if (op == kEos && eosAtEnd_) break;
    }
}

// skipped stat -> [IF | WHILE | ELSE | WEND | END] {any character} eos
// Only the first word counts: it opens or closes blocks so that the branch's end is found;
// an ELSE that is due is read again as executed text.
void VxScriptEngine::SkipText() {
    // Where the statement's word lies and where the next statement starts depend on the
    // text alone: worked out once for each place a skipped statement is read from.
    VxPlan& plan = tokens_->PlanAt(pos_);
    if (!plan.skipRead) {
        std::size_t p = pos_;
        while (p < source_.size() && (source_[p] == u' ' || source_[p] == u'\t' || source_[p] == u'\r')) ++p;
        plan.skipStart = p;
        while (p < source_.size() && IsNameStart(source_[p])) ++p;
        plan.skipWordEnd = p;
        std::u16string_view word = source_.substr(plan.skipStart, p - plan.skipStart);
        plan.skipWord = WordIs(word, "IF") ? kIf : WordIs(word, "WHILE") ? kWhile : WordIs(word, "ELSE") ? kElse
                      : WordIs(word, "WEND") ? kWend : WordIs(word, "END") ? kEnd : 0;
        while (p < source_.size()) {
            char16_t c = source_[p++];
            if (c == u'\n' || c == u';') break;
        }
        plan.skipEnd = p;
        plan.skipRead = true;
    }
    if (plan.skipStart >= source_.size()) {
        pos_ = plan.skipStart;
        stopped_ = true;
        return;
    }
    statementStart_ = plan.skipStart;
    std::size_t start = plan.skipStart;
    pos_ = plan.skipWordEnd;
    int32_t top = control_[controlDepth_];
    switch (plan.skipWord) {
    case kIf: PushControl(kSkip | kIfBlock, 29); break;
    case kWhile:
        if (controlDepth_ >= 28) {
            error_ = kErrTooManyEmbed;
        } else {
            control_[++controlDepth_] = static_cast<int32_t>(start);
            control_[++controlDepth_] = kSkip | kWhileBlock;
        }
        break;
    case kElse:
        if (!(top & kIfBlock)) {
            error_ = kErrTooManyEmbed;
        } else if (top & kElseDue) {
            // The ELSE statement is read again as executed text.
            control_[controlDepth_] &= ~kSkip;
            pos_ = start;
            return;
        }
        break;
    case kWend:
        if (controlDepth_ <= 1 || !(top & kWhileBlock)) error_ = kErrTooManyEmbed;
        else controlDepth_ -= 2;
        break;
    case kEnd:
        if (!(top & kIfBlock) || controlDepth_ == 0) error_ = kErrTooManyEmbed;
        else --controlDepth_;
        break;
    }
    if (!error_) {
        pos_ = plan.skipEnd;
        tokenIndex_ = 0;
        lastKeyword_ = 0;
    }
}

// Passes the rest of the statement up to and including its LF or ";".
void VxScriptEngine::SkipStatement() {
    while (pos_ < source_.size()) {
        char16_t c = source_[pos_++];
        if (c == u'\n' || c == u';') break;
    }
    tokenIndex_ = 0;
    lastKeyword_ = 0;
}

// --- names ---------------------------------------------------------------------------
// primary -> name | object "." name
// A name is looked up in the locals, the this-unit's members, the document's form and the
// globals, in that order; an unknown name before "=" at a statement's start is declared.
int VxScriptEngine::ResolveName(std::u16string_view name, uint32_t hash, bool afterDot) {
    // The name ended by a zero, for the lookups of classes (names are at most 32 long).
    char16_t key[kVxMaxScriptName + 1];
    name.copy(key, kVxMaxScriptName);
    key[std::min<std::size_t>(name.size(), kVxMaxScriptName)] = u'\0';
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
        found = cls->Lookup(object, key, object == thisUnit_, &standsAlone);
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
        if (locals_) found = locals_->Find(name, hash);
        if (!found && thisUnit_ && hooks.scriptClassId) {
            int id = hooks.scriptClassId(thisUnit_);
            if (id == kVxClassElement) id = kVxClassSheet;
            if (VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + id)) {
                found = cls->Lookup(thisUnit_, key, true, &standsAlone);
                if (found && !standsAlone) {
                    object = thisUnit_;
                    objectType = kVxObjectBase + hooks.scriptClassId(thisUnit_);
                }
            }
        }
        if (!found && document_ && hooks.documentForm) {
            if (void* form = hooks.documentForm(document_)) {
                if (VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + kVxClassForm)) {
                    found = cls->Lookup(form, key, true, &standsAlone);
                    if (found && !standsAlone) {
                        object = form;
                        objectType = kVxObjectBase + kVxClassForm;
                    }
                }
            }
        }
        if (!found && locals_ != &VxScriptGlobals()) found = VxScriptGlobals().Find(name, hash);
        if (!found) {
            if (assignFollows && locals_) {
                auto* v = new VxScriptValue(key, nullptr, kVxString, true);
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
// Reduces the stack by the precedence table before the incoming operator is pushed.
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

// Applies the operator at p; true when the incoming token was consumed with it (a closing
// bracket, the end of a statement).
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
            if (!temporaries_.empty()) DropTemporaries();
            if (!kept_->records.empty()) FreeKept();
        }
        tokenIndex_ = 0;
        lastKeyword_ = 0;
        return true;
    case kCtrl:
        ApplyControl(p);
        if (!expressionMode_) {
            PopTo(0);
            if (!temporaries_.empty()) DropTemporaries();
            if (!kept_->records.empty()) FreeKept();
        }
        tokenIndex_ = 0;
        lastKeyword_ = 0;
        return true;
    case kEq: ApplyAssign(p); return false;
    default:
        if (!AppendInPlace(p, incoming)) ApplyUnaryOrBinary(p);
        return false;
    }
}

// member -> object "." name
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

// primary -> "(" expr ")"
// call -> function "(" [expr {"," expr}] ")" | object "." method "(" [expr {"," expr}] ")"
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

namespace script_internal {
void GrowList(VxScriptList& list, int32_t index) {
    while (static_cast<int64_t>(list.items.size()) <= index) {
        auto* zero = new VxScriptValue();
        zero->type = kVxInt;
        zero->owned = 1;
        list.items.push_back(zero);
    }
}
}  // namespace script_internal

// primary -> value "[" expr "]" | object "." property "[" expr "]"
// Before "=" at a statement's start: the element to assign (a list grows to take it).
void VxScriptEngine::ApplyIndex(int p) {
    if (top_ != p + 1 || stack_[p + 1].type < 0 || p < 2 || stack_[p - 1].type < 0) {
        error_ = kErrArrayUse;
        return;
    }
    VxScriptValue& ix = Deref(stack_[p + 1]);
    int64_t index;
    if (!ElementIndex(ix.type, ix.payload, &index)) {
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
            // The list grows now, so the right side already sees the element; which record
            // the value goes to is decided when it is stored.
            GrowList(*list, static_cast<int32_t>(index));
            SetValue(stack_[p - 1], kElementTarget, PtrPayload(list), false);
            symbols_[p - 1] = nullptr;
            PopTo(p - 1);
            elementIndex_ = static_cast<int32_t>(index);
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
        // The element takes the list's entry (which frees a temporary list), and the bracket
        // and the index go.
        SetValue(stack_[p - 1], type, payload, owned);
        symbols_[p - 1] = nullptr;
        PopTo(p - 1);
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

// name "=" name "+" text, as the statement's last step: the variable's own text grows in
// place (its block keeps room for more), instead of a joined copy replacing it at every
// append. Only when nothing can read the old text any more: the statement ends here, the
// left operand is the variable's own text read just now, and no statement of an engine
// around this one is running (it may have read the text). False: the usual join.
bool VxScriptEngine::AppendInPlace(int p, int incoming) {
    if (expressionMode_ || (incoming != kEos && incoming != kCtrl) || stack_[p].type != kPlus || p != 4 ||
        top_ != 5 || stack_[2].type != kEq || stack_[1].type != kVxReference || kept_->runs > 1)
        return false;
    VxScriptValue* target = stack_[1].payload.ref;
    VxScriptValue& a = stack_[3];
    VxScriptValue& b = Deref(stack_[5]);
    if (!target || target->readOnly || target->type != kVxString || !target->owned || !target->payload.s ||
        a.type != kVxString || a.owned || a.payload.s != target->payload.s || b.type != kVxString)
        return false;
    std::u16string_view tail = VxStringView(b.payload.s);
    if (VxStringLength(a.payload.s) + tail.size() > kVxMaxStringLength) return false;  // the usual error
    char16_t* grown = VxAppendString(target->payload.s, tail);
    if (!grown) return false;
    target->payload.s = grown;
    // The stack now reads the variable's new text; the store finds it already there.
    PopTo(p - 2);
    Push(kVxString, PtrPayload(grown), false);
    return true;
}

// expr -> unop expr | expr binop expr
// unop -> "+" | "-" | NOT;  binop -> "+" | "-" | "*" | "/" | "^" | AND | OR | "=" | "<>"
//       | "<" | ">" | "<=" | ">="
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
        if (VxStringView(a.payload.s).size() + VxStringView(b.payload.s).size() > kVxMaxStringLength) {
            error_ = kErrMathOverflow;
            return;
        }
        SetValue(out, kVxString, PtrPayload(VxAllocString(VxStringView(a.payload.s), VxStringView(b.payload.s))), true);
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

namespace {
// Stores the value of a stack entry into a variable or a list element; 0 or the error.
int Store(VxScriptValue& target, VxScriptValue& entry, VxScriptKept& kept) {
    VxScriptValue& value = Deref(entry);
    if (target.readOnly) return kErrReadOnly;
    if (target.stringOnly && value.type != kVxString) return kErrParameterType;
    // A statement that encloses this one may have read what the target holds.
    kept.Replacing(target, value.type, value.payload.bits);
    if (&value == &entry && value.owned && value.type == kVxString && value.payload.s) {
        // A text the statement made moves into the variable instead of being copied.
        target.Clear();
        target.type = kVxString;
        target.payload = value.payload;
        target.owned = 1;
        value.Forget();
    } else {
        target.Assign(value);
    }
    return 0;
}
}  // namespace

// stat -> name "=" expr | [object "."] property "=" expr | name "[" expr "]" "=" expr
//       | object "." property "[" expr "]" "=" expr
// Anywhere else (and in expression mode) "=" compares.
void VxScriptEngine::ApplyAssign(int p) {
    if (!expressionMode_) {
        // variable: reference "=" value; list element: list target "=" value
        if (p == 2 && top_ == 3 && (stack_[1].type == kVxReference || stack_[1].type == kElementTarget)) {
            if (stack_[3].type < 0) {
                error_ = kErrTooManyOperand;
                return;
            }
            VxScriptValue* target = stack_[1].payload.ref;
            VxScriptList* list = nullptr;
            if (stack_[1].type == kElementTarget) {
                // The element is found by its index now that the value is known: a function
                // the right side called may have deleted it or cleared the list, and then the
                // list grows to take it again, as for any element past its end.
                list = static_cast<VxScriptList*>(stack_[1].payload.obj);
                GrowList(*list, elementIndex_);
                target = list->items[elementIndex_];
            }
            error_ = Store(*target, stack_[3], *kept_);
            if (error_) return;
            if (list) VxElementOfItself(*target, list);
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
// A control keyword's statement is applied when its end is read, with the keyword's entry
// at p and what the statement read above it.
// stat -> IF cond [THEN] | ELSE [IF cond [THEN]] | END IF | WHILE cond | WEND | BREAK
//       | RETURN [expr] | "&" expr
void VxScriptEngine::ApplyControl(int p) {
    switch (stack_[p].payload.i) {
    case kThen: ApplyThen(p); return;
    case kIf: ApplyIf(p); return;
    case kElse: ApplyElse(p); return;
    case kEnd: error_ = kErrSyntax; return;  // END alone, or END and anything but IF
    case kWhile: ApplyWhile(p); return;
    case kWend: ApplyWend(p); return;
    case kBreak: ApplyBreak(p); return;
    case kReturn: ApplyReturn(p); return;
    case kExec: ApplyExec(p); return;
    }
    error_ = kErrSyntax;
}

// The bool value that must stand alone at 'at', the top of the stack.
bool VxScriptEngine::Condition(int at, bool* value) {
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
}

// stat -> IF cond THEN [expr] | ELSE IF cond THEN [expr]
// The text after THEN is evaluated and dropped; the IF is applied as if THEN were not there.
void VxScriptEngine::ApplyThen(int p) {
    bool ok = p >= 3 && stack_[p - 1].type >= 0 && stack_[p - 2].type == kCtrl &&
              stack_[p - 2].payload.i == kIf && top_ >= p;
    if (!ok) {
        error_ = kErrThen;
        return;
    }
    PopTo(p - 1);
    ApplyIf(p - 2);
}

// stat -> IF cond | ELSE IF cond | END IF
void VxScriptEngine::ApplyIf(int p) {
    int32_t& top = control_[controlDepth_];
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
        if (!Condition(p + 1, &cond)) return;
        if (cond) top &= ~(kSkip | kElseDue);
        else top |= kSkip;
        return;
    }
    if (p != 1) {
        error_ = kErrSyntax;
        return;
    }
    if (!Condition(p + 1, &cond)) return;
    PushControl(kIfBlock | (cond ? 0 : (kSkip | kElseDue)), 29);
}

// stat -> ELSE
void VxScriptEngine::ApplyElse(int p) {
    int32_t& top = control_[controlDepth_];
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
}

// stat -> WHILE cond
// A loop takes two control entries: the position of its WHILE word, then its flags.
void VxScriptEngine::ApplyWhile(int p) {
    if (p != 1 || top_ != 2 || stack_[2].type < 0) {
        error_ = kErrWhile;
        return;
    }
    bool cond = false;
    if (!Condition(2, &cond)) return;
    if (controlDepth_ >= 28) {
        error_ = kErrTooManyEmbed;
        return;
    }
    control_[++controlDepth_] = static_cast<int32_t>(whilePos_);
    control_[++controlDepth_] = kWhileBlock | (cond ? 0 : kSkip);
}

// stat -> WEND
// Reading goes back to the WHILE word of a loop that ran, which is read again.
void VxScriptEngine::ApplyWend(int p) {
    int32_t top = control_[controlDepth_];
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
}

// stat -> BREAK
// Skips every block up to and including the innermost loop.
void VxScriptEngine::ApplyBreak(int p) {
    if (p != 1 || top_ != 1) {
        error_ = kErrSyntax;
        return;
    }
    for (int i = controlDepth_; i >= 1; --i) {
        control_[i] |= kSkip;
        if (control_[i] & kWhileBlock) break;
    }
}

// stat -> RETURN [expr]
// The value goes to the result record (a string or an object it owns moves there) and the
// run ends.
void VxScriptEngine::ApplyReturn(int p) {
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
                // A list the function read from a holder it is about to drop (an element of
                // its own local list) stays with the caller.
                VxHoldScriptList(*resultRecord_);
            }
        }
    }
    stopped_ = true;
}

// stat -> "&" expr
// The string's text runs as statements in place (RunNested).
void VxScriptEngine::ApplyExec(int p) {
    if (top_ != p + 1 || Deref(stack_[p + 1]).type != kVxString) {
        error_ = kErrExecString;
        return;
    }
    std::u16string text(VxStringView(Deref(stack_[p + 1]).payload.s));
    PopTo(0);
    RunNested(text.c_str());
}

// chunk -> { stat eos }, read from a string at this point with the same locals and control
// stack ("&" expr).
void VxScriptEngine::RunNested(const char16_t* text) {
    if (g_nesting >= kVxMaxEngineNesting) {
        error_ = kErrTooManyEmbed;
        return;
    }
    std::shared_ptr<VxScriptTokens> savedTokens = std::move(tokens_);
    std::u16string_view savedSource = source_;
    std::size_t savedPos = pos_, savedStart = statementStart_;
    tokens_ = VxScriptTokens::For(text);
    source_ = tokens_->Text();
    const std::u16string_view copy = source_;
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
        tokens_ = std::move(savedTokens);
        source_ = savedSource;
        statementStart_ = savedStart;
        return;
    }
    tokens_ = std::move(savedTokens);
    source_ = savedSource;
    pos_ = savedPos;
    statementStart_ = savedStart;
    tokenIndex_ = 0;
    eosAtEnd_ = false;
}

}  // namespace vx
