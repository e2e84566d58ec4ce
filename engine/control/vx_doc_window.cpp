// The document window's form values and handle lookup, common to every build.
#include "engine/control/vx_doc_window.h"

#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"

namespace vx {

// Resolves a numeric handle to its document window and gives access to the three form values,
// which live in the document's file fields and not here. A setter drops a value that is out of
// range or unchanged; otherwise it stores it, marks the document modified and then reframes, so
// Reframe reads the new value.
VxDocWindow* VxDocWindow::FromHandle(int32_t handle) {
    return static_cast<VxDocWindow*>(VxHandleObject(handle, VxHandleKind::Window));
}

int32_t VxDocWindow::BorderStyle() const { return document_.FileFields().borderStyle; }
int32_t VxDocWindow::BorderIcons() const { return document_.FileFields().borderIcons; }
int32_t VxDocWindow::WindowState() const { return document_.FileFields().windowState; }

void VxDocWindow::SetBorderStyle(int32_t style) {
    if (style < 0 || style > 3 || style == BorderStyle()) return;
    document_.FileFields().borderStyle = style;
    document_.SetModified();
    Reframe();
}

void VxDocWindow::SetBorderIcons(int32_t icons) {
    // Three flag bits: 5 (1 + 4) is accepted, 8 is dropped.
    if (icons < 0 || icons > 7 || icons == BorderIcons()) return;
    document_.FileFields().borderIcons = icons;
    document_.SetModified();
    Reframe();
}

void VxDocWindow::SetWindowState(int32_t state) {
    if (state < 0 || state > 2 || state == WindowState()) return;
    document_.FileFields().windowState = state;
    document_.SetModified();
    if (Exists() && document_.IsShown()) Reframe();
}

}  // namespace vx
