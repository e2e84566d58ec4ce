// The bitmaps that handles stand for.
#include "engine/control/vx_handles.h"

#ifndef KV_ENGINE_NO_DRAW
#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document_background.h"
#include "engine/model/vx_filled_unit.h"
#include "platform/draw/draw.h"
#endif

namespace vx {

#ifndef KV_ENGINE_NO_DRAW
// Tries the number against three handle kinds in turn and copies the bitmap found. VxHandleObject
// answers null for a kind that does not match, so each cast sees only an object registered under
// that kind.
bool VxBitmapOfHandle(int32_t handle, kv::draw::Bitmap* out) {
    if (const auto* bitmap = static_cast<const kv::draw::Bitmap*>(VxHandleObject(handle, VxHandleKind::Bitmap))) {
        *out = *bitmap;
        return true;
    }
    if (const auto* unit = static_cast<const VxFilledUnit*>(VxHandleObject(handle, VxHandleKind::UnitPicture))) {
        const kv::draw::Bitmap* picture = nullptr;
        unit->GetPictureBitmap(picture);
        // A unit without a picture ends the search with out untouched, since its number can match
        // no other kind.
        if (picture == nullptr) return false;
        *out = *picture;
        return true;
    }
    if (auto* window = static_cast<VxDocWindow*>(VxHandleObject(handle, VxHandleKind::BackgroundPicture)))
        return VxBackgroundBitmap(window->Document(), out);
    return false;
}
#else
bool VxBitmapOfHandle(int32_t, kv::draw::Bitmap*) { return false; }
#endif

}  // namespace vx
