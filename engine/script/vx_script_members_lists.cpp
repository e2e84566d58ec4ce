// Members of list objects (Count, Text, Add, Insert, ...) and of the SystemParams object.
#include <algorithm>
#include <string>
#include <type_traits>

#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

constexpr int32_t kErrIndex = -1111;
constexpr int32_t kErrRange = -1113;

// --- lists -----------------------------------------------------------------------------
VxScriptValue* CopyOf(VxScriptValue* value) {
    auto* copy = new VxScriptValue();
    copy->Assign(*value);
    return copy;
}

void DeleteAll(VxScriptList* list) {
    for (VxScriptValue* v : list->items) VxScriptValue::Delete(v);
    list->items.clear();
}

std::u16string JoinedText(VxScriptList* list) {
    std::u16string out;
    if (!list) return out;
    for (std::size_t i = 0; i < list->items.size(); ++i) {
        if (i) out += u"\r\n";
        char16_t buffer[kVxValueTextBuffer];
        out += std::u16string_view(list->items[i]->ToString(buffer));
    }
    return out;
}

void AppendString(VxScriptList* list, std::u16string_view line) {
    char16_t* s = VxAllocString(line);
    list->items.push_back(new VxScriptValue(nullptr, s, kVxString, true));
}

// Cuts text into lines at CR, LF or CR LF; trailingEmpty adds an empty line after a final break.
void LoadLines(VxScriptList* list, const char16_t* text, bool trailingEmpty) {
    DeleteAll(list);
    std::u16string_view t = VxStringView(text);
    std::size_t pos = 0;
    bool endedByBreak = false;
    while (pos < t.size()) {
        std::size_t end = t.find_first_of(u"\r\n", pos);
        if (end == std::u16string_view::npos) end = t.size();
        AppendString(list, t.substr(pos, end - pos));
        pos = end;
        endedByBreak = false;
        if (pos < t.size() && t[pos] == u'\r') ++pos, endedByBreak = true;
        if (pos < t.size() && t[pos] == u'\n') ++pos, endedByBreak = true;
    }
    if (trailingEmpty && endedByBreak) AppendString(list, u"");
}

int32_t ListCount(VxScriptClass*, VxScriptList* list) { return list ? static_cast<int32_t>(list->items.size()) : 0; }
char16_t* ListText(VxScriptClass*, VxScriptList* list) {
    g_vxResultOwned = true;
    return VxAllocString(JoinedText(list));
}
void SetListText(VxScriptClass*, VxScriptList* list, const char16_t* text) {
    if (list) LoadLines(list, text, false);
}
void ListLoadFromBuffer(VxScriptClass*, VxScriptList* list, const char16_t* text) {
    if (list) LoadLines(list, text, true);
}
void ListAdd(VxScriptClass*, VxScriptList* list, VxScriptValue* value) {
    if (!list) return;
    if (static_cast<int>(list->items.size()) >= kVxMaxListSize) {
        g_vxCallError = kErrIndex;
        return;
    }
    list->items.push_back(CopyOf(value));
}
void ListInsert(VxScriptClass*, VxScriptList* list, int32_t index, VxScriptValue* value) {
    if (!list || index < 0 || index > static_cast<int32_t>(list->items.size()) ||
        static_cast<int>(list->items.size()) >= kVxMaxListSize) {
        g_vxCallError = kErrIndex;
        return;
    }
    list->items.insert(list->items.begin() + index, CopyOf(value));
}
void ListDelete(VxScriptClass*, VxScriptList* list, int32_t index) {
    if (!list || index < 0 || index >= static_cast<int32_t>(list->items.size())) {
        g_vxCallError = kErrIndex;
        return;
    }
    VxScriptValue::Delete(list->items[index]);
    list->items.erase(list->items.begin() + index);
}
void ListClear(VxScriptClass*, VxScriptList* list) {
    if (list) DeleteAll(list);
}

class ListClass : public VxScriptClass {
public:
    ListClass() : VxScriptClass(kVxClassList) {
        VxAddScriptProperty(members_, u"Count", u'1', VxCallback(&ListCount), nullptr);
        VxAddScriptProperty(members_, u"Text", u'4', VxCallback(&ListText), VxCallback(&SetListText));
        const char16_t any[] = {u'6', kVxAnySignature, 0};
        const char16_t indexAny[] = {u'6', u'1', kVxAnySignature, 0};
        VxAddScriptMethod(members_, u"Add", any, u'0', VxCallback(&ListAdd));
        VxAddScriptMethod(members_, u"Insert", indexAny, u'0', VxCallback(&ListInsert));
        VxAddScriptMethod(members_, u"Delete", u"61", u'0', VxCallback(&ListDelete));
        VxAddScriptMethod(members_, u"Clear", u"6", u'0', VxCallback(&ListClear));
        VxAddScriptMethod(members_, u"SaveToBuffer", u"6", u'4', VxCallback(&ListText));
        VxAddScriptMethod(members_, u"LoadFromBuffer", u"64", u'0', VxCallback(&ListLoadFromBuffer));
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    void FreeObject(void* object) override { delete static_cast<VxScriptList*>(object); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    VxScriptTable members_;
};

// --- SystemParams ------------------------------------------------------------------------
// How a setter treats the value it is given.
enum Rule { kAny, kBool, kZeroOrOne, kLow4, kLow8, kNonNegative, kUndoSize };

template <auto Field>
int32_t GetInt(VxScriptClass*, void*) {
    return static_cast<int32_t>(VxScriptSettingsInUse().*Field);
}
template <auto Field, Rule R>
void SetInt(VxScriptClass*, void*, int32_t v) {
    auto& field = VxScriptSettingsInUse().*Field;
    using T = std::remove_reference_t<decltype(field)>;
    switch (R) {
    case kAny: field = static_cast<T>(v); break;
    case kBool: field = static_cast<T>(v != 0); break;
    case kZeroOrOne: if (v == 0 || v == 1) field = static_cast<T>(v); break;
    case kLow4: field = static_cast<T>(v & 0x0F); break;
    case kLow8: field = static_cast<T>(v & 0xFF); break;
    case kNonNegative: if (v >= 0) field = static_cast<T>(v); break;
    case kUndoSize: break;
    }
}
template <auto Field>
double GetDouble(VxScriptClass*, void*) {
    return VxScriptSettingsInUse().*Field;
}
template <auto Field>
void SetPositive(VxScriptClass*, void*, double v) {
    if (v > 0) VxScriptSettingsInUse().*Field = v;
}

// The fields that the model's record holds are read from and written to that record.
int32_t GetShowGrid(VxScriptClass*, void*) { return SystemParams().showGrid; }
void SetShowGrid(VxScriptClass*, void*, int32_t v) { SystemParams().showGrid = v != 0; }
int32_t GetShowInVisible(VxScriptClass*, void*) { return SystemParams().showInVisible; }
void SetShowInVisible(VxScriptClass*, void*, int32_t v) { SystemParams().showInVisible = v != 0; }
int32_t GetShowRotateHandle(VxScriptClass*, void*) { return SystemParams().showRotateHandle; }
void SetShowRotateHandle(VxScriptClass*, void*, int32_t v) { SystemParams().showRotateHandle = v != 0; }
int32_t GetUndoBufferSize(VxScriptClass*, void*) { return SystemParams().undoBufferSize; }
void SetUndoBufferSize(VxScriptClass*, void*, int32_t v) { SystemParams().SetUndoBufferSize(v); }
double GetZoomMin(VxScriptClass*, void*) { return SystemParams().zoomMin; }
void SetZoomMin(VxScriptClass*, void*, double v) {
    if (v > 0) SystemParams().zoomMin = v;
}

int32_t GetFontSize(VxScriptClass*, void*) { return VxScriptSettingsInUse().defaultFontSize; }
void SetFontSize(VxScriptClass*, void*, int32_t v) {
    if (v < 1 || v > 255) {
        g_vxCallError = kErrRange;
        return;
    }
    VxScriptSettingsInUse().defaultFontSize = static_cast<uint8_t>(v);
}
// Strings go out as new script strings: the interpreter reads their length prefix.
char16_t* OwnedCopy(const std::u16string& text) {
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(text));
}
char16_t* GetFontName(VxScriptClass*, void*) { return OwnedCopy(VxScriptSettingsInUse().defaultFontName); }
void SetFontName(VxScriptClass*, void*, const char16_t* name) {
    VxScriptSettings& s = VxScriptSettingsInUse();
    std::u16string_view wanted = VxStringView(name);
    for (std::size_t i = 0; i < s.fontNames.size(); ++i) {
        if (VxCompareNames(s.fontNames[i].c_str(), std::u16string(wanted).c_str()) == 0) {
            s.defaultFontName = s.fontNames[i];
            s.defaultFontIndex = static_cast<int16_t>(i);
            return;
        }
    }
}
char16_t* GetDefaultPath(VxScriptClass*, void*) { return OwnedCopy(VxScriptSettingsInUse().defaultPath); }
void SetDefaultPath(VxScriptClass*, void*, const char16_t* path) {
    VxScriptSettingsInUse().defaultPath = std::u16string(VxStringView(path));
}
void SetGraphDriver(VxScriptClass*, void*, int32_t v) {
    VxScriptSettings& s = VxScriptSettingsInUse();
    s.graphDriver = static_cast<int16_t>(v);
    // The drawing layer binds its second driver on 1 and unbinds it on 0, once each.
    if (v == 1 && !s.graphDriverBound) {
        s.graphDriverBound = true;
        ++s.graphDriverBinds;
    } else if (v == 0 && s.graphDriverBound) {
        s.graphDriverBound = false;
    }
}

class SystemParamsClass : public VxScriptClass {
public:
    SystemParamsClass() : VxScriptClass(kVxClassSystemParams) {
        using S = VxScriptSettings;
        Int<&S::defaultBackColor, kAny>(u"DefaultBackColor");
        Int<&S::defaultFrontColor, kAny>(u"DefaultFrontColor");
        Int<&S::defaultLineColor, kAny>(u"DefaultLineColor");
        Int<&S::defaultFontColor, kAny>(u"DefaultFontColor");
        VxAddScriptProperty(members_, u"ShowGrid", u'3', VxCallback(&GetShowGrid), VxCallback(&SetShowGrid));
        Int<&S::gridMode, kZeroOrOne>(u"GridMode");
        VxAddScriptProperty(members_, u"ShowInVisible", u'3', VxCallback(&GetShowInVisible), VxCallback(&SetShowInVisible));
        Int<&S::scrollBarMode, kZeroOrOne>(u"ScrollBarMode");
        Int<&S::selectionLineType, kLow4>(u"SelectionLineType");
        Int<&S::selectionLineColor, kAny>(u"SelectionLineColor");
        Int<&S::selectionPattern, kLow8>(u"SelectionPattern");
        Bool<&S::printColor>(u"PrintColor");
        Bool<&S::elementEmbed>(u"ElementEmbed");
        Bool<&S::centerLink>(u"CenterLink");
        Bool<&S::snap>(u"Snap");
        VxAddScriptProperty(members_, u"GraphDriver", u'1', VxCallback(&GetInt<&S::graphDriver>), VxCallback(&SetGraphDriver));
        VxAddScriptProperty(members_, u"UndoBufferSize", u'1', VxCallback(&GetUndoBufferSize), VxCallback(&SetUndoBufferSize));
        VxAddScriptProperty(members_, u"ShowRotateHandle", u'3', VxCallback(&GetShowRotateHandle), VxCallback(&SetShowRotateHandle));
        Bool<&S::ctrlDup>(u"CtrlDup");
        Int<&S::selectionTool, kAny>(u"SelectionTool");
        Int<&S::showHintDelay, kNonNegative>(u"ShowHintDelay");
        Int<&S::hideHintDelay, kAny>(u"HideHintDelay");
        VxAddScriptProperty(members_, u"DefaultPath", u'4', VxCallback(&GetDefaultPath), VxCallback(&SetDefaultPath));
        VxAddScriptProperty(members_, u"DefaultFontName", u'4', VxCallback(&GetFontName), VxCallback(&SetFontName));
        VxAddScriptProperty(members_, u"DefaultFontSize", u'1', VxCallback(&GetFontSize), VxCallback(&SetFontSize));
        VxAddScriptProperty(members_, u"ZoomMin", u'2', VxCallback(&GetZoomMin), VxCallback(&SetZoomMin));
        VxAddScriptProperty(members_, u"ZoomMax", u'2', VxCallback(&GetDouble<&S::zoomMax>), VxCallback(&SetPositive<&S::zoomMax>));
        Bool<&S::mouseHover>(u"MouseHover");
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    void FreeObject(void*) override {}  // the record is static
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    template <auto Field, Rule R>
    void Int(const char16_t* name) {
        VxAddScriptProperty(members_, name, u'1', VxCallback(&GetInt<Field>), VxCallback(&SetInt<Field, R>));
    }
    template <auto Field>
    void Bool(const char16_t* name) {
        VxAddScriptProperty(members_, name, u'3', VxCallback(&GetInt<Field>), VxCallback(&SetInt<Field, kBool>));
    }
    VxScriptTable members_{40};
};

}  // namespace

VxScriptSettings& VxScriptSettingsInUse() {
    static VxScriptSettings settings;
    return settings;
}

void VxRegisterListAndSettingsClasses() {
    static ListClass list;
    static SystemParamsClass params;
    VxRegisterScriptClass(&list);
    VxRegisterScriptClass(&params);
}

}  // namespace vx
