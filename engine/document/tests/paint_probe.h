// A unit that paints its client rectangle in one colour and counts its paints, so the
// document's painting and printing can be checked without the drawing of the unit classes.
#pragma once

#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_graph_driver.h"

namespace vx::testing {

class PaintProbe : public VxUnit {
public:
    PaintProbe(VxDocument* document, kv::draw::Color color) : VxUnit(document), color_(color) {}
    void Paint(VxGraphics& dc) override {
        ++paints;
        sawPrinting = dc.IsPrinting();
        sawGreyPrint = GreyPrint().on;
        if (dc.IsPrinting()) {
            bool printable = true;
            get_Printable(printable);
            if (!printable) return;
        }
        const VxRect r = GetClientBounds();
        dc.FillRect({RoundToInt(r.left), RoundToInt(r.top), RoundToInt(r.right), RoundToInt(r.bottom)},
                    kv::draw::Brush::Solid(color_));
    }
    int paints = 0;
    bool sawPrinting = false;   // what the last paint saw
    bool sawGreyPrint = false;

private:
    kv::draw::Color color_;
};

inline PaintProbe* AddProbe(VxSheet* sheet, kv::draw::Color color, double l, double t, double r, double b) {
    auto* probe = new PaintProbe(sheet->Document(), color);
    probe->SetRect(l, t, r, b);
    sheet->AppendUnit(probe);
    return probe;
}

}  // namespace vx::testing
