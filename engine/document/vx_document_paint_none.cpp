// Painting and printing in a build without the drawing layer: nothing is drawn and nothing
// is printed, so that callers (script members, the control) link in every build.
#ifdef KV_ENGINE_NO_DRAW

#include "engine/document/vx_document.h"
#include "engine/document/vx_document_clipboard.h"
#include "engine/document/vx_document_background.h"
#include "engine/document/vx_document_paint.h"
#include "engine/api/paint_rect.h"

namespace vx {

void SetPrintDialog(VxPrintDialog) {}
bool BlendBitmap(kv::draw::Device&, int, int, const kv::draw::Bitmap&, int, int64_t) { return false; }
void VxDocument::PaintTo(VxGraphics&, VxUnit*) {}
void VxPaintUnitRect(VxDocument&, VxGraphics&, VxUnit*, const VxIntRect&, const std::function<void(const VxIntRect&)>&) {}
void VxDocument::PaintIn(VxGraphics&, int32_t, int32_t) {}
int VxDocument::Print() { return 0; }
void VxDocument::BitmapDeleter::operator()(kv::draw::Bitmap*) const {}
void VxDocument::BackgroundDeleter::operator()(VxBackgroundUnit*) const {}
void VxDocument::PaintBackground(VxGraphics&, const VxIntRect*, int) {}
void VxDocument::PaintGrid(VxGraphics&, const VxIntRect&) {}
void VxDocument::PaintView(VxGraphics&, const VxIntRect*, int) {}
void VxDocument::CopyToWindow(kv::draw::Device&, const VxIntRect&) {}
void VxDocument::OnPaint(kv::draw::Device&, const VxIntRect&) {}
void VxDocument::RepaintBuffer() {}
void VxDocument::ResizeBackBuffer() {}
void VxDocument::ScrollView(int32_t, int32_t) {}
bool VxBackgroundBitmap(VxDocument&, kv::draw::Bitmap*) { return false; }
bool VxPaintUnitPng(VxDocument&, VxUnit*, std::string& png) {
    png.clear();
    return false;
}

}  // namespace vx

#endif
