// Forms made by scripts (the built-in Create) and the page-setup form.
#include "engine/control/vx_forms.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_errors.h"
#include "engine/document/vx_document.h"
#include "engine/document/vx_document_io.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_list.h"
#include "engine/model/vx_path.h"
#include "engine/model/vx_printer_settings.h"
#include "engine/model/vx_startup.h"
#include "engine/script/vx_script_class.h"
#include "engine/script/vx_script_descriptors.h"
#include "engine/script/vx_script_engine.h"
#include "engine/script/vx_script_value.h"

namespace vx {

namespace {

// Creates, tracks and destroys documents that scripts open in windows of their own, and runs the
// page-setup form. The set returned here holds the forms VxCreateScriptForm made; VxFreeScriptForm
// deletes only what it finds in it, and VxFreeAllScriptForms empties it. The page-setup form never
// enters the set, because it is a local of VxShowPageSetup and ends with that call.
// GetAvailablePapers is handed to that form's active sheet as a native function.
std::set<VxDocument*>& ScriptForms() {
    static std::set<VxDocument*> forms;
    return forms;
}

bool AnySheetBusy(const VxDocument& document) {
    for (int i = 0; i < document.GetSheetCount(); ++i)
        if (document.GetSheet(i)->IsBusy()) return true;
    return false;
}

void AppendText(VxScriptList* list, std::u16string_view text) {
    list->items.push_back(new VxScriptValue(nullptr, VxAllocString(text), kVxString, true));
}

struct PaperLists {
    VxScriptList* names;
    VxScriptList* sizes;
};

// GetAvailablePapers(names, sizes): the default printer's papers, their sizes in
// millimetres with one decimal. Lists only; anything else is refused.
void GetAvailablePapers(void* names, void* sizes) {
    if (names == nullptr || sizes == nullptr) {
        g_vxCallError = kErrParameterType;
        return;
    }
    PaperLists lists{static_cast<VxScriptList*>(names), static_cast<VxScriptList*>(sizes)};
    VxPrinter printer;
    printer.EnumPapers(
        [](const std::u16string& name, int32_t width, int32_t length, void* user) {
            auto* l = static_cast<PaperLists*>(user);
            // Each paper adds one entry to both lists, so lists that start equally long keep name
            // and size at the same index.
            AppendText(l->names, name);
            char text[64];
            // Sizes arrive in tenths of a millimetre: 2100 and 2970 give "210.0,297.0".
            std::snprintf(text, sizeof text, "%.1f,%.1f", width / 10.0, length / 10.0);
            AppendText(l->sizes, std::u16string(text, text + std::char_traits<char>::length(text)));
        },
        &lists);
}

}  // namespace

VxDocument* VxCreateScriptForm(int32_t parentHandle, std::u16string_view file, bool child, bool design,
                               int32_t* error) {
    if (error != nullptr) *error = 0;
    VxDocWindow* parent = nullptr;
    if (parentHandle != 0) {
        parent = VxDocWindow::FromHandle(parentHandle);
        if (parent == nullptr) {
            if (error != nullptr) *error = kErrParamMismatch;
            return nullptr;
        }
    }
    // Held by unique_ptr so that a failed AttachWindow destroys the document on return.
    auto form = std::make_unique<VxDocument>(design);
    if (!form->AttachWindow(parent != nullptr ? parent->AsParent() : nullptr, !child)) {
        if (error != nullptr) *error = kErrParamMismatch;
        return nullptr;
    }
    std::u16string path(file);
    // Without a parent, or with an empty file name, the name goes to the loader as given.
    if (parent != nullptr && !file.empty()) path = ResolvePath(parent->Document().FileName(), file);
    VxDocument* document = form.release();
    // Ownership passes to the set before the file is loaded. The load's outcome does not reach
    // *error, so a non-null result says only that the form and its window exist.
    ScriptForms().insert(document);
    VxLoadDocumentFile(*document, path, true);
    return document;
}

bool VxFreeScriptForm(VxDocument* document) {
    // The lookup compares addresses only, and the tests after it run just for a form in the set,
    // so null or a form already freed is refused without being dereferenced.
    auto it = ScriptForms().find(document);
    if (it == ScriptForms().end() || document->InFormLoop() || AnySheetBusy(*document)) return false;
    // Erased before the delete, so the set holds no dangling pointer while the form is destroyed.
    ScriptForms().erase(it);
    delete document;
    return true;
}

// Unlike VxFreeScriptForm, this deletes forms without testing for a busy sheet or a running form
// loop.
void VxFreeAllScriptForms() {
    // Taken out of the set first: a form's end may look the set up.
    const std::vector<VxDocument*> forms(ScriptForms().begin(), ScriptForms().end());
    ScriptForms().clear();
    for (VxDocument* form : forms) delete form;
}

bool VxShowPageSetup(VxDocument& document) {
    VxDocument form(false);
    if (!form.AttachWindow(VxDocWindow::ActiveWindow(), true)) return false;
    std::u16string path = VxLibraryFolder();
    path += u"page.tbl";
    VxLoadDocumentFile(form, path, true);
    VxSheet* sheet = form.ActiveSheet();
    if (sheet == nullptr) return false;
    // CurSheet is the sheet object itself (a stored property value would keep only its text).
    VxOwnedList* members = sheet->EnsureMemberTable();
    if (VxSheet* current = document.ActiveSheet())
        members->Add(new VxScriptValue(u"CurSheet", current, kVxObjectBase + kVxClassSheet, false, true));
    // Added before ShowModal, so the form's scripts can call it while the form is open.
    auto* papers = new VxScriptFunction(u"66", u'0', reinterpret_cast<void*>(&GetAvailablePapers));
    papers->scope = 1;  // public: the form's scripts call it
    members->Add(new VxScriptValue(u"GetAvailablePapers", papers, kVxFunction, true, true));
    return form.ShowModal() == 1;
}

}  // namespace vx
