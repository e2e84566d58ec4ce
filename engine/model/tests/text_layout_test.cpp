// Text layout: line starts and lengths, the line of an index with the caret's cache, the
// incremental rebuild after edits against a re-break from the changed line, line tops by
// alignment and y direction, the caret's place and the character under a point, and the
// text's client rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/model/tests/text_fixture.h"

namespace vx {
namespace {

using testing::MeasuredTextTest;
using Starts = std::vector<int32_t>;

// Leaves the engine's text focus as it found it.
struct FocusGuard {
    // The destructor also runs when an ASSERT leaves the test body early, so later tests don't
    // meet a focus that still names this test's text.
    ~FocusGuard() { TextFocus() = VxTextFocus{}; }
};

// Each character is 10 wide here, so a wrap falls where a sixth one would exceed the 50 units. In
// "abc/defgh" the sixth character is 'e'; the nearest separator before it is the slash at 3, so
// the next line starts at 4.
TEST_F(MeasuredTextTest, LineStartsLengthsAndTheLineOfAnIndex) {
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 54, 200);  // 50 units inside the border intervals: five characters
    struct Case {
        const char* name;
        const char16_t* text;
        // Holds one entry more than there are lines: the start of each line, then the text's
        // length as a closing entry. An empty text has one line and so {0, 0}.
        Starts starts;
        // Lengths can't be had by subtracting starts: a final CR LF or LF is left out of its line,
        // while a lone CR is counted in it.
        std::vector<int32_t> lengths;
    };
    const Case cases[] = {
        {"empty text: one empty line", u"", {0, 0}, {0}},
        {"a final CR LF leaves an empty last line", u"ab\r\n", {0, 4, 4}, {2, 0}},
        {"a lone CR at a line's end counts", u"a\rb", {0, 2, 3}, {2, 1}},
        {"a lone LF does not", u"a\nb", {0, 2, 3}, {1, 1}},
        {"wide characters wrap between any two", u"ab 中文字体", {0, 5, 7}, {5, 2}},
        {"Latin words wrap after the delimiter", u"abc/defgh", {0, 4, 9}, {4, 5}},
    };
    for (const Case& c : cases) {
        t->SetText(c.text);
        EXPECT_EQ(t->LineStarts(), c.starts) << c.name;
        for (size_t i = 0; i < c.lengths.size(); ++i)
            EXPECT_EQ(t->LineLength(static_cast<int>(i)), c.lengths[i]) << c.name;
    }
    t->SetText(u"ab\r\ncd");
    // The CR and LF at 2 and 3 belong to the line they end. Index 6 is the end of the text and
    // belongs to the last line.
    const int lineOf[] = {0, 0, 0, 0, 1, 1, 1};
    for (int32_t i = 0; i <= 6; ++i) EXPECT_EQ(t->LineOfIndex(i), lineOf[i]) << i;
    EXPECT_EQ(t->LineOfIndex(-3), 0);
    EXPECT_EQ(t->LineOfIndex(1000), 1);
    EXPECT_EQ(t->LineStart(-1), 0);
    EXPECT_EQ(t->LineStart(2), 6) << "the entry after the last line is the end";
    EXPECT_EQ(t->LineStart(9), 6);
    EXPECT_EQ(t->LineLength(2), 0);
}

TEST_F(MeasuredTextTest, TheFocusedTextAnswersTheCaretLineFromItsCache) {
    FocusGuard guard;
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 54, 200);
    t->SetText(u"ab\r\ncd\r\nef");
    TextFocus() = VxTextFocus{t, 5, 1};
    EXPECT_EQ(t->LineOfIndex(5), 1);
    // A deliberately false line: an answer of 2 can only come from the cache, since a lookup would
    // give 1.
    TextFocus().caretLine = 2;
    EXPECT_EQ(t->LineOfIndex(5), 2) << "the cached line is trusted for the caret's index";
    EXPECT_EQ(t->LineOfIndex(4), 1) << "other indexes are looked up";
    t->Relayout();
    EXPECT_EQ(TextFocus().caretLine, 1) << "a relayout works the caret's line out again";
    // The index asked for equals the caret's and the cached line is 1, yet the answer must be 0:
    // negative indexes bypass the cache.
    TextFocus().caretIndex = -1;
    EXPECT_EQ(t->LineOfIndex(-1), 0);

    TextFocus().caretIndex = 8;
    VxChange insert(t, kChangeTextInsert, 0);
    insert.text = u"x\r\n";
    ASSERT_TRUE(doc.NotifyChange(insert));
    EXPECT_EQ(TextFocus().caretIndex, 11) << "the caret stays before its character";
    EXPECT_EQ(TextFocus().caretLine, 3);
    // intArg is the position and ptrArg the count, so characters 1 to 10 go. The caret at 11 is
    // just after them and lands on 1.
    VxChange erase(t, kChangeTextDelete, 1);
    erase.ptrArg = 10;
    ASSERT_TRUE(doc.NotifyChange(erase));
    EXPECT_EQ(TextFocus().caretIndex, 1) << "a deletion across the caret puts it at the deletion";
    EXPECT_EQ(t->Text(), u"xef");
}

TEST_F(MeasuredTextTest, EditsAreUndoneWithTheirLines) {
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 54, 200);
    t->SetText(u"abc def ghi");
    doc.UndoBuffer()->Reset();
    // These are {0, 4, 8, 11}. The insertion makes them {0, 4, 7, 11, 14}, so the undo has to
    // bring back the lines as well as the characters.
    const Starts before = t->LineStarts();
    VxChange insert(t, kChangeTextInsert, 4);
    insert.text = u"xy ";
    ASSERT_TRUE(doc.NotifyChange(insert));
    EXPECT_EQ(t->Text(), u"abc xy def ghi");
    doc.Undo();
    EXPECT_EQ(t->Text(), u"abc def ghi");
    EXPECT_EQ(t->LineStarts(), before);

    struct Refused {
        const char* name;
        int32_t code;
        int32_t at;
        int64_t count;
        // Stays empty for deletions, which carry no text; an insertion of u"" is a different case
        // and is refused as well.
        std::optional<std::u16string> text;
    };
    // The text is 11 long. Inserting at 12 leaves a gap after its end, and deleting 2 from 10
    // would reach 12. A refused change returns false and must leave the text as it was.
    const Refused refused[] = {
        {"nothing to insert", kChangeTextInsert, 0, 0, u""},
        {"insert beyond the end", kChangeTextInsert, 12, 0, u"x"},
        {"insert before the start", kChangeTextInsert, -1, 0, u"x"},
        {"delete nothing", kChangeTextDelete, 0, 0, {}},
        {"delete beyond the end", kChangeTextDelete, 10, 2, {}},
    };
    for (const Refused& r : refused) {
        VxChange c(t, r.code, r.at);
        c.ptrArg = r.count;
        c.text = r.text;
        EXPECT_FALSE(doc.NotifyChange(c)) << r.name;
        EXPECT_EQ(t->Text(), u"abc def ghi") << r.name;
    }
    // 11 characters plus 2 make 13, over the limit of 12; the insertion is refused whole, not cut
    // to fit.
    t->SetMaxLen(12);
    VxChange tooLong(t, kChangeTextInsert, 0);
    tooLong.text = u"xy";
    EXPECT_FALSE(doc.NotifyChange(tooLong)) << "the maximum length holds";
}

// The reference of an incremental rebuild: the old starts up to the changed line, then the
// new text broken from that line's start (breaking looks only at the text after a start).
Starts Rewrapped(const Starts& old, const VxText& edited, int32_t position) {
    // Finds the last line starting at or before the position. The closing entry is left out of the
    // search, so a change at the very end of the text falls on the last line.
    size_t first = 0;
    for (size_t i = 0; i + 1 < old.size(); ++i)
        if (old[i] <= position) first = i;
    // Only the rectangle is carried over. The edited text must therefore keep the default font,
    // intervals and wrapping, or the two would break differently; the caller turns multiline off
    // only after its last call here.
    VxText rest(nullptr);
    rest.SetRect(edited.Left(), edited.Top(), edited.Right(), edited.Bottom());
    rest.SetText(std::u16string_view(edited.Text()).substr(static_cast<size_t>(old[first])));
    // Keeps the changed line's own start, which is why the loop below skips the 0 that begins the
    // new lines. With old starts {0, 4, 8, 11} and "xy " inserted at 4, the rest "xy def ghi"
    // breaks at {0, 3, 7, 10}; shifted by 4 this gives {0, 4, 7, 11, 14}.
    Starts expected(old.begin(), old.begin() + static_cast<long>(first) + 1);
    for (size_t i = 1; i < rest.LineStarts().size(); ++i) expected.push_back(rest.LineStarts()[i] + old[first]);
    return expected;
}

TEST_F(MeasuredTextTest, IncrementalRewrapEqualsABreakFromTheChangedLine) {
    VxText t(nullptr);
    t.SetRect(0, 0, 54, 200);
    const std::u16string alphabet = u"ab  c-/中\r\n";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing step
    // number can be reached again.
    std::mt19937 random(26);
    std::u16string start;
    for (int i = 0; i < 60; ++i) start += alphabet[random() % alphabet.size()];
    t.SetText(start);
    for (int step = 0; step < 2000; ++step) {
        // From a full layout: after a rebuild the lines before the changed one keep their
        // old starts, so a chain of rebuilds drifts from a full layout by design.
        t.Relayout();
        const Starts old = t.LineStarts();
        const int32_t length = static_cast<int32_t>(t.Text().size());
        const int32_t at = static_cast<int32_t>(random() % (length + 1));
        VxChange c(&t, kChangeTextInsert, at);
        if (length > 0 && random() % 2 == 0) {
            c.code = kChangeTextDelete;
            // An insertion may stand at the very end, but a deletion needs a character to remove,
            // so its start is pulled back to the last one. The count depends on this start and
            // must be set after it: with length 10 and start 9 it can only be 1.
            c.intArg = std::min(at, length - 1);
            c.ptrArg = 1 + random() % std::min<int32_t>(4, length - c.intArg);
        } else {
            std::u16string s;
            for (int k = 1 + random() % 4; k > 0; --k) s += alphabet[random() % alphabet.size()];
            c.text = s;
        }
        // Taken from the change and not from "at", because a deletion may have been moved back by
        // one.
        const int32_t position = c.intArg;
        ASSERT_TRUE(t.ApplyChange(c));
        // A full layout would not do as the reference. Inserting LF before the 'b' of "a\rb"
        // rebuilds from start 2 and gives {0, 2, 3, 4}, whereas a full layout joins CR and LF and
        // gives {0, 3, 4}.
        ASSERT_EQ(t.LineStarts(), Rewrapped(old, t, position)) << "step " << step;
    }
    // Without multiline, CR and LF no longer end a line, so just the first start and the closing
    // entry remain.
    t.SetMultiline(0);
    VxChange c(&t, kChangeTextInsert, 0);
    c.text = u"a\r\nb";
    ASSERT_TRUE(t.ApplyChange(c));
    EXPECT_EQ(t.LineStarts(), (Starts{0, static_cast<int32_t>(t.Text().size())})) << "a single-line text";
}

// The line breaking as the layout has always done it, with one call of the measuring
// width per character visited: the reference the layout's own walk must equal.
Starts ReferenceStarts(std::u16string_view s, bool wrap, bool single, double available, double interval,
                       const std::function<double(char16_t)>& width) {
    const int32_t n = static_cast<int32_t>(s.size());
    Starts lines{0};
    // Characters a line may end after. Digits, letters, the underscore and codes 123 to 254 hold a
    // word together; 255 and above separate, which lets a line break between two Chinese
    // characters.
    auto separates = [](char16_t c) {
        return c > 254 || c <= 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 94) || c == 96;
    };
    int32_t start = 0;
    double x = 0;
    for (int32_t p = 0; p < n && !single; ++p) {
        const char16_t ch = s[static_cast<size_t>(p)];
        x += width(ch) + interval;
        int32_t next = -1;
        if (ch == u'\r' || ch == u'\n') {
            // CR LF is one break of two characters, while LF CR is two breaks with an empty line
            // between them. The bound check keeps a CR at the end of the text from reading past
            // it.
            next = ch == u'\r' && p + 1 < n && s[static_cast<size_t>(p) + 1] == u'\n' ? p + 2 : p + 1;
        } else if (wrap && x - interval > available && p != start) {
            // Without a separator the word is cut before the character that doesn't fit. The
            // search starts one before that character, so a space that itself overflows is not a
            // place to break after.
            next = p;
            for (int32_t q = p - 1; q >= start; --q)
                if (separates(s[static_cast<size_t>(q)])) {
                    next = q + 1;
                    break;
                }
        }
        if (next < 0) continue;
        lines.push_back(next);
        start = next;
        x = 0;
        // The loop's increment brings p to the new start, so characters moved down from the old
        // line are measured again for the new one.
        p = next - 1;
    }
    // A text ending in a break gets its length twice, once as the start of the empty last line and
    // once as the closing entry: "ab\\r\\n" gives {0, 4, 4}.
    lines.push_back(n);
    return lines;
}

// Random texts (line breaks of every kind, controls below CR, separators, Latin-1 letters,
// characters below and above the wide range) in random boxes, fonts, intervals and modes,
// laid out and measured under each kind of measurer: no measurer (widths by range), one
// whose widths depend on the character and the font, and one of a single width.
TEST(TextLayoutTest, LinesAndExtentsEqualACharacterByCharacterMeasure) {
    const VxTextMeasurer saved = TextMeasurer();
    struct Measurer {
        const char* name;
        VxTextMeasurer measurer;
    };
    // All widths are multiples of a quarter, which doubles add without rounding. Exact comparison
    // of the extents therefore holds in whatever order they are summed.
    const Measurer measurers[] = {
        {"no measurer", VxTextMeasurer{}},
        {"widths of character and font",
         VxTextMeasurer{[](const VxTextFontKey& k) { return k.size + 2; },
                        [](const VxTextFontKey& k, char16_t c) { return (c % 7) * 1.5 + k.size / 4.0 + k.style; },
                        nullptr}},
        {"one width", VxTextMeasurer{nullptr, [](const VxTextFontKey&, char16_t) { return 7.25; }, nullptr}},
    };
    // Holds pairs from either side of a limit: 0x2E7F and 0x2E80 for wide characters, '`' and '{'
    // for separators. Repeated CR and LF make breaks more frequent.
    const std::u16string alphabet = u"aZ_ \t\v\f\r\r\n\n-/.@[`{~\u00e9\u00ff\u0100\u2e7f\u2e80\u4e2d\uff01";
    std::mt19937 random(24);
    for (const Measurer& m : measurers) {
        TextMeasurer() = m.measurer;
        for (int round = 0; round < 1500; ++round) {
            VxText t(nullptr);
            t.SetFontSize(1 + static_cast<int32_t>(random() % 40));
            t.SetFontStyle(static_cast<int32_t>(random() % 16));
            t.SetWordInterval(static_cast<int32_t>(random() % 4));
            t.SetBorderInterval(static_cast<int32_t>(random() % 6));
            t.SetWordWrap(random() % 4 != 0);
            t.SetMultiline(random() % 6 != 0);
            // Borders can take up to 10 units from a box only 2 wide, so the available width may
            // be negative; a wrapped line then still gets one character.
            t.SetRect(0, 0, 2 + static_cast<double>(random() % 400) / 4, 50);
            std::u16string text;
            for (int k = static_cast<int>(random() % 40); k > 0; --k) text += alphabet[random() % alphabet.size()];
            t.SetText(text);
            t.Relayout();

            // Read back from the text, so that the reference works with the values it really
            // holds.
            int32_t size = 0, style = 0, interval = 0, border = 0;
            bool wrap = false, multiline = false;
            t.GetFontSize(size), t.GetFontStyle(style), t.GetWordInterval(interval), t.GetBorderInterval(border);
            t.GetWordWrap(wrap), t.GetMultiline(multiline);
            // The measurers above look only at the key's size and style, so its first value has no
            // effect on the widths.
            const VxTextFontKey key{-1, size, static_cast<uint8_t>(style)};
            const std::function<double(char16_t)> width = [&](char16_t c) {
                if (m.measurer.charWidth != nullptr) return m.measurer.charWidth(key, c);
                return c >= 0x2E80 ? static_cast<double>(size) : size / 2.0;
            };
            const std::string where = std::string(m.name) + ", round " + std::to_string(round);
            ASSERT_EQ(t.LineStarts(),
                      ReferenceStarts(text, wrap, !multiline, t.Right() - t.Left() - 2.0 * border, interval, width))
                << where;

            // The extent of each line without wrapping, the widest one and the line count.
            double w = 0, h = 0, line = 0, widest = 0;
            // Starts at 1 because an empty text still measures one line high.
            int lines = 1, chars = 0;
            // Runs one step past the last character so that the final line is closed by the same
            // code as the others.
            for (size_t p = 0; p <= text.size(); ++p) {
                if (p == text.size() || text[p] == u'\r' || text[p] == u'\n') {
                    // n characters have n - 1 intervals between them. An empty line is skipped, as
                    // its count of -1 would give a negative width.
                    if (chars > 0) widest = std::max(widest, line + (chars - 1) * static_cast<double>(interval));
                    if (p == text.size()) break;
                    if (text[p] == u'\r' && p + 1 < text.size() && text[p + 1] == u'\n') ++p;
                    ++lines, line = 0, chars = 0;
                    continue;
                }
                line += width(text[p]), ++chars;
            }
            t.MeasureText(text, w, h);
            ASSERT_EQ(w, widest) << where;
            ASSERT_EQ(h, lines * static_cast<double>(t.LineHeight())) << where;
        }
    }
    TextMeasurer() = saved;
}

// A layout fills the text's own line list while it has room and otherwise goes through
// the shared list: texts of one line up to many more than a fresh list holds, broken and
// wrapped, give the lines of the character-by-character reference in a fresh text, laid
// out again (its list as long as its lines), in a text whose list grew long before, and
// in one whose list holds one start more than the text needs.
TEST(TextLayoutTest, LinesAreTheSameWhateverRoomTheListHas) {
    const VxTextMeasurer saved = TextMeasurer();
    TextMeasurer() = VxTextMeasurer{};
    // At four characters a line, a wrapped repeat gives the two lines "abc " and "de ". The other
    // form mixes LF and CR LF, and its final break adds an empty last line.
    auto text = [](int lines, bool wrapped) {
        std::u16string s;
        for (int i = 0; i < lines; ++i) s += wrapped ? u"abc de " : i % 2 ? u"ab\r\n" : u"c\n";
        return s;
    };
    // Characters 6 wide (half the font size), 26 units inside the border intervals.
    auto make = [] {
        auto t = std::make_unique<VxText>(nullptr);
        t->SetFontSize(12);
        t->SetBorderInterval(2);
        t->SetWordWrap(1);
        t->SetMultiline(1);
        t->SetRect(0, 0, 30, 50);
        return t;
    };
    // Made once and reused for every case. Its 40 breaks need 42 entries, more than the 29 of the
    // longest text below, so its list has room throughout.
    const std::unique_ptr<VxText> grown = make();
    grown->SetText(text(40, false));
    for (int lines = 0; lines <= 14; ++lines) {
        for (const bool wrapped : {false, true}) {
            const std::u16string s = text(lines, wrapped);
            const Starts expected = ReferenceStarts(s, true, false, 26, 0, [](char16_t) { return 6.0; });
            const std::string where = std::to_string(lines) + (wrapped ? " wrapped" : " broken");
            const std::unique_ptr<VxText> fresh = make(), longer = make();
            fresh->SetText(s);
            EXPECT_EQ(fresh->LineStarts(), expected) << where << ", fresh";
            fresh->Relayout();
            EXPECT_EQ(fresh->LineStarts(), expected) << where << ", again";
            grown->SetText(s);
            EXPECT_EQ(grown->LineStarts(), expected) << where << ", grown";
            // In the broken form "c\\n" adds one break and thus one start, so the second SetText
            // finds a list just one entry longer than it needs.
            longer->SetText(s + (wrapped ? u"abc de " : u"c\n"));
            longer->SetText(s);
            EXPECT_EQ(longer->LineStarts(), expected) << where << ", one start more";
        }
    }
    TextMeasurer() = saved;
}

TEST_F(MeasuredTextTest, LineTopsByAlignmentAndDirection) {
    FocusGuard guard;
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 104, 104);
    t->SetText(u"ab\r\ncd");
    struct Case {
        const char* name;
        int align;
        bool up;
        double top0, top1;
    };
    // The inner box runs from 2 to 102 and the two lines take 40. Centred, the block starts at 2 +
    // (100 - 40) / 2 = 32; at the bottom, at 102 - 40 = 62. With y up a line's top is its larger
    // y, so the bottom block has tops 42 and 22 and ends at 2.
    const Case cases[] = {
        {"top row: the first line at the inner top", 2, false, 2, 22},
        {"middle row: the block centred", 5, false, 32, 52},
        {"bottom row: the last line ends at the inner bottom", 8, false, 62, 82},
        {"y up: the first line still at the top, lines go down", 2, true, 102, 82},
        {"y up, bottom row", 8, true, 42, 22},
    };
    for (const Case& c : cases) {
        doc.SetCoordinate(c.up ? 1 : 0);
        t->SetTextAlign(c.align);
        EXPECT_EQ(t->LineTop(0), c.top0) << c.name;
        EXPECT_EQ(t->LineTop(1), c.top1) << c.name;
    }
    doc.SetCoordinate(0);
    t->SetTextAlign(2);
    // The last value is the vertical scroll: 2 - 7 = -5.
    TextFocus() = VxTextFocus{t, 0, 0, 0, 7};
    EXPECT_EQ(t->LineTop(0), -5) << "the focused text scrolls";
}

TEST_F(MeasuredTextTest, CaretPositionsAndTheCharacterUnderAPoint) {
    FocusGuard guard;
    auto* t = Insert(new VxText(&doc));
    t->SetRect(0, 0, 104, 104);
    t->SetText(u"ab\r\ncd");
    t->SetTextAlign(1);  // top left: line 0 at y 2, characters from x 2
    struct Place {
        const char* name;
        int32_t index;
        VxPoint at;
    };
    const Place places[] = {
        {"before the first character", 0, {2, 2}},
        {"between characters", 1, {12, 2}},
        {"at the end of a line", 2, {22, 2}},
        {"within the line break", 3, {22, 2}},
        {"on the next line", 4, {2, 22}},
        {"beyond the text: clamped to its end", 99, {22, 22}},
        {"before the text: clamped to its start", -5, {2, 2}},
    };
    for (const Place& p : places) {
        const VxPoint at = t->CaretPosition(p.index);
        EXPECT_EQ(at.x, p.at.x) << p.name;
        EXPECT_EQ(at.y, p.at.y) << p.name;
    }
    struct Hit {
        const char* name;
        VxPoint point;
        int32_t index;
    };
    // The first character spans 2 to 12, so its middle is at 7, and a point exactly there counts
    // as after it. Above the first line or below the last one x is ignored, and the start or end
    // of the whole text is returned.
    const Hit hits[] = {
        {"halfway across a character: after it", {7, 10}, 1},
        {"short of halfway: before it", {6.5, 10}, 0},
        {"left of the line: its start", {0, 30}, 4},
        {"right of the line: its end before the break", {90, 10}, 2},
        {"nearer the second character's left edge", {13, 30}, 4 + 1},
        {"above the first line", {10, -3}, 0},
        {"below the last line", {10, 60}, 6},
        {"not a number", {std::nan(""), 10}, 0},
    };
    for (const Hit& h : hits) EXPECT_EQ(t->CaretFromPoint(h.point), h.index) << h.name;

    t->SetTextAlign(3);
    EXPECT_EQ(t->CaretPosition(0).x, 82) << "right aligned: the line ends at the inner right";
    // The line is 20 wide in 100, so it starts at 2 + 40 = 42 and index 1 is one character
    // further.
    t->SetTextAlign(2);
    EXPECT_EQ(t->CaretPosition(1).x, 52) << "centred";
    t->SetWordInterval(5);
    t->SetTextAlign(1);
    EXPECT_EQ(t->CaretPosition(1).x, 12) << "at the first character's right edge";
    // 2 + 10 + 5 + 10 = 27: the interval shows only once a second character follows.
    EXPECT_EQ(t->CaretPosition(2).x, 27) << "one word interval between two characters";
    EXPECT_EQ(t->CaretFromPoint({14, 10}), 1) << "a character's interval counts to it";
    t->SetWordInterval(0);
    TextFocus() = VxTextFocus{t, 0, 0, 6, 0};
    EXPECT_EQ(t->CaretPosition(1).x, 6) << "the focused text scrolls";
    // The horizontal scroll of 6 is added back to the point: 1 + 6 = 7, the middle of the first
    // character, which counts as after it.
    EXPECT_EQ(t->CaretFromPoint({1, 10}), 1);

    t->SetText(u"");
    // Clears the scroll left in the focus, which would otherwise shift the positions below.
    TextFocus() = VxTextFocus{};
    t->SetTextAlign(5);
    EXPECT_EQ(t->CaretPosition(0).x, 52) << "an empty text's caret stands in the middle";
    // One empty line still takes 20 units: 2 + (100 - 20) / 2 = 42.
    EXPECT_EQ(t->CaretPosition(0).y, 42);
    EXPECT_EQ(t->CaretFromPoint({70, 50}), 0);
}

TEST_F(MeasuredTextTest, HugeTextsAndNarrowBoxes) {
    VxText t(nullptr);
    // Leaves 4 units inside the borders against characters of 10, so each line holds the one
    // character it must take.
    t.SetRect(0, 0, 8, 100);  // narrower than one character
    t.SetText(u"abc");
    EXPECT_EQ(t.LineStarts(), (Starts{0, 1, 2, 3})) << "a character a line";
    EXPECT_EQ(t.CaretFromPoint({100, 100}), 3);

    t.SetRect(0, 0, 1004, 100);
    std::u16string huge;
    huge.assign(100000, u'x');
    t.SetText(huge);
    // 1000 units hold 100 characters a line, and 100000 / 100 = 1000.
    EXPECT_EQ(t.GetLineCount(), 1000);
    VxChange c(&t, kChangeTextInsert, 50000);
    c.text = u"yyyy";
    ASSERT_TRUE(t.ApplyChange(c));
    EXPECT_EQ(t.LineStarts().back(), 100004);
    // Coordinates and an index far outside the text must end up at its end and on its last line.
    EXPECT_EQ(t.CaretFromPoint({1e9, 1e12}), 100004);
    EXPECT_EQ(t.CaretPosition(2000000000).y, t.LineTop(t.GetLineCount() - 1));
}

TEST_F(MeasuredTextTest, ClientBoundsGrowForTheBorder) {
    auto* t = Insert(new VxText(&doc));
    t->SetRect(10, 10, 50, 30);
    doc.SetZoomLineWidth(false);
    t->SetBorder(0);
    // The bounds are cached, so each change of border or zoom is followed by this call before they
    // are read again.
    t->InvalidateBoundsCache();
    const VxRect plain = t->GetClientBounds();
    EXPECT_EQ(plain.right - plain.left, 41) << "a text's frame reaches one pixel further";
    t->SetBorder(15);
    t->InvalidateBoundsCache();
    VxRect framed = t->GetClientBounds();
    EXPECT_EQ(framed, (VxRect{plain.left, plain.top, plain.right + 1, plain.bottom + 1}));
    doc.SetZoomLineWidth(true);
    ASSERT_TRUE(doc.SetZoom(4));
    t->SetBorder(0);
    t->InvalidateBoundsCache();
    // Taken anew at zoom 4, so that the comparison below shows the border's share alone.
    const VxRect zoomed = t->GetClientBounds();
    t->SetBorder(1);
    t->InvalidateBoundsCache();
    framed = t->GetClientBounds();
    // Half of zoom 4 is 2 on each side; right and bottom get the one further pixel that a border
    // also adds without zoomed line widths.
    EXPECT_EQ(framed, (VxRect{zoomed.left - 2, zoomed.top - 2, zoomed.right + 3, zoomed.bottom + 3}))
        << "half the zoom on every side for the widened border";
}

}  // namespace
}  // namespace vx
