// The property list an inspector shows for a unit or for the selected units together: the
// stored variables and the script properties that all of them share, one line each.
#include <string>
#include <vector>

#include "engine/model/vx_element.h"
#include "engine/model/vx_group.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"

namespace vx {
namespace {

const VxScriptValue* Member(const VxUnit* unit, const char16_t* name) {
    return unit->MemberTable() ? unit->MemberTable()->FindValue(name) : nullptr;
}

bool IsStoredVariable(const VxScriptValue* v) {
    return v != nullptr && v->stringOnly && v->type >= kVxInt && v->type <= kVxString;
}

bool SameText(const char16_t* a, const char16_t* b) {
    return EqualNoCase(a ? std::u16string_view(a) : std::u16string_view(),
                                  b ? std::u16string_view(b) : std::u16string_view());
}

// One line: '<name>','<type or editor>','<display name>',<read-only>.
std::u16string Line(const char16_t* name, std::u16string_view kind, std::u16string_view display, bool readOnly) {
    std::u16string line = u"'";
    line += name;
    line += u"','";
    line += kind;
    line += u"','";
    line += display;
    line += readOnly ? u"',true" : u"',false";
    return line;
}

}  // namespace

std::u16string VxBuildPropertyList(VxUnit* unit) {
    if (unit == nullptr) return {};
    // The units: the unit itself, or a selection's members (its sheet when it has none).
    std::vector<VxUnit*> units;
    if (unit->ClassId() != 0) units.push_back(unit);
    else if (const auto* group = static_cast<const VxGroup*>(unit); !group->Members().empty())
        units = group->Members();
    else if (unit->Parent() != nullptr)
        units.push_back(unit->Parent());
    if (units.empty() || units[0]->MemberTable() == nullptr) return {};
    const VxOwnedList& first = *units[0]->MemberTable();
    std::vector<std::u16string> lines;
    // Stored variables that every unit has; their type when all agree.
    for (int i = 0; i < first.Count(); ++i) {
        const VxScriptValue* v = first.At(i);
        if (!IsStoredVariable(v) || v->name == nullptr) continue;
        bool everywhere = true, sameType = true;
        for (const VxUnit* u : units) {
            const VxScriptValue* other = Member(u, v->name);
            everywhere = everywhere && IsStoredVariable(other);
            sameType = sameType && other != nullptr && other->type == v->type;
        }
        if (!everywhere) continue;
        const char16_t* kind = !sameType ? u"" : v->type == kVxInt ? u"int" : v->type == kVxDouble ? u"double"
                                            : v->type == kVxBool  ? u"bool" : u"";
        lines.push_back(Line(v->name, kind, u"", false));
    }
    // Script properties: only of elements (the last one placed on a sheet or element).
    bool elements = units.back()->Parent() != nullptr;
    for (const VxUnit* u : units) elements = elements && u->ClassId() == kClassElement;
    for (int i = 0; elements && i < first.Count(); ++i) {
        const VxScriptValue* v = first.At(i);
        if (v->type != kVxProperty || v->payload.prop == nullptr || v->name == nullptr) continue;
        const VxScriptProperty& p = *v->payload.prop;
        bool listed = true, sameEditor = true, sameDisplay = true, writable = true;
        for (const VxUnit* u : units) {
            const VxScriptValue* other = Member(u, v->name);
            const VxScriptProperty* q = other && other->type == kVxProperty ? other->payload.prop : nullptr;
            if (q == nullptr || !q->visible || q->getter == nullptr) {
                listed = false;
                break;
            }
            sameEditor = sameEditor && SameText(p.editor, q->editor);
            sameDisplay = sameDisplay && SameText(p.displayName, q->displayName);
            writable = writable && q->setterName != nullptr && q->setter != nullptr;
        }
        if (!listed) continue;
        lines.push_back(Line(v->name, sameEditor && p.editor ? p.editor : u"",
                             sameDisplay && p.displayName ? p.displayName : u"", !writable));
    }
    std::u16string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) text += u"\r\n";
        text += lines[i];
    }
    return text;
}

}  // namespace vx
