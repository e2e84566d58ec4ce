// Members of the form, the script view of a document: file name, zoom, modified flag,
// sheets by index and by name, and the Owner of every unit.
#include <algorithm>
#include <string>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_unit.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_members.h"
#include "engine/script/vx_script_object_model.h"

namespace vx {
namespace {

constexpr int32_t kErrIndex = -1111;
constexpr int32_t kErrRange = -1113;

char16_t* GetFileName(VxScriptClass*, VxDocument* doc) {
    g_vxResultOwned = true;
    return VxAllocString(std::u16string_view(doc->FileName()));
}
void SetFileName(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    doc->SetFileName(std::u16string(VxStringView(name)));
}
double GetZoom(VxScriptClass*, VxDocument* doc) { return doc->Zoom(); }
void SetZoom(VxScriptClass*, VxDocument* doc, double zoom) {
    double low = SystemParams().zoomMin;
    double high = std::max(low, VxScriptSettingsInUse().zoomMax);
    if (zoom != zoom) return;  // NaN
    doc->SetZoom(std::clamp(zoom, low, high));
}
int32_t GetModified(VxScriptClass*, VxDocument* doc) { return doc->IsModified(); }
void SetModified(VxScriptClass*, VxDocument* doc, int32_t on) {
    if (on) doc->SetModified();
    else doc->ClearModified();
}
int32_t GetSheetCount(VxScriptClass*, VxDocument* doc) { return doc->GetSheetCount(); }
int32_t GetActiveSheetIndex(VxScriptClass*, VxDocument* doc) {
    return doc->ActiveSheet() ? doc->IndexOfSheet(doc->ActiveSheet()) : -1;
}
void SetActiveSheetIndex(VxScriptClass*, VxDocument* doc, int32_t index) {
    if (index < 0 || index >= doc->GetSheetCount()) {
        g_vxCallError = kErrIndex;
        return;
    }
    doc->SetActiveSheetIndex(index);
}
void* SheetResult(VxSheet* sheet) {
    g_vxResultType = kVxObjectBase + kVxClassSheet;
    return sheet;
}
void* GetActiveSheet(VxScriptClass*, VxDocument* doc) { return SheetResult(doc->ActiveSheet()); }
void* CallSheetByName(VxScriptClass*, VxDocument* doc, const char16_t* name) {
    return SheetResult(name ? doc->SheetByName(std::u16string_view(name)) : nullptr);
}
// The running document is never destroyed from its own scripts: the interpreter and the
// caller still use it when the call returns.
void CallFree(VxScriptClass*, VxDocument*) { g_vxCallError = kErrRange; }

class FormClass : public VxScriptClass {
public:
    FormClass() : VxScriptClass(kVxClassForm) {
        VxScriptTable& t = members_;
        VxAddScriptProperty(t, u"FileName", u'4', VxCallback(&GetFileName), VxCallback(&SetFileName));
        VxAddScriptProperty(t, u"Zoom", u'2', VxCallback(&GetZoom), VxCallback(&SetZoom));
        VxAddScriptProperty(t, u"Modified", u'3', VxCallback(&GetModified), VxCallback(&SetModified));
        VxAddScriptProperty(t, u"SheetCount", u'1', VxCallback(&GetSheetCount), nullptr);
        VxAddScriptProperty(t, u"ActiveSheetIndex", u'1', VxCallback(&GetActiveSheetIndex),
                            VxCallback(&SetActiveSheetIndex));
        VxAddScriptProperty(t, u"ActiveSheet", u'6', VxCallback(&GetActiveSheet), nullptr);
        VxAddScriptMethod(t, u"SheetByName", u"64", u'6', VxCallback(&CallSheetByName));
        VxAddScriptMethod(t, u"Free", u"6", u'0', VxCallback(&CallFree));
    }
    // Members first, then the document's sheets by name.
    VxScriptValue* Lookup(void* object, const char16_t* name, bool ownAccess, bool* standsAlone) override {
        if (VxScriptValue* member = VxPlainLookup(members_, name, ownAccess, standsAlone)) return member;
        auto* doc = static_cast<VxDocument*>(object);
        VxSheet* sheet = doc && name ? doc->SheetByName(std::u16string_view(name)) : nullptr;
        if (!sheet) return nullptr;
        if (standsAlone) *standsAlone = true;
        return VxScriptWrapperOf(sheet);
    }
    // Documents belong to their hosts; a script value never destroys one.
    void FreeObject(void*) override {}
    const char16_t* ToText(void*, char16_t*) override { return nullptr; }

private:
    VxScriptTable members_{40};
};

}  // namespace

void VxRegisterFormClass() {
    static FormClass form;
    VxRegisterScriptClass(&form);
}

}  // namespace vx
