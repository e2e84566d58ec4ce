// The toolbox's part pictures: a template's part painted by the engine into an icon, and
// the refusal, naming the template, of one that does not render (which fails the build).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>

#include "common/gbk.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "tests/support/test_files.h"
#include "view/part_icons.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class PartIcons : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!vx::VxIsStartedUp()) vx::VxStartUp();
  }
  // A template of one sheet whose unit 0 is an element of the size, holding a filled
  // rectangle when `filled`.
  std::string Template(const std::string& name, double width, double height, bool filled) {
    vx::VxDocument doc(true);
    vx::VxSheet* sheet = doc.AddSheet(u"Part1");
    doc.SetActiveSheetIndex(0);
    auto* part = static_cast<vx::VxElement*>(vx::VxNewUnitOfClass(&doc, u"element"));
    part->SetRect(0, 0, width, height);
    sheet->AppendUnit(part);
    if (filled) {
      vx::VxUnit* rect = vx::VxNewUnitOfClass(&doc, u"shape");
      rect->SetType(u"rect");
      rect->SetRect(0, 0, width, height);
      part->AppendUnit(rect);
    }
    part->SetRect(0, 0, width, height);
    const std::string path = (dir_.path() / name).string();
    EXPECT_TRUE(vx::VxSaveDocumentFile(doc, Utf8ToUtf16(path)));
    return path;
  }

  test::TempDir dir_{"kv_part_icons"};
};

int OpaquePixels(const QImage& icon) {
  int count = 0;
  for (int y = 0; y < icon.height(); ++y)
    for (int x = 0; x < icon.width(); ++x) count += qAlpha(icon.pixel(x, y)) != 0 ? 1 : 0;
  return count;
}

TEST_F(PartIcons, ATemplatesPartIsPaintedIntoASquareIconKeepingItsProportions) {
  QImage icon;
  std::string error;
  // 位按钮 is 80 x 40: the icon's middle rows are painted, the top and bottom rows not.
  ASSERT_TRUE(view::RenderPartTemplateIcon((fs::path(KV_PROGRAM_DIR) / "Default" / "1.dll").string(), view::kPartIconSize,
                                     icon, error))
      << error;
  EXPECT_EQ(icon.size(), QSize(35, 35));
  EXPECT_EQ(qAlpha(icon.pixel(17, 17)), 255);
  EXPECT_EQ(qAlpha(icon.pixel(17, 1)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(17, 33)), 0);
  EXPECT_GT(OpaquePixels(icon), 35 * 15);

  ASSERT_TRUE(view::RenderPartTemplateIcon(Template("drawn.dll", 20, 60, true), 35, icon, error)) << error;
  EXPECT_EQ(qAlpha(icon.pixel(17, 17)), 255);
  EXPECT_EQ(qAlpha(icon.pixel(1, 17)), 0);  // a tall part leaves the sides clear
}

TEST_F(PartIcons, ATemplateThatDoesNotRenderIsRefusedByName) {
  test::WriteFile(dir_.path() / "damaged.dll", std::string("\x01\x02not a document\xff", 18));
  struct Case {
    const char* name;
    std::string path;
    const char* said;
  } cases[] = {
      {"damaged bytes", (dir_.path() / "damaged.dll").string(), "does not load"},
      {"missing file", (dir_.path() / "missing.dll").string(), "does not load"},
      {"part without size", Template("flat.dll", 0, 0, true), "has no size"},
      {"part of nothing", Template("empty.dll", 40, 40, false), "paints nothing"},
  };
  for (const Case& c : cases) {
    QImage icon;
    std::string error;
    EXPECT_FALSE(view::RenderPartTemplateIcon(c.path, view::kPartIconSize, icon, error)) << c.name;
    EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << c.name << ": " << error;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.name << ": " << error;
    EXPECT_TRUE(icon.isNull()) << c.name;
  }
  {
    vx::VxDocument doc(true);
    doc.AddSheet(u"Part1");
    doc.SetActiveSheetIndex(0);
    const std::string empty = (dir_.path() / "nopart.dll").string();
    ASSERT_TRUE(vx::VxSaveDocumentFile(doc, Utf8ToUtf16(empty)));
    QImage icon;
    std::string error;
    EXPECT_FALSE(view::RenderPartTemplateIcon(empty, 35, icon, error));
    EXPECT_EQ(error, empty + ": holds no part");
  }
  QImage icon;
  std::string error;
  EXPECT_FALSE(view::RenderPictureIcon((dir_.path() / "damaged.dll").string(), 35, icon, error));
  EXPECT_EQ(error, (dir_.path() / "damaged.dll").string() + ": does not load");
}

}  // namespace
}  // namespace kv
