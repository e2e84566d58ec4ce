// The border units of a page.
#include "border/screen_border.h"

#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv::view {

// Places the border units of a page and refits a page to a new size. Adding and resizing both take
// their geometry from ScreenBorderRects and recognise border units by name alone, so a renamed one
// counts as missing when adding and as an ordinary part when resizing. Each collects its edits in
// a VxCommit that is pushed at the end.
std::array<BorderRect, 4> ScreenBorderRects(double w, double h) {
  return {{{u"Lock1", w, 0, kBorderExtent, kBorderExtent},
           {u"Lock2", 0, h, kBorderExtent, kBorderExtent},
           {u"Lock3", 0, h, w, 0},
           {u"Lock4", w, 0, 0, h}}};
}

int AddScreenBorder(vx::VxDocument& document, vx::VxSheet& sheet, double w, double h) {
  vx::VxCommit commit(document, true);
  int added = 0;
  const auto rects = ScreenBorderRects(w, h);
  for (size_t i = 0; i < rects.size(); ++i) {
    const BorderRect& r = rects[i];
    if (sheet.UnitByName(r.name) != nullptr) continue;
    auto* shape = dynamic_cast<vx::VxShape*>(
        vx::VxCreateUnit(document, &sheet, u"rect", r.left, r.top, r.width, r.height));
    // A unit that could not be created is left out of the returned count.
    if (shape == nullptr) continue;
    // Depends on the order of ScreenBorderRects: indexes 0 and 1 are the bands.
    if (i < 2) {  // the grey bands
      shape->SetBackColor(kBorderGrey);
      shape->SetPattern(1);
      shape->SetLineType(0);
    } else {  // the edge lines
      shape->SetLineColor(kBorderWhite);
      shape->SetBackColor(kBorderWhite);
      shape->SetPattern(1);
    }
    shape->put_Locked(1);
    shape->put_Id(kBorderUnitId);
    shape->put_SelectMode(1);
    shape->SetName(r.name);
    shape->put_ShowHint(0);
    ++added;
  }
  commit.Push();
  return added;
}

void ResizeScreen(vx::VxDocument& document, vx::VxSheet& sheet, double newW, double newH, double oldW,
                  double oldH) {
  vx::VxCommit commit(document, true);
  // Both old sizes must be positive, which also keeps the divisions below from dividing by zero.
  const bool scale = oldW > 0 && oldH > 0;
  const double sx = scale ? newW / oldW : 1, sy = scale ? newH / oldH : 1;
  const auto rects = ScreenBorderRects(newW, newH);
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    vx::VxUnit* unit = sheet.UnitAt(i);
    if (unit == nullptr) continue;
    const BorderRect* border = nullptr;
    for (const BorderRect& r : rects)
      if (unit->Name() == r.name) border = &r;
    // Border units get absolute places, so one that was moved by hand returns to its edge.
    if (border != nullptr) {
      unit->put_Left(border->left);
      unit->put_Top(border->top);
      unit->put_Width(border->width);
      unit->put_Height(border->height);
    } else if (scale) {
      // With 401 to 802 the factor is 2, so a left of 10.5 becomes 21.
      double left = 0, top = 0, width = 0, height = 0;
      unit->get_Left(left);
      unit->get_Top(top);
      unit->get_Width(width);
      unit->get_Height(height);
      unit->put_Left(left * sx);
      unit->put_Top(top * sy);
      unit->put_Height(height * sy);
      unit->put_Width(width * sx);
    }
  }
  commit.Push();
}

}  // namespace kv::view
