// Start-up state shared by every document: the system parameters with their defaults and
// the rule each one applies to a new value.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/model/vx_system_params.h"

using namespace vx;

namespace {

class SystemParamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = SystemParams();
        savedFonts_ = FontNames();
    }
    void TearDown() override {
        FontNames() = savedFonts_;
        SystemParams() = saved_;
    }
    VxSystemParams saved_;
    std::vector<std::u16string> savedFonts_;
};

TEST_F(SystemParamsTest, DefaultsAreTheDocumentedOnes) {
    SetFontNames({u"Arial", u"Times New Roman"});
    VxSystemParams p;
    p.ResetToDefaults(u"/opt/engine/");
    EXPECT_EQ(p.defaultBackColor, 0xFFFFFF);
    EXPECT_EQ(p.defaultFrontColor, 0);
    EXPECT_EQ(p.defaultLineColor, 0);
    EXPECT_EQ(p.defaultFontColor, 0);
    EXPECT_TRUE(p.showGrid);
    EXPECT_EQ(p.gridMode, 0);
    EXPECT_TRUE(p.showInVisible);
    EXPECT_EQ(p.scrollBarMode, 1);
    EXPECT_EQ(p.selectionLineType, 3);
    EXPECT_EQ(p.selectionLineColor, 0xFF0000);
    EXPECT_EQ(p.selectionPattern, 3);
    EXPECT_FALSE(p.printColor);
    EXPECT_TRUE(p.elementEmbed);
    EXPECT_TRUE(p.centerLink);
    EXPECT_TRUE(p.snap);
    EXPECT_EQ(p.graphDriver, 0);
    EXPECT_EQ(p.undoBufferSize, 0xA00000);
    EXPECT_FALSE(p.showRotateHandle);
    EXPECT_TRUE(p.ctrlDup);
    EXPECT_EQ(p.selectionTool, 0);
    EXPECT_EQ(p.showHintDelay, 1500);
    EXPECT_EQ(p.hideHintDelay, 2500);
    EXPECT_EQ(p.defaultPath, u"/opt/engine/");
    EXPECT_EQ(p.defaultFontName, u"Times New Roman");
    EXPECT_EQ(p.defaultFontIndex, 1);
    EXPECT_EQ(p.defaultFontSize, 16);
    EXPECT_DOUBLE_EQ(p.zoomMin, 0.000001);
    EXPECT_DOUBLE_EQ(p.zoomMax, 1000000);
    EXPECT_FALSE(p.mouseHover);
}

// One row per rule: the setter is given a refused value and then an accepted one.
struct RuleCase {
    const char* name;
    std::function<bool(VxSystemParams&)> refused;  // true when the value was refused...
    std::function<bool(const VxSystemParams&)> unchanged;  // ...and the member kept
    std::function<void(VxSystemParams&)> accepted;
    std::function<bool(const VxSystemParams&)> taken;
};

TEST_F(SystemParamsTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const RuleCase cases[] = {
        {"UndoBufferSizeAboveTheLimit",
         [](VxSystemParams& p) { return !p.SetUndoBufferSize(20000000); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; },
         [](VxSystemParams& p) { p.SetUndoBufferSize(0); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 0; }},
        {"UndoBufferSizeNegative",
         [](VxSystemParams& p) { return !p.SetUndoBufferSize(-1); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; },
         [](VxSystemParams& p) { p.SetUndoBufferSize(10485760); },
         [](const VxSystemParams& p) { return p.undoBufferSize == 10485760; }},
        {"ScrollBarModeTwo",
         [](VxSystemParams& p) { return !p.SetScrollBarMode(2); },
         [](const VxSystemParams& p) { return p.scrollBarMode == 1; },
         [](VxSystemParams& p) { p.SetScrollBarMode(0); },
         [](const VxSystemParams& p) { return p.scrollBarMode == 0; }},
        {"GridModeMinusOne",
         [](VxSystemParams& p) { return !p.SetGridMode(-1); },
         [](const VxSystemParams& p) { return p.gridMode == 0; },
         [](VxSystemParams& p) { p.SetGridMode(1); },
         [](const VxSystemParams& p) { return p.gridMode == 1; }},
        {"ShowHintDelayNegative",
         [](VxSystemParams& p) { return !p.SetShowHintDelay(-5); },
         [](const VxSystemParams& p) { return p.showHintDelay == 1500; },
         [](VxSystemParams& p) { p.SetShowHintDelay(0); },
         [](const VxSystemParams& p) { return p.showHintDelay == 0; }},
        {"ZoomMinZeroAndNaN",
         [nan](VxSystemParams& p) { return !p.SetZoomMin(0) && !p.SetZoomMin(nan) && !p.SetZoomMin(-2); },
         [](const VxSystemParams& p) { return p.zoomMin == 0.000001; },
         [](VxSystemParams& p) { p.SetZoomMin(0.5); },
         [](const VxSystemParams& p) { return p.zoomMin == 0.5; }},
        {"ZoomMaxNegativeAndInfinite",
         [](VxSystemParams& p) {
             return !p.SetZoomMax(-1) && !p.SetZoomMax(std::numeric_limits<double>::infinity());
         },
         [](const VxSystemParams& p) { return p.zoomMax == 1000000; },
         [](VxSystemParams& p) { p.SetZoomMax(8); },
         [](const VxSystemParams& p) { return p.zoomMax == 8; }},
        {"FontSizeZeroRaisesTheParameterError",
         [](VxSystemParams& p) {
             return p.SetDefaultFontSize(0) == -1113 && p.SetDefaultFontSize(256) == -1113;
         },
         [](const VxSystemParams& p) { return p.defaultFontSize == 16; },
         [](VxSystemParams& p) { EXPECT_EQ(p.SetDefaultFontSize(255), 0); },
         [](const VxSystemParams& p) { return p.defaultFontSize == 255; }},
        {"FontNameNotInstalled",
         [](VxSystemParams& p) { return !p.SetDefaultFontName(u"No Such Face"); },
         [](const VxSystemParams& p) { return p.defaultFontName == u"Times New Roman" && p.defaultFontIndex == 1; },
         [](VxSystemParams& p) { p.SetDefaultFontName(u"arial"); },
         [](const VxSystemParams& p) { return p.defaultFontName == u"Arial" && p.defaultFontIndex == 0; }},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetFontNames({u"Times New Roman", u"Arial"});
        VxSystemParams p;
        p.ResetToDefaults(u"");
        EXPECT_TRUE(c.refused(p));
        EXPECT_TRUE(c.unchanged(p));
        c.accepted(p);
        EXPECT_TRUE(c.taken(p));
    }
}

TEST_F(SystemParamsTest, MaskedMembersKeepTheirLowBits) {
    VxSystemParams p;
    p.SetSelectionLineType(0x1F7);
    EXPECT_EQ(p.selectionLineType, 7);
    p.SetSelectionPattern(0x104);
    EXPECT_EQ(p.selectionPattern, 4);
}

TEST_F(SystemParamsTest, GraphDriverOneBindsAndZeroUnbindsTheSmoothDriver) {
    VxSystemParams p;
    p.SetGraphDriver(1);
    EXPECT_TRUE(p.graphDriverLoaded);
    p.SetGraphDriver(5);
    EXPECT_EQ(p.graphDriver, 5);
    EXPECT_TRUE(p.graphDriverLoaded) << "other values are stored and leave the driver bound";
    p.SetGraphDriver(0);
    EXPECT_FALSE(p.graphDriverLoaded);
}

TEST_F(SystemParamsTest, FontNameTableIsSortedWithoutDuplicatesAndTheIndexFollows) {
    SystemParams().defaultFontName = u"Times New Roman";
    SetFontNames({u"Verdana", u"times new roman", u"Arial", u"Times New Roman", u"arial", u""});
    ASSERT_EQ(FontNames().size(), 3u);
    EXPECT_EQ(FontNames()[0], u"Arial");
    EXPECT_EQ(FindFontName(u"TIMES NEW ROMAN"), 1);
    EXPECT_EQ(FindFontName(u"Courier"), -1);
    EXPECT_EQ(SystemParams().defaultFontIndex, 1);
    SetFontNames({u"DejaVu Sans"});
    EXPECT_EQ(SystemParams().defaultFontIndex, -1) << "a default font that is not installed has no index";
}

}  // namespace
