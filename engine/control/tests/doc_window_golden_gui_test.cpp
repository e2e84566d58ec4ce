// A document window as the user sees it: a small design document in a control (shapes, a
// line, a text, the grid, a selected unit, both scroll bars, scrolled off the origin)
// grabbed from the screen and compared with the stored image
// engine/testdata/golden/doc_window.png (tests/support/golden_image.h says how to write it
// again). The same view scrolled by a few pixels must not pass, so a grid or scroll offset
// that is off fails the comparison.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/api/window.h"
#include "engine/document/vx_document.h"
#include "engine/model/vx_element.h"
#include "engine/model/vx_system_params.h"
#include "tests/support/golden_image.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "engine/testdata/golden/doc_window.png";

// Range 480 x 360 on a 240 x 160 control: both bars have room to move.
constexpr char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<vx version=\"723\" range=\"0,0,480,360\" scrollbars=\"3\">"
    "<sheet name=\"main\">"
    "<rect name=\"box\" bounds=\"40,30,120,80\" pattern=\"1\" backcolor=\"$00C0FF\" linecolor=\"$800000\" "
    "linewidth=\"2\"/>"
    "<circle name=\"dot\" bounds=\"140,28,200,88\" pattern=\"1\" backcolor=\"$40C040\" linecolor=\"$000000\"/>"
    "<line name=\"zigzag\" points=\"36,150,6 80,110,2 124,150,2 168,110,2\" linecolor=\"$C00000\" linewidth=\"3\"/>"
    "<text name=\"label\" bounds=\"40,96,200,124\" fontname=\"WenQuanYi Micro Hei\" fontsize=\"14\" "
    "fontcolor=\"$000080\" border=\"15\" text=\"Kestrun 面板\"/>"
    "</sheet></vx>";

class DocWindowGolden : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SystemParams();
        kv::test::WriteFile(dir_.path() / "window.tbl", kDocument);
        control_ = std::make_unique<VxControl>();
        SystemParams().showGrid = true;
        SystemParams().gridMode = 0;
        control_->resize(240, 160);
        control_->show();
        const std::string file = (dir_.path() / "window.tbl").string();
        ASSERT_EQ(control_->Design(std::u16string(file.begin(), file.end())), 0);
        VxDocument* doc = control_->Document();
        ASSERT_NE(doc, nullptr);
        doc->FileFields().paperVisible = false;
        VxSheet* sheet = doc->ActiveSheet();
        ASSERT_NE(sheet, nullptr);
        sheet->Select(sheet->UnitByName(u"box"));
        control_->ScrollTo(20, 12);
    }
    void TearDown() override {
        control_.reset();
        SystemParams() = saved_;
    }
    // What the screen shows of the control, its child window and bars included.
    QImage Grab() {
        control_->Document()->Window().Invalidate();
        control_->Document()->Window().UpdateWindow();
        QApplication::processEvents();
        return control_->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    kv::test::TempDir dir_{"kv_golden_window"};
    VxSystemParams saved_;
    std::unique_ptr<VxControl> control_;
};

TEST_F(DocWindowGolden, MatchesTheStoredImage) { kv::test::ExpectMatchesGolden(Grab(), kGolden); }

TEST_F(DocWindowGolden, AViewOffByAFewPixelsDoesNot) {
    if (!fs::exists(kGolden)) GTEST_SKIP() << kGolden << " is written by MatchesTheStoredImage";
    const double allowed = 240 * 160 / 1000.0;
    for (const auto& [dx, dy] : {std::pair{2.0, 0.0}, std::pair{0.0, 3.0}}) {
        control_->ScrollBy(dx, dy);
        std::string error;
        const double differing = kv::test::PixelsDifferingFrom(Grab(), kGolden, &error);
        ASSERT_GE(differing, 0) << error;
        EXPECT_GT(differing, allowed) << "scrolled by " << dx << ", " << dy;
        control_->ScrollBy(-dx, -dy);
    }
}

}  // namespace
}  // namespace vx
