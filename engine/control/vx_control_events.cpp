// Notifications of a document turned into the events of its control.
#include "engine/control/vx_control_events.h"

#include "engine/control/vx_notifications.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/script/vx_script_builtins.h"

namespace vx {

namespace {

// The cursor's position in sheet coordinates at the document's zoom and scroll.
VxPoint CursorOnSheet(const VxDocument& document, const VxControlEvents& events) {
    VxPoint p = events.CursorClientPosition();
    document.ClientToSheet(p);
    return p;
}

void ReportToHost(VxDocument* document, std::u16string_view text) {
    if (document != nullptr && document->Host() != nullptr) document->Host()->OnError(text);
}

}  // namespace

int32_t VxOnHostNotification(VxDocument* document, int32_t code, int32_t intArg, void* ptrArg) {
    if (document == nullptr || document->Host() == nullptr) return 0;
    VxControlEvents& events = *document->Host();
    auto* unit = static_cast<VxUnit*>(ptrArg);
    auto* sheet = static_cast<VxSheet*>(ptrArg);
    switch (code) {
    case kNotifyModifyChange: events.OnModifyChange(ptrArg != nullptr); break;
    case kNotifyZoomChange: events.OnZoomChange(document->Zoom()); break;
    case kNotifySheetChange: events.OnSheetChange(document->ActiveSheet()); break;
    case kNotifyDblClick: events.OnDblClick(); break;
    case kNotifyKeyDown: events.OnKeyDown(intArg); break;
    case kNotifySelectChange:
        // Inside an update the release of the last lock raises it again.
        if (document->UpdateLock() == 0) events.OnSelectChange();
        break;
    case kNotifyLinkChanged: events.OnLinkChanged(unit); break;
    case kNotifyCommand: {
        const auto* notice = static_cast<const VxCommandNotice*>(ptrArg);
        if (notice != nullptr) events.OnCommand(notice->unit, notice->text);
        break;
    }
    case kNotifyOrgChanged:
    case kNotifyCoordinateChanged: events.OnOrgChanged(); break;
    case kNotifyClick: events.OnClick(); break;
    case kNotifyAddSheet: events.OnAddSheet(sheet); break;
    case kNotifyDeleteSheet: events.OnDeleteSheet(sheet); break;
    case kNotifyAddUnit: events.OnAddUnit(unit); break;
    case kNotifyDeleteUnit:
        // Without a window the document is being built or destroyed: the host hears nothing.
        if (document->HasWindow()) events.OnDeleteUnit(unit);
        break;
    case kNotifyMouseWheel: events.OnMouseWheel(intArg != 0); break;
    case kNotifyOrgChanging: events.OnOrgChanging(); break;
    case kNotifyRButtonDown:
    case kNotifyMouseMove:
    case kNotifyLButtonDown:
    case kNotifyLButtonUp: {
        VxPoint p = CursorOnSheet(*document, events);
        if (code == kNotifyRButtonDown) events.OnRButtonDown(p.x, p.y);
        else if (code == kNotifyMouseMove) events.OnMouseMove(p.x, p.y);
        else if (code == kNotifyLButtonDown) events.OnLButtonDown(p.x, p.y);
        else events.OnLButtonUp(p.x, p.y);
        break;
    }
    default: break;  // 1033, 1035, 1036 and codes outside the table have no event
    }
    return 0;
}

void VxAttachControlEvents(VxDocument& document, VxControlEvents* events) {
    document.SetHost(events);
    document.SetHostCallback(events ? &VxOnHostNotification : nullptr);
    document.SetErrorHandler(events ? &ReportToHost : nullptr);
}

}  // namespace vx
