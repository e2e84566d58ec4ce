// Text editing: the selection of a text unit, the focused text's caret moves, typed
// characters, the editing keys and the clipboard. Every change of the characters goes
// through the change hub as codes 20 (insert) and 21 (delete); a replacement is one undo
// step of both.
#include <algorithm>
#include <cmath>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_commit.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_clipboard.h"
#include "engine/model/vx_script_hooks.h"
#include "engine/model/vx_text.h"
#include "engine/model/vx_text_utils.h"

namespace vx {

namespace {

constexpr uint32_t kShift = 0x04;
constexpr uint32_t kCtrl = 0x08;
constexpr uint32_t kAlt = 0x20;

// A character above U+FFFF takes two char16_t units, a high one (D800 to DBFF) and then a low one
// (DC00 to DFFF). These tests let the step functions keep such a pair whole.
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// How many units the character before (or at) an index takes: CR LF and a surrogate pair
// are one step.
int32_t StepBack(const std::u16string& t, int32_t i) {
    // Looks only at the two units before i, so i must not exceed the text's length. In "a\r\nb"
    // index 3 steps back 2, to before the CR, while index 2, between CR and LF, steps back 1. At 0
    // the step is 0.
    if (i >= 2 && ((t[i - 2] == u'\r' && t[i - 1] == u'\n') || (IsHigh(t[i - 2]) && IsLow(t[i - 1])))) return 2;
    return i >= 1 ? 1 : 0;
}
int32_t StepForward(const std::u16string& t, int32_t i) {
    const int32_t n = static_cast<int32_t>(t.size());
    // The test i + 1 < n keeps the look-ahead inside the text. In "a\r\nb" index 1 steps 2, index
    // 0 steps 1, and index 4, the end, steps 0.
    if (i + 1 < n && ((t[i] == u'\r' && t[i + 1] == u'\n') || (IsHigh(t[i]) && IsLow(t[i + 1])))) return 2;
    return i < n ? 1 : 0;
}

}  // namespace

void VxText::ClampSelection() {
    const int32_t n = static_cast<int32_t>(text_.size());
    selStart_ = std::clamp(selStart_, 0, n);
    // The start is already in range here and serves as the lower limit, so an inverted pair
    // becomes empty: start 8 and end 3 in a text of 10 give [8, 8).
    selEnd_ = std::clamp(selEnd_, selStart_, n);
}

void VxText::FireTextEvent(std::u16string_view event) {
    if (document_ != nullptr && !document_->IsDesign()) RunUnitEvent(this, event);
}

// The ends may come in either order and out of range: (9, 4) in a text of 6 selects [4, 6) and
// puts a focused caret at 6.
void VxText::SetSelection(int32_t a, int32_t b) {
    const int32_t n = static_cast<int32_t>(text_.size());
    a = std::clamp(a, 0, n);
    b = std::clamp(b, 0, n);
    selStart_ = std::min(a, b);
    selEnd_ = std::max(a, b);
    if (IsFocused()) {
        TextFocus().caretIndex = -1;
        // FindLine works from the line list alone; LineOfIndex could answer with the remembered
        // caret line.
        TextFocus().caretLine = FindLine(selEnd_);
        TextFocus().caretIndex = selEnd_;
        UpdateCaret();
    }
    InvalidateText();
}

void VxText::SelectAll() { SetSelection(0, static_cast<int32_t>(text_.size())); }

void VxText::SelectWordAtCaret() {
    if (!IsFocused()) return;
    const int32_t caret = std::clamp(TextFocus().caretIndex, 0, static_cast<int32_t>(text_.size()));
    const int32_t lineStart = LineStart(LineOfIndex(caret));
    size_t start = 0, end = 0;
    // The word is looked up in the text from the line's start on, so it cannot reach back into the
    // line before. WordBounds counts from there, hence lineStart is added to both results.
    WordBounds(std::u16string_view(text_).substr(static_cast<size_t>(lineStart)), static_cast<size_t>(caret - lineStart),
               start, end);
    SetSelection(lineStart + static_cast<int32_t>(start), lineStart + static_cast<int32_t>(end));
}

int32_t VxText::IndexAtPoint(VxIntPoint client) const {
    VxPoint p{static_cast<double>(client.x), static_cast<double>(client.y)};
    ClientToLocal(&p, 1);
    return std::clamp(CaretFromPoint(p), 0, static_cast<int32_t>(text_.size()));
}

// Since the selection stays, the caret may afterwards stand at neither of its ends; MoveCaret has
// a branch for that.
void VxText::SetCaretAtPoint(VxIntPoint client) {
    if (!IsFocused()) return;
    const int32_t index = IndexAtPoint(client);
    TextFocus().caretIndex = -1;
    TextFocus().caretLine = FindLine(index);
    TextFocus().caretIndex = index;
    UpdateCaret();
}

// When extending, the end where the caret stands moves and the other end is the anchor. The caret
// line is worked out again before UpdateCaret places the caret.
void VxText::MoveCaret(int32_t to, bool extend) {
    VxTextFocus& focus = TextFocus();
    const int32_t n = static_cast<int32_t>(text_.size());
    to = std::clamp(to, 0, n);
    const int32_t c = std::clamp(focus.caretIndex, 0, n);
    const int32_t oldStart = selStart_, oldEnd = selEnd_;
    if (!extend) {
        selStart_ = selEnd_ = to;
    } else if (c == selEnd_) {
        // Crossing the anchor swaps the roles: [3, 7) with the caret at 7, extended to 1, becomes
        // [1, 3). The end must take the old start before the start is overwritten.
        if (to < selStart_) selEnd_ = selStart_, selStart_ = to;
        else selEnd_ = to;
    } else if (c == selStart_) {
        // The mirror case: [3, 7) with the caret at 3, extended to 9, becomes [7, 9).
        if (to > selEnd_) selStart_ = selEnd_, selEnd_ = to;
        else selStart_ = to;
    } else {
        // The caret is at neither end, so the old selection is dropped and the caret becomes the
        // anchor: caret 5 extended to 8 gives [5, 8), whatever was selected.
        selStart_ = std::min(c, to);
        selEnd_ = std::max(c, to);
    }
    focus.caretIndex = -1;
    focus.caretLine = FindLine(to);
    focus.caretIndex = to;
    UpdateCaret();
    if (oldStart != selStart_ || oldEnd != selEnd_) {
        InvalidateText();
        if (document_ != nullptr) document_->Window().UpdateWindow();
    }
}

void VxText::DeleteSelection() {
    ClampSelection();
    if (selStart_ >= selEnd_ || document_ == nullptr) return;
    VxChange c(this, kChangeTextDelete, selStart_);
    // The change carries the position as its value and the number of characters in ptrArg.
    c.ptrArg = selEnd_ - selStart_;
    document_->NotifyChange(std::move(c));
}

bool VxText::InsertChar(char16_t ch) {
    if (document_ == nullptr) return false;
    // CR is the one control character let through, and only in a multiline text; a lone LF or a
    // tab is refused.
    if (ch == u'\r' ? (textState_ & kTextSingleLine) != 0 : ch < 32) return false;
    ClampSelection();
    const bool over = selStart_ < selEnd_;
    // Opened before the deletion so that deletion and insertion form one undo step.
    VxCommit commit(document_);
    if (over) DeleteSelection();
    // Read after the deletion, because removing the selection can move the caret.
    const int32_t at = IsFocused() ? std::clamp(TextFocus().caretIndex, 0, static_cast<int32_t>(text_.size())) : selStart_;
    VxChange insert(this, kChangeTextInsert, at);
    insert.text = ch == u'\r' ? std::u16string(u"\r\n") : std::u16string(1, ch);
    const bool typed = document_->NotifyChange(std::move(insert));
    commit.Push();
    if (!IsFocused()) selStart_ = selEnd_ = std::min(at + (typed ? 1 : 0), static_cast<int32_t>(text_.size()));
    document_->Window().UpdateWindow();
    return typed;
}

bool VxText::ReplaceSelection(std::u16string_view with) {
    if (document_ == nullptr) return false;
    ClampSelection();
    // Copied first, since the deletion may change the selection fields while the insertion still
    // needs the old start.
    const int32_t start = selStart_, length = selEnd_ - selStart_;
    // Counted in 64 bits so the sum cannot overflow. A text of 10 with 4 selected and 5 coming in
    // gives 11, which a max length of 10 refuses; a max length of 0 sets no limit.
    const int64_t after = static_cast<int64_t>(text_.size()) - length + static_cast<int64_t>(with.size());
    // Refused whole: neither the deletion nor the insertion happens.
    if (with.empty() || (maxLength_ > 0 && after > maxLength_)) return false;
    VxCommit commit(document_);
    if (length > 0) DeleteSelection();
    VxChange insert(this, kChangeTextInsert, start);
    insert.text = std::u16string(with);
    document_->NotifyChange(std::move(insert));
    commit.Push();
    const int32_t end = start + static_cast<int32_t>(with.size());
    SetSelection(end, end);
    return true;
}

void VxText::CopyToClipboard() const {
    const int32_t n = static_cast<int32_t>(text_.size());
    // A const method cannot call ClampSelection, so the limits are applied to copies.
    const int32_t a = std::clamp(selStart_, 0, n), b = std::clamp(selEnd_, 0, n);
    if (a < b) CopyTextToClipboard(std::u16string_view(text_).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
}

bool VxText::CanPaste() const {
    return ClipboardHasFormat(kClipUnicodeText) || ClipboardHasFormat(kClipOemText) || ClipboardHasFormat(kClipText);
}

void VxText::PasteFromClipboard() {
    if (std::optional<std::u16string> text = ReadClipboardText()) ReplaceSelection(*text);
}

bool VxText::HandleKey(int32_t key, uint32_t flags) {
    if (!IsFocused() || document_ == nullptr) return false;
    ClampSelection();
    const bool shift = (flags & kShift) != 0, ctrl = (flags & kCtrl) != 0;
    const int32_t n = static_cast<int32_t>(text_.size());
    const int32_t caret = std::clamp(TextFocus().caretIndex, 0, n);
    const int line = LineOfIndex(caret);
    const int lastLine = std::max(GetLineCount() - 1, 0);
    const double pitch = static_cast<double>(lineHeight_) + lineInterval_;
    // A caret move along the line direction by whole lines.
    auto byLines = [&](int target) {
        VxPoint p = CaretPosition(caret);
        p.y += (target - line) * pitch * (document_->Coordinate() != 0 ? -1 : 1);
        const int32_t to = CaretFromPoint(p);
        MoveCaret(to, shift);
        // An index where a wrapped line ends is also the next line's start, and FindLine would
        // answer the later line. Setting the target keeps the next Up or Down counting from the
        // line reached.
        TextFocus().caretLine = target;
        return true;
    };
    const bool selection = selStart_ < selEnd_;
    auto remove = [this](int32_t at, int32_t count) {
        VxChange c(this, kChangeTextDelete, at);
        c.ptrArg = count;
        document_->NotifyChange(std::move(c));
    };
    switch (key) {
    case 8:  // Backspace
        if (flags & kAlt) return false;
        if (selection) DeleteSelection();
        else if (caret > 0) remove(caret - StepBack(text_, caret), StepBack(text_, caret));
        return true;
    // Enter is only consumed here; the line break is typed by InsertChar when it gets u'\r'.
    case 13: return true;
    case 33:  // Page Up
    case 34: {  // Page Down
        const bool up = key == 33;
        // With nowhere to go, the key is consumed only with Shift held; otherwise it is left to
        // the document. The arrow keys do the same.
        if (up ? line == 0 : line >= lastLine) return shift;
        const double inner = (bottom_ - top_) - 2.0 * borderInterval_;
        // A box 100 high with a border interval of 2 and pitch 16 gives 96 / 16 = 6 lines. A page
        // is at least one line, so the key makes progress even in a very low box.
        const int page = std::max(1, static_cast<int>(std::lround(pitch > 0 ? inner / pitch : 1)));
        return byLines(up ? std::max(0, line - page) : std::min(line + page, lastLine));
    }
    case 35:  // End
        // LineLength leaves out the line break, so End stops before a CR LF.
        MoveCaret(ctrl ? n : LineStart(line) + LineLength(line), shift);
        return true;
    case 36:  // Home
        MoveCaret(ctrl ? 0 : LineStart(line), shift);
        return true;
    case 37: {  // Left
        if (caret == 0) return shift;
        int32_t to = caret;
        // Skips separators, then the word before them, landing on a word's start. Ctrl with Right
        // skips the rest of the word first and then the separators, landing on the next word's
        // start.
        if (ctrl) {
            while (to > 0 && IsWordSeparator(text_[static_cast<size_t>(to - 1)])) --to;
            while (to > 0 && !IsWordSeparator(text_[static_cast<size_t>(to - 1)])) --to;
        } else {
            to -= StepBack(text_, caret);
        }
        MoveCaret(to, shift);
        return true;
    }
    case 39: {  // Right
        if (caret >= n) return shift;
        int32_t to = caret;
        if (ctrl) {
            while (to < n && !IsWordSeparator(text_[static_cast<size_t>(to)])) ++to;
            while (to < n && IsWordSeparator(text_[static_cast<size_t>(to)])) ++to;
        } else {
            to += StepForward(text_, caret);
        }
        MoveCaret(to, shift);
        return true;
    }
    case 38:  // Up
        if (line == 0) return shift;
        return byLines(line - 1);
    case 40:  // Down
        if (line >= lastLine) return shift;
        return byLines(line + 1);
    case 45:  // Insert
    case 67:  // C
    case 86:  // V
        // Ctrl+C and Ctrl+Insert copy, Ctrl+V and Shift+Insert paste; the result is false in all
        // these cases.
        if (ctrl && key != 86 && selection) CopyToClipboard();
        else if (((ctrl && key == 86) || (shift && !ctrl && key == 45)) && CanPaste()) PasteFromClipboard();
        return false;
    case 46:  // Delete
        if (!ctrl && !shift) {
            if (selection) DeleteSelection();
            else if (caret < n) remove(caret, StepForward(text_, caret));
            return true;
        }
        // Shift+Delete cuts. The copy must come first, as the deletion removes the characters it
        // reads.
        if (shift && !ctrl && selection) {
            CopyToClipboard();
            DeleteSelection();
            return true;
        }
        return false;
    case 88:  // X
        if (ctrl && selection) {
            CopyToClipboard();
            DeleteSelection();
            return true;
        }
        return false;
    default: return false;
    }
}

}  // namespace vx
