// Runs arbitrary text through the script engine. The first byte picks statement or
// expression mode; the rest is the text, one byte per character (bytes from 128 up become
// name characters, as the lexer treats every code from 127 up). Texts that could loop for
// ever (WEND jumps back) or load outside libraries (EXTERN) are left out. Each run's locals
// hold a list L of the numbers 0, 1, 2 and the text "t", for element reads and targets, and
// scripted functions can be called: recursive ones (R, D, the second calling itself twice as
// planned calls do), ones taking a list (P keeps it and writes an element, K puts the list in
// its own element), failing ones (E divides by zero, S joins what it is given) and one
// without a result (V). A budget of tokens bounds the calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"

namespace {
bool Contains(const std::u16string& text, const char* word) {
    std::size_t n = std::char_traits<char>::length(word);
    for (std::size_t i = 0; i + n <= text.size(); ++i) {
        std::size_t k = 0;
        for (; k < n; ++k) {
            char16_t c = text[i + k];
            if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
            if (c != static_cast<char16_t>(word[k])) break;
        }
        if (k == n) return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text.push_back(data[i]);
    if (Contains(text, "WEND") || Contains(text, "EXTERN")) return 0;
    static bool quiet = [] {
        vx::VxScriptHooksInUse().reportError = [](vx::VxDocument*, std::u16string_view) {};
        return true;
    }();
    (void)quiet;
    static bool functions = [] {
        auto add = [](const char16_t* name, std::u16string_view params, const char16_t* body) {
            auto* fn = new vx::VxScriptFunction;
            fn->params = vx::VxAllocString(params);
            fn->body = vx::VxAllocString(body);
            vx::VxScriptGlobals().Add(new vx::VxScriptValue(name, fn, vx::kVxFunction, true, true));
        };
        using namespace std::string_view_literals;
        add(u"R", u"n\0\0"sv, u"IF n > 0\nRETURN R(n - 1) + n\nEND IF\nRETURN 0");
        add(u"D", u"n\0\0"sv, u"IF n < 2\nRETURN n\nEND IF\nRETURN D(n - 1) + D(n - 2)");
        add(u"P", u"l\0i\0\0"sv, u"l[i] = l[i] + 1\nb = l\nRETURN b[i]");
        add(u"K", u"l\0\0"sv, u"l[0] = l\nRETURN l[0]");
        add(u"E", u"x\0\0"sv, u"y = x / 0\nRETURN y");
        add(u"S", u"a\0b\0\0"sv, u"RETURN a + b");
        add(u"V", u""sv, u"x = 1");
        return true;
    }();
    (void)functions;
    vx::VxScriptBudget budget(100000);
    vx::VxScriptTable locals;
    auto* list = new vx::VxScriptList;
    for (int32_t i = 0; i < 3; ++i) list->items.push_back(new vx::VxScriptValue(nullptr, &i, vx::kVxInt, true));
    list->items.push_back(new vx::VxScriptValue(nullptr, vx::VxAllocString(u"t"), vx::kVxString, true));
    locals.Add(new vx::VxScriptValue(u"L", list, vx::kVxObjectBase + vx::kVxClassList, true));
    vx::VxScriptValue result;
    vx::VxScriptEngine engine(nullptr, u"fuzz", nullptr, nullptr);
    if (data[0] & 1) engine.Evaluate(text, nullptr, &locals, &result);
    else engine.Run(text, nullptr, &locals, &result);
    return 0;
}
