// The static picture's page through the real main frame and view: a static picture placed
// with 插入 › 静态图片 and double-clicked opens its one page; a picture file chosen there goes
// into the preview and, on OK, onto the screen in place of the part, with the lines; files
// the imaging layer cannot read are refused with the reason and change nothing; OK without
// a picture is refused.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>

#include "common/file_io.h"
#include "common/gbk.h"
#include "engine/api/model.h"
#include "page_sheet_support.h"
#include "platform/draw/draw_types.h"
#include "pages/shapes/shape_pages.h"
#include "pages/shapes/static_picture_page.h"
#include "tests/support/input_events.h"
#include "view/part_editing.h"

namespace kv::pages {
namespace {

using namespace test;
using SP = CStatic_Pic;
namespace fs = std::filesystem;

constexpr uint32_t kBlue = draw::Rgb(0, 0, 255);

class StaticPicturePage : public ::testing::Test, public PageSheets {
 protected:
  StaticPicturePage() {
    RegisterShapePages();
    QImage sample(8, 8, QImage::Format_RGB32);
    sample.fill(Qt::red);
    sample.save(QString::fromStdString((e_.program.path() / "log.jpg").string()), "JPG");
  }

  // The colour in the middle of the unit's picture; 1 without one (no colour has that bit
  // above its 24).
  static uint32_t PictureColour(vx::VxUnit& unit) {
    auto* filled = dynamic_cast<vx::VxFilledUnit*>(&unit);
    if (filled == nullptr || filled->Picture() == nullptr || filled->Picture()->IsEmpty()) return 1u << 24;
    const auto& image = filled->Picture()->Image();
    return uint32_t(image.GetPixel(image.Width() / 2, image.Height() / 2)) & 0xFFFFFF;
  }

  bool EditPicture(vx::VxUnit* unit, const std::function<void(ui::PropertySheet&, SP&)>& edit) {
    return Edit(unit, [&](ui::PropertySheet& sheet) {
      auto* page = PageOf<SP>(sheet, 0);
      ASSERT_NE(page, nullptr);
      ASSERT_NE(page->Part(), nullptr);
      edit(sheet, *page);
    });
  }

  // 插入 › 静态图片 and the click that drops the picture; null when nothing was placed.
  vx::VxUnit* PlacePicture() {
    QWidget* canvas = kv::test::ShowCanvasWindow(Doc());
    const int before = Screen().UnitCount();
    if (!e_.frame->Commands().Run(kCmdInsertStaticPicture)) return nullptr;
    kv::test::MouseClick(canvas, canvas->rect().center());
    return Screen().UnitCount() == before + 1 ? Screen().UnitAt(before) : nullptr;
  }

  // A picture in the user's own folder, apart from the program's and the project's.
  fs::path SavedPicture(const char* name) {
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const fs::path path = pictures_.path() / name;
    picture.save(QString::fromStdString(path.string()));
    return path;
  }
};

TEST_F(StaticPicturePage, AChosenFileIsPutOnTheScreenWithTheLines) {
  vx::VxUnit* part = PlacePicture();
  ASSERT_NE(part, nullptr);
  const fs::path file = SavedPicture("pump.png");
  const std::vector<std::string> before = Lines(*part);
  ASSERT_EQ(before.size(), 20u);
  ASSERT_TRUE(EditPicture(part, [&](ui::PropertySheet& sheet, SP& p) {
    EXPECT_EQ(sheet.Caption(), "静态图片");
    // A file linked, not fitted.
    p.Click(SP::kIdFile);
    p.Click(SP::kIdLink);
    if (p.ItemCheck(SP::kIdFit) != 0) p.Click(SP::kIdFit);
    e_.answers.QueueFiles({file.string()});
    p.Click(SP::kIdChoose);
    EXPECT_EQ(p.ItemText(SP::kIdPicture), "pump.png");
    EXPECT_EQ(Property(*p.Part(), u"Pattern"), u"1");
    EXPECT_EQ(PictureColour(*p.Part()), kBlue) << "the file's blue";
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(MessagesFrom(0), std::vector<std::string>{});
  vx::VxUnit* placed = Placed();
  ASSERT_EQ(IdOf(*placed), 57);
  const std::vector<std::string> lines = Lines(*placed);
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 6),
            (std::vector<std::string>{"pump.png", "pump.png", "0", "0", "0"}));
  for (size_t i = 6; i < 20; ++i) EXPECT_EQ(lines[i], "0") << i;
  EXPECT_EQ(Bounds(*placed), Bounds(*part));
  EXPECT_EQ(PictureColour(*placed), kBlue) << "on the screen";

  // Embedded: the picture stays, the file's name goes.
  ASSERT_TRUE(EditPicture(placed, [&](ui::PropertySheet& sheet, SP& p) {
    EXPECT_EQ(p.ItemCheck(SP::kIdFile), 1);
    EXPECT_EQ(p.ItemCheck(SP::kIdLink), 1);
    p.Click(SP::kIdEmbed);
    e_.answers.QueueFiles({file.string()});
    p.Click(SP::kIdChoose);
    EXPECT_EQ(Property(*p.Part(), u"Picture"), u"");
    EXPECT_EQ(PictureColour(*p.Part()), kBlue);
    sheet.Click(ui::kIdOk);
    EXPECT_FALSE(sheet.InModalLoop());
  }));
  EXPECT_EQ(Lines(*Placed())[5], "1");
}

TEST_F(StaticPicturePage, FilesThatAreNoPictureAreRefusedWithTheirReason) {
  vx::VxUnit* part = PlacePicture();
  ASSERT_NE(part, nullptr);
  const fs::path good = SavedPicture("good.png");
  std::string bytes;
  ASSERT_TRUE(ReadWholeFile(good.string(), bytes));
  const fs::path dir = e_.program.path();
  const fs::path cut = dir / "cut.png", unknown = dir / "notes.jpg", metafile = dir / "plan.wmf";
  ASSERT_TRUE(WriteFileAtomically(cut.string(), bytes.substr(0, bytes.size() / 3)));
  ASSERT_TRUE(WriteFileAtomically(unknown.string(), std::string("no picture in here")));
  // A placeable metafile's header.
  ASSERT_TRUE(WriteFileAtomically(metafile.string(), std::string("\xD7\xCD\xC6\x9A", 4) + std::string(40, '\0')));
  const fs::path missing = dir / "gone.jpg";
  // Far beyond any picture the panel shows; sparse, so it costs no disk.
  const fs::path huge = dir / "huge.png";
  ASSERT_TRUE(WriteFileAtomically(huge.string(), bytes));
  fs::resize_file(huge, 200u << 20);
  for (const fs::path& file : {cut, unknown, metafile, missing, huge}) {
    SCOPED_TRACE(file.filename().string());
    const size_t seen = MessageCount();
    ASSERT_TRUE(EditPicture(part, [&](ui::PropertySheet&, SP& p) {
      p.Click(SP::kIdFile);
      const std::string shown = p.ItemText(SP::kIdPicture);
      vx::VxUnit* kept = p.Part();
      e_.answers.QueueFiles({file.string()});
      p.Click(SP::kIdChoose);
      // The preview keeps its part.
      EXPECT_EQ(p.ItemText(SP::kIdPicture), shown);
      EXPECT_EQ(p.Part(), kept);
    }));
    const std::vector<std::string> messages = MessagesFrom(seen);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("图片无法载入：" + file.filename().string() + "\n\n", 0), 0u) << messages[0];
  }
  // Without a picture name OK is refused.
  ASSERT_TRUE(EditPicture(part, [&](ui::PropertySheet& sheet, SP& p) {
    p.SetItemText(SP::kIdPicture, "");
    const size_t seen = MessageCount();
    sheet.Click(ui::kIdOk);
    EXPECT_TRUE(sheet.InModalLoop());
    EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{SP::kNoPicture});
  }));
}

}  // namespace
}  // namespace kv::pages
