// Statement plans: the tokens of a statement with what the evaluation stack does on each of
// them, worked out once from the tokens (the first time the statement runs) and kept with
// the text's tokens, so that a statement run again (a loop's pass, a function called again)
// does not look its tokens up one by one, search the stack for its top operator or weigh the
// precedence rules again.
//
// A plan changes nothing of what a statement does: every step does on the engine's own
// stack what reading its token does (the same entries, positions, budget, errors, calls),
// and the statement loop reads on by itself from the first token the plan does not cover,
// from a name whose value the plan cannot push as planned (a property, a name not yet
// declared, a function not called), and after any step that left the stack otherwise than
// planned. A statement's text is read afresh on every run as before; only the work of
// reading it is kept. Names keep where they were found beside the step, valid while the
// locals and the global table are unchanged (their generation).
#include "engine/script/vx_script_engine.h"

#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_internal.h"
#include "engine/script/vx_script_tokens.h"

namespace vx {

using namespace script_internal;

namespace {

// An entry of the stack as the tokens alone tell it.
struct Entry {
    int type;            // an operator's code (negative), or 0 for any value
    bool call = false;   // a name with "(" behind it: a function
    bool reference = false;
};

class Planner {
public:
    Planner(VxScriptTokens& tokens, int stackLimit) : tokens_(tokens), limit_(stackLimit) {}

    // stat -> {token} eos, as far as the tokens alone tell what the stack does.
    void Plan(std::size_t pos, VxPlan& plan) {
        plan_ = &plan;
        plan.planned = true;
        stack_.assign(1, Entry{kEos});
        int tokenIndex = 0, lastKeyword = 0;
        std::u16string_view text = tokens_.Text();
        for (;;) {
            const VxToken t = tokens_.At(pos);
            VxPlanStep step;
            step.start = t.start;
            step.end = t.end;
            if (t.kind == VxTokenKind::kEnd || t.kind == VxTokenKind::kBreak) {
                step.kind = VxPlanStep::kEnd;
                step.atEnd = t.kind == VxTokenKind::kEnd;
                if (Operator(kEos, step)) plan_->steps.push_back(step);
                break;
            }
            if (tokenIndex == 0 && t.comment) break;
            int before = lastKeyword;
            lastKeyword = 0;
            ++tokenIndex;
            bool ok = false;
            switch (t.kind) {
            case VxTokenKind::kInt:
            case VxTokenKind::kDouble:
                step.kind = VxPlanStep::kValue;
                step.type = t.kind == VxTokenKind::kInt ? kVxInt : kVxDouble;
                step.bits = t.kind == VxTokenKind::kInt ? IntPayload(t.value.i).bits : DoublePayload(t.value.d).bits;
                ok = Value(Entry{0}, step);
                break;
            case VxTokenKind::kString:
                step.kind = VxPlanStep::kString;
                ok = Value(Entry{0}, step);
                break;
            case VxTokenKind::kOperator:
                step.kind = VxPlanStep::kOperator;
                step.code = t.value.i;
                ok = Operator(step.code, step);
                break;
            case VxTokenKind::kName: {
                int code = Word(t, tokenIndex, before);
                if (code == kLeft) break;
                if (code == kCtrl) {
                    step.kind = VxPlanStep::kWord;
                    step.code = lastKeyword = KeywordOf(t.word);
                    ok = Operator(kCtrl, step);
                } else if (code != 0) {
                    step.kind = VxPlanStep::kOperator;
                    step.code = code;
                    ok = Operator(code, step);
                } else {
                    step.kind = VxPlanStep::kName;
                    step.length = t.length;
                    step.hash = t.hash;
                    step.call = t.callFollows;
                    step.assign = stack_.size() == 1 && AssignFollows(text, t.end);
                    ok = Value(Entry{0, step.call, step.assign}, step);
                }
                break;
            }
            default: break;  // members, addresses, "&" texts, errors
            }
            if (!ok) break;
            plan_->steps.push_back(step);
            pos = t.end;
        }
        Shape(*plan_);
    }

private:
    // Whether the statement's value comes from numbers, names and list elements alone, and
    // its operators in the order the stack applies them (VxPlanOp).
    static void Shape(VxPlan& plan) {
        const std::vector<VxPlanStep>& st = plan.steps;
        if (st.size() < 2 || st.back().kind != VxPlanStep::kEnd) return;
        bool words = true;
        for (std::size_t i = 0; i + 1 < st.size(); ++i) words = words && st[i].kind == VxPlanStep::kWord;
        const VxPlanStep& end = st.back();
        if (words && end.reductions == 1 && plan.reductions[end.firstReduction].op == kCtrl &&
            plan.reductions[end.firstReduction].at == static_cast<int>(st.size()) - 1) {
            plan.shape = VxPlan::kKeywords;  // WEND, BREAK, ELSE, END IF
            return;
        }
        if (st.size() < 3) return;
        // A name whose "[" follows: the list of an element, read when its "]" applies.
        auto listAt = [&](std::size_t i) {
            return st[i].kind == VxPlanStep::kName && !st[i].call && !st[i].assign && i + 1 < st.size() &&
                   st[i + 1].kind == VxPlanStep::kOperator && st[i + 1].code == kLBracket && st[i + 1].reductions == 0;
        };
        VxPlan::Shape shape;
        std::size_t first;
        bool element = false;  // name "[" expr "]" "=" expr
        if (st[0].kind == VxPlanStep::kName && st[0].assign && !st[0].call && st[1].kind == VxPlanStep::kOperator &&
            st[1].code == kEq && st[1].reductions == 0) {
            shape = VxPlan::kAssign;
            first = 2;
        } else if (listAt(0)) {
            shape = VxPlan::kAssign;
            first = 0;
            element = true;
        } else if (st[0].kind == VxPlanStep::kWord && st[0].reductions == 0 &&
                   (st[0].code == kWhile || st[0].code == kIf || st[0].code == kReturn)) {
            shape = VxPlan::kControl;
            first = 1;
        } else {
            return;
        }
        std::vector<VxPlanOp> ops;
        std::vector<uint16_t> lists;  // the list steps of the brackets open
        bool targetRead = false;
        int depth = 0;
        int callDepth = -1;  // the values below the open call's arguments; -1 when none is open
        bool calls = false, elements = false;
        for (std::size_t i = first; i < st.size(); ++i) {
            const VxPlanStep& step = st[i];
            bool last = i + 1 == st.size();
            VxPlanOp op;
            op.step = static_cast<uint16_t>(i);
            switch (step.kind) {
            case VxPlanStep::kValue:
                op.kind = VxPlanOp::kNumber;
                op.type = step.type;
                op.bits = step.bits;
                ops.push_back(op);
                if (++depth > kMaxDepth) return;
                continue;
            case VxPlanStep::kName:
                if (step.assign) return;
                if (step.call) {
                    // A function called by a control statement, its arguments free of calls,
                    // its entry above an operator (no object for it to be a member of).
                    const VxPlanStep& before = st[i - 1];
                    if (shape != VxPlan::kControl || callDepth >= 0 ||
                        !(before.kind == VxPlanStep::kWord ||
                          (before.kind == VxPlanStep::kOperator && before.code != kRParen &&
                           before.code != kRBracket)))
                        return;
                    op.kind = VxPlanOp::kFunction;
                    ops.push_back(op);
                    callDepth = depth;
                    calls = true;
                    continue;
                }
                if (listAt(i)) {
                    lists.push_back(static_cast<uint16_t>(i));
                    ++i;  // its "[" pushes only the bracket
                    continue;
                }
                op.kind = VxPlanOp::kName;
                ops.push_back(op);
                if (++depth > kMaxDepth) return;
                continue;
            case VxPlanStep::kOperator:
                if (step.code == kLBracket) return;  // a bracket after anything but a name
                break;
            case VxPlanStep::kEnd: break;
            default: return;
            }
            for (int k = 0; k < step.reductions; ++k) {
                const VxPlanReduction& r = plan.reductions[step.firstReduction + k];
                switch (r.op) {
                case kPlus: case kMinus: case kMul: case kNe: case kGt: case kLt: case kLe: case kGe:
                    if (r.unary && r.op != kPlus && r.op != kMinus) return;
                    op.kind = r.unary ? VxPlanOp::kUnary : VxPlanOp::kBinary;
                    op.code = r.op;
                    ops.push_back(op);
                    if (!r.unary) --depth;
                    break;
                case kLParen:
                case kComma:
                    if (r.op == kLParen && r.topAfter == r.at) break;  // ( value )
                    // function ( args )  ->  result
                    if (callDepth < 0) return;
                    op.kind = VxPlanOp::kCall;
                    op.code = static_cast<int16_t>(depth - callDepth);
                    ops.push_back(op);
                    depth = callDepth + 1;
                    callDepth = -1;
                    break;
                case kLBracket: {
                    // list [ index ]  ->  element, or the target when "=" follows the first
                    if (lists.empty()) return;
                    elements = true;
                    op.step = lists.back();
                    lists.pop_back();
                    bool target = element && op.step == 0;
                    if (target && (r.at != 2 || last || st[i + 1].kind != VxPlanStep::kOperator ||
                                   st[i + 1].code != kEq || st[i + 1].reductions != 0))
                        return;
                    op.kind = target ? VxPlanOp::kTarget : VxPlanOp::kElement;
                    ops.push_back(op);
                    if (target) {
                        targetRead = true;
                        --depth;
                    }
                    break;
                }
                case kEq:
                    if (shape != VxPlan::kAssign || !last || r.at != 2 || element != targetRead) return;
                    break;
                case kCtrl:
                    if (shape != VxPlan::kControl || !last || r.at != 1) return;
                    break;
                case kEos:
                    if (!last) return;
                    break;
                default: return;
                }
            }
        }
        // Elements and calls are not worked out in one statement.
        if (depth != 1 || !lists.empty() || callDepth >= 0 || (calls && elements)) return;
        for (std::size_t k = 0; k < ops.size(); ++k) ops[k].firstOfStep = k == 0 || ops[k].step != ops[k - 1].step;
        plan.shape = shape;
        plan.ops = std::move(ops);
        plan.calls = calls;
    }
    static constexpr int kMaxDepth = 32;

    static int KeywordOf(VxWord word) {
        switch (word) {
        case VxWord::kIf: return kIf;
        case VxWord::kElse: return kElse;
        case VxWord::kWhile: return kWhile;
        case VxWord::kWend: return kWend;
        case VxWord::kBreak: return kBreak;
        case VxWord::kEnd: return kEnd;
        case VxWord::kReturn: return kReturn;
        default: return 0;
        }
    }

    // What a name token is where it stands (as ReadName decides): kCtrl for a control
    // keyword, an operator's code, 0 for a plain name, kLeft for what the plan leaves to
    // the engine (EXTERN, THEN, a keyword out of place).
    static constexpr int kLeft = 1;
    static int Word(const VxToken& t, int tokenIndex, int before) {
        switch (t.word) {
        case VxWord::kNone: return 0;
        case VxWord::kAnd: return kAnd;
        case VxWord::kOr: return kOr;
        case VxWord::kNot: return kNot;
        case VxWord::kExtern:
        case VxWord::kThen: return kLeft;
        default: break;
        }
        int kind = KeywordOf(t.word);
        if (tokenIndex == 1 || (kind == kIf && (before == kEnd || before == kElse))) return kCtrl;
        return kLeft;
    }

    static bool AssignFollows(std::u16string_view s, std::size_t p) {
        while (p < s.size() && (s[p] == u' ' || s[p] == u'\t' || s[p] == u'\r')) ++p;
        return p < s.size() && s[p] == u'=';
    }

    int Top() const { return static_cast<int>(stack_.size()) - 1; }

    // A pushed value; the stack stays below its limit (the engine reports a full stack).
    bool Value(Entry e, VxPlanStep& step) {
        if (Top() + 1 >= limit_) return false;
        stack_.push_back(e);
        step.topAfter = static_cast<int16_t>(Top());
        return true;
    }

    // The incoming operator t: the operators it applies (HandleOperator), then t itself
    // pushed unless one of them took it. False when the outcome is an error or depends on
    // more than the tokens.
    bool Operator(int t, VxPlanStep& step) {
        std::size_t first = plan_->reductions.size();
        step.firstReduction = static_cast<uint16_t>(first);
        bool ok = Reduce(t, step);
        if (!ok || plan_->reductions.size() - first > 0xFFFF || plan_->reductions.size() > 0xFFFF) {
            plan_->reductions.resize(first);
            return false;
        }
        step.reductions = static_cast<uint16_t>(plan_->reductions.size() - first);
        step.topAfter = static_cast<int16_t>(Top());
        return true;
    }

    bool Reduce(int t, const VxPlanStep& step) {
        for (;;) {
            int p = Top();
            while (stack_[p].type >= 0) --p;
            int s = stack_[p].type;
            bool reduce = Reduces(s, t) || (t == kCtrl && s != kCtrl && s != kEos);
            if (!reduce) {
                if (Top() + 1 >= limit_) return false;
                stack_.push_back(Entry{t});
                return true;
            }
            VxPlanReduction r{static_cast<int16_t>(p), static_cast<int16_t>(s), 0, false, false};
            int top = Top();
            switch (s) {
            case kLParen:
            case kComma: {
                if (t != kRParen) return false;
                int q = p;
                while (q > 0 && (stack_[q].type >= 0 || stack_[q].type == kComma)) --q;
                if (stack_[q].type != kLParen) return false;
                if (q >= 1 && stack_[q - 1].call) {
                    stack_.resize(q - 1);  // function ( args )  ->  result
                } else {
                    if (s != kLParen || top != q + 1) return false;
                    stack_.resize(q);      // ( value )  ->  value
                }
                stack_.push_back(Entry{0});
                r.consumes = true;
                break;
            }
            case kEos:
            case kCtrl:
                stack_.resize(1);
                r.consumes = true;
                break;
            case kLBracket: {
                // value "[" index "]"  ->  element; before "=" at the statement's start, the
                // element to assign (ApplyIndex)
                if (t != kRBracket || p < 2 || top != p + 1 || stack_[p + 1].type < 0 || stack_[p - 1].type < 0)
                    return false;
                bool target = p == 2 && AssignFollows(tokens_.Text(), step.end);
                stack_.resize(p - 1);
                stack_.push_back(Entry{0, false, target});
                r.consumes = true;
                break;
            }
            case kEq:
                if (p == 2 && top == 3 && stack_[1].reference && stack_[3].type >= 0) {
                    stack_.resize(1);  // name = value
                    break;
                }
                [[fallthrough]];
            case kNot: case kOr: case kAnd: case kNe: case kGt: case kLt: case kLe: case kGe:
            case kPlus: case kMinus: case kMul: case kDiv: case kPow: {
                bool unary = stack_[p - 1].type < 0;
                if (top != p + 1 || stack_[p + 1].type < 0) return false;
                if (unary && s != kNot && s != kPlus && s != kMinus) return false;
                if (!unary && s == kNot) return false;
                r.unary = unary;
                stack_.resize(unary ? p : p - 1);
                stack_.push_back(Entry{0});
                break;
            }
            default: return false;  // members, misplaced closing tokens
            }
            r.topAfter = static_cast<int16_t>(Top());
            plan_->reductions.push_back(r);
            if (r.consumes) return true;
        }
    }

    VxScriptTokens& tokens_;
    int limit_;
    VxPlan* plan_ = nullptr;
    std::vector<Entry> stack_;
};

}  // namespace

// Binary arithmetic and comparison of two numbers at p, as ApplyUnaryOrBinary gives them;
// false (nothing done) for anything else, which Apply then does.
inline bool VxScriptEngine::FastBinary(int p) {
    int op = stack_[p].type;
    if (op == kEq || op == kPow || op == kDiv || op == kAnd || op == kOr || op == kNot) return false;
    if (top_ != p + 1 || stack_[p - 1].type < 0 || stack_[p + 1].type < 0) return false;
    if (stack_[p - 1].owned || stack_[p + 1].owned) return false;
    const VxScriptValue& a = Deref(stack_[p - 1]);
    const VxScriptValue& b = Deref(stack_[p + 1]);
    int type;
    VxScriptPayload out;
    if (a.type == kVxInt && b.type == kVxInt) {
        int32_t x = a.payload.i, y = b.payload.i, r = 0;
        type = kVxInt;
        switch (op) {
        case kPlus: if (__builtin_add_overflow(x, y, &r)) return false; out = IntPayload(r); break;
        case kMinus: if (__builtin_sub_overflow(x, y, &r)) return false; out = IntPayload(r); break;
        case kMul: if (__builtin_mul_overflow(x, y, &r)) return false; out = IntPayload(r); break;
        default: {
            int c = x < y ? -1 : x > y ? 1 : 0;
            bool holds = op == kNe ? c != 0 : op == kGt ? c == 1 : op == kLt ? c == -1
                       : op == kGe ? c >= 0 : c <= 0;
            type = kVxBool;
            out = BoolPayload(holds);
        }
        }
    } else if ((a.type == kVxInt || a.type == kVxDouble) && (b.type == kVxInt || b.type == kVxDouble)) {
        double x = a.type == kVxInt ? a.payload.i : a.payload.d;
        double y = b.type == kVxInt ? b.payload.i : b.payload.d;
        type = kVxDouble;
        switch (op) {
        case kPlus: out = DoublePayload(x + y); break;
        case kMinus: out = DoublePayload(x - y); break;
        case kMul: out = DoublePayload(x * y); break;
        default: return false;  // comparisons of doubles: Compare, with its unordered case
        }
    } else {
        return false;
    }
    // value op value  ->  result, as PopTo(p - 2) and Push leave the entries.
    for (int i = p; i <= p + 1; ++i) {
        stack_[i].type = kVxVoid;
        stack_[i].address = 0;
        symbols_[i] = nullptr;
    }
    VxScriptValue& r = stack_[p - 1];
    r.type = type;
    r.payload = out;
    r.readOnly = r.stringOnly = r.address = 0;
    symbols_[p - 1] = nullptr;
    top_ = p - 1;
    return true;
}

namespace {

struct Number {
    int32_t type;
    VxScriptPayload payload;
};

// a op b for two numbers, as Arithmetic and Compare give it; false for what they would
// refuse or give otherwise (bools, division).
// Inlined: the planned loops of numbers run it for every operator.
[[gnu::always_inline]] inline bool NumberOp(int op, const Number& a, const Number& b, Number& out) {
    bool ints = a.type == kVxInt && b.type == kVxInt;
    if (!ints && ((a.type != kVxInt && a.type != kVxDouble) || (b.type != kVxInt && b.type != kVxDouble))) return false;
    double x = a.type == kVxInt ? a.payload.i : a.payload.d;
    double y = b.type == kVxInt ? b.payload.i : b.payload.d;
    int c;
    if (op == kPlus || op == kMinus || op == kMul) {
        if (ints) {
            int32_t r;
            bool overflow = op == kPlus ? __builtin_add_overflow(a.payload.i, b.payload.i, &r)
                          : op == kMinus ? __builtin_sub_overflow(a.payload.i, b.payload.i, &r)
                          : __builtin_mul_overflow(a.payload.i, b.payload.i, &r);
            if (!overflow) {
                out = {kVxInt, IntPayload(r)};
                return true;
            }
        }
        out = {kVxDouble, DoublePayload(op == kPlus ? x + y : op == kMinus ? x - y : x * y)};
        return true;
    }
    if (ints) {
        c = a.payload.i < b.payload.i ? -1 : a.payload.i > b.payload.i ? 1 : 0;
    } else {
        c = x < y ? -1 : x > y ? 1 : 0;
        if (std::isnan(x) || std::isnan(y)) c = 2;
    }
    bool r = false;
    switch (op) {
    case kNe: r = c != 0; break;
    case kGt: r = c == 1; break;
    case kLt: r = c == -1; break;
    case kGe: r = c == 0 || c == 1; break;
    case kLe: r = c == 0 || c == -1; break;
    default: return false;
    }
    out = {kVxBool, BoolPayload(r)};
    return true;
}

}  // namespace

// Runs the plan of the statement that starts at the reading position, as far as it goes;
// the first token's budget is counted by the statement loop.
int VxScriptEngine::RunPlanned() {
    if (top_ != 0 || lastWasDot_ || lastKeyword_ != 0) return kPlanRead;
    VxPlan* plan = &tokens_->PlanAt(pos_);
    if (!plan->planned) Planner(*tokens_, kStackLimit).Plan(pos_, *plan);
    if (plan->steps.empty()) return kPlanRead;
    VxScriptTable& globals = VxScriptGlobals();
    const auto& hooks = VxScriptHooksInUse();
    // Names a unit's or the form's members may hold are looked up by ResolveName.
    const bool members = (thisUnit_ && hooks.scriptClassId) || (document_ && hooks.documentForm);

    // Where a name is found (locals, then globals), or null for what ResolveName must do
    // (a member's name, a name not declared); nothing is read or changed.
    auto resolve = [&](VxPlanStep& step) -> VxScriptValue* {
        if (locals_ && step.table == locals_ && step.localsGeneration == locals_->Generation() &&
            (step.foundInLocals || (!members && step.globalsGeneration == globals.Generation())))
            return step.found;
        std::u16string_view name = source_.substr(step.start, step.length);
        VxScriptValue* found = locals_ ? locals_->Find(name, step.hash) : nullptr;
        bool inLocals = found != nullptr;
        if (!found && !members && locals_ != &globals) {
            // Not among these locals: the global found last time while the globals are unchanged.
            found = step.found && !step.foundInLocals && step.globalsGeneration == globals.Generation()
                        ? step.found : globals.Find(name, step.hash);
        }
        if (found && locals_) {
            step.table = locals_;
            step.localsGeneration = locals_->Generation();
            step.globalsGeneration = globals.Generation();
            step.found = found;
            step.foundInLocals = inLocals;
        }
        return found;
    };

    // What reading every token of the statement up to its end leaves: the budget of the
    // tokens after the first counted, the statement's start, the reading position.
    auto readWhole = [&](std::size_t counted = 0) {
        const VxPlanStep& tail = plan->steps.back();
        if (g_tokenBudget >= 0) g_tokenBudget -= static_cast<int64_t>(plan->steps.size() - 1 - counted);
        statementStart_ = plan->steps[0].start;
        lastWasDot_ = false;
        eosAtEnd_ = tail.atEnd;
        pos_ = tail.atEnd ? tail.start : tail.end;
    };

    // keyword value at the statement's end: applied as Apply(1, kEos) applies the keyword's
    // entry with the value above it. RETURN of a number and IF of a bool without building
    // the two entries; anything else through the stack.
    auto endControl = [&](const VxPlanStep& head, std::size_t n, const Number& value) {
        if (head.code == kReturn) {
            if (resultRecord_) {
                resultRecord_->Clear();
                resultRecord_->type = value.type;
                resultRecord_->payload = value.payload;
                resultRecord_->owned = 0;
            }
            stopped_ = true;
        } else if (head.code == kIf && value.type == kVxBool) {
            PushControl(kIfBlock | (value.payload.b ? 0 : (kSkip | kElseDue)), 29);
        } else {
            if (head.code == kWhile) whilePos_ = head.start;
            tokenIndex_ = static_cast<int>(n - 1);
            lastKeyword_ = 0;
            SetValue(stack_[1], kCtrl, IntPayload(head.code), false);
            symbols_[1] = nullptr;
            SetValue(stack_[2], value.type, value.payload, false);
            symbols_[2] = nullptr;
            top_ = 2;
            Apply(1, kEos);
            return;
        }
        if (!temporaries_.empty()) DropTemporaries();
        tokenIndex_ = 0;
        lastKeyword_ = 0;
    };

    // A value of numbers and names: worked out, then the statement ends as the stack ends
    // it, with the budget of its tokens counted; false when the steps must run instead.
    auto runShape = [&]() {
        const std::size_t n = plan->steps.size();
        if (g_tokenBudget >= 0 && g_tokenBudget < static_cast<int64_t>(n - 1)) return false;
        Number values[34];
        int depth = 0;
        VxScriptValue* element = nullptr;  // the element a kTarget found
        for (const VxPlanOp& op : plan->ops) {
            switch (op.kind) {
            case VxPlanOp::kNumber:
                values[depth].type = op.type;
                values[depth++].payload.bits = op.bits;
                break;
            case VxPlanOp::kName: {
                VxScriptValue* v = resolve(plan->steps[op.step]);
                if (!v || (v->type != kVxInt && v->type != kVxDouble && v->type != kVxBool)) return false;
                values[depth++] = {v->type, v->payload};
                break;
            }
            case VxPlanOp::kUnary: {
                Number& v = values[depth - 1];
                if (v.type == kVxInt) {
                    if (op.code == kMinus) v.payload = IntPayload(static_cast<int32_t>(0u - static_cast<uint32_t>(v.payload.i)));
                } else if (v.type == kVxDouble) {
                    if (op.code == kMinus) v.payload = DoublePayload(-v.payload.d);
                } else {
                    return false;
                }
                break;
            }
            case VxPlanOp::kBinary:
                --depth;
                if (!NumberOp(op.code, values[depth - 1], values[depth], values[depth - 1])) return false;
                break;
            case VxPlanOp::kElement:
            case VxPlanOp::kTarget: {
                // list [ index ], as ApplyIndex takes a list's element; anything it would
                // refuse or do otherwise (not a list, a text, a fraction) runs the steps.
                VxScriptValue* v = resolve(plan->steps[op.step]);
                if (!v || v->type != kVxObjectBase + kVxClassList || !v->payload.obj) return false;
                auto& list = *static_cast<VxScriptList*>(v->payload.obj);
                const Number& ix = values[--depth];
                int64_t index;
                if (!ElementIndex(ix.type, ix.payload, &index)) return false;
                if (op.kind == VxPlanOp::kTarget) {
                    // The target's list grows when its "]" is read, before the right side;
                    // nothing read before it changes anything, and the steps run after a
                    // refusal grow it no further.
                    if (index < 0 || index >= kVxMaxListSize) return false;
                    GrowList(list, static_cast<int32_t>(index));
                    element = list.items[index];
                    break;
                }
                if (index < 0 || index >= static_cast<int64_t>(list.items.size())) return false;
                const VxScriptValue* e = list.items[index];
                if (e->type != kVxInt && e->type != kVxDouble && e->type != kVxBool) return false;
                values[depth++] = {e->type, e->payload};
                break;
            }
            case VxPlanOp::kFunction:
            case VxPlanOp::kCall: return false;  // runCalls
            }
        }
        const Number& value = values[0];
        const VxPlanStep& head = plan->steps[0];
        VxScriptValue* target = nullptr;
        if (element) {
            // Store: a read-only element or one that takes texts alone refuses a number.
            if (element->readOnly || element->stringOnly) return false;
            target = element;
        } else if (plan->shape == VxPlan::kAssign) {
            target = resolve(plan->steps[0]);
            if (!target || target->type == kVxFunction || target->type == kVxProperty || target->readOnly ||
                target->stringOnly)
                return false;
        }
        readWhole();
        if (target) {
            // name = value or list [ index ] = value, as Assign copies a number from a stack
            // entry
            kept_->Replacing(*target, value.type, value.payload.bits);
            target->Clear();
            target->type = value.type;
            target->payload = value.payload;
            target->owned = 0;
            tokenIndex_ = 0;
            lastKeyword_ = 0;
            return true;
        }
        endControl(head, n, value);
        return true;
    };
    // Keywords alone: their entries as the statement's end finds them, then applied.
    auto runKeywords = [&]() {
        const std::size_t n = plan->steps.size();
        if (g_tokenBudget >= 0 && g_tokenBudget < static_cast<int64_t>(n - 1)) return false;
        readWhole();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            SetValue(stack_[i + 1], kCtrl, IntPayload(plan->steps[i].code), false);
            symbols_[i + 1] = nullptr;
        }
        top_ = static_cast<int>(n - 1);
        tokenIndex_ = top_;
        lastKeyword_ = plan->steps[n - 2].code;
        Apply(top_, kEos);
        return true;
    };
    if (plan->shape == VxPlan::kKeywords && runKeywords()) {
        if (error_ || stopped_) return kPlanGoOn;
        return eosAtEnd_ ? kPlanStop : kPlanGoOn;
    }
    if ((plan->shape == VxPlan::kAssign || plan->shape == VxPlan::kControl) && !plan->calls && runShape()) {
        if (error_ || stopped_) return kPlanGoOn;
        return eosAtEnd_ ? kPlanStop : kPlanGoOn;
    }

    // The engine's state once steps 0 .. at - 1 are read: the stack's entries as those steps
    // leave them (replayed from their reductions), its values and the open call's function
    // taken from what the value's ops left; the steps go on from at.
    std::size_t resume = 0;
    auto buildStack = [&](std::size_t at, const Number* values, int depth, VxScriptValue* function,
                          bool topOwned) __attribute__((noinline)) {
        struct Slot {
            int32_t type;   // an operator's code, 0 for a value, 1 for a function
            int32_t extra;  // an operator's payload
        };
        Slot slots[kStackSize];
        int top = 0;
        for (std::size_t s = 0; s < at; ++s) {
            const VxPlanStep& st = plan->steps[s];
            if (st.kind == VxPlanStep::kValue || st.kind == VxPlanStep::kString || st.kind == VxPlanStep::kName) {
                slots[++top] = {st.kind == VxPlanStep::kName && st.call ? 1 : 0, 0};
                continue;
            }
            bool consumed = false;
            const VxPlanReduction* r = plan->reductions.data() + st.firstReduction;
            for (int k = 0; k < st.reductions && !consumed; ++k, ++r) {
                top = r->topAfter;
                slots[top] = {0, 0};
                consumed = r->consumes;
            }
            if (!consumed) {
                bool word = st.kind == VxPlanStep::kWord;
                slots[++top] = {word ? kCtrl : st.code, word ? st.code : 0};
            }
        }
        int v = 0;
        for (int k = 1; k <= top; ++k) {
            VxScriptValue& e = stack_[k];
            if (slots[k].type < 0) {
                SetValue(e, slots[k].type, IntPayload(slots[k].extra), false);
                symbols_[k] = nullptr;
            } else if (slots[k].type == 1) {
                SetValue(e, kVxFunction, function->payload, false);
                symbols_[k] = function;
            } else {
                SetValue(e, values[v].type, values[v].payload, topOwned && v == depth - 1);
                symbols_[k] = nullptr;
                ++v;
            }
        }
        top_ = top;
        const VxPlanStep& head = plan->steps[0];
        const VxPlanStep& last = plan->steps[at - 1];
        statementStart_ = head.start;
        if (head.code == kWhile) whilePos_ = head.start;
        tokenIndex_ = static_cast<int>(at);
        lastKeyword_ = last.kind == VxPlanStep::kWord ? last.code : 0;
        lastWasDot_ = false;
        eosAtEnd_ = false;
        pos_ = last.end;
        resume = at;
    };

    // A control statement's value with calls of scripted functions: worked out as runShape
    // does, each call made when its ")" is read, the budget of the tokens before it counted
    // first. Before the first call anything unplanned runs the steps from the start; after
    // one, the steps go on from where it happened.
    enum { kNotRun, kRan, kResume };
    auto runCalls = [&]() __attribute__((noinline)) -> int {
        const std::size_t n = plan->steps.size();
        if (g_tokenBudget >= 0 && g_tokenBudget < static_cast<int64_t>(n - 1)) return kNotRun;
        const VxPlanStep& head = plan->steps[0];
        Number values[34];
        Number undo[34];  // what the ops of the current step replaced, to take them back
        int depth = 0, undone = 0;
        std::size_t opsOfStep = 0;  // the first op of the current step
        VxScriptValue* function = nullptr;
        bool called = false;
        std::size_t counted = 0;  // tokens after the first whose budget is counted
        // Counts the tokens up to index upTo; false when the budget runs out on the way.
        auto spend = [&](std::size_t upTo) {
            std::size_t m = upTo - counted;
            counted = upTo;
            if (g_tokenBudget < 0) return true;
            if (g_tokenBudget < static_cast<int64_t>(m)) {
                g_tokenBudget = 0;
                statementStart_ = head.start;
                error_ = kErrTooManyEmbed;
                return false;
            }
            g_tokenBudget -= static_cast<int64_t>(m);
            return true;
        };
        auto stepsFrom = [&](std::size_t at, bool topOwned) {
            buildStack(at, values, depth, function, topOwned);
            return spend(at - 1) ? kResume : kRan;
        };
        // An op of step 'at' that cannot be worked out here: the step's ops before it taken
        // back, the steps go on from that step (or run from the start before any call).
        auto leave = [&](std::size_t k, std::size_t at) {
            if (!called) return static_cast<int>(kNotRun);
            for (std::size_t j = k; j-- > opsOfStep;) {
                values[depth - 1] = undo[--undone];  // a binary op's left side, a unary op's value
                if (plan->ops[j].kind == VxPlanOp::kBinary) ++depth;
            }
            return static_cast<int>(stepsFrom(at, false));
        };
        // The ops stay where they are while calls run: a plan is made once.
        const VxPlanOp* const ops = plan->ops.data();
        const std::size_t count = plan->ops.size();
        for (std::size_t k = 0; k < count; ++k) {
            const VxPlanOp& op = ops[k];
            if (op.firstOfStep) {
                opsOfStep = k;
                undone = 0;
            }
            switch (op.kind) {
            case VxPlanOp::kNumber:
                values[depth].type = op.type;
                values[depth++].payload.bits = op.bits;
                break;
            case VxPlanOp::kName: {
                VxScriptValue* v = resolve(plan->steps[op.step]);
                if (!v || (v->type != kVxInt && v->type != kVxDouble && v->type != kVxBool)) return leave(k, op.step);
                values[depth++] = {v->type, v->payload};
                break;
            }
            case VxPlanOp::kElement:
            case VxPlanOp::kTarget: return kNotRun;  // never in a plan with calls (Shape)
            case VxPlanOp::kFunction: {
                VxScriptValue* f = resolve(plan->steps[op.step]);
                if (!f || f->type != kVxFunction || !f->payload.fn || f->payload.fn->callback) return leave(k, op.step);
                function = f;
                break;
            }
            case VxPlanOp::kUnary: {
                Number& v = values[depth - 1];
                if (v.type != kVxInt && v.type != kVxDouble) return leave(k, op.step);
                undo[undone++] = v;
                if (op.code == kMinus)
                    v.payload = v.type == kVxInt ? IntPayload(static_cast<int32_t>(0u - static_cast<uint32_t>(v.payload.i)))
                                                 : DoublePayload(-v.payload.d);
                break;
            }
            case VxPlanOp::kBinary:
                undo[undone] = values[depth - 2];
                --depth;
                if (!NumberOp(op.code, values[depth - 1], values[depth], values[depth - 1])) {
                    ++depth;
                    return leave(k, op.step);
                }
                ++undone;
                break;
            case VxPlanOp::kCall: {
                // function ( args ), as ApplyBracket calls it: the arguments in entries of
                // their own (the stack's, unused meanwhile), the result in the function's place.
                if (!spend(op.step)) return kRan;
                int argc = op.code;
                depth -= argc;
                VxScriptValue* args[kStackSize];
                for (int a = 0; a < argc; ++a) {
                    // Entries above the top are void and own nothing.
                    VxScriptValue& e = stack_[a + 1];
                    e.type = values[depth + a].type;
                    e.payload = values[depth + a].payload;
                    e.owned = e.readOnly = e.stringOnly = e.address = 0;
                    args[a] = &e;
                }
                statementStart_ = head.start;
                called = true;
                VxScriptValue result;
                CallScript(function, args, argc, nullptr, result);
                for (int a = 1; a <= argc; ++a) {  // numbers: nothing to free
                    stack_[a].type = kVxVoid;
                    stack_[a].payload.bits = 0;
                }
                if (error_) return kRan;
                values[depth++] = {result.type, result.payload};
                if (result.type != kVxInt && result.type != kVxDouble && result.type != kVxBool) {
                    bool owned = result.owned;
                    result.Forget();
                    return stepsFrom(op.step + 1u, owned);
                }
                break;
            }
            }
        }
        if (!spend(n - 1)) return kRan;
        readWhole(n - 1);
        endControl(head, n, values[0]);
        return kRan;
    };
    if (plan->calls && plan->shape == VxPlan::kControl) {
        int ran = runCalls();
        if (ran == kRan) {
            if (error_ || stopped_) return kPlanGoOn;
            return eosAtEnd_ ? kPlanStop : kPlanGoOn;
        }
    }

    // Push for an entry the plan keeps below the stack's limit.
    auto push = [this](int type, VxScriptPayload payload, bool owned) {
        ++top_;
        SetValue(stack_[top_], type, payload, owned);
        symbols_[top_] = nullptr;
    };
    // The end of a statement (Apply of kEos in statement mode).
    auto endStatement = [this] {
        while (top_ > 0) {
            VxScriptValue& e = stack_[top_];
            e.Clear();
            e.type = kVxVoid;
            e.address = 0;
            symbols_[top_] = nullptr;
            --top_;
        }
        if (!temporaries_.empty()) DropTemporaries();
        if (!kept_->records.empty()) FreeKept();
        tokenIndex_ = 0;
        lastKeyword_ = 0;
    };
    // name = number (ApplyAssign's first form, as Assign copies a number or a bool).
    auto assignNumber = [this, &endStatement](int p) {
        if (p != 2 || top_ != 3 || stack_[1].type != kVxReference || stack_[3].type < 0) return false;
        VxScriptValue* target = stack_[1].payload.ref;
        VxScriptValue& value = Deref(stack_[3]);
        if (value.type != kVxInt && value.type != kVxDouble && value.type != kVxBool) return false;
        if (target->readOnly || target->stringOnly) return false;
        if (&value != target) {
            kept_->Replacing(*target, value.type, value.payload.bits);
            target->Clear();
            target->type = value.type;
            target->payload = value.payload;
            target->owned = value.owned;
        }
        endStatement();
        return true;
    };
    // The operators the incoming token applies, then the token pushed (HandleOperator);
    // false when the stack went otherwise than planned (HandleOperator has done the rest).
    auto reduce = [&](const VxPlanStep& step, int incoming) {
        int kind = incoming == kCtrl ? lastKeyword_ : 0;
        const VxPlanReduction* r = plan->reductions.data() + step.firstReduction;
        for (const VxPlanReduction* end = r + step.reductions; r != end; ++r) {
            if (stack_[r->at].type != r->op) {
                HandleOperator(incoming);
                return false;
            }
            bool consumed = false;
            if (r->op == kEos) {
                endStatement();
                consumed = true;
            } else if (!(r->op == kEq ? assignNumber(r->at) : (!r->consumes && FastBinary(r->at)))) {
                consumed = Apply(r->at, incoming);
            }
            if (error_ || stopped_) return false;
            if (consumed) return top_ == r->topAfter;
            if (top_ != r->topAfter) {
                HandleOperator(incoming);
                return false;
            }
        }
        push(incoming, IntPayload(kind), false);
        return true;
    };

    for (std::size_t i = resume; i < plan->steps.size(); ++i) {
        VxPlanStep& step = plan->steps[i];
        if (i > 0 && g_tokenBudget >= 0 && g_tokenBudget-- == 0) {
            g_tokenBudget = 0;
            error_ = kErrTooManyEmbed;
            return kPlanGoOn;
        }
        if (step.kind == VxPlanStep::kName) {
            // Where the name is found, before anything of the token is read.
            VxScriptValue* found = resolve(step);
            if (!found) return kPlanRead;
            bool function = found->type == kVxFunction;
            if (found->type == kVxProperty || function != step.call || (function && step.assign)) return kPlanRead;
            if (tokenIndex_ == 0) statementStart_ = step.start;
            eosAtEnd_ = false;
            lastWasDot_ = false;
            lastKeyword_ = 0;
            ++tokenIndex_;
            pos_ = step.end;
            if (function) {
                push(kVxFunction, found->payload, false);
                symbols_[top_] = found;
            } else if (step.assign) {
                push(kVxReference, PtrPayload(found), false);
            } else {
                push(found->type, found->payload, false);
            }
        } else {
            if (tokenIndex_ == 0) statementStart_ = step.start;
            eosAtEnd_ = false;
            if (step.kind == VxPlanStep::kEnd) {
                if (step.atEnd) {
                    pos_ = step.start;
                    eosAtEnd_ = true;
                } else {
                    pos_ = step.end;
                }
                reduce(step, kEos);
                return eosAtEnd_ ? kPlanStop : kPlanGoOn;
            }
            lastWasDot_ = false;
            lastKeyword_ = 0;
            ++tokenIndex_;
            pos_ = step.end;
            bool planned = true;
            switch (step.kind) {
            case VxPlanStep::kValue: {
                VxScriptPayload payload;
                payload.bits = step.bits;
                push(step.type, payload, false);
                break;
            }
            case VxPlanStep::kString:
                push(kVxString, PtrPayload(VxAllocString(source_.substr(step.start + 1, step.end - step.start - 2))),
                     true);
                break;
            case VxPlanStep::kWord:
                if (step.code == kWhile) whilePos_ = step.start;
                lastKeyword_ = step.code;
                planned = reduce(step, kCtrl);
                break;
            default: planned = reduce(step, step.code); break;
            }
            if (!planned) return kPlanGoOn;
        }
        if (error_ || stopped_ || top_ != step.topAfter) return kPlanGoOn;
    }
    return kPlanGoOn;
}

}  // namespace vx
