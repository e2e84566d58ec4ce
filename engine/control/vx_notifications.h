// Host notification codes that a document sends through its host callback, and the
// control events they become.
#pragma once

#include <cstdint>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

enum VxNotification : int32_t {
    kNotifyModifyChange = 1025,   // ptrArg non-null: became modified
    kNotifyZoomChange = 1026,
    kNotifySheetChange = 1027,
    kNotifyDblClick = 1028,
    kNotifyRButtonDown = 1029,
    kNotifyKeyDown = 1030,        // intArg virtual-key code
    kNotifySelectChange = 1031,   // only at update-lock level 0
    kNotifyLinkChanged = 1032,    // ptrArg unit
    kNotifyToolChanged = 1033,    // intArg tool
    kNotifyCommand = 1034,        // ptrArg the unit, text handed over with it
    kNotifyUnused = 1035,
    kNotifyUnitRenamed = 1036,    // ptrArg unit
    kNotifyOrgChanged = 1037,
    kNotifyClick = 1038,
    kNotifyCoordinateChanged = 1039,
    kNotifyMouseMove = 1040,
    kNotifyAddSheet = 1041,       // ptrArg sheet
    kNotifyDeleteSheet = 1042,    // ptrArg sheet or null
    kNotifyAddUnit = 1043,        // ptrArg unit
    kNotifyDeleteUnit = 1044,     // ptrArg unit
    kNotifyLButtonDown = 1045,
    kNotifyLButtonUp = 1046,
    kNotifyMouseWheel = 1047,     // intArg 1 forward
    kNotifyOrgChanging = 1048,
};

inline constexpr int32_t kFirstNotification = 1025;
inline constexpr int32_t kLastNotification = 1048;

// Control events (their dispatch ids).
enum VxControlEvent : int32_t {
    kEventNone = 0,
    kEventMouseMove = 1,
    kEventSelectChange = 2,
    kEventAddSheet = 3,
    kEventDeleteSheet = 4,
    kEventAddUnit = 5,
    kEventDeleteUnit = 6,
    kEventLinkChanged = 7,
    kEventLButtonDown = 8,
    kEventModifyChange = 9,
    kEventError = 10,
    kEventLButtonUp = 11,
    kEventOrgChanged = 12,
    kEventRButtonDown = 13,
    kEventClick = 14,
    kEventDblClick = 15,
    kEventZoomChange = 16,
    kEventSheetChange = 17,
    kEventKeyDown = 18,
    kEventMouseWheel = 19,
    kEventCommand = 20,
    kEventOrgChanging = 21,
};

// The event a notification becomes; kEventNone for codes without event or out of range.
VxControlEvent EventForNotification(int32_t code);
// The event's name ("OnSelectChange"), or null for kEventNone and unknown ids.
const char* ControlEventName(int32_t dispid);

}  // namespace vx
VX_PUBLIC_END
