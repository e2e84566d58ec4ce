// Painting of filled units: their label children and the cursor over a label.
#include <vector>

#include "engine/model/vx_filled_unit.h"
#include "engine/model/vx_text.h"

namespace vx {

// Paints the labels a filled unit owns, draws the unit as another unit's shadow, and lets a label
// replace the cursor shown over the body. PaintContent is the shared step: the shadow pass changes
// the unit's own bounds, colours and figure, calls it, then puts the kept values back. Labels are
// taken in index order, and each drops its cached bounds before it paints.
void VxFilledUnit::PaintContent(VxGraphics& dc) {
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        if (label == nullptr || !label->IsShown()) continue;
        label->InvalidateBoundsCache();
        label->Paint(dc);
    }
}

void VxFilledUnit::PaintShadowFigure(VxUnit* owner, VxGraphics& dc, std::vector<VxPoint>& figure) {
    if (owner == nullptr) return;
    const VxPoint d = ShadowOffsetIn(*owner, *this);
    if (!IsFiniteValue(d.x) || !IsFiniteValue(d.y)) return;
    // Restored from copies rather than by subtracting the offset again, so the unit comes
    // back exactly.
    const std::vector<VxPoint> keptFigure = figure;
    const double keptLeft = left_, keptTop = top_, keptRight = right_, keptBottom = bottom_;
    const int32_t keptBack = backColor_, keptLine = lineColor_;
    const uint8_t keptPattern = pattern_;
    VxPicture* const keptPicture = picture_;
    for (VxPoint& p : figure) p.x += d.x, p.y += d.y;
    left_ += d.x, right_ += d.x, top_ += d.y, bottom_ += d.y;
    int32_t shadow = 0;
    owner->get_ShadowColor(shadow);
    backColor_ = lineColor_ = shadow;
    // Must run while picture_ is still set, so that a unit filled by its picture alone also casts
    // a solid shadow.
    pattern_ = IsFilled() ? 1 : 0;
    picture_ = nullptr;  // set aside: the shadow is the figure in one colour
    InvalidateBoundsCache();
    PaintContent(dc);
    picture_ = keptPicture;
    figure = keptFigure;
    left_ = keptLeft, top_ = keptTop, right_ = keptRight, bottom_ = keptBottom;
    backColor_ = keptBack, lineColor_ = keptLine, pattern_ = keptPattern;
    InvalidateBoundsCache();
}

int VxFilledUnit::GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) {
    const int cursor = VxUnit::GetHandleCursor(flags, point, tool, hit);
    if (cursor != 103) return cursor;
    for (int i = 0; i < LabelCount(); ++i) {
        VxText* label = LabelAt(i);
        if (label == nullptr) continue;
        int labelTool = tool, labelHit = -1;
        const int labelCursor = label->GetHandleCursor(flags, point, labelTool, labelHit);
        // A label answering 0 leaves the choice to the next one. The first other answer decides:
        // 116 hands on that label's tool, anything else ends the search with the body's 103 and
        // tool 148.
        if (labelCursor == 0) continue;
        if (labelCursor == 116) {
            tool = labelTool;
            return 116;
        }
        break;
    }
    tool = 148;
    return 103;
}

}  // namespace vx
