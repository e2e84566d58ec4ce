// Runs arbitrary text through the script engine. The first byte picks statement or
// expression mode (bit 0) and whether the text runs in a document (bit 1); the rest is the
// text, one byte per character (bytes from 128 up become name characters, as the lexer
// treats every code from 127 up). Texts that could loop for ever (WEND jumps back) or load
// outside libraries (EXTERN) are left out. Each run's locals hold a list L of the numbers
// 0, 1, 2 and the text "t", for element reads and targets, and scripted functions can be
// called: recursive ones (R, D, the second calling itself twice as planned calls do), ones
// taking a list (P keeps it and writes an element, K puts the list in its own element),
// failing ones (E divides by zero, S joins what it is given) and one without a result (V).
// A budget of tokens bounds the calls.
//
// In a document the text runs on the active sheet of a design document with a 2 x 2 table,
// so that bare names reach the document's members: the table commands and NewTable with
// any arguments (a build without a window answers every wait for the mouse with a cancel).
// Members that reach files, printers, the clipboard, forms or the document's own life are
// left out, as their texts name them.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/document/vx_document.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_unit_factory.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_object_model.h"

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

// Names of document members that reach outside the process's memory or end the document.
constexpr const char* kOutsideWords[] = {"FILE", "PRINT", "CLOSE", "FREE", "SHOW", "POPUP", "CLIPBOARD",
                                         "PASTE", "PAINT", "PICTURE", "LIBRARY"};

// A design document whose active sheet holds a 2 x 2 table of 50 x 20 cells.
struct TableDocument {
    vx::VxDocument doc{true};
    vx::VxSheet* sheet = doc.AddSheet(u"main");
    TableDocument() {
        doc.SetActiveSheet(sheet);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                if (vx::VxUnit* cell = vx::VxCreateUnit(doc, sheet, u"text", 50.0 * c, 20.0 * r, 50, 20))
                    cell->put_SelectMode(1);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    std::u16string text;
    for (size_t i = 1; i < size; ++i) text.push_back(data[i]);
    if (Contains(text, "WEND") || Contains(text, "EXTERN")) return 0;
    const bool inDocument = (data[0] & 2) != 0;
    if (inDocument)
        for (const char* word : kOutsideWords)
            if (Contains(text, word)) return 0;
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
    static bool form = [] {
        vx::VxRegisterFormClass();
        return true;
    }();
    (void)form;
    // The document outlives the locals, which may name its units.
    std::unique_ptr<TableDocument> table;
    if (inDocument) table = std::make_unique<TableDocument>();
    vx::VxScriptBudget budget(100000);
    vx::VxScriptTable locals;
    auto* list = new vx::VxScriptList;
    for (int32_t i = 0; i < 3; ++i) list->items.push_back(new vx::VxScriptValue(nullptr, &i, vx::kVxInt, true));
    list->items.push_back(new vx::VxScriptValue(nullptr, vx::VxAllocString(u"t"), vx::kVxString, true));
    locals.Add(new vx::VxScriptValue(u"L", list, vx::kVxObjectBase + vx::kVxClassList, true));
    vx::VxScriptValue result;
    vx::VxDocument* doc = table ? &table->doc : nullptr;
    vx::VxUnit* self = table ? table->sheet : nullptr;
    vx::VxScriptEngine engine(doc, u"fuzz", self, nullptr);
    if (data[0] & 1) engine.Evaluate(text, self, &locals, &result);
    else engine.Run(text, self, &locals, &result);
    return 0;
}
