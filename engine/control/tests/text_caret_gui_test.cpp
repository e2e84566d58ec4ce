// The focused text's caret in a real document window: where it stands for an index, the
// content scrolled to keep it inside the box, hidden while the window lacks the focus;
// focusing a text places it, giving the focus up or deleting the text takes it away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <memory>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

// The measurer, the text focus and the caret are shared beyond one test, so SetUp puts them in a
// known state and TearDown puts them back.
class TextCaret : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail: TearDown runs even when the ASSERT below stops SetUp,
        // and it restores from here.
        saved = TextMeasurer();
        // Fixed sizes make positions independent of installed fonts. With 10 units per character,
        // index 3 lies 30 units into its line.
        TextMeasurer() = VxTextMeasurer{[](const VxTextFontKey&) { return int32_t{20}; },
                                        [](const VxTextFontKey&, char16_t) { return 10.0; }, nullptr};
        doc.SetActiveSheet(doc.AddSheet(u"s"));
        doc.StoreRange({0, 0, 400, 300});
        ASSERT_TRUE(doc.AttachWindow(&host, false));
        doc.Window().Move(0, 0, 400, 300);
        host.show();
        doc.Show();
        host.activateWindow();
        doc.Window().SetFocus();
        // Lets Qt deliver the pending show and focus events before a test asks HasFocus.
        QApplication::processEvents();
        text = new VxText(&doc);
        VxChange insert(doc.ActiveSheet(), kChangeInsertUnit);
        insert.unitArg = text;
        doc.NotifyChange(insert);
        // The inner box runs from 22 to 122 across and from 22 to 62 down, 2 units inside each
        // edge.
        text->SetRect(20, 20, 124, 64);  // 100 x 40 inside the border intervals
        text->SetTextAlign(1);
        text->SetText(u"abcdefghijklmno\r\nxy");
        // Set directly, not through SetFocused, so that a test can choose the caret index itself.
        TextFocus() = VxTextFocus{text, 0, 0};
    }
    void TearDown() override {
        VxCaret::Hide();
        // The focus holds a bare pointer to the text, so it is cleared before the document goes.
        TextFocus() = VxTextFocus{};
        TextMeasurer() = saved;
    }
    VxPoint Client(VxPoint p) const {
        text->LocalToClient(&p, 1);
        return p;
    }

    VxTextMeasurer saved;
    // Members are destroyed in reverse order, so doc, which is attached to host, goes first. Keep
    // host declared above it.
    QWidget host;
    VxDocument doc{true};
    VxText* text = nullptr;
};

TEST_F(TextCaret, StandsAtItsIndexAndScrollsTheContentToStayInTheBox) {
    if (!doc.Window().HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    // Without wrapping, the 15 characters stay on one line of 150 units, wider than the 100 of the
    // box, which forces the scroll tested below.
    text->SetWordWrap(0);
    TextFocus().caretIndex = 3;
    text->UpdateCaret();
    ASSERT_TRUE(VxCaret::IsShown());
    // 22 for the inner left plus 3 characters of 10 gives 52.
    const VxPoint at = Client({52, 22});
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(at.x));
    EXPECT_EQ(VxCaret::GetPosition().y, RoundToInt(at.y));
    EXPECT_EQ(TextFocus().scrollX, 0);

    TextFocus().caretIndex = 15;  // the end of the first line, 150 units from its start
    text->UpdateCaret();
    EXPECT_EQ(TextFocus().scrollX, 50) << "scrolled so that the caret meets the inner right";
    // 22 + 150 - 50 scrolled = 122, the inner right edge.
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(Client({122, 22}).x));
    EXPECT_EQ(text->CaretPosition(15).x, 122) << "the layout follows the scroll";

    doc.Window().ClearFocus();
    // The loss of focus has to reach the window before UpdateCaret looks at it.
    QApplication::processEvents();
    text->UpdateCaret();
    EXPECT_FALSE(VxCaret::IsShown()) << "no caret while the window lacks the focus";
}

TEST_F(TextCaret, FocusingPlacesItAndGivingUpOrDeletingTheTextHidesIt) {
    if (!doc.Window().HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    TextFocus() = VxTextFocus{nullptr, 7, 1, 30, 10};  // left over from an earlier focus
    text->SetFocused(true);
    EXPECT_EQ(TextFocus().text, text);
    EXPECT_EQ(TextFocus().caretIndex, 0);
    EXPECT_EQ(TextFocus().scrollX, 0) << "the content starts unscrolled";
    EXPECT_EQ(TextFocus().scrollY, 0);
    ASSERT_TRUE(VxCaret::IsShown()) << "the caret stands in the window";
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(Client({22, 22}).x)) << "before the first character";
    EXPECT_EQ(VxCaret::GetPosition().y, RoundToInt(Client({22, 22}).y));

    // Held by the test and never inserted into the sheet, so that it can be deleted below while it
    // has the focus.
    auto other = std::make_unique<VxText>(&doc);
    other->SetRect(200, 20, 304, 64);
    other->SetTextAlign(1);
    other->SetText(u"xy");
    other->SetFocused(true);
    EXPECT_EQ(TextFocus().text, other.get()) << "a second text takes the focus from the first";
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(Client({202, 22}).x));
    text->SetFocused(false);
    EXPECT_EQ(TextFocus().text, other.get()) << "only the text that holds the focus gives it up";
    other->SetFocused(false);
    EXPECT_EQ(TextFocus().text, nullptr);
    EXPECT_FALSE(VxCaret::IsShown());

    other->SetFocused(true);
    ASSERT_TRUE(VxCaret::IsShown());
    // Deleting the text must clear the focus, or TextFocus would keep a dangling pointer.
    other.reset();
    EXPECT_EQ(TextFocus().text, nullptr) << "a deleted text holds no focus";
    EXPECT_FALSE(VxCaret::IsShown());
}

}  // namespace
}  // namespace vx
