// VxMarkers: the snap marks the link tools show on a document window. Kept apart from the
// graphics driver so that the document's link snapping builds without the drawing layer.
#pragma once

#include <vector>

#include "engine/model/vx_geometry.h"

namespace kv::draw {
class Device;
}

namespace vx {

class VxDocument;

// The small markers the link tools show on a document window, in client pixels.
class VxMarkers {
public:
    struct Marker {
        int kind = 0;
        int x = 0;
        int y = 0;
    };
    // Appends a marker at the rounded point, repainted on the owner's window; nothing until
    // Clear named an owner.
    static void Add(VxPoint point, int kind);
    // Frees all markers (their places repainted) and makes the document the owner (null:
    // none).
    static void Clear(VxDocument* owner);
    // Draws the markers when the document owns them: kind 1 image 3, kind 3 image 2, kind 4
    // image 1, other kinds image 0.
    static void Draw(const VxDocument* document, kv::draw::Device& dc);
    static const std::vector<Marker>& List();
    static VxDocument* Owner();
};

}  // namespace vx
