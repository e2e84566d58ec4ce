// Forms that scripts and the engine open besides a control's document: a form a script
// creates with the built-in "Create", and the page-setup form.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

class VxDocument;

// The body of the built-in Create: a new document (design or run mode) on a new window, a
// child of the parent window when child is set, else a popup form owned by it; its file
// resolved against the parent document's file and loaded with error reporting. The parent
// is a window handle of the engine's handle table or 0 (no parent); any other number is
// refused (null, *error -1113). The form is not shown, has no host callback and belongs
// to the engine until a script frees it (VxFreeScriptForm) or the engine stops.
VxDocument* VxCreateScriptForm(int32_t parentHandle, std::u16string_view file, bool child, bool design,
                               int32_t* error);
// Destroys a form that Create made, unless one of its scripts runs or a form loop runs for
// it; false (nothing done) for those and for any other document.
bool VxFreeScriptForm(VxDocument* document);
// Destroys every form Create made (engine tear-down).
void VxFreeAllScriptForms();

// The page-setup form: "page.tbl" of the library folder, loaded into a new run-mode popup
// form owned by the active window, with its active sheet's CurSheet set to the document's
// active sheet and its native function GetAvailablePapers(names, sizes), which fills two
// string lists with the default printer's papers and their sizes in millimetres
// ("210.0,297.0"); shown modally. True when it was closed with result 1.
bool VxShowPageSetup(VxDocument& document);

}  // namespace vx
