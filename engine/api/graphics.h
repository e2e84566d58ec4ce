// The engine's public face: VxGraphics, the device a unit paints on. It is the drawing
// device over the bitmap of a window's client area, of a printed page or of a compiled
// screen picture, with what painting needs to know about the target. Client pixels map to
// bitmap pixels through the viewport origin. Hosts that paint a document include it
// (engine/api/document.h does).
#pragma once

#include "engine/api/export.h"
#include "platform/draw/draw.h"

VX_PUBLIC_BEGIN
namespace vx {

class VX_PUBLIC VxGraphics : public kv::draw::Device {
public:
    explicit VxGraphics(kv::draw::Bitmap& target) : kv::draw::Device(target) {}

    // Set while a document prints: units that are not printable paint nothing and strokes
    // are not anti-aliased.
    bool IsPrinting() const { return printing_; }
    void SetPrinting(bool on) { printing_ = on; }
    // The target's area in client pixels (the window's client rectangle).
    kv::draw::Rect ClientArea() {
        const kv::draw::Point vp = ViewportOrigin();
        const kv::draw::Bitmap& target = Target();
        return {-vp.x, -vp.y, target.Width() - vp.x, target.Height() - vp.y};
    }

private:
    bool printing_ = false;
};

}  // namespace vx
VX_PUBLIC_END
