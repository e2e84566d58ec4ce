// The background of a document.
#include "engine/document/vx_document_background.h"

#include <string>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_handles.h"
#include "engine/document/vx_document.h"
#ifndef KV_ENGINE_NO_DRAW
#include "engine/model/vx_picture.h"
#endif

namespace vx {

namespace {

// Callers come here only once they have found a real difference, so storing the same value again
// neither marks the document modified nor repaints it.
void Changed(VxDocument& document) {
    document.SetModified();
    document.Window().Invalidate();
}

// The picture as a file name or as data; the other form goes.
void SetPicture(VxDocument& document, std::u16string_view file, std::u16string_view data) {
    VxDocumentFileFields& f = document.FileFields();
    // Both forms are compared, so moving the same text from file name to data still counts as a
    // change.
    if (f.pictureFile == file && f.pictureData == data) return;
    f.pictureFile.assign(file);
    f.pictureData.assign(data);
    Changed(document);
}

}  // namespace

void VxSetBackgroundFill(VxDocument& document, int32_t VxDocumentFileFields::*field, int32_t value) {
    int32_t& f = document.FileFields().*field;
    if (f == value) return;
    f = value;
    Changed(document);
}

void VxSetBackgroundPicture(VxDocument& document, std::u16string_view file) { SetPicture(document, file, {}); }
void VxSetBackgroundPictureData(VxDocument& document, std::u16string_view data) { SetPicture(document, {}, data); }

void VxSetBackgroundBitmap(VxDocument& document, const kv::draw::Bitmap* bitmap) {
    std::u16string data;
#ifndef KV_ENGINE_NO_DRAW
    // A bitmap that yields no data gives an empty text, which removes the picture just as null
    // does.
    if (bitmap != nullptr) data = VxPicture(*bitmap).GetData().value_or(u"");
#else
    // With no way to turn a bitmap into data, the present picture stays; null goes on and clears
    // it.
    if (bitmap != nullptr) return;
#endif
    SetPicture(document, {}, data);
}

int32_t VxBackgroundBitmapHandle(VxDocument& document) {
    const VxDocumentFileFields& f = document.FileFields();
    if ((f.pictureFile.empty() && f.pictureData.empty()) || !document.Window().Exists()) return 0;
    VxDocWindow* window = &document.Window();
    // The window is the key, so repeated calls give back one handle even after the picture has
    // been replaced.
    const int32_t known = VxFindHandle(VxHandleKind::BackgroundPicture, window);
    return known != 0 ? known : VxRegisterHandle(VxHandleKind::BackgroundPicture, window);
}

}  // namespace vx
