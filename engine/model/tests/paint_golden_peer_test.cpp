// Golden images of unit painting: fixed documents, one with a unit of every kind and one
// of line icons bent along their paths, are painted on the offscreen platform and
// compared with the stored images engine/testdata/golden/units.png and line_icons.png
// within a small tolerance (tests/support/golden_image.h says how to write them again);
// painting one twice must give the same bytes.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/tests/paint_support.h"
#include "engine/model/vx_graph_driver.h"
#include "platform/draw/qt_access.h"
#include "tests/support/golden_image.h"
#include "tests/support/test_files.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The offscreen platform with the fixed font the GUI tests use, for this peer program
// whose main is GoogleTest's.
class OffscreenQt : public ::testing::Environment {
public:
    void SetUp() override {
        if (QGuiApplication::instance() != nullptr) return;
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        app_ = new QGuiApplication(argc_, argv_);
        const int id = QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        if (!families.isEmpty()) {
            QFont font(families.first());
            font.setPixelSize(12);
            font.setHintingPreference(QFont::PreferNoHinting);
            QGuiApplication::setFont(font);
        }
        // Texts measure with the fonts they are drawn in, as under the engine's control.
        vx::VxUseFontCacheForTexts();
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    int argc_ = 1;
    char name_[8] = "golden";
    char* argv_[2] = {name_, nullptr};
    QGuiApplication* app_ = nullptr;
};

const ::testing::Environment* const kQt = ::testing::AddGlobalTestEnvironment(new OffscreenQt);

// A stored image, the document it shows and how many pixels may differ from it: the unit
// image holds text, whose rendering varies a little between font versions, and takes the
// usual one pixel in a thousand; the line icons are strokes alone, where one icon copy
// missing or misplaced is already dozens of pixels.
struct Golden {
    const char* file;
    int width, height;
    void (*build)(testing::PaintDocument&);
    double allowed;  // -1: the usual share
};
const Golden kUnits{"units.png", 320, 240, testing::BuildGoldenDocument, -1};
const Golden kLineIcons{"line_icons.png", 320, 180, testing::BuildBentIconDocument, 8};

fs::path GoldenPath(const Golden& g) { return fs::path(KV_SOURCE_DIR) / "engine/testdata/golden" / g.file; }

kv::draw::Bitmap PaintGoldenDocument(const Golden& g) {
    testing::TriangleLibrary shapes;
    testing::ArrowLibrary arrows;
    testing::PaintDocument d(false, g.width, g.height);
    g.build(d);
    kv::draw::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(g.width, g.height, 0xFFFFFF));
    VxGraphics dc(bitmap);
    d.sheet->Paint(dc);
    return bitmap;
}

using kv::test::ReadFile;

class PaintGolden : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kv_golden_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(PaintGolden, PaintingIsDeterministic) {
    for (const Golden* g : {&kUnits, &kLineIcons}) {
        SCOPED_TRACE(g->file);
        const kv::draw::Bitmap first = PaintGoldenDocument(*g);
        const kv::draw::Bitmap second = PaintGoldenDocument(*g);
        ASSERT_EQ(first.Stride() * first.Height(), second.Stride() * second.Height());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Bits()), first.Stride() * first.Height()),
                  std::string(reinterpret_cast<const char*>(second.Bits()), second.Stride() * second.Height()));
        const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
        ASSERT_TRUE(kv::draw::QtImage(first).save(QString::fromStdString(a.string()), "PNG"));
        ASSERT_TRUE(kv::draw::QtImage(second).save(QString::fromStdString(b.string()), "PNG"));
        EXPECT_EQ(ReadFile(a), ReadFile(b)) << "the PNG files are the same bytes";
    }
}

TEST_F(PaintGolden, MatchesTheStoredImage) {
    kv::test::ExpectMatchesGolden(kv::draw::QtImage(PaintGoldenDocument(kUnits)), GoldenPath(kUnits));
}

TEST_F(PaintGolden, BentLineIconsMatchTheStoredImage) {
    kv::test::ExpectMatchesGolden(kv::draw::QtImage(PaintGoldenDocument(kLineIcons)), GoldenPath(kLineIcons),
                                  kLineIcons.allowed);
}

}  // namespace
}  // namespace vx
