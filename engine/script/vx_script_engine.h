// The script interpreter: a single-pass operator-precedence engine that reads statements
// straight from their text (no compiled form), with its symbol tables, the process-wide
// call state native callbacks report through, and the hooks through which it reaches units
// and documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"
#include "engine/script/vx_script_value.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxUnit;
struct VxScriptKept;
namespace script_internal {
class VxScriptTokens;
struct VxToken;
}  // namespace script_internal

// --- symbol tables -------------------------------------------------------------------
// A sorted table of named values, compared without regard to case; owns its values.
// A second value of the same name is not refused; Find then returns the one added last.
// Beyond a few values, names are found through a hashed index.
class VX_PUBLIC VxScriptTable {
public:
    explicit VxScriptTable(int capacity = 2) : generation_(NextGeneration()) { values_.reserve(capacity); }
    VxScriptTable(const VxScriptTable&) = delete;
    VxScriptTable& operator=(const VxScriptTable&) = delete;
    ~VxScriptTable();
    // Null for a null or empty name or when nothing matches.
    VxScriptValue* Find(const char16_t* name) const;
    VxScriptValue* Find(std::u16string_view name) const { return Find(name, Hash(name)); }
    // The same with the name's Hash worked out before (the lexer keeps it with the name).
    VxScriptValue* Find(std::u16string_view name, uint32_t hash) const;
    void Add(VxScriptValue* value);
    // Deletes the values of that name; true when there was one.
    bool Remove(std::u16string_view name);
    int Count() const { return static_cast<int>(values_.size()); }
    VxScriptValue* At(int i) const { return values_[i]; }
    // Moves every value, in the table's order, to the end of into; the table is empty
    // afterwards and owns none of them.
    void TakeAll(std::vector<VxScriptValue*>& into);

    // The hash of a name, ASCII letters folded.
    static uint32_t Hash(std::u16string_view name);
    // Changes whenever a value enters or leaves the table, and differs from that of every
    // other table made in this process: a name found while it stays the same is still
    // what Find gives.
    uint64_t Generation() const { return generation_; }

private:
    struct Slot {
        uint32_t hash;
        VxScriptValue* value;
    };
    std::size_t LowerBound(std::u16string_view name) const;
    void Index(VxScriptValue* value, uint32_t hash);
    void Reindex();
    std::vector<VxScriptValue*> values_;
    std::vector<Slot> index_;  // open addressing, a power of two long; empty for small tables
    uint64_t generation_;
    static uint64_t NextGeneration();
};

// The process-wide table; created on first use holding the read-only bools true and false.
VxScriptTable& VxScriptGlobals();
// Adds a native function to the global table (replacing one of the same name), as the
// control's AddFunction does: signature characters, return character, callback.
void VxAddScriptFunction(const char16_t* name, const char16_t* signature, int returnType,
                         void* callback);

// --- call state ----------------------------------------------------------------------
// Set before every native call; a callback that returns an object sets g_vxResultType, one
// that fails stores a negative code in g_vxCallError, one whose returned string or object is
// new sets g_vxResultOwned. One native call at a time (the engine runs on one thread).
extern int32_t g_vxResultType;
extern int32_t g_vxCallError;
extern bool g_vxResultOwned;
extern int32_t g_vxPendingMathError;

// --- hooks to the engine side --------------------------------------------------------
// What the interpreter needs of units and documents. Unset hooks mean: no units (class 0),
// no parent, no document form; errors go to the report hook or, without one, to the
// engine's error report (the control's OnError, else the trace output).
struct VxScriptUnitHooks {
    int (*scriptClassId)(VxUnit* unit) = nullptr;          // 4..9, 0 when none
    VxUnit* (*parent)(VxUnit* unit) = nullptr;
    std::u16string (*name)(VxUnit* unit) = nullptr;
    void (*setRunning)(VxUnit* unit, bool on) = nullptr;
    VxDocument* (*document)(VxUnit* unit) = nullptr;
    std::u16string (*documentFileName)(VxDocument* document) = nullptr;
    void* (*documentForm)(VxDocument* document) = nullptr;  // object of the form class
    bool (*isInside)(VxUnit* unit, VxUnit* other) = nullptr;
    void (*reportError)(VxDocument* document, std::u16string_view text) = nullptr;
};
VxScriptUnitHooks& VxScriptHooksInUse();

// Where EXTERN declarations may load libraries from. The host's own statements and the
// engine's start-up script may load those of the program folder (default: the folder of
// the running executable); a document's scripts, wherever the document came from, only the
// libraries named in the settings file (full paths; kv::ScriptExternLibraries, none by
// default), since a document is outside input and a library is native code.
struct VxExternSettings {
    std::string programFolder;
    std::vector<std::string> allowedLibraries;
};
VxExternSettings& VxExternSettingsInUse();

// Who wrote the text a run reads, which decides the libraries its EXTERN may load.
enum class VxScriptOrigin {
    kDocument,  // a document's scripts and values, and functions they publish
    kHost,      // the host's own statements and the engine's start-up script
};

// The file of the script that runs now (its document's file, else the name the engine was
// given; empty when none runs): what the files a script names are resolved against.
const std::u16string& VxRunningScriptFile();

// The message of an error code (-1101 .. -1186), or "error: %d" when there is none.
std::u16string VxScriptErrorMessage(int code);

// Limits that keep bad scripts from exhausting memory or the machine stack.
constexpr int kVxMaxEngineNesting = 100;   // nested script calls and "&" runs
constexpr int kVxMaxListSize = 1 << 20;    // elements an assignment may grow a list to
// UTF-16 units of one string value (Space's 9999999 fits); a concatenation or a list's text
// beyond it fails with -1102 "math overflow.".
constexpr std::size_t kVxMaxStringLength = std::size_t(1) << 24;
constexpr std::size_t kVxMaxListFile = std::size_t(64) << 20;  // bytes of a list's LoadFromFile and SaveToFile

// Bounds the work of every script that runs while the guard lives: once that many tokens
// are read (loops read theirs again on each pass) the running script fails with -1152.
// Loading a document runs scripts of a file that may come from anywhere (setters of stored
// values, load events); a script that never ends must not keep the load from finishing.
class VxScriptBudget {
public:
    explicit VxScriptBudget(int64_t tokens);
    ~VxScriptBudget();
    VxScriptBudget(const VxScriptBudget&) = delete;
    VxScriptBudget& operator=(const VxScriptBudget&) = delete;

private:
    int64_t outer_;
};
constexpr int64_t kVxLoadScriptBudget = 10'000'000;

// --- class members from outside scripts ----------------------------------------------
enum class VxMemberAccess { Call, Get, Put };
// The native function of a member of the script class of objectType (kVxObjectBase + n): a
// method, or a property's getter or setter. Only the class's own table is searched (not a
// unit's script members); null when it has no such native member.
VxScriptFunction* VxScriptClassMember(int32_t objectType, std::u16string_view name, VxMemberAccess access);

// --- the engine ----------------------------------------------------------------------
class VxScriptEngine {
public:
    VxScriptEngine(VxDocument* document, const char16_t* programName, VxUnit* contextUnit,
                   const char16_t* functionName, VxScriptOrigin origin = VxScriptOrigin::kDocument);
    VxScriptEngine(const VxScriptEngine&) = delete;
    VxScriptEngine& operator=(const VxScriptEngine&) = delete;
    ~VxScriptEngine();

    // Runs the text in statement mode; 0 or the negative error code (already reported).
    int Run(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
            VxScriptValue* resultRecord);
    // The same in expression mode; the expression's value goes to the result record.
    int Evaluate(std::u16string_view text, VxUnit* thisUnit, VxScriptTable* locals,
                 VxScriptValue* resultRecord);
    // Calls a setter function on a unit with one value.
    int CallSetter(VxScriptValue* setter, VxUnit* unit, VxScriptValue* value);
    // Calls a native member function of a script class on an object of it, as a dotted
    // call of a script does (the automation wrappers reach the members this way); 0 or the
    // member's error, which is not reported.
    int CallNativeMember(VxScriptFunction* fn, void* object, int32_t objectType, VxScriptValue** args, int count,
                         VxScriptValue& result);

    // The report text of the last error, as it went to the document's error report.
    const std::u16string& LastReport() const { return report_; }

private:
    // 29 entries above the sentinel; the commas between call arguments are not counted, so
    // a call of 16 arguments fits (16 more slots hold its commas).
    static constexpr int kStackLimit = 29;
    static constexpr int kStackSize = kStackLimit + 1 + 16;
    static constexpr int kControlSize = 30;

    // tokens: those of text, or null to find them in the token cache.
    int Start(std::u16string_view text, std::shared_ptr<script_internal::VxScriptTokens> tokens,
              VxUnit* thisUnit, VxScriptTable* locals, VxScriptValue* resultRecord, bool expressionMode);
    void StatementLoop();
    void SkipStatement();
    void SkipText();
    int ReadToken();          // pushes a value (returns 0) or returns an operator code
    int RunPlanned();         // runs a statement's planned form (vx_script_plan.cpp)
    bool FastBinary(int p);
    int ReadName(const script_internal::VxToken& token, bool afterDot, int before);
    int ReadAddress(const script_internal::VxToken& token);
    int ResolveName(std::u16string_view name, uint32_t hash, bool afterDot);
    void Extern();
    bool NextIsAssign() const;
    bool AtStatementStart() const;

    // evaluation stack
    bool Push(int type, VxScriptPayload payload, bool owned);
    bool PushOperator(int code, int32_t extra = 0);
    void PopTo(int top);
    int TopOperator() const;
    void HandleOperator(int incoming);
    bool Apply(int p, int incoming);  // true when the incoming token was consumed
    void ApplyBracket(int p);
    void ApplyIndex(int p);
    void ApplyUnaryOrBinary(int p);
    bool AppendInPlace(int p, int incoming);
    void ApplyAssign(int p);
    void ApplyControl(int p);
    bool Condition(int at, bool* value);
    void ApplyThen(int p);
    void ApplyIf(int p);
    void ApplyElse(int p);
    void ApplyWhile(int p);
    void ApplyWend(int p);
    void ApplyBreak(int p);
    void ApplyReturn(int p);
    void ApplyExec(int p);
    void ApplyDot(int p);
    void Arithmetic(int op, VxScriptValue& a, VxScriptValue& b, VxScriptValue& out);
    void Compare(int op, VxScriptValue& a, VxScriptValue& b, VxScriptValue& out);
    void Call(int fnIndex, int argFirst, int argEnd, void* object, VxScriptValue& out);
    void CallNative(VxScriptFunction* fn, VxScriptValue** args, int count, void* object,
                    int32_t objectType, bool external, VxScriptValue& out);
    void CallScript(VxScriptValue* fnValue, VxScriptValue** args, int count, VxUnit* object,
                    VxScriptValue& out);
    void CallGetter(VxScriptValue* getter, void* object, int32_t objectType,
                    VxScriptValue* index, VxScriptValue& out);
    void RunNested(const char16_t* text);
    void Report();
    // The path of the context unit's names that a report names (unitPath_).
    void SetUnitPath();
    // The state of a new engine of that document, context unit and function name (of a
    // document's origin): what the constructor sets, and what makes an engine that ran a call
    // ready for the next one.
    void Reset(VxDocument* document, VxUnit* contextUnit, std::u16string_view functionName);

    // control stack
    bool PushControl(int32_t flags, int limit);
    bool Skipping() const { return (control_[controlDepth_] & 1) != 0; }

    // The evaluation stack, taken from a pool of stacks when the engine is made and handed
    // back clean when it goes, so a call does not build and destroy one.
    struct Stack;
    Stack* stackSpace_;
    VxScriptValue* stack_;
    VxScriptValue** symbols_;  // the symbol record behind a function entry
    int top_ = 0;
    VxScriptValue* resultRecord_ = nullptr;
    int error_ = 0;
    // The error came from a script function this engine called, whose engine reported it.
    bool errorReported_ = false;
    int32_t control_[kControlSize] = {};
    int controlDepth_ = 0;
    std::u16string programName_;
    std::u16string_view source_;   // the text of tokens_
    std::shared_ptr<script_internal::VxScriptTokens> tokens_;
    std::size_t statementStart_ = 0;
    VxUnit* contextUnit_ = nullptr;
    VxUnit* thisUnit_ = nullptr;
    std::u16string unitPath_;
    std::u16string functionName_;
    std::size_t pos_ = 0;
    bool stopped_ = false;    // the reading position is null
    VxScriptTable* locals_ = nullptr;
    bool expressionMode_ = false;
    VxDocument* document_ = nullptr;
    VxScriptOrigin origin_ = VxScriptOrigin::kDocument;

    int tokenIndex_ = 0;           // tokens read in the current statement
    int lastKeyword_ = 0;          // control keyword read just before the current token
    bool lastWasDot_ = false;      // the previous token was the member operator
    bool eosAtEnd_ = false;        // the last end of statement was the end of the text
    std::size_t whilePos_ = 0;     // where the WHILE word of this statement starts
    int32_t elementIndex_ = 0;     // the index of a kElementTarget entry
    int nesting_ = 0;              // nesting of this engine among running engines
    // Objects that a statement made and then walked into (a call result followed by a
    // member): kept until the statement ends, since the values taken from them borrow.
    std::vector<VxScriptValue*> temporaries_;
    // What the running statements of this thread may still read (VxScriptKept).
    VxScriptKept* kept_;
    // The engine whose scripted calls this engine runs (it keeps this one in callee_), or
    // null.
    VxScriptEngine* outer_ = nullptr;
    void KeepTemporary(int index);
    void DropTemporaries();
    // The end of a statement with records kept: frees those no running statement reads.
    void FreeKept();
    std::vector<void*> addresses_; // real addresses behind the handles of "@name"
    std::u16string report_;
    std::u16string errorStatement_; // the failing statement when it ran inside an "&" text
    std::u16string errorDetail_;    // what the report adds to the error's text
    // The engine of this engine's last scripted call, kept for its next one (CallScript);
    // null while a call runs in it.
    std::unique_ptr<VxScriptEngine> callee_;
};

}  // namespace vx
VX_PUBLIC_END
