// Documents for the painting, hit-test and golden-image tests: a sheet at zoom 1 whose
// client pixels equal sheet coordinates, and builders of units placed on it.
#pragma once

#include <memory>
#include <vector>

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_shape.h"
#include "engine/model/vx_text.h"

namespace vx::testing {

struct PaintDocument {
    explicit PaintDocument(bool design, double width = 200, double height = 200);
    VxDocument doc;
    VxSheet* sheet = nullptr;
};

struct Stroke {
    int type = 1;
    double width = 1;
    int32_t color = 0;
};

// A shape of the type ("rect", "circle", ...) filled with the pattern in the back colour.
VxShape* AddShape(VxElement* parent, const char16_t* type, VxRect bounds, int pattern, int32_t back,
                  Stroke stroke = {});
VxLine* AddLine(VxElement* parent, std::vector<VxPoint> points, std::vector<uint8_t> kinds, Stroke stroke = {},
                int pattern = 0, int32_t back = 0xFFFFFF);
VxText* AddText(VxElement* parent, VxRect bounds, const char16_t* text, int32_t fontColor = 0, int fontSize = 16);
VxElement* AddElement(VxElement* parent);

// A shape library with the figure "tri", a triangle in the shape's bounds, whose second
// unit offers node 1 (the apex). The script layer is stood in for by hooks that do what
// the library's scripts do. Registered for the life of the object.
class TriangleLibrary {
public:
    TriangleLibrary();
    ~TriangleLibrary();
    TriangleLibrary(const TriangleLibrary&) = delete;
    TriangleLibrary& operator=(const TriangleLibrary&) = delete;

private:
    VxDocument library_{false};
    VxScriptHooks saved_;
};

// One line of a decoration library entry.
struct DecorationLine {
    std::vector<VxPoint> points;
    bool closed = false;
    int pattern = 0;
};

// A decoration library (arrows, line icons or join icons) whose entry 1 is a filled
// closed figure with its origin at the given point (entry 0 is the "none" slot), or is
// made of the lines: one line alone, more as an element with the origin (each line's own
// origin at the centre of its bounds). Registered for the life of the object.
class DecorationLibrary {
public:
    DecorationLibrary(VxDecorationLibraryId id, std::vector<VxPoint> figure, VxPoint origin);
    DecorationLibrary(VxDecorationLibraryId id, std::vector<DecorationLine> lines, VxPoint origin);
    ~DecorationLibrary();
    DecorationLibrary(const DecorationLibrary&) = delete;
    DecorationLibrary& operator=(const DecorationLibrary&) = delete;

private:
    VxDecorationLibraryId id_;
    VxDocument library_{false};
    std::vector<VxUnit*> saved_;
};

// Entry 1: a triangle pointing along +x with its origin at the tip.
struct ArrowLibrary : DecorationLibrary {
    ArrowLibrary() : DecorationLibrary(kLibraryArrows, {{0, -4}, {12, 0}, {0, 4}}, {12, 0}) {}
};

// The fixed document of the golden image: one unit of every kind on a 320 x 240 sheet
// (its library shape and arrows need a TriangleLibrary and an ArrowLibrary alive while
// it is built and painted).
void BuildGoldenDocument(PaintDocument& d);

// The fixed document of the golden image of line icons bent along their paths: copies end
// to end along curves and corners, filled icons, an element icon along a closed figure
// and one icon at the middle of a line, on a 320 x 180 sheet. Self-contained: the icons
// are copied from libraries that live only while it is built.
void BuildBentIconDocument(PaintDocument& d);

// The font every painted text of the tests uses, so that output is the same everywhere.
inline constexpr char16_t kTestFontName[] = u"WenQuanYi Micro Hei";

}  // namespace vx::testing
