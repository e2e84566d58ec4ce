/*
 * Builds small documents for painting tests and swaps scripted and decorated library figures in
 * for a while. The Add functions create a unit on the parent's document, append it and style it,
 * and the two Build functions call them in a fixed order. TriangleLibrary and DecorationLibrary
 * write to registries and hooks that outlive them, so each saves or removes its own entry and has
 * to be destroyed in reverse order of creation. Units made from a library need it alive at the
 * moment they look their figure up.
 */
#include "engine/model/tests/paint_support.h"

#include <algorithm>
#include <utility>

#include "platform/draw/draw.h"

namespace vx::testing {

// The document is built first, then given its range, and the sheet pointer is filled last from
// AddSheet, so it is good only as long as doc lives.
PaintDocument::PaintDocument(bool design, double width, double height) : doc(design) {
    doc.SetRange({0, 0, width, height});
    sheet = doc.AddSheet(u"main");
    doc.SetActiveSheet(sheet);
}

namespace {

// Takes the filled-unit base class so that shapes and lines share one way of setting type, width
// and colour.
void SetStroke(VxFilledUnit* unit, Stroke stroke) {
    unit->SetLineType(stroke.type);
    unit->SetLineWidth(stroke.width);
    unit->SetLineColor(stroke.color);
}

}  // namespace

// Type and bounds are set before the unit joins the parent, pattern and colours after. Nothing
// here deletes the shape, and callers may ignore the returned pointer.
VxShape* AddShape(VxElement* parent, const char16_t* type, VxRect bounds, int pattern, int32_t back, Stroke stroke) {
    auto* shape = new VxShape(parent->Document());
    shape->SetType(type);
    shape->SetRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    parent->AppendUnit(shape);
    shape->SetPattern(pattern);
    shape->SetBackColor(back);
    SetStroke(shape, stroke);
    return shape;
}

// Needs one kind per point. Both vectors are taken by value and moved on, so a caller's temporary
// lists are not copied again.
VxLine* AddLine(VxElement* parent, std::vector<VxPoint> points, std::vector<uint8_t> kinds, Stroke stroke,
                int pattern, int32_t back) {
    auto* line = new VxLine(parent->Document());
    line->SetType(u"line");
    line->AssignPoints(std::move(points), std::move(kinds));
    parent->AppendUnit(line);
    SetStroke(line, stroke);
    line->SetPattern(pattern);
    line->SetBackColor(back);
    return line;
}

VxText* AddText(VxElement* parent, VxRect bounds, const char16_t* text, int32_t fontColor, int fontSize) {
    auto* t = new VxText(parent->Document());
    t->SetRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
    parent->AppendUnit(t);
    t->SetFontName(kTestFontName);
    t->SetFontSize(fontSize);
    t->SetFontColor(fontColor);
    t->SetText(text);
    return t;
}

// Returns an element without children. A caller that fills it calls Refresh afterwards, as
// BuildGoldenDocument does.
VxElement* AddElement(VxElement* parent) {
    auto* e = new VxElement(parent->Document());
    parent->AppendUnit(e);
    return e;
}

// The hooks are copied into saved_ before the body overwrites two of them, otherwise the
// destructor would have nothing to put back.
TriangleLibrary::TriangleLibrary() : saved_(ScriptHooks()) {
    VxSheet* tri = library_.AddSheet(u"tri");
    // This line starts without points and must stay the first unit: runEvent finds it as UnitAt(0)
    // and gives it the triangle.
    tri->AppendUnit(new VxLine(&library_));
    auto* node = new VxLine(&library_);
    node->AssignPoints({{0, 0}, {0, 0}}, {kPointMoveTo, kPointLineTo});
    node->StoreName(u"node");
    tri->AppendUnit(node);
    // The registry holds the address of a member, so the object must not be copied or moved while
    // it is registered.
    VxShapeLibraries().push_back(&library_);
    // Every unit of the element class answers to onresize, whatever its name; the check for "tri"
    // is left to runEvent.
    ScriptHooks().hasHandler = [](const VxUnit* unit, std::u16string_view name) {
        return (unit->ClassId() == kClassElement && name == u"onresize") ||
               (unit->Name() == u"node" && name == u"onnodechange");
    };
    ScriptHooks().runEvent = [](VxUnit* unit, std::u16string_view event) {
        if (event != u"onresize" && event != u"onnodechange") return -1;
        // A resize event arrives at the sheet itself, a node event at its child, so the second
        // case goes up to the parent.
        auto* sheet = dynamic_cast<VxSheet*>(unit->ClassId() == kClassElement ? unit : unit->Parent());
        auto* outline = sheet != nullptr ? dynamic_cast<VxLine*>(sheet->UnitAt(0)) : nullptr;
        // A missing sheet also leaves outline null, so the first test keeps sheet->Name() from
        // being called on null. The result is -1 for anything not handled and 0 once the outline
        // is set.
        if (outline == nullptr || sheet->Name() != u"tri") return -1;
        const double l = sheet->Left(), t = sheet->Top(), r = sheet->Right(), b = sheet->Bottom();
        // A moved node supplies the apex; a resize puts it at the middle of the top edge. Bounds
        // 10, 180, 60, 230 give an apex at (35, 180) over a base from (60, 230) to (10, 230).
        const VxPoint apex =
            event == u"onnodechange" ? static_cast<VxLine*>(unit)->Points().front() : VxPoint{(l + r) / 2, t};
        outline->AssignPoints({apex, {r, b}, {l, b}}, {kPointMoveTo, kPointLineTo, kPointLineTo | kPointClose});
        return 0;
    };
}

// Runs before library_ is destroyed, so the registry is never left with a pointer to a dead
// document.
TriangleLibrary::~TriangleLibrary() {
    ScriptHooks() = saved_;
    auto& libraries = VxShapeLibraries();
    libraries.erase(std::remove(libraries.begin(), libraries.end(), &library_), libraries.end());
}

DecorationLibrary::DecorationLibrary(VxDecorationLibraryId id, std::vector<VxPoint> figure, VxPoint origin)
    : DecorationLibrary(id, std::vector<DecorationLine>{{std::move(figure), true, 1}}, origin) {}

// The current entries for the id are copied before the body replaces them, and the destructor
// writes them back.
DecorationLibrary::DecorationLibrary(VxDecorationLibraryId id, std::vector<DecorationLine> lines, VxPoint origin)
    : id_(id), saved_(VxDecorationLibrary(id)) {
    VxSheet* none = library_.AddSheet(u"none");
    VxSheet* sheet = library_.AddSheet(u"entry");
    VxElement* holder = sheet;
    if (lines.size() > 1) {
        holder = new VxElement(&library_);
        sheet->AppendUnit(holder);
    }
    for (DecorationLine& spec : lines) {
        auto* unit = new VxLine(&library_);
        // The kinds are sized here because the points are moved away two lines further on. A
        // closed line needs at least one point, since back() is taken from this list.
        std::vector<uint8_t> kinds(spec.points.size(), kPointLineTo);
        if (spec.closed) kinds.back() = kPointLineTo | kPointClose;
        unit->AssignPoints(std::move(spec.points), std::move(kinds));
        holder->AppendUnit(unit);
        unit->SetPattern(spec.pattern);
        // A lone line carries the icon's origin itself. In a group each line turns about its own
        // centre, for example (6, 6) for a line from (3, 6) to (9, 6), and the element carries the
        // icon's origin.
        if (holder == sheet) unit->SetOrigin(origin.x, origin.y);
        else unit->SetOrigin((unit->Left() + unit->Right()) / 2, (unit->Top() + unit->Bottom()) / 2);
    }
    if (holder != sheet) {
        holder->Refresh();
        holder->SetOrigin(origin.x, origin.y);
    }
    // The position in this list is the entry number: 0 is the empty sheet, 1 the figure.
    VxDecorationLibrary(id) = {none, sheet};
}

DecorationLibrary::~DecorationLibrary() { VxDecorationLibrary(id_) = saved_; }

void BuildGoldenDocument(PaintDocument& d) {
    VxSheet* s = d.sheet;
    // A filled rectangle with a dashed outline, a circle with a gradient, a hatched
    // rectangle with a wide border, half transparent.
    AddShape(s, u"rect", {10, 10, 90, 60}, 1, 0x00C0FF, {4, 3, 0x800000});
    VxShape* circle = AddShape(s, u"circle", {100, 10, 180, 70}, 241, 0xFFFFFF, {1, 2, 0x008000});
    circle->SetFrontColor(0x0000FF);
    VxShape* hatched = AddShape(s, u"rect", {190, 10, 300, 70}, 6, 0xFF0000, {1, 6, 0x404040});
    hatched->put_Alpha(50);
    // A library figure: the triangle of the shape library, dotted outline.
    AddShape(s, u"tri", {10, 180, 60, 230}, 1, 0xC0C0C0, {3, 1, 0});
    // A picture stretched over a rectangle without outline.
    VxShape* picture = AddShape(s, u"rect", {10, 136, 62, 174}, 254, 0xFFFFFF, {0, 1, 0});
    kv::draw::Bitmap image;
    image.Create(8, 6, 0xFFFFFF);
    // Four blocks of 4 x 3 pixels in different colours, so a mirrored or turned picture would show
    // in the image.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            image.SetPixel(x, y, x < 4 ? (y < 3 ? 0x0000FF : 0x00FF00) : (y < 3 ? 0xFF0000 : 0x00FFFF));
    picture->SetPictureBitmap(&image);
    // A text with a border and two lines.
    VxText* text = AddText(s, {10, 80, 150, 130}, u"Kestrun 面板\r\nline two", 0x000080, 14);
    text->SetBorder(15);
    // An open polyline with a bezier segment, round ends; a filled closed polygon.
    AddLine(s, {{160, 90}, {200, 130}, {220, 80}, {260, 150}, {300, 100}}, {6, 2, 4, 4, 4}, {1, 5, 0x0080FF});
    VxLine* cap = AddLine(s, {{160, 160}, {300, 160}}, {6, 2}, {2, 4, 0x000000});
    cap->SetEndCap(1);
    // Arrows on both ends of a thin line.
    VxLine* arrowed = AddLine(s, {{160, 172}, {300, 172}}, {6, 2}, {1, 1, 0x0000C0});
    arrowed->SetStartArrow(1);
    arrowed->SetEndArrow(1);
    AddLine(s, {{80, 150}, {140, 150}, {120, 220}, {70, 210}}, {6, 2, 2, 3}, {1, 1, 0x000000}, 7, 0x00FF00);
    // An element with two children and a shadow.
    VxElement* element = AddElement(s);
    AddShape(element, u"rect", {180, 180, 230, 225}, 1, 0xFFFF00, {1, 1, 0});
    AddShape(element, u"circle", {240, 180, 300, 230}, 1, 0xFF00FF, {1, 1, 0});
    element->Refresh();
    element->put_ShadowVisible(1);
    element->put_ShadowOffsetX(6);
    element->put_ShadowOffsetY(5);
    element->put_ShadowColor(0x808080);
    element->put_ShadowAlpha(60);
}

namespace {

// Attaches entry 1 of a line icon library of the lines at the location.
void AttachLineIcon(VxLine* line, std::vector<DecorationLine> icon, VxPoint origin, int location) {
    // The library is registered only until this function returns, so the icon has to be set on the
    // line before that.
    DecorationLibrary library(kLibraryLineIcons, std::move(icon), origin);
    line->SetLineIconLocation(location);
    line->SetLineIcon(1);
}

}  // namespace

void BuildBentIconDocument(PaintDocument& d) {
    VxSheet* s = d.sheet;
    // Open towards y = 0 and 12 long, with its whole body on the negative side.
    const DecorationLine bracket{{{0, 0}, {0, -6}, {12, -6}, {12, 0}}};
    // Brackets end to end along a curve and on into a corner.
    VxLine* wave = AddLine(s, {{10, 40}, {60, 0}, {100, 70}, {150, 25}, {220, 25}, {310, 60}}, {6, 4, 4, 4, 2, 2},
                           {1, 1, 0x800000});
    AttachLineIcon(wave, {bracket}, {0, 0}, 2);
    // Filled chevrons, centred on the path, round two corners.
    VxLine* chevrons = AddLine(s, {{10, 80}, {140, 80}, {140, 170}, {60, 170}}, {6, 2, 2, 2}, {1, 1, 0x0000C0});
    AttachLineIcon(chevrons, {{{{0, -5}, {10, 0}, {0, 5}, {4, 0}}, true, 1}}, {0, 0}, 2);
    // An element icon of two lines, one each side of the path, round a closed figure.
    VxLine* frame = AddLine(s, {{170, 75}, {300, 75}, {300, 105}, {170, 105}}, {6, 2, 2, 3}, {1, 1, 0x008000});
    AttachLineIcon(frame, {bracket, {{{3, 6}, {9, 6}}}}, {0, 0}, 2);
    // One zigzag, bent, at the middle of a wide arc.
    VxLine* resistor = AddLine(s, {{170, 175}, {190, 125}, {290, 125}, {310, 175}}, {6, 4, 4, 4}, {1, 2, 0});
    // The zigzag is 48 long, so an origin at x = 24 puts its middle on the middle of the arc.
    AttachLineIcon(resistor, {{{{0, 0}, {4, -6}, {12, 6}, {20, -6}, {28, 6}, {36, -6}, {44, 6}, {48, 0}}}}, {24, 0},
                   0);
}

}  // namespace vx::testing
