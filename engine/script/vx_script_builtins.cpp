// The built-in functions. Each is a native callback in the standard convention: its
// arguments arrive converted by its signature, failures go to g_vxCallError, new strings
// and objects set g_vxResultOwned.
#include "engine/script/vx_script_builtins.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cwchar>
#include <string>

#include "engine/control/vx_errors.h"
#include "engine/control/vx_forms.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_download.h"
#include "engine/model/vx_geometry.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text_utils.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// Implements the functions scripts call by name; RegisterScriptBuiltins wraps each one as a native
// function and puts it into the global table. Besides its return value a function answers through
// globals: g_vxResultType names the class of an object result, g_vxResultOwned hands the result
// over to the script, and g_vxCallError makes the engine drop the result. g_vxPendingMathError
// differs in that the result is stored before the error is raised. Services of the machine come
// from the shared host struct, whose pointers are tested before use.
constexpr int32_t kMaxSpace = 9999999;

char16_t* Owned(std::u16string_view text) {
    // CallNative reads this flag right after the callback and marks the script value as owner of
    // the string.
    g_vxResultOwned = true;
    return VxAllocString(text);
}

char16_t* OwnedAscii(const char* text) {
    std::u16string out;
    // The cast to unsigned char keeps a byte above 127 from turning negative and widening to
    // 0xFFxx.
    for (const char* p = text; *p; ++p) out.push_back(static_cast<unsigned char>(*p));
    return Owned(out);
}

// Turns a C library result into a math error when the call raised one.
double Checked(double value) {
    // Sqrt(-1) gives NaN and Log(0) gives minus infinity, and both end here. A NaN or infinite
    // argument that passes through raises the error too.
    if (std::isnan(value) || std::isinf(value)) g_vxPendingMathError = kErrMathOverflow;
    return value;
}

double BAbs(double x) { return std::fabs(x); }
double BAcos(double x) { return Checked(std::acos(x)); }
double BAsin(double x) { return Checked(std::asin(x)); }
double BAtan(double x) { return Checked(std::atan(x)); }
double BCos(double x) { return Checked(std::cos(x)); }
double BSin(double x) { return Checked(std::sin(x)); }
double BTan(double x) { return Checked(std::tan(x)); }
double BExp(double x) { return Checked(std::exp(x)); }
double BLog(double x) { return Checked(std::log(x)); }
double BSqrt(double x) { return Checked(std::sqrt(x)); }
double BSqr(double x) { return x * x; }

void* BArray(int32_t n) {
    // Set before the early returns, so a count of 0 or less, or a failed allocation, gives a null
    // value of the list class.
    g_vxResultType = kVxObjectBase + kVxClassList;
    if (n <= 0) return nullptr;
    auto* list = new (std::nothrow) VxScriptList;
    if (!list) return nullptr;
    // Room only up to what an assignment may grow a list to; the rest grows on demand.
    try {
        // Reserving adds room but no items: Array(5) is still an empty list. A failed reservation
        // is swallowed because the list works without it.
        list->items.reserve(static_cast<std::size_t>(std::min(n, kVxMaxListSize)));
    } catch (...) {
    }
    g_vxResultOwned = true;
    return list;
}

int32_t BAsc(const char16_t* s) {
    std::size_t n = VxStringLength(s);
    if (n == 0) return 0;
    // Asc takes exactly one character; longer text is an error, while empty text quietly gives 0.
    if (n > 1) {
        g_vxCallError = kErrParameterType;
        return 0;
    }
    return s[0];
}

int32_t BAt(const char16_t* needle, const char16_t* text) {
    if (!needle || !text) return 0;
    std::size_t at = VxStringView(text).find(VxStringView(needle));
    // Positions count from 1 so that 0 can mean not found: At("c", "abc") is 3. An empty needle is
    // found at once and gives 1.
    return at == std::u16string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

char16_t* BChr(int32_t code) {
    // Only the low 16 bits count, so 65601 (0x10041) gives the same "A" as 65.
    char16_t c = static_cast<char16_t>(code & 0xFFFF);
    return Owned(std::u16string_view(&c, 1));
}

char16_t* BCStr(VxScriptValue* value) {
    // The argument's own text goes back without the owned flag. If the argument owned it,
    // VxScriptEngine::Call sees the same payload in the result and moves the ownership there.
    if (value->type == kVxString) return value->payload.s;
    char16_t buffer[kVxValueTextBuffer];
    // The text is the buffer or one the value holds, zero-terminated but not a script
    // string, so its length is counted.
    const char16_t* text = value->ToString(buffer);
    return Owned(std::u16string_view(text));
}

// A new form on a window: the parent is a window handle (or 0), then the file, the child
// flag and the design flag. A number that is no window handle is refused.
void* BCreate(int32_t parent, const char16_t* file, bool child, bool design) {
    g_vxResultType = kVxObjectBase + kVxClassForm;
    int32_t error = 0;
    // The form is returned without setting g_vxResultOwned, so the script value does not own it.
    VxDocument* form = VxCreateScriptForm(parent, VxStringView(file), child, design, &error);
    if (error != 0) g_vxCallError = error;
    if (form == nullptr) g_vxResultType = kVxInt;  // no form: the script receives the integer 0
    return form;
}

char16_t* BDate() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return OwnedAscii(text);
}

char16_t* BTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return OwnedAscii(text);
}

// The unit arrives as any value: only a unit value reaches the document; 0 does nothing
// and other values are refused before anything is read through them.
void BDoCommand(VxScriptValue* value, const char16_t* text) {
    if (value->type == kVxInt && value->payload.i == 0) return;
    // The range test relies on the class numbers from kVxClassText to kVxClassSheet being those of
    // units, with no other class between them.
    if (value->type < kVxObjectBase + kVxClassText || value->type > kVxObjectBase + kVxClassSheet) {
        g_vxCallError = kErrParameterType;
        return;
    }
    VxUnit* unit = VxScriptObjectUnit(value->payload.obj);
    if (!unit) return;
    VxDocument* document = unit->Document();
    if (!document || !document->HostCallback()) return;
    // The notice lives in this stack frame, so a receiver must copy whatever it wants to keep
    // after Notify returns.
    VxCommandNotice notice{unit, std::u16string(VxStringView(text))};
    document->Notify(kNotifyCommand, 0, &notice);
}

void BGetCursorPos(VxScriptValue* value) {
    // Only a point object is written to; anything else would be written through blindly.
    if (value->type != kVxObjectBase + kVxClassPoint || !value->payload.obj) {
        g_vxCallError = kErrParameterType;
        return;
    }
    auto* point = static_cast<VxScriptPoint*>(value->payload.obj);
    double x = 0;
    double y = 0;
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    // The point changes only when the host reports success; otherwise it keeps its old coordinates
    // and no error is raised.
    if (host.cursorPos && host.cursorPos(&x, &y)) {
        point->x = x;
        point->y = y;
    }
}

void* BGetFocusedText() {
    g_vxResultType = kVxObjectBase + kVxClassText;
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    // Without a host function or a focused text the script gets a null object that still has the
    // text class.
    VxUnit* unit = host.focusedText ? host.focusedText() : nullptr;
    return unit ? VxScriptUnitObject(unit, nullptr) : nullptr;
}

char16_t* BGetUrl(const char16_t* url) {
    // A failed download gives empty text and no error, so a script cannot tell it from an empty
    // reply.
    std::optional<std::string> bytes = DownloadUrl(VxStringView(url));
    std::u16string text;
    // The bytes are taken as Latin-1 when they are not valid UTF-8 text.
    if (bytes) {
        for (unsigned char c : *bytes) text.push_back(c);
    }
    return Owned(text);
}

int32_t BGetVersion() { return kVxEngineVersion; }

char16_t* BHex(int32_t n) {
    char text[48];
    // The cast prints negative numbers as their 32-bit pattern: 255 gives $FF and -1 gives
    // $FFFFFFFF. Val reads the "$" form back as unsigned, so the latter returns as 4294967295.
    std::snprintf(text, sizeof text, "$%X", static_cast<unsigned>(n));
    return OwnedAscii(text);
}

int32_t BInt(double x) {
    double t = std::trunc(x);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    // The fraction goes first: -2.7 gives -2, and 2147483647.9 still fits.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) {
        g_vxCallError = kErrMathOverflow;
        return 0;
    }
    return static_cast<int32_t>(t);
}

// Reads the whole text as a number: 1 ok, 0 characters left over, -1 out of range.
int ParseNumber(const char16_t* s, double* value) {
    std::u16string_view text = VxStringView(s);
    *value = 0;
    if (!text.empty() && text[0] == u'$') {
        if (text.size() == 1) return 0;
        uint64_t v = 0;
        for (std::size_t i = 1; i < text.size(); ++i) {
            char16_t c = text[i];
            // Setting bit 0x20 folds upper case onto lower case, so "F" and "f" both give 15.
            int digit = c >= u'0' && c <= u'9' ? c - u'0'
                        : (c | 0x20) >= u'a' && (c | 0x20) <= u'f' ? (c | 0x20) - u'a' + 10 : -1;
            if (digit < 0) return 0;
            v = v * 16 + digit;
            // Tested after each digit, so v never exceeds 36 bits and cannot wrap however long the
            // text is. "$FFFFFFFF" is the largest value accepted.
            if (v > 0xFFFFFFFFull) return -1;
        }
        *value = static_cast<double>(v);
        return 1;
    }
    std::wstring wide(text.begin(), text.end());
    // wcstod sets errno on a range error but never clears it, so an old ERANGE would make a good
    // number look out of range.
    errno = 0;
    wchar_t* end = nullptr;
    double d = std::wcstod(wide.c_str(), &end);
    if (errno == ERANGE) return -1;
    // Empty text counts as the number 0. Otherwise the whole text must be used up: "12a" and "12 "
    // are refused, while wcstod itself skips the spaces in " 12".
    if (end == wide.c_str() || *end != L'\0') return text.empty() ? 1 : 0;
    *value = d;
    return 1;
}

bool BIsNumber(const char16_t* s) {
    double v;
    return ParseNumber(s, &v) == 1;
}

bool BIsValidName(const char16_t* s) { return IsValidName(VxStringView(s)); }

char16_t* MapLetters(const char16_t* s, char16_t from, char16_t to, int shift) {
    if (!s) return nullptr;
    // Works on a copy because the argument's text may belong to a script variable. Only letters
    // between from and to move, so accented letters stay as they are.
    std::u16string text(VxStringView(s));
    for (char16_t& c : text)
        if (c >= from && c <= to) c = static_cast<char16_t>(c + shift);
    return Owned(text);
}
char16_t* BLCase(const char16_t* s) { return MapLetters(s, u'A', u'Z', 32); }
char16_t* BUCase(const char16_t* s) { return MapLetters(s, u'a', u'z', -32); }

int32_t BLen(const char16_t* s) { return static_cast<int32_t>(VxStringLength(s)); }

int32_t BMod(int32_t a, int32_t b) {
    if (b == 0) {
        g_vxCallError = kErrParamMismatch;
        return 0;
    }
    if (b == -1) return 0;  // INT_MIN % -1 overflows
    // The result takes the sign of a: Mod(-7, 3) is -1.
    return a % b;
}

void* BPoint(double x, double y) {
    g_vxResultType = kVxObjectBase + kVxClassPoint;
    auto* point = new (std::nothrow) VxScriptPoint{x, y};
    // A failed allocation must not be marked owned, as there is nothing to hand over.
    g_vxResultOwned = point != nullptr;
    return point;
}

double BPointToAngle(double x1, double y1, double x2, double y2) {
    return PointAngle(VxPoint{x1, y1}, VxPoint{x2, y2});
}

int32_t BRandom(int32_t n) {
    if (n == 0) return 0;
    // rand is never negative, so the result is not either: Random(10) and Random(-10) both give 0
    // to 9.
    return static_cast<int32_t>(std::rand() % static_cast<int64_t>(n));
}

void BRandomize() {
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    // The fallback clock has whole seconds, so two seedings within one second start the same
    // sequence.
    std::srand(host.tickCount ? host.tickCount() : static_cast<unsigned>(std::time(nullptr)));
}

int32_t BRound(double x) { return RoundToInt(x); }

void BShowMessage(const char16_t* s) {
    VxScriptBuiltinHost& host = VxScriptBuiltinHostInUse();
    if (host.showMessage) host.showMessage(std::u16string(VxStringView(s)));
}

char16_t* BSpace(int32_t n) {
    // Zero spaces is a valid request answered with a null string; a negative count is an error.
    if (n == 0) return nullptr;
    if (n < 1 || n > kMaxSpace) {
        g_vxCallError = kErrParamMismatch;
        return nullptr;
    }
    return Owned(std::u16string(static_cast<std::size_t>(n), u' '));
}

char16_t* BStr(double x, int32_t d) {
    char16_t buffer[kVxValueTextBuffer];
    if (d == -1) {
        // -1 selects the engine's general number format; 0 to 9 ask for that many decimals.
        int n = VxScriptFormatDouble(buffer, x);
        return Owned(std::u16string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (d < 0 || d > 9) {
        g_vxCallError = kErrParamMismatch;
        return nullptr;
    }
    char format[8];
    // Builds the format first: d = 2 turns "%%.%df" into "%.2f".
    std::snprintf(format, sizeof format, "%%.%df", d);
    char text[400];
    int n = std::snprintf(text, sizeof text, format, x);
    // Results over 39 characters become empty text: 1e40 with two decimals needs 44. The buffer of
    // 400 holds even the largest double, which has 309 digits before the point.
    if (n < 0 || n > 39) return Owned(u"");
    return OwnedAscii(text);
}

char16_t* BSubstr(const char16_t* s, int32_t start, int32_t count) {
    int64_t n = static_cast<int64_t>(VxStringLength(s));
    // start may be one past the end, which gives empty text. n is 64 bits wide so that n + 1
    // cannot overflow.
    if (!s || start < 1 || count < 0 || start > n + 1) {
        g_vxCallError = kErrParamMismatch;
        return nullptr;
    }
    // substr cuts an overlong count at the end of the text: Substr("abcdef", 5, 10) gives "ef".
    return Owned(VxStringView(s).substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

void BTrace(const char16_t* s) {
    std::u16string text(VxStringView(s));
    text += u"\r\n";
    TraceOutput(text);
}

char16_t* BTrim(const char16_t* s) {
    if (!s) return nullptr;
    std::u16string_view text = VxStringView(s);
    std::size_t first = text.find_first_not_of(u' ');
    // Text made of spaces alone has no first position, and substr would throw on npos. Tabs and
    // line ends are not trimmed.
    if (first == std::u16string_view::npos) return Owned(u"");
    std::size_t last = text.find_last_not_of(u' ');
    return Owned(text.substr(first, last - first + 1));
}

double BVal(const char16_t* s) {
    double v;
    int r = ParseNumber(s, &v);
    // The two failures stay apart: "$100000000" is an overflow, "12a" a wrong parameter. In both
    // cases 0 is returned beside the error.
    if (r < 0) g_vxCallError = kErrMathOverflow;
    else if (r == 0) g_vxCallError = kErrParameterType;
    return r == 1 ? v : 0;
}

int32_t BVarType(VxScriptValue* value) { return value->type; }

struct Builtin {
    const char16_t* name;
    VxScriptFunction* function;
};

}  // namespace

VxScriptBuiltinHost& VxScriptBuiltinHostInUse() {
    // Handed out by reference, so the host fills in the entries it supports at any time and later
    // calls see them.
    static VxScriptBuiltinHost host;
    return host;
}

void RegisterScriptBuiltins() {
    const Builtin builtins[] = {
        {u"Abs", VxNewNativeFunction<&BAbs>()},
        {u"Acos", VxNewNativeFunction<&BAcos>()},
        {u"Array", VxNewNativeFunction<&BArray>()},
        {u"Asc", VxNewNativeFunction<&BAsc>()},
        {u"Asin", VxNewNativeFunction<&BAsin>()},
        {u"At", VxNewNativeFunction<&BAt>()},
        {u"Atan", VxNewNativeFunction<&BAtan>()},
        {u"Chr", VxNewNativeFunction<&BChr>()},
        {u"CStr", VxNewNativeFunction<&BCStr>()},
        {u"Cos", VxNewNativeFunction<&BCos>()},
        {u"Create", VxNewNativeFunction<&BCreate>()},
        {u"Date", VxNewNativeFunction<&BDate>()},
        {u"DoCommand", VxNewNativeFunction<&BDoCommand>()},
        {u"Exp", VxNewNativeFunction<&BExp>()},
        {u"GetCursorPos", VxNewNativeFunction<&BGetCursorPos>()},
        {u"GetFocusedText", VxNewNativeFunction<&BGetFocusedText>()},
        {u"GetUrl", VxNewNativeFunction<&BGetUrl>()},
        {u"GetVersion", VxNewNativeFunction<&BGetVersion>()},
        {u"Hex", VxNewNativeFunction<&BHex>()},
        {u"Int", VxNewNativeFunction<&BInt>()},
        {u"IsNumber", VxNewNativeFunction<&BIsNumber>()},
        {u"IsValidName", VxNewNativeFunction<&BIsValidName>()},
        {u"LCase", VxNewNativeFunction<&BLCase>()},
        {u"Len", VxNewNativeFunction<&BLen>()},
        {u"Log", VxNewNativeFunction<&BLog>()},
        {u"Mod", VxNewNativeFunction<&BMod>()},
        {u"Point", VxNewNativeFunction<&BPoint>()},
        {u"PointToAngle", VxNewNativeFunction<&BPointToAngle>()},
        {u"Random", VxNewNativeFunction<&BRandom>()},
        {u"Randomize", VxNewNativeFunction<&BRandomize>()},
        {u"Round", VxNewNativeFunction<&BRound>()},
        {u"ShowMessage", VxNewNativeFunction<&BShowMessage>()},
        {u"Sin", VxNewNativeFunction<&BSin>()},
        {u"Space", VxNewNativeFunction<&BSpace>()},
        {u"Sqrt", VxNewNativeFunction<&BSqrt>()},
        {u"Sqr", VxNewNativeFunction<&BSqr>()},
        {u"Str", VxNewNativeFunction<&BStr>()},
        {u"Substr", VxNewNativeFunction<&BSubstr>()},
        {u"Tan", VxNewNativeFunction<&BTan>()},
        {u"Time", VxNewNativeFunction<&BTime>()},
        {u"Trace", VxNewNativeFunction<&BTrace>()},
        {u"Trim", VxNewNativeFunction<&BTrim>()},
        {u"UCase", VxNewNativeFunction<&BUCase>()},
        {u"Val", VxNewNativeFunction<&BVal>()},
        {u"VarType", VxNewNativeFunction<&BVarType>()},
    };
    VxScriptTable& globals = VxScriptGlobals();
    for (const Builtin& b : builtins) {
        // Removing the name first lets a repeated registration replace a function instead of
        // adding a second value of that name.
        globals.Remove(b.name);
        globals.Add(new VxScriptValue(b.name, b.function, kVxFunction, true, true));
    }
    VxRegisterScriptObjectModel();
    // SystemParams: the settings object behind a property without a setter.
    if (globals.Find(u"SystemParams")) return;
    // This nameless value takes the getter's place in the property below and holds the settings
    // object itself rather than a function.
    auto* object = new VxScriptValue(nullptr, &SystemParams(), kVxObjectBase + kVxClassSystemParams, false, true);
    globals.Add(object);
    globals.Add(new VxScriptValue(u"SystemParams", new VxScriptProperty(object, nullptr), kVxProperty, true, true));
}

}  // namespace vx
