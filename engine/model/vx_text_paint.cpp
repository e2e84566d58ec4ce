// Painting of text units: the fill, the border sides in the line style, and the text lines
// placed in the 3 x 3 alignment grid of the frame less the border interval, rotated with
// the unit.
#include <cmath>
#include <string>
#include <vector>

#include "common/gbk.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_graph_driver.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

std::vector<std::u16string> SplitLines(const std::u16string& text) {
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// Font heights beyond this many pixels are drawn at it: the text is unreadable long before.
constexpr int kMaxFontPixels = 2048;

}  // namespace

void VxText::PaintContent(VxGraphics& dc) {
    FillUnitInside(dc, *this, false);
    VxPoint c[4];
    GetCorners(c);  // left-top, right-top, right-bottom, left-bottom
    LocalToClient(c, 4);
    if (lineType_ != 0 && (border_ & 15) != 0) {
        const std::uint8_t kinds[2] = {kPointMoveTo, kPointLineTo};
        auto side = [&](int bit, VxPoint from, VxPoint to) {
            if ((border_ & bit) == 0) return;
            const kv::draw::PointF pts[2] = {{from.x, from.y}, {to.x, to.y}};
            StrokeUnitPath(dc, *this, pts, kinds, 2);
        };
        side(1, c[3], c[0]);
        side(2, c[0], c[1]);
        side(4, c[1], c[2]);
        side(8, c[2], c[3]);
    }
    if (!text_.empty()) {
        const double zoom = ZoomLength(1);
        kv::draw::FontDesc desc;
        desc.face = kv::Utf16ToUtf8(fontName_);
        const double pixels = fontSize_ * zoom;
        desc.height = -std::min(kMaxFontPixels, std::max(1, RoundToInt(pixels)));
        desc.weight = (fontStyle_ & kFontBold) ? 700 : 0;
        desc.italic = (fontStyle_ & kFontItalic) != 0;
        desc.underline = (fontStyle_ & kFontUnderline) != 0;
        desc.strikeOut = (fontStyle_ & kFontStrikeOut) != 0;
        // The top edge's direction on the screen gives the baseline's; escapement turns
        // counter-clockwise, the screen's y axis points down.
        const double degrees = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x) * 180 / kVxPi;
        desc.escapement = RoundToInt(NormalizeAngle(-degrees) * 10) % 3600;
        const kv::draw::Font font(desc);
        if (!font.IsNull() && IsFiniteValue(zoom) && zoom > 0) {
            kv::draw::Font oldFont = dc.SelectFont(font);
            kv::draw::Color oldColor = dc.SetTextColor(ResolveColor(fontColor_, false));
            kv::draw::BackgroundMode oldMode = dc.SetBkMode(kv::draw::BackgroundMode::Transparent);
            const std::vector<std::u16string> lines = SplitLines(text_);
            const double margin = borderInterval_;
            const double lineHeight = (font.CellHeight() + lineInterval_ * zoom) / zoom;
            const double blockHeight = lineHeight * static_cast<double>(lines.size()) - lineInterval_;
            const int column = textAlign_ % 3;  // 1 left, 2 centre, 0 right
            const int row = (textAlign_ - 1) / 3;  // 0 top, 1 middle, 2 bottom
            double y = top_ + margin;
            if (row == 1) y = (top_ + bottom_ - blockHeight) / 2;
            else if (row == 2) y = bottom_ - margin - blockHeight;
            for (const std::u16string& line : lines) {
                const double width = font.TextExtent(line).cx / zoom;
                double x = left_ + margin;
                if (column == 2) x = (left_ + right_ - width) / 2;
                else if (column == 0) x = right_ - margin - width;
                VxPoint at{x, y};
                LocalToClient(&at, 1);
                if (!line.empty()) dc.TextOut({DeviceCoordinate(at.x), DeviceCoordinate(at.y)}, line);
                y += lineHeight;
            }
            dc.SetBkMode(oldMode);
            dc.SetTextColor(oldColor);
            dc.SelectFont(oldFont);
        }
    }
    VxFilledUnit::PaintContent(dc);
}

}  // namespace vx
