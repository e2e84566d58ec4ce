// Which control event each host notification becomes.
#include "engine/control/vx_notifications.h"

namespace vx {

// Translates host notification codes into control event ids, and those ids into event names. The
// two numberings are unrelated, so the switch pairs them one by one: 1025 becomes 9, which
// ControlEventName turns into "OnModifyChange". Codes 1037 and 1039 both become kEventOrgChanged,
// and no code becomes kEventError.
VxControlEvent EventForNotification(int32_t code) {
    switch (code) {
    case kNotifyModifyChange: return kEventModifyChange;
    case kNotifyZoomChange: return kEventZoomChange;
    case kNotifySheetChange: return kEventSheetChange;
    case kNotifyDblClick: return kEventDblClick;
    case kNotifyRButtonDown: return kEventRButtonDown;
    case kNotifyKeyDown: return kEventKeyDown;
    case kNotifySelectChange: return kEventSelectChange;
    case kNotifyLinkChanged: return kEventLinkChanged;
    case kNotifyCommand: return kEventCommand;
    case kNotifyOrgChanged: return kEventOrgChanged;
    case kNotifyClick: return kEventClick;
    case kNotifyCoordinateChanged: return kEventOrgChanged;
    case kNotifyMouseMove: return kEventMouseMove;
    case kNotifyAddSheet: return kEventAddSheet;
    case kNotifyDeleteSheet: return kEventDeleteSheet;
    case kNotifyAddUnit: return kEventAddUnit;
    case kNotifyDeleteUnit: return kEventDeleteUnit;
    case kNotifyLButtonDown: return kEventLButtonDown;
    case kNotifyLButtonUp: return kEventLButtonUp;
    case kNotifyMouseWheel: return kEventMouseWheel;
    case kNotifyOrgChanging: return kEventOrgChanging;
    default: return kEventNone;  // 1033, 1035, 1036 and codes outside 1025..1048
    }
}

// The position in the table is the id less one, so the order must follow VxControlEvent: id 12
// reads index 11, "OnOrgChanged".
const char* ControlEventName(int32_t dispid) {
    // ORDER EVENTS: by dispatch id, 1..21.
    static const char* const kNames[] = {
        "OnMouseMove", "OnSelectChange", "OnAddSheet", "OnDeleteSheet", "OnAddUnit",
        "OnDeleteUnit", "OnLinkChanged", "OnLButtonDown", "OnModifyChange", "OnError",
        "OnLButtonUp", "OnOrgChanged", "OnRButtonDown", "OnClick", "OnDblClick",
        "OnZoomChange", "OnSheetChange", "OnKeyDown", "OnMouseWheel", "OnCommand",
        "OnOrgChanging"};
    // Keeps the index inside the table; kEventNone is 0 and gives null. A new event needs a name
    // at the end and a higher limit here.
    if (dispid < 1 || dispid > 21) return nullptr;
    return kNames[dispid - 1];
}

}  // namespace vx
