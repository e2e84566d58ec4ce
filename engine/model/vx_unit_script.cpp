// The unit's script side: its script class, the script text ("programe") parsed into and
// built from the member table, the stored property values applied after loading, and the
// property paths that read and set values relative to a unit.
//
// Member table entries: functions (type 5, a VxScriptFunction with a body), properties
// (type 6, a VxScriptProperty naming its getter and setter members) and stored variables
// (type 4 text with the stored mark, kept in stringOnly). Classes add their own entries
// (labels of filled units); those are neither written nor replaced here.
#include <cstring>
#include <vector>

#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_library_instance.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_number_format.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_string_buffer.h"
#include "engine/model/vx_unit.h"
#include "engine/model/vx_xml.h"
#include "engine/model/vx_xml_text.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

constexpr uint16_t kTagPropertyValue = 255;
// Kept in the property store for the element that resolves links after loading.
constexpr char16_t kSavedLink[] = u"SavedLink";

bool IsStoredVariable(const VxScriptValue* v) { return v->type == kVxString && v->stringOnly; }

VxScriptFunction* ScriptedFunction(const VxScriptValue* v) {
    if (v->type != kVxFunction || v->payload.fn == nullptr) return nullptr;
    // Native functions that others put into a unit's table (host and form functions) are
    // not part of its script text.
    return v->payload.fn->callback == nullptr ? v->payload.fn : nullptr;
}

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && EqualNoCase(text.substr(0, prefix.size()), prefix);
}

// A word of a header or property line: spaces skipped, then up to a space or line break.
std::u16string_view LineWord(std::u16string_view text, size_t& pos) {
    while (pos < text.size() && IsSpace(text[pos])) ++pos;
    size_t start = pos;
    while (pos < text.size() && !IsSpace(text[pos]) && !IsBreak(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

size_t LineEnd(std::u16string_view text, size_t pos) {
    while (pos < text.size() && !IsBreak(text[pos])) ++pos;
    return pos;
}

// Where the line that ends a function body starts: a line that begins, after spaces, with
// "end function". npos when there is none.
size_t FindEndFunction(std::u16string_view text, size_t from, size_t& after) {
    for (size_t p = from; p < text.size(); ++p) {
        if (p != from && !IsBreak(text[p - 1])) continue;
        size_t q = p;
        while (q < text.size() && IsSpace(text[q])) ++q;
        if (StartsNoCase(text.substr(q), u"end function")) {
            after = q + 12;
            return p;
        }
    }
    return std::u16string_view::npos;
}

// The name is a valid XML attribute name (stored variables named by scripts may not be).
bool IsAttributeName(std::u16string_view name) {
    if (name.empty()) return false;
    auto start = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c > 127; };
    if (!start(name[0])) return false;
    for (char16_t c : name)
        if (!start(c) && !(c >= u'0' && c <= u'9') && c != u'-' && c != u'.') return false;
    return true;
}

bool ScriptsBlocked(const VxDocument* document) { return document != nullptr && document->ScriptsBlocked(); }

// Whether the document's scripts are blocked where one of them would run now; the
// document hears that it was held back.
bool HeldBack(const VxDocument* document) {
    if (!ScriptsBlocked(document)) return false;
    document->NoteScriptHeldBack();
    return true;
}

// Blocked scripts where the unit's handler of that name (a function member) would run.
bool HandlerHeldBack(const VxUnit* unit, std::u16string_view name) {
    if (!ScriptsBlocked(unit->Document())) return false;
    const VxScriptValue* member = unit->FindMember(name);
    if (member != nullptr && member->type == kVxFunction) unit->Document()->NoteScriptHeldBack();
    return true;
}

// The member a script would reach for the unit under that name: its own table first, then
// its class; child units found by name are not members.
VxScriptValue* LookupMember(VxUnit* unit, std::u16string_view name) {
    if (VxScriptValue* own = unit->FindMember(name)) return own;
    VxScriptClass* cls = VxScriptClassOfType(kVxObjectBase + unit->ScriptClassId());
    if (cls == nullptr) return nullptr;
    std::u16string key(name);
    bool standsAlone = false;
    VxScriptValue* found = cls->Lookup(unit, key.c_str(), true, &standsAlone);
    if (found == nullptr || (standsAlone && !IsStoredVariable(found))) return nullptr;
    return found;
}

// The stored text converted to the type of the property's current value.
void ConvertText(std::u16string_view text, int32_t type, VxScriptValue& out) {
    switch (type) {
    case kVxInt: {
        int32_t n = 0;
        ParseIntValue(text, n);
        out.type = kVxInt;
        out.payload.i = n;
        break;
    }
    case kVxDouble: {
        double d = 0;
        ParseNumber(text, d);
        out.type = kVxDouble;
        out.payload.d = d;
        break;
    }
    case kVxBool:
        out.type = kVxBool;
        out.payload.b = EqualNoCase(text, u"true");
        break;
    default:
        out.type = kVxString;
        out.payload.s = VxAllocString(text);
        out.owned = 1;
        break;
    }
}

void AddStoredVariable(VxOwnedList& table, std::u16string_view name, std::u16string_view text) {
    std::u16string key(name);
    table.Add(new VxScriptValue(key.c_str(), VxAllocString(text), kVxString, true, false, true));
}

}  // namespace

VxScriptHooks& ScriptHooks() {
    static VxScriptHooks hooks;
    return hooks;
}

int RunUnitEvent(VxUnit* unit, std::u16string_view event) {
    auto fn = ScriptHooks().runEvent;
    // A document fetched from the network shows its units but never runs their scripts.
    if (fn == nullptr || unit == nullptr || HandlerHeldBack(unit, event)) return 0;
    return fn(unit, event);
}

int RunUnitEventWith(VxUnit* unit, std::u16string_view event, VxEventArgs& args) {
    auto fn = ScriptHooks().runEventWith;
    if (fn == nullptr || unit == nullptr || HandlerHeldBack(unit, event)) return -1;
    return fn(unit, event, args);
}

bool UnitHasHandler(const VxUnit* unit, std::u16string_view name) {
    auto fn = ScriptHooks().hasHandler;
    if (unit != nullptr && HandlerHeldBack(unit, name)) return false;
    return fn ? fn(unit, name) : false;
}

int VxReadUnitScript(VxUnit& unit, std::u16string_view text, bool decode) {
    int rc = unit.SetProgram(text, decode);
    if (rc == kErrUnitBusy) return rc;
    if (rc != 0) {
        std::u16string message(ErrorText(rc));
        message += u"\r\n";
        message += unit.Name();
        ReportError(unit.Document(), message);
    }
    return 0;
}

bool VxUnitScriptsBlocked(const VxUnit* unit) { return unit != nullptr && HeldBack(unit->Document()); }

int32_t VxUnit::ScriptClassId() const { return 0; }

int VxUnit::HasProperty(std::u16string_view name, bool& result) const {
    auto fn = ScriptHooks().hasMember;
    result = fn ? fn(this, name) : false;
    return 0;
}

int VxUnit::SaveToBuffer(std::u16string& result) {
    // The unit as document text: one element named by its type, with its script.
    VxXmlNode node(type_.empty() ? std::u16string_view(ClassName()) : std::u16string_view(type_));
    WriteXml(node);
    VxStringBuffer buffer(10240);
    node.Write(buffer);
    result = buffer.Detach();
    return 0;
}

void VxUnit::FreeScriptTables() {
    // Label texts are units the table points to without owning them; they belong to this
    // unit and go with its table (a reload or copy reads them again), as they go with it
    // when it is destroyed.
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count(); ++i) {
        VxScriptValue* v = memberTable_->At(i);
        bool unitObject = v->type >= kVxObjectBase + kVxClassText && v->type <= kVxObjectBase + kVxClassSheet;
        if (v->owned || !unitObject || v->payload.obj == nullptr) continue;
        auto* label = static_cast<VxUnit*>(v->payload.obj);
        if (label->LabelOwner() != this) continue;
        v->Forget();
        delete label;
    }
    delete memberTable_;
    memberTable_ = nullptr;
    delete propertyStore_;
    propertyStore_ = nullptr;
}

VxOwnedList* VxUnit::EnsureMemberTable() {
    if (memberTable_ == nullptr) memberTable_ = new VxOwnedList(1, true);
    return memberTable_;
}

VxScriptValue* VxUnit::FindMember(std::u16string_view name) const {
    if (memberTable_ == nullptr || name.empty()) return nullptr;
    std::u16string key(name);
    return memberTable_->FindValue(key.c_str());
}

// --- script text ---------------------------------------------------------------------

std::u16string VxUnit::GetProgram(bool wrapped) const {
    if (memberTable_ == nullptr) return {};
    VxStringBuffer text(8192);
    if (wrapped) text.Append(u"<!--\r\n");
    for (int i = 0; i < memberTable_->Count(); ++i) {
        const VxScriptValue* m = memberTable_->At(i);
        std::u16string_view name = VxStringView(m->Name());
        if (IsStoredVariable(m) || name.empty()) continue;
        if (VxPublishedScriptOnly::Active()) {
            const VxScriptFunction* published = ScriptedFunction(m);
            if (published == nullptr || published->scope != 2 || VxStringView(published->body).empty()) continue;
        }
        if (VxScriptFunction* fn = ScriptedFunction(m)) {
            char16_t scope[kVxScopeTextSize];
            fn->GetScopeText(scope);
            text.Append(scope);
            text.Append(u" function ");
            text.Append(name);
            text.Append(u"(");
            bool first = true;
            for (const char16_t* p = fn->params; p != nullptr && *p; p += std::char_traits<char16_t>::length(p) + 1) {
                if (!first) text.Append(u",");
                text.Append(p);
                first = false;
            }
            text.Append(u")\r\n");
            std::u16string_view body = VxStringView(fn->body);
            if (!body.empty()) {
                text.Append(body);
                text.Append(u"\r\n");
            }
            text.Append(u"end function\r\n");
        } else if (m->type == kVxProperty && m->payload.prop != nullptr) {
            const VxScriptProperty* p = m->payload.prop;
            text.Append(u"property ");
            text.Append(name);
            auto field = [&text](const char16_t* word, const char16_t* value) {
                if (value == nullptr || *value == 0) return;
                text.Append(word);
                text.Append(value);
            };
            field(u" read ", p->getterName);
            field(u" write ", p->setterName);
            field(u" name ", p->displayName);
            field(u" editor ", p->editor);
            if (!p->visible) text.Append(u" visible false ");
            text.Append(u"\r\n");
        }
    }
    if (wrapped) text.Append(u"-->\r\n");
    return text.Detach();
}

namespace {

// What a script text declares, member by member in the order of the text, and how its
// reading ended: the members before a fault are applied, then the fault is answered.
struct ProgramMember {
    bool property = false;
    std::u16string name;
    // A function: its scope (0 private, 1 public, 2 published), its parameter names each
    // ended by a zero, its body.
    int32_t scope = 0;
    std::u16string params;
    std::u16string body;
    // A property: the texts of its declaration (empty for a word the line does not give).
    std::u16string getter, setter, displayName, editor;
    bool visible = true;
};

struct ProgramPlan {
    std::vector<ProgramMember> members;
    int rc = 0;
};

// property-line -> "property" name {("read"|"write"|"name"|"editor"|"visible") value}
int ParsePropertyLine(std::u16string_view line, ProgramMember& member) {
    size_t pos = 0;
    member.name = std::u16string(LineWord(line, pos));
    if (member.name.empty()) return kErrPropertySyntax;
    for (;;) {
        std::u16string_view key = LineWord(line, pos);
        if (key.empty()) return 0;
        std::u16string_view value = LineWord(line, pos);
        bool known = EqualNoCase(key, u"read") || EqualNoCase(key, u"write") || EqualNoCase(key, u"name") ||
                     EqualNoCase(key, u"editor") || EqualNoCase(key, u"visible");
        if (!known) continue;  // words the reader does not know are passed over
        if (value.empty()) return kErrPropertySyntax;
        if (EqualNoCase(key, u"read")) member.getter = value;
        else if (EqualNoCase(key, u"write")) member.setter = value;
        else if (EqualNoCase(key, u"name")) member.displayName = value;
        else if (EqualNoCase(key, u"editor")) member.editor = value;
        else member.visible = !(value[0] == u'F' || value[0] == u'f');
    }
}

// program   -> {line-break} ["<!--"] {member} ["-->"]
// member    -> property-line | function
// function  -> scope "function" name "(" [param {"," param}] ")" line-break body "end function"
void ParseProgram(std::u16string_view text, bool decode, ProgramPlan& plan) {
    size_t pos = 0;
    auto skipBreaks = [&] {
        while (pos < text.size() && (IsBreak(text[pos]) || IsSpace(text[pos]) || text[pos] == 0)) ++pos;
    };
    skipBreaks();
    if (text.substr(pos, 4) == u"<!--") {
        pos += 4;  // the comment wrapper: the text inside is plain
    } else if (decode) {
        // Text without the wrapper is XML-escaped as a whole (headers and property lines
        // too, which is how it is written); decoded once, it reads as plain text.
        ParseProgram(VxXmlUnescape(text.substr(pos)), false, plan);
        return;
    }
    auto fault = [&plan](int rc) { plan.rc = rc; };
    while (true) {
        skipBreaks();
        if (pos >= text.size()) break;
        std::u16string_view word = LineWord(text, pos);
        if (word.substr(0, 3) == u"-->") break;
        if (EqualNoCase(word, u"property")) {
            size_t end = LineEnd(text, pos);
            ProgramMember member;
            member.property = true;
            int rc = ParsePropertyLine(text.substr(pos, end - pos), member);
            pos = end;
            if (rc != 0) return fault(rc);
            plan.members.push_back(std::move(member));
            continue;
        }
        std::u16string_view keyword = LineWord(text, pos);
        if (!EqualNoCase(keyword, u"function")) return fault(kErrFunctionSyntax);
        size_t open = text.find(u'(', pos);
        size_t lineEnd = LineEnd(text, pos);
        if (open == std::u16string_view::npos || open > lineEnd) return fault(kErrFunctionSyntax);
        size_t close = text.find(u')', open);
        if (close == std::u16string_view::npos || close > lineEnd) return fault(kErrFunctionSyntax);
        std::u16string_view name = Trim(text.substr(pos, open - pos));
        if (name.empty()) return fault(kErrFunctionSyntax);
        int32_t scope = -1;
        if (EqualNoCase(word, u"private")) scope = 0;
        else if (EqualNoCase(word, u"public")) scope = 1;
        else if (EqualNoCase(word, u"published")) scope = 2;
        if (scope < 0) return fault(kErrCannotReadFile);
        ProgramMember member;
        member.name = name;
        member.scope = scope;
        // Parameter names, each ended by a zero, the list ended by an empty name.
        std::u16string_view list = text.substr(open + 1, close - open - 1);
        for (size_t start = 0; start <= list.size();) {
            size_t comma = list.find(u',', start);
            if (comma == std::u16string_view::npos) comma = list.size();
            std::u16string_view param = Trim(list.substr(start, comma - start));
            if (!param.empty()) {
                member.params += param;
                member.params += u'\0';
            }
            start = comma + 1;
        }
        // The body starts on the line after the header.
        size_t bodyStart = lineEnd;
        if (bodyStart < text.size() && text[bodyStart] == u'\r') ++bodyStart;
        if (bodyStart < text.size() && text[bodyStart] == u'\n') ++bodyStart;
        size_t after = 0;
        size_t bodyEnd = FindEndFunction(text, bodyStart, after);
        if (bodyEnd == std::u16string_view::npos) return fault(kErrFunctionSyntax);
        std::u16string_view body = text.substr(bodyStart, bodyEnd - bodyStart);
        if (body.size() >= 2 && body.substr(body.size() - 2) == u"\r\n") body.remove_suffix(2);
        else if (!body.empty() && IsBreak(body.back())) body.remove_suffix(1);
        member.body = body;
        pos = after;
        plan.members.push_back(std::move(member));
    }
}

// Units copied from one another carry the same script text, and a document holds many of
// them: the last texts read keep what they declare, so that the same text is read once.
// A text is found by its whole content (and whether it is to be decoded), so a changed
// text is always read anew.
class ProgramPlans {
public:
    const ProgramPlan& Of(std::u16string_view text, bool decode) {
        for (Entry& e : entries_)
            if (e.kept && e.decode == decode && e.text.size() == text.size() &&
                (text.empty() || std::memcmp(e.text.data(), text.data(), text.size() * sizeof(char16_t)) == 0))
                return e.plan;
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        e.plan = ProgramPlan{};
        ParseProgram(text, decode, e.plan);
        // A text too long to keep beside the unit's own copy is read, answered and forgotten.
        e.kept = text.size() <= kMaxKeptText;
        e.text = e.kept ? text : std::u16string_view();
        e.decode = decode;
        return e.plan;
    }

private:
    static constexpr size_t kEntries = 4;
    static constexpr size_t kMaxKeptText = 16384;
    struct Entry {
        bool kept = false;
        bool decode = false;
        std::u16string text;
        ProgramPlan plan;
    };
    Entry entries_[kEntries];
    size_t next_ = 0;
};

}  // namespace

int VxUnit::SetProgram(std::u16string_view text, bool decode) {
    if (IsBusy()) return kErrUnitBusy;
    thread_local ProgramPlans plans;
    const ProgramPlan& plan = plans.Of(text, decode);
    for (const ProgramMember& m : plan.members) {
        VxOwnedList* table = EnsureMemberTable();
        if (m.property) {
            auto* record = new VxScriptProperty();
            auto copy = [](const std::u16string& value) { return value.empty() ? nullptr : VxAllocString(value); };
            record->getterName = copy(m.getter);
            record->setterName = copy(m.setter);
            record->displayName = copy(m.displayName);
            record->editor = copy(m.editor);
            record->visible = m.visible;
            // The declaration replaces a property of the same name.
            int old = table->Find(m.name.c_str());
            if (old >= 0 && table->At(old)->type == kVxProperty) table->Delete(old);
            table->Add(new VxScriptValue(m.name.c_str(), record, kVxProperty, true));
            continue;
        }
        auto* fn = new VxScriptFunction();
        fn->owner = this;
        fn->scope = m.scope;
        fn->params = m.params.empty() ? nullptr : VxAllocString(std::u16string_view(m.params));
        fn->body = m.body.empty() ? nullptr : VxAllocString(m.body);
        // A function of the same name is replaced; so is a stored variable of that name.
        int old = table->Find(m.name.c_str());
        if (old >= 0 && (table->At(old)->type == kVxFunction || IsStoredVariable(table->At(old)))) table->Delete(old);
        table->Add(new VxScriptValue(m.name.c_str(), fn, kVxFunction, true, true));
    }
    return plan.rc;
}

// --- loading -------------------------------------------------------------------------

void VxUnit::Loaded() {
    // Properties find their getter and setter members by name.
    for (int i = 0; memberTable_ != nullptr && i < memberTable_->Count(); ++i) {
        VxScriptValue* m = memberTable_->At(i);
        if (m->type != kVxProperty || m->payload.prop == nullptr) continue;
        VxScriptProperty* p = m->payload.prop;
        p->getter = p->getterName ? FindMember(VxStringView(p->getterName)) : nullptr;
        p->setter = p->setterName ? FindMember(VxStringView(p->setterName)) : nullptr;
    }
    // Stored values are applied once the unit belongs to a document, whose version says how
    // they were written; a unit read on its own keeps them in the store.
    if (propertyStore_ != nullptr && document_ != nullptr) {
        const bool design = document_->IsDesign();
        const bool expressions = document_->Version() <= kVxVersionExpressionValues && !HeldBack(document_);
        for (int i = 0; i < propertyStore_->Count();) {
            VxScriptValue* stored = propertyStore_->At(i);
            std::u16string name(VxStringView(stored->Name()));
            if (name == kSavedLink) {
                ++i;
                continue;
            }
            std::u16string text = stored->Text();
            VxScriptValue* member = LookupMember(this, name);
            bool property = member != nullptr && member->type == kVxProperty;
            if (property && parent_ == nullptr && design) {
                // A sheet's own properties are not restored while it is edited; the value
                // stays in the store and is written back as it was.
                ++i;
                continue;
            }
            if (expressions) {
                // Older files: the value is an expression relative to the unit; one that
                // does not evaluate is kept as text rather than lost.
                if (VxScriptValue* value = GetPropertyValue(text)) {
                    SetPropertyValue(name, *value);
                    VxScriptValue::Delete(value);
                } else {
                    VxScriptValue plain;
                    ConvertText(text, kVxString, plain);
                    SetPropertyValue(name, plain);
                }
            } else if (property) {
                VxScriptValue* current = GetPropertyValue(name);
                if (current == nullptr) {
                    // Not readable now (its getter fails, or the document's scripts do not
                    // run): the value is kept to be written back, not lost.
                    ++i;
                    continue;
                }
                VxScriptValue value;
                ConvertText(text, current->type, value);
                VxScriptValue::Delete(current);
                SetPropertyValue(name, value);
            } else if (member == nullptr || IsStoredVariable(member)) {
                VxOwnedList* table = EnsureMemberTable();
                if (member != nullptr) {
                    int old = table->Find(name.c_str());
                    if (old >= 0) table->Delete(old);
                }
                AddStoredVariable(*table, name, text);
            }
            // Values named like a function or another member are dropped.
            propertyStore_->Delete(i);
        }
        if (propertyStore_->Count() == 0) {
            delete propertyStore_;
            propertyStore_ = nullptr;
        }
    }
    InvalidateBoundsCache();
}

// --- property values -----------------------------------------------------------------

VxScriptValue* VxUnit::GetPropertyValue(std::u16string_view path) {
    if (path.empty()) return nullptr;
    // A stored variable is its own text; no interpreter is needed to read it.
    if (VxScriptValue* own = FindMember(path); own != nullptr && IsStoredVariable(own)) {
        auto* copy = new VxScriptValue();
        copy->Assign(*own);
        return copy;
    }
    VxScriptTable locals;
    VxScriptValue result;
    std::u16string fileName = document_ != nullptr ? document_->FileName() : std::u16string();
    VxScriptEngine engine(document_, fileName.c_str(), this, nullptr);
    if (engine.Evaluate(path, this, &locals, &result) != 0) return nullptr;
    auto* copy = new VxScriptValue();
    copy->Assign(result);
    return copy;
}

void VxUnit::SetPropertyValue(std::u16string_view name, VxScriptValue& value) {
    VxScriptValue* member = LookupMember(this, name);
    if (member != nullptr && member->type == kVxProperty) {
        VxScriptProperty* p = member->payload.prop;
        VxScriptValue* setter = p != nullptr ? p->setter : nullptr;
        if (setter != nullptr && setter->type == kVxFunction) {
            // A scripted setter of a fetched document is refused by the interpreter.
            SetBusy(true);
            std::u16string fileName = document_ != nullptr ? document_->FileName() : std::u16string();
            VxScriptEngine engine(document_, fileName.c_str(), this, nullptr);
            engine.CallSetter(setter, this, &value);
            SetBusy(false);
        } else if (setter != nullptr) {
            VxScriptValue copy;
            copy.Assign(value);
            setter->Assign(copy);
        }
    } else if (member != nullptr && IsStoredVariable(member)) {
        std::u16string text = value.Text();
        VxFreeString(member->payload.s);
        member->payload.s = VxAllocString(std::u16string_view(text));
        member->owned = 1;
    } else if (member == nullptr) {
        AddStoredVariable(*EnsureMemberTable(), name, value.Text());
    }
    MarkModified();
}

// The values WritePropertyValues and WritePropertyValuesBinary write, by name: every stored
// variable, and the properties with a resolved getter and setter on a unit inside a sheet
// or outside design mode.
template <typename Write>
void VisitPropertyValues(const VxUnit& unit, const VxOwnedList* table, const VxOwnedList* store, Write write) {
    std::vector<std::u16string_view> written;
    auto emit = [&](std::u16string_view name, std::u16string_view text) {
        written.push_back(name);
        write(name, text);
    };
    // Stored values not applied when the unit was loaded go back as they came.
    auto emitStore = [&] {
        for (int i = 0; store != nullptr && i < store->Count(); ++i) {
            std::u16string_view name = VxStringView(store->At(i)->Name());
            if (name.empty() || name == kSavedLink) continue;
            bool done = false;
            for (std::u16string_view w : written) done = done || EqualNoCase(w, name);
            if (!done) write(name, VxStringView(store->At(i)->payload.s));
        }
    };
    if (table == nullptr) return emitStore();
    const VxDocument* document = unit.Document();
    const bool design = document == nullptr || document->IsDesign();
    for (int i = 0; i < table->Count(); ++i) {
        const VxScriptValue* m = table->At(i);
        std::u16string_view name = VxStringView(m->Name());
        if (name.empty()) continue;
        if (IsStoredVariable(m)) {
            emit(name, VxStringView(m->payload.s));
        } else if (m->type == kVxProperty && m->payload.prop && m->payload.prop->getter && m->payload.prop->setter &&
                   (unit.Parent() != nullptr || !design)) {
            if (VxScriptValue* value = const_cast<VxUnit&>(unit).GetPropertyValue(name)) {
                emit(name, value->Text());
                VxScriptValue::Delete(value);
            }
        }
    }
    emitStore();
}

void VxUnit::WritePropertyValues(VxXmlNode& node) const {
    VisitPropertyValues(*this, memberTable_, propertyStore_, [&node](std::u16string_view name, std::u16string_view text) {
        if (!IsAttributeName(name)) return;
        // An attribute the unit already wrote wins; a second one would replace it on reading.
        for (int a = 0; a < node.AttributeCount(); ++a)
            if (EqualNoCase(node.Attribute(a)->Name(), name)) return;
        node.AddStringAttr(name, VxXmlEscape(text));
    });
}

void VxUnit::WritePropertyValuesBinary(VxStringBuffer& buffer) const {
    VisitPropertyValues(*this, memberTable_, propertyStore_, [&buffer](std::u16string_view name, std::u16string_view text) {
        buffer.AppendWord(kTagPropertyValue);
        buffer.AppendInt(static_cast<int32_t>(name.size()));
        buffer.Append(name);
        buffer.AppendInt(static_cast<int32_t>(text.size()));
        buffer.Append(text);
    });
}

}  // namespace vx
