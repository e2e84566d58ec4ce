// Painting of text units: the fill, the lines of the text's layout placed in the 3 x 3
// alignment grid with the line and word intervals (where the caret finds them), each
// character at its own cell in the zoomed and rotated drawing font and clipped to the
// rotated inner box; then the border sides, or in run mode the selection frame; and the
// shadow.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_picture.h"
#include "engine/model/vx_system_params.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

// Font heights beyond this many pixels are drawn at it: the text is unreadable long before.
constexpr int kMaxFontPixels = 2048;

kv::draw::FontDesc FontOf(const std::u16string& name, double pixels, uint8_t style, int escapement) {
    kv::draw::FontDesc desc;
    desc.face = kv::Utf16ToUtf8(name);
    desc.height = -std::min(kMaxFontPixels, std::max(1, RoundToInt(pixels)));
    desc.weight = (style & kFontBold) ? 700 : 0;
    desc.italic = (style & kFontItalic) != 0;
    desc.underline = (style & kFontUnderline) != 0;
    desc.strikeOut = (style & kFontStrikeOut) != 0;
    desc.escapement = escapement;
    return desc;
}

}  // namespace

void VxText::PaintContent(VxGraphics& dc) {
    const kv::draw::Color oldText = dc.SetTextColor(ResolveColor(frontColor_, true));
    const kv::draw::Color oldBack = dc.SetBkColor(ResolveColor(backColor_, true));
    FillUnitInside(dc, *this, false);
    const double bi = borderInterval_, wi = wordInterval_, li = lineInterval_;
    const double zoom = ZoomLength(1);
    const bool yUp = document_ != nullptr && document_->Coordinate() != 0;
    if (!text_.empty() && left_ + bi < right_ - bi && top_ + bi < bottom_ - bi && IsFiniteValue(zoom) && zoom > 0) {
        VxPoint box[4] = {
            {left_ + bi, top_ + bi}, {right_ - bi, top_ + bi}, {right_ - bi, bottom_ - bi}, {left_ + bi, bottom_ - bi}};
        LocalToClient(box, 4);
        kv::draw::PointF clientBox[4];
        for (int i = 0; i < 4; ++i) clientBox[i] = {box[i].x, box[i].y};
        const VxSavedClip saved = ClipTo(dc, PolygonRegionWithin(clientBox, 4, dc.ClientArea()));
        const kv::draw::BackgroundMode oldMode = dc.SetBkMode(kv::draw::BackgroundMode::Transparent);
        // The baseline's direction on the screen; escapement turns counter-clockwise and
        // the screen's y axis points down.
        const double degrees = std::atan2(box[1].y - box[0].y, box[1].x - box[0].x) * 180 / kVxPi;
        const kv::draw::Font font(
            FontOf(fontName_.str(), fontSize_ * zoom, fontStyle_, RoundToInt(NormalizeAngle(-degrees) * 10) % 3600));
        const kv::draw::Font oldFont = dc.SelectFont(font);
        dc.SetTextColor(ResolveColor(fontColor_, false));
        // Only the lines that reach into the inner box.
        const int n = GetLineCount();
        const double d = lineHeight_ + li, y0 = LineTop(0);
        const double inner0 = yUp ? y0 - (bottom_ - bi) : top_ + bi - y0,
                     inner1 = yUp ? y0 - (top_ + bi) : bottom_ - bi - y0;
        const int first = d > 0 ? std::max(0.0, std::min<double>(n, std::round(inner0 / d))) : 0;
        const int last = d > 0 ? std::max(0.0, std::min<double>(n, std::round(inner1 / d) + 1)) : n;
        // Every character of those lines at its cell's corner, drawn in one call; the
        // selected ones in the back colour on a band of the font colour, a band a line.
        std::u16string chars, selected;
        std::vector<kv::draw::Point> at, selectedAt;
        std::vector<std::array<kv::draw::Point, 4>> bands;
        const int32_t selStart = std::max(selStart_, 0), selEnd = std::min(selEnd_, static_cast<int32_t>(text_.size()));
        for (int i = first; i < last; ++i) {
            double w = 0;
            double x = LineLeft(i, w);
            const double y = LineTop(i);
            const int32_t start = LineStart(i), m = LineLength(i);
            double bandLeft = 0, bandRight = 0;
            bool band = false;
            for (int32_t k = 0; k < m; ++k) {
                const char16_t c = text_[static_cast<size_t>(start + k)];
                VxPoint cell{x, y};
                LocalToClient(&cell, 1);
                const double cw = DrawnCharWidth(c);
                const bool inSelection = start + k >= selStart && start + k < selEnd;
                (inSelection ? selected : chars).push_back(c);
                (inSelection ? selectedAt : at).push_back({DeviceCoordinate(cell.x), DeviceCoordinate(cell.y)});
                if (inSelection) {
                    if (!band) bandLeft = x;
                    band = true;
                    bandRight = x + cw + (k + 1 < m ? wi : 0);
                }
                x += cw + wi;
            }
            if (band) {
                const double y2 = yUp ? y - d : y + d;
                VxPoint q[4] = {{bandLeft, y}, {bandRight, y}, {bandRight, y2}, {bandLeft, y2}};
                LocalToClient(q, 4);
                std::array<kv::draw::Point, 4> corners;
                for (int j = 0; j < 4; ++j) corners[j] = {DeviceCoordinate(q[j].x), DeviceCoordinate(q[j].y)};
                bands.push_back(corners);
            }
        }
        dc.CharactersOut(at.data(), chars);
        if (!bands.empty()) {
            const kv::draw::Color fore = ResolveColor(fontColor_, false);
            const kv::draw::Pen oldPen = dc.SelectPen(kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, fore));
            const kv::draw::Brush oldBrush = dc.SelectBrush(kv::draw::Brush::Solid(fore));
            for (const auto& corners : bands) dc.Polygon(corners.data(), 4);
            dc.SelectBrush(oldBrush);
            dc.SelectPen(oldPen);
            dc.SetTextColor(ResolveColor(backColor_, true));
            dc.CharactersOut(selectedAt.data(), selected);
        }
        dc.SelectFont(oldFont);
        dc.SetBkMode(oldMode);
        RestoreClip(dc, saved);
    }
    dc.SetTextColor(ResolveColor(frontColor_, true));
    VxPoint c[4];
    GetCorners(c);  // left-top, right-top, right-bottom, left-bottom
    LocalToClient(c, 4);
    if (document_ != nullptr && !document_->IsDesign() && document_->ShowSelection() && IsSelected()) {
        VxLineStyle style = UnitLineStyle(*this, dc.IsPrinting());
        style.lineType = SystemParams().selectionLineType;
        style.color = SystemParams().selectionLineColor;
        const kv::draw::PointF frame[5] = {
            {c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}, {c[0].x, c[0].y}};
        const uint8_t kinds[5] = {kPointMoveTo, kPointLineTo, kPointLineTo, kPointLineTo, kPointLineTo};
        StrokePath(dc, style, frame, kinds, 5, false);
    } else if ((border_ & 15) != 0) {
        // Each side: a solid pen one pixel wide (times the zoom when line widths scale),
        // in the line colour, the end pixel set too.
        double width = 1;
        if (document_ != nullptr && document_->ZoomLineWidth()) width *= document_->Zoom();
        const int w = std::clamp(static_cast<int>(std::isfinite(width) ? width : 1), 1, 4096);
        const kv::draw::Color color = ResolveColor(lineColor_, false);
        const kv::draw::Pen oldPen = dc.SelectPen(
            w <= 1 ? kv::draw::Pen::Cosmetic(kv::draw::PenStyle::Solid, 1, color)
                   : kv::draw::Pen::Geometric(w, color, kv::draw::LineCap::Round, kv::draw::LineJoin::Round));
        auto side = [&](int bit, VxPoint from, VxPoint to) {
            if ((border_ & bit) == 0) return;
            const kv::draw::Point a{DeviceCoordinate(from.x), DeviceCoordinate(from.y)};
            const kv::draw::Point b{DeviceCoordinate(to.x), DeviceCoordinate(to.y)};
            dc.MoveTo(a);
            dc.LineTo(b);
            dc.SetPixel(b, color);
        };
        side(1, c[3], c[0]);
        side(2, c[0], c[1]);
        side(4, c[1], c[2]);
        side(8, c[2], c[3]);
        dc.SelectPen(oldPen);
    }
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBack);
    VxFilledUnit::PaintContent(dc);
}

void VxText::PaintShadow(VxUnit* owner, VxGraphics& dc) {
    if (owner == nullptr) return;
    const VxPoint delta = ShadowOffsetIn(*owner, *this);
    if (!IsFiniteValue(delta.x) || !IsFiniteValue(delta.y)) return;
    const double keptLeft = left_, keptTop = top_, keptRight = right_, keptBottom = bottom_;
    const int32_t keptBack = backColor_, keptLine = lineColor_, keptFont = fontColor_;
    const uint8_t keptPattern = pattern_;
    VxPicture* const keptPicture = picture_;
    std::u16string keptText;
    left_ += delta.x, right_ += delta.x, top_ += delta.y, bottom_ += delta.y;
    int32_t shadow = 0;
    owner->get_ShadowColor(shadow);
    backColor_ = lineColor_ = fontColor_ = shadow;
    if (IsFilled()) {
        pattern_ = 1;  // the box alone
        keptText.swap(text_);
    } else {
        pattern_ = 0;  // the text and border in the shadow colour
    }
    picture_ = nullptr;
    InvalidateBoundsCache();
    PaintContent(dc);
    InvalidateBoundsCache();
    picture_ = keptPicture;
    if (!keptText.empty()) text_.swap(keptText);
    left_ = keptLeft, top_ = keptTop, right_ = keptRight, bottom_ = keptBottom;
    backColor_ = keptBack, lineColor_ = keptLine, fontColor_ = keptFont;
    pattern_ = keptPattern;
}

void VxText::PaintHandles(VxGraphics& dc) {
    if (selectMode_ != 1) {
        VxUnit::PaintHandles(dc);
        return;
    }
    VxPoint c[4];
    GetCorners(c);
    LocalToClient(c, 4);
    const kv::draw::PointF corners[4] = {{c[0].x, c[0].y}, {c[1].x, c[1].y}, {c[2].x, c[2].y}, {c[3].x, c[3].y}};
    DrawSelectionFrame(dc, corners, SystemParams().selectionLineColor);
}

}  // namespace vx
