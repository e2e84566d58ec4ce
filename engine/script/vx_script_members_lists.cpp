// Members of list objects (Count, Text, Add, Insert, files, ...) and of the SystemParams
// object.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>


#include "common/file_io.h"
#include "common/gbk.h"
#include "engine/control/vx_errors.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_system_params.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

// --- lists -----------------------------------------------------------------------------
// A new element of list holding a copy of value.
VxScriptValue* CopyOf(VxScriptValue* value, const VxScriptList* list) {
    auto* copy = new VxScriptValue();
    copy->Assign(*value);
    VxElementOfItself(*copy, list);
    return copy;
}

// Elements taken out of a list go through VxScriptKept: the running statement may still
// read them.
void DeleteAll(VxScriptList* list) {
    VxScriptKept& kept = VxScriptKeptRecords();
    for (VxScriptValue* v : list->items) kept.Discard(v);
    list->items.clear();
}

// The values' texts joined by CR LF; false when that is longer than a string may be.
bool JoinedText(VxScriptList* list, std::u16string& out) {
    out.clear();
    for (std::size_t i = 0; list && i < list->items.size(); ++i) {
        if (i) out += u"\r\n";
        char16_t buffer[kVxValueTextBuffer];
        const std::u16string_view text(list->items[i]->ToString(buffer));
        if (text.size() > kVxMaxStringLength - std::min(out.size(), kVxMaxStringLength)) return false;
        out += text;
    }
    return true;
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
    std::u16string text;
    if (!JoinedText(list, text)) {
        g_vxCallError = kErrMathOverflow;
        return nullptr;
    }
    g_vxResultOwned = true;
    return VxAllocString(text);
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
        g_vxCallError = kErrIndexOutOfRange;
        return;
    }
    list->items.push_back(CopyOf(value, list));
}
void ListInsert(VxScriptClass*, VxScriptList* list, int32_t index, VxScriptValue* value) {
    if (!list || index < 0 || index > static_cast<int32_t>(list->items.size()) ||
        static_cast<int>(list->items.size()) >= kVxMaxListSize) {
        g_vxCallError = kErrIndexOutOfRange;
        return;
    }
    list->items.insert(list->items.begin() + index, CopyOf(value, list));
}
void ListDelete(VxScriptClass*, VxScriptList* list, int32_t index) {
    if (!list || index < 0 || index >= static_cast<int32_t>(list->items.size())) {
        g_vxCallError = kErrIndexOutOfRange;
        return;
    }
    VxScriptKeptRecords().Discard(list->items[index]);
    list->items.erase(list->items.begin() + index);
}
void ListClear(VxScriptClass*, VxScriptList* list) {
    if (list) DeleteAll(list);
}

// Script file names are confined to the running script's own (document) folder, the
// engine's folder and the folders the host trusts; a name that leads elsewhere, through
// ".." or a link, opens nothing.
std::string FileSystemName(const char16_t* name) {
    std::u16string resolved = ResolveScriptFile(VxRunningScriptFile(), VxStringView(name));
    return resolved.empty() ? std::string() : kv::Utf16ToUtf8(resolved);
}
// Reads the file as 8-bit text in the system code page; each line (up to a NUL) becomes a
// string. A file that cannot be opened leaves the list as it was.
void ListLoadFromFile(VxScriptClass*, VxScriptList* list, const char16_t* name) {
    std::string path = FileSystemName(name);
    if (!list || path.empty()) return;
    std::string bytes;
    if (!kv::ReadWholeFile(path, bytes, kVxMaxListFile)) return;
    std::size_t nul = bytes.find('\0');
    if (nul != std::string::npos) bytes.resize(nul);
    DeleteAll(list);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = bytes.size();
        std::u16string line = kv::gbk::ToUtf16(std::string_view(bytes).substr(pos, end - pos));
        AppendString(list, line);
        pos = end;
        if (pos < bytes.size() && bytes[pos] == '\r') ++pos;
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
}
// Writes the text form of each value in the system code page, CR LF between values; false
// when the file cannot be made or a write fails. The text goes to a new file beside the
// target that takes the target's place only when every write succeeded, so a failed save
// leaves the old file as it was.
bool ListSaveToFile(VxScriptClass*, VxScriptList* list, const char16_t* name) {
    std::string path = FileSystemName(name);
    if (path.empty()) return 0;
    std::string bytes;
    for (std::size_t i = 0; list && i < list->items.size(); ++i) {
        char16_t buffer[kVxValueTextBuffer];
        if (i) bytes += "\r\n";
        bytes += kv::gbk::FromUtf16(std::u16string_view(list->items[i]->ToString(buffer)));
        if (bytes.size() > kVxMaxListFile) return 0;
    }
    return kv::WriteFileAtomically(path, bytes);
}

class ListClass : public VxScriptClass {
public:
    ListClass() : VxScriptClass(kVxClassList) {
        VxAddScriptProperty<&ListCount>(members_, u"Count");
        VxAddScriptProperty<&ListText, &SetListText>(members_, u"Text");
        VxAddScriptMethod<&ListAdd>(members_, u"Add");
        VxAddScriptMethod<&ListInsert>(members_, u"Insert");
        VxAddScriptMethod<&ListDelete>(members_, u"Delete");
        VxAddScriptMethod<&ListClear>(members_, u"Clear");
        VxAddScriptMethod<&ListText>(members_, u"SaveToBuffer");
        VxAddScriptMethod<&ListLoadFromBuffer>(members_, u"LoadFromBuffer");
        VxAddScriptMethod<&ListLoadFromFile>(members_, u"LoadFromFile");
        VxAddScriptMethod<&ListSaveToFile>(members_, u"SaveToFile");
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    void FreeObject(void* object) override { VxReleaseScriptList(static_cast<VxScriptList*>(object)); }
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    VxScriptTable members_;
};

// --- SystemParams ------------------------------------------------------------------------
// Every member reads and writes the engine's one settings record; the record's setters
// carry the rule each value is checked by, so the host and scripts treat values alike.
using S = VxSystemParams;

template <auto Field>
int32_t GetInt(VxScriptClass*, void*) {
    return static_cast<int32_t>(SystemParams().*Field);
}
template <auto Field>
void SetAnyInt(VxScriptClass*, void*, int32_t v) {
    auto& field = SystemParams().*Field;
    field = static_cast<std::remove_reference_t<decltype(field)>>(v);
}
template <auto Field>
bool GetBool(VxScriptClass*, void*) {
    return SystemParams().*Field;
}
template <auto Field>
void SetBool(VxScriptClass*, void*, bool v) {
    SystemParams().*Field = v;
}
// A record setter taking the value (its answer, taken or refused, is not an error).
template <auto Setter>
void SetThrough(VxScriptClass*, void*, int32_t v) {
    (SystemParams().*Setter)(v);
}
template <auto Field>
double GetDouble(VxScriptClass*, void*) {
    return SystemParams().*Field;
}
template <auto Setter>
void SetDouble(VxScriptClass*, void*, double v) {
    (SystemParams().*Setter)(v);
}
void SetFontSize(VxScriptClass*, void*, int32_t v) {
    if (int32_t rc = SystemParams().SetDefaultFontSize(v)) g_vxCallError = rc;
}
// Strings go out as new script strings: the interpreter reads their length prefix.
char16_t* OwnedCopy(const std::u16string& text) {
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(text));
}
char16_t* GetFontName(VxScriptClass*, void*) { return OwnedCopy(SystemParams().defaultFontName); }
void SetFontName(VxScriptClass*, void*, const char16_t* name) { SystemParams().SetDefaultFontName(VxStringView(name)); }
char16_t* GetDefaultPath(VxScriptClass*, void*) { return OwnedCopy(SystemParams().defaultPath); }
void SetDefaultPath(VxScriptClass*, void*, const char16_t* path) {
    SystemParams().defaultPath = std::u16string(VxStringView(path));
}

class SystemParamsClass : public VxScriptClass {
public:
    SystemParamsClass() : VxScriptClass(kVxClassSystemParams) {
        Int<&S::defaultBackColor, &SetAnyInt<&S::defaultBackColor>>(u"DefaultBackColor");
        Int<&S::defaultFrontColor, &SetAnyInt<&S::defaultFrontColor>>(u"DefaultFrontColor");
        Int<&S::defaultLineColor, &SetAnyInt<&S::defaultLineColor>>(u"DefaultLineColor");
        Int<&S::defaultFontColor, &SetAnyInt<&S::defaultFontColor>>(u"DefaultFontColor");
        Bool<&S::showGrid>(u"ShowGrid");
        Int<&S::gridMode, &SetThrough<&S::SetGridMode>>(u"GridMode");
        Bool<&S::showInVisible>(u"ShowInVisible");
        Int<&S::scrollBarMode, &SetThrough<&S::SetScrollBarMode>>(u"ScrollBarMode");
        Int<&S::selectionLineType, &SetThrough<&S::SetSelectionLineType>>(u"SelectionLineType");
        Int<&S::selectionLineColor, &SetAnyInt<&S::selectionLineColor>>(u"SelectionLineColor");
        Int<&S::selectionPattern, &SetThrough<&S::SetSelectionPattern>>(u"SelectionPattern");
        Bool<&S::printColor>(u"PrintColor");
        Bool<&S::elementEmbed>(u"ElementEmbed");
        Bool<&S::centerLink>(u"CenterLink");
        Bool<&S::snap>(u"Snap");
        Int<&S::graphDriver, &SetThrough<&S::SetGraphDriver>>(u"GraphDriver");
        Int<&S::undoBufferSize, &SetThrough<&S::SetUndoBufferSize>>(u"UndoBufferSize");
        Bool<&S::showRotateHandle>(u"ShowRotateHandle");
        Bool<&S::ctrlDup>(u"CtrlDup");
        Int<&S::selectionTool, &SetAnyInt<&S::selectionTool>>(u"SelectionTool");
        Int<&S::showHintDelay, &SetThrough<&S::SetShowHintDelay>>(u"ShowHintDelay");
        Int<&S::hideHintDelay, &SetAnyInt<&S::hideHintDelay>>(u"HideHintDelay");
        Int<&S::defaultFontSize, &SetFontSize>(u"DefaultFontSize");
        Bool<&S::mouseHover>(u"MouseHover");
        VxAddScriptProperty<&GetDefaultPath, &SetDefaultPath>(members_, u"DefaultPath");
        VxAddScriptProperty<&GetFontName, &SetFontName>(members_, u"DefaultFontName");
        VxAddScriptProperty<&GetDouble<&S::zoomMin>, &SetDouble<&S::SetZoomMin>>(members_, u"ZoomMin");
        VxAddScriptProperty<&GetDouble<&S::zoomMax>, &SetDouble<&S::SetZoomMax>>(members_, u"ZoomMax");
    }
    VxScriptValue* Lookup(void*, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        return VxPlainLookup(members_, name, ownAccess, standsAlone);
    }
    void FreeObject(void*) override {}  // the record is static
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }
    const VxScriptTable* MemberTable() const override { return &members_; }

private:
    template <auto Field, auto Setter>
    void Int(const char16_t* name) {
        VxAddScriptProperty<&GetInt<Field>, Setter>(members_, name);
    }
    template <auto Field>
    void Bool(const char16_t* name) {
        VxAddScriptProperty<&GetBool<Field>, &SetBool<Field>>(members_, name);
    }
    VxScriptTable members_{100};
};

}  // namespace

void VxRegisterListAndSettingsClasses() {
    static ListClass list;
    static SystemParamsClass params;
    VxRegisterScriptClass(&list);
    VxRegisterScriptClass(&params);
}

}  // namespace vx
