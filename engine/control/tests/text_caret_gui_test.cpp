// The focused text's caret in a real document window: where it stands for an index, the
// content scrolled to keep it inside the box, and hidden while the window lacks the focus.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "engine/control/vx_doc_window.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_text.h"

namespace vx {
namespace {

class TextCaret : public ::testing::Test {
protected:
    void SetUp() override {
        saved = TextMeasurer();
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
        QApplication::processEvents();
        text = new VxText(&doc);
        VxChange insert(doc.ActiveSheet(), kChangeInsertUnit);
        insert.unitArg = text;
        doc.NotifyChange(insert);
        text->SetRect(20, 20, 124, 64);  // 100 x 40 inside the border intervals
        text->SetTextAlign(1);
        text->SetText(u"abcdefghijklmno\r\nxy");
        TextFocus() = VxTextFocus{text, 0, 0};
    }
    void TearDown() override {
        VxCaret::Hide();
        TextFocus() = VxTextFocus{};
        TextMeasurer() = saved;
    }
    VxPoint Client(VxPoint p) const {
        text->LocalToClient(&p, 1);
        return p;
    }

    VxTextMeasurer saved;
    QWidget host;
    VxDocument doc{true};
    VxText* text = nullptr;
};

TEST_F(TextCaret, StandsAtItsIndexAndScrollsTheContentToStayInTheBox) {
    if (!doc.Window().HasFocus()) GTEST_SKIP() << "the platform gives no window the keyboard focus";
    text->SetWordWrap(0);
    TextFocus().caretIndex = 3;
    text->UpdateCaret();
    ASSERT_TRUE(VxCaret::IsShown());
    const VxPoint at = Client({52, 22});
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(at.x));
    EXPECT_EQ(VxCaret::GetPosition().y, RoundToInt(at.y));
    EXPECT_EQ(TextFocus().scrollX, 0);

    TextFocus().caretIndex = 15;  // the end of the first line, 150 units from its start
    text->UpdateCaret();
    EXPECT_EQ(TextFocus().scrollX, 50) << "scrolled so that the caret meets the inner right";
    EXPECT_EQ(VxCaret::GetPosition().x, RoundToInt(Client({122, 22}).x));
    EXPECT_EQ(text->CaretPosition(15).x, 122) << "the layout follows the scroll";

    doc.Window().ClearFocus();
    QApplication::processEvents();
    text->UpdateCaret();
    EXPECT_FALSE(VxCaret::IsShown()) << "no caret while the window lacks the focus";
}

}  // namespace
}  // namespace vx
