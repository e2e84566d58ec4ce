// The background of a document: the fill (back and front colour, pattern) and the picture
// behind its sheets, kept with the document's file fields. The control's members and the
// form's script members change it through these, so both store, mark and repaint alike.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/document/vx_document_file_fields.h"

namespace kv::draw {
class Bitmap;
}

namespace vx {

class VxDocument;

// Each setter stores the value; a change marks the document modified and paints its
// window again.
// A fill value: backColor, frontColor or pattern.
void VxSetBackgroundFill(VxDocument& document, int32_t VxDocumentFileFields::*field, int32_t value);
// The picture from a file name or from picture data text; either replaces the other, and
// an empty text removes the picture.
void VxSetBackgroundPicture(VxDocument& document, std::u16string_view file);
void VxSetBackgroundPictureData(VxDocument& document, std::u16string_view data);
// The picture made of a bitmap (kept as picture data); null removes the picture. Without
// the drawing layer only the removal is done.
void VxSetBackgroundBitmap(VxDocument& document, const kv::draw::Bitmap* bitmap);

// A copy of the background picture at its natural size, as it is now; false without a
// picture (or one that cannot be read), or without the drawing layer.
bool VxBackgroundBitmap(VxDocument& document, kv::draw::Bitmap* out);
// The handle (engine handle table, kind BackgroundPicture) that reads the background
// picture when it is used; 0 without a picture or a window, whose going takes it back.
int32_t VxBackgroundBitmapHandle(VxDocument& document);

}  // namespace vx
