// Text layout: the line list (line breaks, word wrap in the box less the border
// intervals, the incremental rebuild after an edit), line positions by the alignment, the
// caret's place before a character and the character nearest to a point, the repaint of
// the text area, and the engine-wide focus state the caret lives in.
#include <algorithm>
#include <cmath>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_text_utils.h"

namespace vx {

VxTextFocus& TextFocus() {
    static VxTextFocus focus;
    return focus;
}

template <class Meets>
bool VxText::BreakFrom(int32_t from, std::vector<int32_t>& lines, Meets meets) const {
    const int32_t n = static_cast<int32_t>(text_.size());
    const char16_t* text = text_.data();
    const bool wrap = !(textState_ & kTextNoWordWrap) && !autoSize_;
    // The line after a break at p (CR LF, CR or LF), or -1 for another character.
    auto afterBreak = [text, n](int32_t p) {
        const char16_t ch = text[p];
        if (ch == u'\n') return p + 1;
        if (ch != u'\r') return int32_t{-1};
        return p + 1 < n && text[p + 1] == u'\n' ? p + 2 : p + 1;
    };
    if (!wrap) {
        // Only the breaks end lines; widths play no part.
        for (int32_t p = from; p < n; ++p) {
            if (text[p] > u'\r') continue;
            const int32_t after = afterBreak(p);
            if (after < 0) continue;
            lines.push_back(after);
            if (meets(after)) return true;
            p = after - 1;
        }
        return false;
    }
    const double wordInterval = wordInterval_;
    const double available = (right_ - left_) - 2.0 * borderInterval_;
    // advance(c): the character's width and the interval after it.
    auto wrapWith = [&](const auto& advance) {
        int32_t start = from;
        double x = 0;
        auto next = [&](int32_t at) {
            lines.push_back(at);
            start = at;
            x = 0;
            return meets(at);
        };
        for (int32_t p = from; p < n; ++p) {
            const char16_t ch = text[p];
            x += advance(ch);
            if (const int32_t after = ch <= u'\r' ? afterBreak(p) : -1; after >= 0) {
                if (next(after)) return true;
                p = after - 1;
                continue;
            }
            // The first character of a line never breaks, so every line holds at least one.
            if (x - wordInterval <= available || p == start) continue;
            // Break after the last delimiter (or wide character) of the line, else here.
            int32_t breakAt = p;
            for (int32_t q = p - 1; q >= start; --q) {
                const char16_t c = text[q];
                if (c > 254 || IsWordSeparator(c)) {
                    breakAt = q + 1;
                    break;
                }
            }
            if (next(breakAt)) return true;
            p = breakAt - 1;
        }
        return false;
    };
    const MeasuringWidths widths = Widths();
    if (widths.font != nullptr || widths.measure != nullptr)
        return wrapWith([&widths, wordInterval](char16_t c) { return widths(c) + wordInterval; });
    // Without a measurer: two widths, by the character's range, each with the interval
    // added once for all.
    return wrapWith([half = widths.half + wordInterval, full = widths.full + wordInterval](char16_t c) {
        return c >= 0x2E80 ? full : half;
    });
}

void VxText::Relayout() {
    const int32_t n = static_cast<int32_t>(text_.size());
    // Broken into the text's own list while its room holds the starts and the end (the
    // walk stops when the list is full). Otherwise into one list kept for every layout
    // (texts are laid out on the engine's thread) and copied over, so that the text's own
    // list takes one allocation at most however many lines it gains.
    const size_t room = lines_.capacity();
    bool done = false;
    if (room >= 2) {
        lines_.assign(1, 0);
        done = (textState_ & kTextSingleLine) ||
               !BreakFrom(0, lines_, [this, room](int32_t) { return lines_.size() == room; });
        // The end of the text closes the list (after a final break the last line is empty).
        if (done) lines_.push_back(n);
    }
    if (!done) {
        static std::vector<int32_t> starts;
        starts.assign(1, 0);
        if (!(textState_ & kTextSingleLine)) BreakFrom(0, starts, [](int32_t) { return false; });
        starts.push_back(n);
        lines_.assign(starts.begin(), starts.end());
    }
    if (IsFocused()) TextFocus().caretLine = FindLine(TextFocus().caretIndex);
}

void VxText::RewrapFrom(int32_t position, int32_t delta) {
    const int32_t n = static_cast<int32_t>(text_.size());
    if (textState_ & kTextSingleLine) {
        lines_.assign({0, n});
        return;
    }
    const std::vector<int32_t> old = std::move(lines_);
    // Old line starts at or beyond this position lie in the unchanged tail of the text:
    // each moved by delta starts the same text as before.
    const int64_t tail = static_cast<int64_t>(position) + std::max<int32_t>(0, -delta);
    int first = 0;
    if (old.size() >= 2) {
        first = static_cast<int>(std::upper_bound(old.begin(), old.end() - 1, position) - old.begin()) - 1;
        first = std::max(first, 0);
    }
    lines_.assign(old.begin(), old.begin() + first + 1);
    size_t j = static_cast<size_t>(first) + 1;
    bool met = false;
    const bool stopped = BreakFrom(lines_.back(), lines_, [&](int32_t u) {
        // The old starts in order: the first one whose moved place is not before u.
        while (j + 1 < old.size() && (old[j] < tail || old[j] + static_cast<int64_t>(delta) < u)) ++j;
        met = j + 1 < old.size() && old[j] >= tail && old[j] + static_cast<int64_t>(delta) == u;
        return met;
    });
    if (stopped && met) {
        for (size_t k = j + 1; k < old.size(); ++k) lines_.push_back(old[k] + delta);
    } else {
        lines_.push_back(n);
    }
    if (IsFocused()) TextFocus().caretLine = FindLine(TextFocus().caretIndex);
}

int32_t VxText::LineStart(int i) const {
    const int last = static_cast<int>(lines_.size()) - 1;
    return lines_[static_cast<size_t>(std::clamp(i, 0, last))];
}

int32_t VxText::LineLength(int i) const {
    if (i < 0 || i >= GetLineCount()) return 0;
    const int32_t from = lines_[static_cast<size_t>(i)];
    int32_t to = std::min(lines_[static_cast<size_t>(i) + 1], static_cast<int32_t>(text_.size()));
    if (to > from && text_[static_cast<size_t>(to - 1)] == u'\n') {
        --to;
        if (to > from && text_[static_cast<size_t>(to - 1)] == u'\r') --to;
    }
    return std::max(0, to - from);
}

int VxText::FindLine(int32_t position) const {
    if (lines_.size() < 2) return 0;
    // Among the line starts (the last entry is the end of the text).
    const auto it = std::upper_bound(lines_.begin(), lines_.end() - 1, position);
    return std::max(0, static_cast<int>(it - lines_.begin()) - 1);
}

int VxText::LineOfIndex(int32_t position) const {
    const VxTextFocus& focus = TextFocus();
    if (IsFocused() && position == focus.caretIndex && focus.caretIndex >= 0 && focus.caretLine >= 0 &&
        focus.caretLine < GetLineCount())
        return focus.caretLine;
    return FindLine(position);
}

double VxText::LineTop(int i) const {
    const double bi = borderInterval_, li = lineInterval_, d = lineHeight_ + li;
    const double g = GetLineCount() * d;
    const int row = (textAlign_ - 1) / 3;
    double y0 = row == 0 ? top_ + bi : row == 1 ? (li + top_ + bottom_ - g) / 2 : li + bottom_ - bi - g;
    const bool up = document_ != nullptr && document_->Coordinate() != 0;
    if (up) y0 = top_ + bottom_ - y0;
    if (IsFocused()) y0 -= TextFocus().scrollY;
    return up ? y0 - i * d : y0 + i * d;
}

double VxText::LineLeft(int i, double& w) const {
    const int32_t start = LineStart(i), m = LineLength(i);
    w = 0;
    for (int32_t k = 0; k < m; ++k) w += DrawnCharWidth(text_[static_cast<size_t>(start + k)]);
    if (m > 0) w += (m - 1) * static_cast<double>(wordInterval_);
    const double bi = borderInterval_;
    const int column = textAlign_ % 3;  // 1 left, 2 centre, 0 right
    double x0 = column == 1 ? left_ + bi : column == 2 ? (left_ + right_ - w) / 2 : right_ - bi - w;
    if (IsFocused()) x0 -= TextFocus().scrollX;
    return x0;
}

VxPoint VxText::CaretPosition(int32_t position) const {
    position = std::clamp(position, 0, static_cast<int32_t>(text_.size()));
    const int i = LineOfIndex(position);
    double w = 0;
    const double x0 = LineLeft(i, w);
    const int32_t start = LineStart(i);
    const int32_t k = std::min(position - start, LineLength(i));
    // The caret stands at the right edge of the character before it.
    double wk = 0;
    for (int32_t c = 0; c < k; ++c) wk += DrawnCharWidth(text_[static_cast<size_t>(start + c)]);
    if (k > 1) wk += (k - 1) * static_cast<double>(wordInterval_);
    return {x0 + std::min(wk, w), LineTop(i)};
}

int32_t VxText::CaretFromPoint(VxPoint local) const {
    const int32_t length = static_cast<int32_t>(text_.size());
    if (!IsFiniteValue(local.x) || !IsFiniteValue(local.y)) return 0;
    const bool up = document_ != nullptr && document_->Coordinate() != 0;
    const double d = lineHeight_ + lineInterval_, y0 = LineTop(0);
    const double offset = up ? y0 - local.y : local.y - y0;
    const int n = GetLineCount();
    const double row = d > 0 ? offset / d : 0;
    if (row >= n) return length;
    if (offset < 0) return 0;
    const int e = static_cast<int>(row);
    double w = 0;
    const double x0 = LineLeft(e, w);
    const int32_t start = LineStart(e), m = LineLength(e);
    if (local.x <= x0) return start;
    // Each character occupies its width and the word interval after it (the last one its
    // width only).
    double x = x0;
    for (int32_t k = 0; k < m; ++k) {
        const double right =
            x + DrawnCharWidth(text_[static_cast<size_t>(start + k)]) + (k + 1 < m ? wordInterval_ : 0);
        if (right >= local.x) return right - local.x <= local.x - x ? start + k + 1 : start + k;
        x = right;
    }
    return start + m;
}

void VxText::InvalidateText() {
    if (document_ == nullptr || document_->NoPaint() || !document_->HasWindow()) return;
    const double bi = borderInterval_;
    VxPoint box[4] = {
        {left_ + bi, top_ + bi}, {right_ - bi, top_ + bi}, {right_ - bi, bottom_ - bi}, {left_ + bi, bottom_ - bi}};
    LocalToClient(box, 4);
    document_->InvalidateClientRect(VxRect::FromPoints(box, 4).ToIntRect(), pattern_ == 0);
}

int VxText::HitTest(VxIntPoint point) {
    if (document_ == nullptr) return 0;
    if (selectMode_ != 1) return VxUnit::HitTest(point);
    const double t = UnzoomLength(3);
    VxPoint p{static_cast<double>(point.x), static_cast<double>(point.y)};
    ClientToLocal(&p, 1);
    const bool acrossY = p.y > top_ && p.y<bottom_, acrossX = p.x> left_ && p.x < right_;
    if (std::fabs(p.x - right_) <= t && acrossY) return 11;
    if (std::fabs(p.x - left_) <= t && acrossY) return 10;
    if (std::fabs(p.y - bottom_) <= t && acrossX) return 15;
    if (std::fabs(p.y - top_) <= t && acrossX) return 12;
    if (p.x > left_ + t && p.x < right_ - t && p.y > top_ + t && p.y < bottom_ - t) return 1;
    return 0;
}

int VxText::GetHandleCursor(int flags, VxIntPoint point, int& tool, int& hit) {
    if (selectMode_ == 1) {
        if (hit == -1) hit = HitTest(point);
        if (hit == 1) {
            tool = 120;
            return 116;
        }
        if (angle_ == 0 && (hit == 10 || hit == 11 || hit == 12 || hit == 15)) {
            tool = 142;
            return hit == 10 || hit == 11 ? 109 : 110;
        }
        return 0;
    }
    if (IsFocused()) {
        if (hit == -1) hit = HitTest(point);
        if (hit == 1) {
            tool = 120;
            return 116;
        }
    }
    return VxFilledUnit::GetHandleCursor(flags, point, tool, hit);
}

void VxText::SetFocused(bool focus) {
    if (document_ == nullptr) return;
    VxTextFocus& state = TextFocus();
    if (focus && state.text == this) {
        document_->Focus();
        UpdateCaret();
        return;
    }
    if (!focus && state.text != this) return;
    if (focus && state.text != nullptr) state.text->SetFocused(false);
    if (focus) document_->Focus();
    state = VxTextFocus{};
    selStart_ = selEnd_ = 0;
    Invalidate(false);
    if (!focus) VxCaret::Hide();
    else state.text = this;
    if (ApplyAutoSize()) RefreshLinks();
    UpdateCaret();
    FireTextEvent(focus ? u"onenter" : u"onexit");
}

void VxText::UpdateCaret() {
    if (!IsFocused() || document_ == nullptr) return;
    VxTextFocus& focus = TextFocus();
    const double bi = borderInterval_, wi = wordInterval_, lh = lineHeight_, li = lineInterval_;
    const int32_t index = std::clamp(focus.caretIndex, 0, static_cast<int32_t>(text_.size()));
    const int line = LineOfIndex(index);
    double wm = 0;
    const double x0 = LineLeft(line, wm) + focus.scrollX;
    const int32_t start = LineStart(line), m = LineLength(line), k = std::min(index - start, m);
    double x = x0;
    for (int32_t c = 0; c < k; ++c) x += DrawnCharWidth(text_[static_cast<size_t>(start + c)]);
    x += (k - 1) * wi;
    // Before a character the caret stands at the left of its cell.
    if (k < m) x += wi;

    // Scrolling keeps the caret's place and line inside the box. On the screen the line
    // runs downwards from its top whichever way the document counts y; v is that
    // direction.
    const bool up = document_->Coordinate() != 0;
    const double s = up ? -1 : 1;
    const double oldX = focus.scrollX, oldY = focus.scrollY;
    const double xs = x - focus.scrollX;
    if (xs < left_ + bi) focus.scrollX -= left_ + bi - xs;
    else if (xs > right_ - bi) focus.scrollX += xs - (right_ - bi);
    const double innerTop = up ? -(bottom_ - bi) : top_ + bi, innerBottom = up ? -(top_ + bi) : bottom_ - bi;
    const double e1 = s * LineTop(line), e2 = e1 + lh;
    if (lh <= innerBottom - innerTop) {
        if (e1 < innerTop && e2 < innerTop) focus.scrollY -= s * (innerTop - e1);
        else if (e1 > innerBottom && e2 > innerBottom) focus.scrollY += s * (e2 - innerBottom);
    }
    if (focus.scrollX != oldX || focus.scrollY != oldY) InvalidateText();
    if (!document_->HasWindow() || !document_->Window().HasFocus()) {
        VxCaret::Hide();
        return;
    }
    const double v1 = std::max(s * LineTop(line), innerTop), v2 = std::min(s * LineTop(line) + li + lh, innerBottom);
    if (v2 <= v1) {
        VxCaret::Hide();
        return;
    }
    VxPoint ends[2] = {{x - focus.scrollX, s * v1}, {x - focus.scrollX, s * v2}};
    LocalToClient(ends, 2);
    VxCaret::SetWindowAndSize(&document_->Window(), RoundToInt(ends[1].x - ends[0].x),
                              RoundToInt(ends[1].y - ends[0].y));
    VxCaret::SetPosition({RoundToInt(ends[0].x), RoundToInt(ends[0].y)});
    VxCaret::Show();
}

}  // namespace vx
