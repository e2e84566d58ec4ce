// A document's view in its window: the back buffer repaints only what scrolling and
// resizing uncover and never holds the rubber unit, the scroll bars and the wheel move the
// view with their clamping and notifications, sheet switches and zooms repaint and keep
// their centre.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

#include <vector>

#include "engine/control/vx_doc_window.h"
#include "engine/control/vx_notifications.h"
#include "engine/document/tests/paint_probe.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_system_params.h"
#include "platform/ui/window.h"

namespace vx {
namespace {

using kv::draw::Rgb;
using testing::AddProbe;
using testing::PaintProbe;

constexpr kv::draw::Color kRed = Rgb(255, 0, 0), kBlue = Rgb(0, 0, 255), kGreen = Rgb(0, 160, 0);

std::vector<int32_t>& Heard() {
    static std::vector<int32_t> codes;
    return codes;
}
int32_t Record(VxDocument*, int32_t code, int32_t, void*) {
    Heard().push_back(code);
    return 0;
}
int Count(int32_t code) {
    int n = 0;
    for (int32_t c : Heard()) n += c == code;
    return n;
}

// A run document (no grid) in a child window that fills a host of 300 x 200, scrolled at
// zoom 1 over a range of 1000 x 800.
class DocView : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SystemParams();
        SystemParams().showInVisible = false;
        host.resize(300, 200);
        host.show();
        doc.FileFields().paperVisible = false;
        sheet = doc.AddSheet(u"main");
        doc.SetActiveSheet(sheet);
        doc.SetScrollBars(3);
        ASSERT_TRUE(doc.AttachWindow(&host, false));
        doc.StoreRange({0, 0, 1000, 800});
        doc.Window().Move(0, 0, 300, 200);
        doc.Show();
        doc.SetHostCallback(&Record);
        QApplication::processEvents();
        Settle();
    }
    void TearDown() override {
        VxDocument::RubberUnit() = nullptr;
        SystemParams() = saved_;
    }
    // Paints what is pending and forgets the counts.
    void Settle() {
        doc.Window().UpdateWindow();
        for (PaintProbe* p : probes) p->paints = 0;
        Heard().clear();
    }
    PaintProbe* Probe(kv::draw::Color c, double l, double t, double r, double b) {
        probes.push_back(AddProbe(sheet, c, l, t, r, b));
        return probes.back();
    }
    kv::ui::Window& W() { return *doc.Window().Widget(); }
    int ClientWidth() { return doc.Window().ClientWidth(); }
    int ClientHeight() { return doc.Window().ClientHeight(); }
    // The screen's pixel against a fresh paint of the whole view.
    void ExpectScreenIsAFreshPaint() {
        kv::draw::Bitmap fresh;
        ASSERT_TRUE(fresh.Create(ClientWidth(), ClientHeight()));
        VxGraphics dc(fresh);
        const VxIntRect all{0, 0, ClientWidth(), ClientHeight()};
        doc.PaintView(dc, &all, 1);
        const kv::draw::Bitmap& screen = W().Surface();
        int differing = 0;
        for (int y = 0; y < fresh.Height(); ++y)
            for (int x = 0; x < fresh.Width(); ++x) differing += screen.GetPixel(x, y) != fresh.GetPixel(x, y);
        EXPECT_EQ(differing, 0);
    }

    VxSystemParams saved_;
    QWidget host;
    VxDocument doc{false};
    VxSheet* sheet = nullptr;
    std::vector<PaintProbe*> probes;
};

TEST_F(DocView, ScrollingRepaintsOnlyTheStripItUncovers) {
    PaintProbe* left = Probe(kRed, 10, 10, 60, 60);
    PaintProbe* edge = Probe(kBlue, ClientWidth() - 5, 10, ClientWidth() + 20, 60);
    doc.Window().Invalidate();
    Settle();
    doc.ScrollBy(15, 0);
    EXPECT_EQ(doc.ScrollPosition().x, 15);
    EXPECT_EQ(left->paints, 0) << "moved with the pixels, not painted again";
    EXPECT_EQ(edge->paints, 1) << "in the uncovered strip";
    EXPECT_EQ(W().Surface().GetPixel(0, 20), kRed) << "the red box moved left by 15";
    ExpectScreenIsAFreshPaint();
    // Further than the client width: everything is painted again.
    doc.ScrollBy(2000, 0);
    Settle();
    doc.ScrollBy(-1900, 0);
    ExpectScreenIsAFreshPaint();
}

TEST_F(DocView, ResizingPaintsOnlyTheNewStrips) {
    PaintProbe* kept = Probe(kRed, 10, 10, 60, 60);
    PaintProbe* outside = Probe(kBlue, 320, 10, 360, 60);
    doc.Window().Invalidate();
    Settle();
    doc.Window().Move(0, 0, 420, 200);
    QApplication::processEvents();
    doc.Window().UpdateWindow();
    EXPECT_EQ(kept->paints, 0);
    EXPECT_GE(outside->paints, 1);
    ExpectScreenIsAFreshPaint();
    // A window 7 pixels wide still steps by a pixel.
    doc.Window().Move(0, 0, 7 + (W().width() - ClientWidth()), 200);
    QApplication::processEvents();
    EXPECT_EQ(ClientWidth(), 7);
    EXPECT_EQ(doc.Scroll().lineX, 1);
    EXPECT_EQ(doc.Scroll().pageX, 3);
}

TEST_F(DocView, TheRubberUnitIsDrawnOverTheViewButNeverIntoTheBuffer) {
    Probe(kRed, 10, 10, 100, 100);
    auto* rubber = new PaintProbe(&doc, kGreen);
    rubber->SetRect(40, 40, 60, 60);
    VxDocument::RubberUnit() = rubber;
    doc.Window().Invalidate();
    doc.Window().UpdateWindow();
    EXPECT_EQ(W().Surface().GetPixel(50, 50), kGreen);
    ASSERT_NE(doc.BackBuffer(), nullptr);
    EXPECT_EQ(doc.BackBuffer()->GetPixel(50, 50), kRed);
    // Scrolling keeps it on top and out of the buffer.
    doc.ScrollBy(5, 0);
    EXPECT_EQ(W().Surface().GetPixel(50, 50), kGreen);
    EXPECT_EQ(doc.BackBuffer()->GetPixel(50, 50), kRed);
    VxDocument::RubberUnit() = nullptr;
    delete rubber;
}

TEST_F(DocView, ScrollBarsClampAndNotify) {
    SystemParams().scrollBarMode = 0;  // clamped to the range
    doc.OnHScroll(kv::ui::sb::kEndScroll, 0);
    const double maxX = 1000 - ClientWidth();
    EXPECT_EQ(doc.Scroll().maxX, maxX);
    EXPECT_EQ(doc.Window().ScrollRangeMax(true), maxX);
    Heard().clear();
    // Thumb tracking moves the view as the thumb moves; the end of the scroll raises
    // OnOrgChanged once.
    doc.OnHScroll(kv::ui::sb::kThumbTrack, 100);
    doc.OnHScroll(kv::ui::sb::kThumbTrack, 150);
    EXPECT_EQ(doc.ScrollPosition().x, 150);
    EXPECT_EQ(Count(kNotifyOrgChanging), 2);
    EXPECT_EQ(Count(kNotifyOrgChanged), 0);
    doc.OnHScroll(kv::ui::sb::kEndScroll, 0);
    EXPECT_EQ(Count(kNotifyOrgChanged), 1);
    EXPECT_EQ(doc.Window().ScrollPos(true), 150);
    // Beyond the maximum stops there; the far end goes to the maximum.
    doc.OnHScroll(kv::ui::sb::kThumbTrack, 5000);
    EXPECT_EQ(doc.ScrollPosition().x, maxX);
    doc.OnHScroll(kv::ui::sb::kTop, 0);
    EXPECT_EQ(doc.ScrollPosition().x, 0);
    doc.OnHScroll(kv::ui::sb::kLineUp, 0);
    EXPECT_EQ(doc.ScrollPosition().x, 0) << "not below 0";
    doc.OnHScroll(kv::ui::sb::kBottom, 0);
    EXPECT_EQ(doc.ScrollPosition().x, maxX);
    // A view already beyond the maximum (after zooming out) does not move further right,
    // but moves left.
    doc.StoreZoom(0.5);
    doc.OnHScroll(kv::ui::sb::kLineDown, 0);
    EXPECT_EQ(doc.ScrollPosition().x, maxX);
    doc.OnHScroll(kv::ui::sb::kLineUp, 0);
    EXPECT_EQ(doc.ScrollPosition().x, maxX - doc.Scroll().lineX);
    // The bottom end puts the range's lower edge at the bottom of the view.
    doc.StoreZoom(1);
    doc.OnVScroll(kv::ui::sb::kBottom, 0);
    EXPECT_EQ(doc.ScrollPosition().y, 800 - ClientHeight());
    // A scroll to where the view is raises no OnOrgChanging but still OnOrgChanged.
    Heard().clear();
    VxPoint topLeft{0, 0};
    doc.ClientToSheet(topLeft);
    doc.ScrollTo(topLeft.x, topLeft.y);
    EXPECT_EQ(Count(kNotifyOrgChanging), 0);
    EXPECT_EQ(Count(kNotifyOrgChanged), 1);
    // A range smaller than the window: the bar's range is 0..1.
    doc.StoreRange({0, 0, 50, 50});
    doc.OnHScroll(kv::ui::sb::kEndScroll, 0);
    EXPECT_EQ(doc.Window().ScrollRangeMax(true), 1);
}

TEST_F(DocView, TheWheelScrollsHalfAPageAlongTheBarsAllowed) {
    auto turn = [this](int delta, Qt::KeyboardModifiers mods) {
        const QPointF at(20, 20);
        QWheelEvent e(at, W().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(W().viewport(), &e);
    };
    doc.ScrollTo(200, 200);
    Heard().clear();
    turn(-120, Qt::NoModifier);
    EXPECT_EQ(doc.ScrollPosition().y, 200 + ClientHeight() / 2) << "backwards scrolls down";
    EXPECT_EQ(Count(kNotifyMouseWheel), 1);
    turn(120, Qt::ShiftModifier);
    EXPECT_EQ(doc.ScrollPosition().x, 200 - ClientWidth() / 2) << "Shift, forward: to the left";
    // Without a horizontal bar, Shift scrolls vertically.
    doc.SetScrollBars(2);
    const double y = doc.ScrollPosition().y;
    turn(120, Qt::ShiftModifier);
    EXPECT_EQ(doc.ScrollPosition().y, y - ClientHeight() / 2);
    // Without bars the view stays.
    doc.SetScrollBars(0);
    const VxPoint before = doc.ScrollPosition();
    turn(120, Qt::NoModifier);
    EXPECT_EQ(doc.ScrollPosition().x, before.x);
    EXPECT_EQ(doc.ScrollPosition().y, before.y);
}

TEST_F(DocView, ZoomKeepsTheCentreAndFitsTheContent) {
    Probe(kRed, 100, 100, 300, 200);
    VxPoint centre{ClientWidth() / 2.0, ClientHeight() / 2.0};
    doc.ClientToSheet(centre);
    EXPECT_TRUE(doc.SetZoom(2));
    EXPECT_EQ(Count(kNotifyZoomChange), 1);
    VxPoint now{ClientWidth() / 2.0, ClientHeight() / 2.0};
    doc.ClientToSheet(now);
    EXPECT_NEAR(now.x, centre.x, 1);
    EXPECT_NEAR(now.y, centre.y, 1);
    // Fit: the content (200 x 100) fills the client area; the second pass leaves 20 pixels
    // of the first pass's zoom on each side. Here the width decides.
    ASSERT_LT(ClientWidth() * 100, ClientHeight() * 200);
    auto expected = [this] { return ClientWidth() / (200 + 40 / (ClientWidth() / 200.0)); };
    doc.SetTool(170);
    doc.ClearModified();
    doc.ZoomFit();
    EXPECT_EQ(doc.Tool(), kVxDefaultTool);
    const double fit = doc.Zoom();
    EXPECT_NEAR(fit, expected(), 1e-9);
    VxPoint mid{200, 150};
    doc.SheetToClient(mid);
    EXPECT_NEAR(mid.x, ClientWidth() / 2.0, 1);
    EXPECT_NEAR(mid.y, ClientHeight() / 2.0, 1);
    // The fit follows a new window size.
    doc.Window().Move(0, 0, 600, 400);
    QApplication::processEvents();
    EXPECT_GT(doc.Zoom(), fit);
    // Fitting the width.
    doc.ZoomFitWidth();
    EXPECT_NEAR(doc.Zoom(), expected(), 1e-9);
    EXPECT_FALSE(doc.IsModified()) << "fitting does not modify the document";
}

TEST_F(DocView, SwitchingSheetsPaintsTheNewOneAtOnce) {
    Probe(kRed, 0, 0, 1000, 800);
    VxSheet* other = doc.AddSheet(u"other");
    probes.push_back(AddProbe(other, kBlue, 0, 0, 1000, 800));
    Settle();
    doc.SetActiveSheet(other);
    EXPECT_EQ(W().Surface().GetPixel(10, 10), kBlue);
    EXPECT_EQ(Count(kNotifySheetChange), 1);
    // Deleting the active last sheet activates the one before it.
    EXPECT_EQ(doc.DeleteSheet(other), 0);
    EXPECT_EQ(doc.ActiveSheet(), sheet);
    EXPECT_EQ(W().Surface().GetPixel(10, 10), kRed);
}

}  // namespace
}  // namespace vx
