// VxDocumentFileFields: the document settings that its files carry besides the fields the
// document itself keeps: the window's border and state, the background fill and the paper.
// The file readers and writers own their meaning; the document only stores them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/api/export.h"
#include "engine/model/vx_geometry.h"

VX_PUBLIC_BEGIN
namespace vx {

struct VxDocumentFileFields {
    // Window (values as the document window takes them).
    int32_t borderIcons = 7;
    int32_t borderStyle = 3;
    int32_t windowState = 0;
    // Zoom-to-fit mode of old files: 0 none, 1 fit, 2 fit width.
    int32_t fitMode = 0;
    // Background fill.
    int32_t backColor = 0xFFFFFF;
    int32_t frontColor = 0;
    int32_t pattern = 1;
    // Background picture: its file name, or its embedded picture data text.
    std::u16string pictureFile;
    std::u16string pictureData;
    // Paper, in millimetres.
    VxRect paperBounds{0, 0, 210, 296.9};
    VxRect paperMargin{10, 10, 10, 10};
    double paperWidth = 210;
    double paperHeight = 296.9;
    int32_t paperOrientation = 1;
    bool paperVisible = true;

    bool operator==(const VxDocumentFileFields&) const = default;
};

}  // namespace vx
VX_PUBLIC_END
