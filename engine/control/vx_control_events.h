// The events a control fires to its host, and the host callback that turns a document's
// notifications into them. The window-system control implements VxControlEvents; the
// engine only calls it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

class VxDocument;
class VxSheet;
class VxUnit;

class VX_PUBLIC VxControlEvents {
public:
    virtual ~VxControlEvents() = default;

    // Where the mouse cursor is now, in the document window's client pixels. Mouse events
    // carry this position in sheet coordinates, not the one of the window message.
    virtual VxPoint CursorClientPosition() const { return {}; }

    virtual void OnMouseMove(double, double) {}
    virtual void OnSelectChange() {}
    virtual void OnAddSheet(VxSheet*) {}
    virtual void OnDeleteSheet(VxSheet*) {}
    virtual void OnAddUnit(VxUnit*) {}
    virtual void OnDeleteUnit(VxUnit*) {}
    virtual void OnLinkChanged(VxUnit*) {}
    virtual void OnLButtonDown(double, double) {}
    virtual void OnModifyChange(bool) {}
    virtual void OnError(std::u16string_view) {}
    virtual void OnLButtonUp(double, double) {}
    virtual void OnOrgChanged() {}
    virtual void OnRButtonDown(double, double) {}
    virtual void OnClick() {}
    virtual void OnDblClick() {}
    virtual void OnZoomChange(double) {}
    virtual void OnSheetChange(VxSheet*) {}
    virtual void OnKeyDown(int32_t) {}
    virtual void OnMouseWheel(bool) {}
    virtual void OnCommand(VxUnit*, std::u16string_view) {}
    virtual void OnOrgChanging() {}
};

// The host callback a control installs in its documents: fires the event of the
// notification on the document's host. Codes without an event do nothing. Returns 0.
int32_t VxOnHostNotification(VxDocument* document, int32_t code, int32_t intArg, void* ptrArg);

// Makes the events the document's host: its notifications and error reports reach them.
// Null detaches the document (notifications dropped, errors to the trace output).
void VxAttachControlEvents(VxDocument& document, VxControlEvents* events);

}  // namespace vx
VX_PUBLIC_END
