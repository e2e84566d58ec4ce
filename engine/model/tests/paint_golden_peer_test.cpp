// Golden image of unit painting: a fixed document with one unit of every kind is painted
// on the offscreen platform and compared with the stored image by ImageMagick's compare,
// within a small tolerance; painting it twice must give the same bytes.
//
// To regenerate the stored image after an intended change of the painting, run the test
// with KV_UPDATE_GOLDEN=1 in the environment, for example
//   KV_UPDATE_GOLDEN=1 ctest --test-dir build/<name> -R engine_model_peer
// and look at engine/testdata/golden/units.png before committing it.
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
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
#include "tests/support/test_files.h"

extern char** environ;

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

const fs::path kGolden = fs::path(KV_SOURCE_DIR) / "engine/testdata/golden/units.png";

kv::draw::Bitmap PaintGoldenDocument() {
    testing::TriangleLibrary shapes;
    testing::ArrowLibrary arrows;
    testing::PaintDocument d(false, 320, 240);
    testing::BuildGoldenDocument(d);
    kv::draw::Bitmap bitmap;
    EXPECT_TRUE(bitmap.Create(320, 240, 0xFFFFFF));
    VxGraphics dc(bitmap);
    d.sheet->Paint(dc);
    return bitmap;
}

using kv::test::ReadFile;

// Runs a program with its standard error in a file; the exit code, or -1.
int RunWithStderr(const std::vector<std::string>& argv, const fs::path& errors) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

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
    const kv::draw::Bitmap first = PaintGoldenDocument();
    const kv::draw::Bitmap second = PaintGoldenDocument();
    ASSERT_EQ(first.Stride() * first.Height(), second.Stride() * second.Height());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.Bits()), first.Stride() * first.Height()),
              std::string(reinterpret_cast<const char*>(second.Bits()), second.Stride() * second.Height()));
    const fs::path a = dir_ / "a.png", b = dir_ / "b.png";
    ASSERT_TRUE(kv::draw::QtImage(first).save(QString::fromStdString(a.string()), "PNG"));
    ASSERT_TRUE(kv::draw::QtImage(second).save(QString::fromStdString(b.string()), "PNG"));
    EXPECT_EQ(ReadFile(a), ReadFile(b)) << "the PNG files are the same bytes";
}

TEST_F(PaintGolden, MatchesTheStoredImage) {
    const kv::draw::Bitmap painted = PaintGoldenDocument();
    const fs::path actual = dir_ / "units.png";
    ASSERT_TRUE(kv::draw::QtImage(painted).save(QString::fromStdString(actual.string()), "PNG"));
    if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update != nullptr && *update != '\0' && *update != '0') {
        fs::create_directories(kGolden.parent_path());
        fs::copy_file(actual, kGolden, fs::copy_options::overwrite_existing);
        GTEST_SKIP() << "wrote " << kGolden;
    }
    ASSERT_TRUE(fs::exists(kGolden)) << kGolden << " is missing; run with KV_UPDATE_GOLDEN=1 to write it";
    // AE: the number of pixels that differ by more than the fuzz in any channel.
    const fs::path metric = dir_ / "metric.txt", diff = dir_ / "diff.png";
    const int rc = RunWithStderr({"compare", "-metric", "AE", "-fuzz", "4%", kGolden.string(), actual.string(),
                                  diff.string()},
                                 metric);
    ASSERT_GE(rc, 0) << "compare could not run";
    ASSERT_LE(rc, 1) << "compare failed: " << ReadFile(metric);
    const double differing = std::strtod(ReadFile(metric).c_str(), nullptr);
    const double allowed = 320 * 240 / 1000.0;  // one pixel in a thousand
    EXPECT_LE(differing, allowed) << "pixels differing from " << kGolden;
}

}  // namespace
}  // namespace vx
