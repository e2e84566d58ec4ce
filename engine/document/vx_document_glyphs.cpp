// Lines traced from the characters of a text (converting texts to lines): each character
// with ink becomes one line of its outline, in the cell the text's measuring font gives it.
// A build without the drawing layer has no outlines, so texts stay texts there.
#include <cmath>
#include <vector>

#include "engine/document/vx_document_commands.h"
#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_line.h"
#include "engine/model/vx_text.h"

#ifndef KV_ENGINE_NO_DRAW
#include "engine/script/vx_font_cache.h"
#include "platform/draw/draw.h"
#endif

namespace vx {

#ifndef KV_ENGINE_NO_DRAW

std::vector<VxUnit*> VxTextToLines(VxDocument& document, const VxText& text) {
    std::vector<VxUnit*> lines;
    const kv::draw::Font* font = CachedFont(text.MeasuringFont());
    if (text.Text().empty() || text.GetLineCount() <= 0 || font == nullptr || font->IsNull()) return lines;
    const double cellHeight = font->CellHeight();
    // The text's bounds rounded outward to whole units.
    const double left = std::floor(text.Left());
    double y = std::floor(text.Top());
    for (int i = 0; i < text.GetLineCount(); ++i) {
        std::u16string line;
        text.GetLine(i, line);
        double x = left, lastHeight = 0;
        for (char16_t ch : line) {
            double w = 0, h = 0;
            text.MeasureText(std::u16string_view(&ch, 1), w, h);
            lastHeight = h;
            const std::vector<kv::draw::Font::OutlinePoint> outline = font->GlyphOutline(ch);
            const std::vector<int> advance = font->CharWidths(ch, ch);
            const double sx = !advance.empty() && advance[0] > 0 ? w / advance[0] : 1;
            const double sy = cellHeight > 0 ? h / cellHeight : 1;
            std::vector<VxPoint> points;
            std::vector<uint8_t> kinds;
            VxPoint start;
            for (const kv::draw::Font::OutlinePoint& p : outline) {
                const VxPoint at{x + p.x * sx, y + p.y * sy};
                if (p.kind == kPointMoveTo) {
                    // Each contour ends on its start point again.
                    if (!points.empty()) {
                        points.push_back(start);
                        kinds.push_back(kPointLineTo);
                    }
                    start = at;
                }
                points.push_back(at);
                kinds.push_back(p.kind);
            }
            if (!points.empty()) {
                points.push_back(start);
                kinds.push_back(kPointLineTo);
                auto* piece = new VxLine(&document);
                VxChange colour(piece, kChangeLineColor, text.LineColor());
                piece->ApplyChange(colour);
                piece->AssignPoints(std::move(points), std::move(kinds));
                piece->Loaded();
                lines.push_back(piece);
            }
            x += w;
        }
        if (!line.empty()) y += lastHeight;
    }
    return lines;
}

#else

std::vector<VxUnit*> VxTextToLines(VxDocument&, const VxText&) { return {}; }

#endif

}  // namespace vx
