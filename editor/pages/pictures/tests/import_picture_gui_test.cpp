// The picture import through the real main frame: the make-gallery wizard's
// "从文件导入图片" runs the import dialog, whose picture the gallery manager stores in the
// user's gallery, where the gallery list finds it again from the file; the dialog's
// refusals and its cancel.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QAction>
#include <QImage>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/gbk.h"
#include "editor/frame/main_frame.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_list_dialog.h"
#include "galleries/gallery_manager_dialog.h"
#include "galleries/make_gallery_dialog.h"
#include "page_sheet_support.h"
#include "pages/picture_file.h"
#include "pages/pictures/importpic.h"
#include "pages/pictures/picture_pages.h"
#include "platform/imaging/image_codec.h"
#include "platform/ui/modal_loop.h"
#include "tests/support/gallery_files.h"
#include "tests/support/test_files.h"
#include "view/sm_view.h"

namespace kv::pages {
namespace {

namespace fs = std::filesystem;
using Import = ImportPictureDialog;

// The first unit with a picture in the unit or its sub-units.
vx::VxFilledUnit* FirstPicture(vx::VxUnit& unit) {
  // The unit itself is looked at before its children, and those in order, each with its own
  // children first. That finds the picture both in the dialog's single Rect and in a gallery entry
  // that holds it deeper down. Null means there is none.
  if (auto* filled = dynamic_cast<vx::VxFilledUnit*>(&unit); filled != nullptr && filled->Picture() != nullptr)
    return filled;
  if (auto* element = dynamic_cast<vx::VxElement*>(&unit))
    for (int i = 0; i < element->UnitCount(); ++i)
      if (vx::VxFilledUnit* found = FirstPicture(*element->UnitAt(i))) return found;
  return nullptr;
}

// Blue stands in bits 16 to 23, so pure blue is 0xFF0000 and gives 255, 0 and 0. The limits are
// loose because the picture has been through a JPEG, which may shift a colour slightly.
bool Bluish(const vx::VxFilledUnit& unit) {
  const draw::Color c = unit.Picture()->Image().GetPixel(2, 2);
  const uint32_t v = uint32_t(c);
  return (v >> 16 & 0xFF) > 200 && (v & 0xFF) < 60 && (v >> 8 & 0xFF) < 60;
}

class PictureImport : public ::testing::Test, public test::PageSheets {
 protected:
  PictureImport() {
    RegisterPicturePages();
    group_ = e_.program.path() / "RQShapeA" / "我的自定义" / "组";
    // The gallery starts with one entry, G0, so an added picture is the second unit on its sheet.
    kv::test::WriteFile(group_ / "图.dll", kv::test::GalleryXml({"G0"}));
    // Plain text takes the place of units an earlier test may have left, so units found later must
    // come from the import.
    vx::CopyTextToClipboard(u"kept");  // no units on it
  }
  std::string Bitmap(const char* name) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string file = (e_.files.path() / name).string();
    // The format is named outright, so it does not hang on the file's ending.
    EXPECT_TRUE(image.save(QString::fromStdString(file), "BMP"));
    return file;
  }
  // Runs the make-gallery wizard with `act`, which is left open to be cancelled.
  void Wizard(const std::function<void(MakeGalleryDialog&)>& act) {
    bool ran = false;
    // Queued before the command is triggered, since the trigger returns only when the wizard's
    // modal loop has ended. A failed ASSERT in here leaves just the lambda, which is why ran is
    // checked outside.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* wizard = dynamic_cast<MakeGalleryDialog*>(window);
      ASSERT_NE(wizard, nullptr);
      ran = true;
      act(*wizard);
      // The action may have closed the wizard itself; otherwise it has to be cancelled, or the
      // trigger would not return.
      if (wizard->InModalLoop()) wizard->Click(ui::kIdCancel);
    });
    QAction* make = e_.frame->Commands().Action(kCmdMakeGallery);
    ASSERT_NE(make, nullptr);
    // Brings the enabled states up to date before the next check reads one.
    e_.frame->Commands().UpdateActions();
    ASSERT_TRUE(make->isEnabled());
    make->trigger();
    EXPECT_TRUE(ran);
  }
  // The wizard's import with `act` on the dialog; true when the dialog showed.
  static bool RunImport(MakeGalleryDialog& wizard, const std::function<void(Import&)>& act) {
    bool shown = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* import = dynamic_cast<Import*>(window);
      // Another window leaves shown false, and the caller's ASSERT_TRUE reports it.
      if (import == nullptr) return;
      shown = true;
      act(*import);
      if (import->InModalLoop()) import->Click(ui::kIdCancel);
    });
    // Comes back after the import dialog has closed, so the caller can go straight on to the
    // wizard's own state.
    wizard.Click(MakeGalleryDialog::kIdImportPicture);
    return shown;
  }

  fs::path group_;
};

TEST_F(PictureImport, ABitmapBecomesAGalleryEntryThatTheGalleryListFindsAgain) {
  const std::string bitmap = Bitmap("蓝.bmp");
  Wizard([&](MakeGalleryDialog& wizard) {
    EXPECT_TRUE(wizard.IsItemEnabled(MakeGalleryDialog::kIdImportPicture));
    ASSERT_TRUE(RunImport(wizard, [&](Import& d) {
      EXPECT_EQ(d.Caption(), "导入图片");
      e_.answers.QueueFiles({bitmap});
      d.Click(Import::kIdChoose);
      EXPECT_EQ(d.ItemText(Import::kIdFile), "蓝.bmp");
      vx::VxSheet* sheet = d.Preview().ActiveSheet();
      // Checked while the dialog is still open: one unit, holding the picture itself, its pattern
      // and line type set.
      ASSERT_EQ(sheet->UnitCount(), 1);
      vx::VxUnit& unit = *sheet->UnitAt(0);
      EXPECT_EQ(test::Property(unit, u"pattern"), u"254");
      EXPECT_EQ(test::Property(unit, u"linetype"), u"0");
      EXPECT_EQ(kv::test::Frame(unit), (std::vector<double>{55, 20, 250, 250}));
      vx::VxFilledUnit* picture = FirstPicture(unit);
      ASSERT_NE(picture, nullptr);
      // Stored as a JPEG made in memory: nothing is written beside the bitmap.
      EXPECT_EQ(picture->Picture()->Tag(), u"TJPEGImage");
      EXPECT_FALSE(picture->Picture()->FileName().has_value());
      EXPECT_TRUE(Bluish(*picture));
      EXPECT_FALSE(fs::exists(e_.files.path() / "蓝.jpg"));
      // OK puts the unit on the clipboard and ends the dialog, so RunImport finds nothing left to
      // cancel.
      d.Click(ui::kIdOk);
      EXPECT_FALSE(d.InModalLoop());
    }));
    EXPECT_EQ(wizard.CheckedRadioButton(MakeGalleryDialog::kIdWholeScreen, MakeGalleryDialog::kIdImportPicture),
              MakeGalleryDialog::kIdImportPicture);
    // The import only reported success; the unit in the wizard's preview shows that the picture
    // reached it.
    ASSERT_EQ(wizard.Preview().ActiveSheet()->UnitCount(), 1);
    ASSERT_TRUE(wizard.IsItemEnabled(ui::kIdOk));
    // The wizard's OK opens the gallery manager, so the action for that window is queued before
    // the click below.
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* manager = dynamic_cast<GalleryManagerDialog*>(window);
      ASSERT_NE(manager, nullptr);
      // The gallery lies some folders down, hence the recursive search. Exactly one match makes it
      // certain which file is written to.
      const QList<QTreeWidgetItem*> found = manager->Tree().findItems("图", Qt::MatchExactly | Qt::MatchRecursive);
      ASSERT_EQ(found.size(), 1);
      manager->Tree().setCurrentItem(found.front());
      ASSERT_TRUE(manager->Click(GalleryManagerDialog::kIdAdd));
      // Cancel only closes the manager here. The entry was stored by the add, as the file read
      // below confirms.
      manager->Click(ui::kIdCancel);
    });
    wizard.Click(ui::kIdOk);
  });
  // The gallery file holds it, picture and all, read from the file again.
  {
    // A fresh document loaded from the disk, so a picture that was merely in memory could not
    // pass.
    vx::VxDocument doc(true);
    ASSERT_EQ(vx::VxLoadDocumentFile(doc, (group_ / "图.dll").u16string(), false), 0);
    // Falls back on the first sheet when the loaded document has no active one.
    vx::VxSheet* sheet = doc.ActiveSheet() ? doc.ActiveSheet() : doc.GetSheet(0);
    // G0 and the new entry, which was appended after it.
    ASSERT_EQ(sheet->UnitCount(), 2);
    EXPECT_EQ(sheet->UnitAt(1)->Name(), u"AA");
    vx::VxFilledUnit* stored = FirstPicture(*sheet->UnitAt(1));
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(Bluish(*stored));
  }
  // The gallery list of the running editor (打开图库) shows it from its file.
  bool listed = false;
  // The outcome is carried out in listed, because a check that fails inside the lambda ends only
  // the lambda and the test would go on.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* list = dynamic_cast<GalleryListDialog*>(window);
    ASSERT_NE(list, nullptr);
    const QList<QTreeWidgetItem*> found = list->Tree().findItems("图", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    list->Tree().setCurrentItem(found.front());
    vx::VxSheet* sheet = list->Preview().ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    // Selecting the gallery in the tree fills the preview, with the same two units as in the file.
    ASSERT_EQ(sheet->UnitCount(), 2);
    vx::VxFilledUnit* shown = FirstPicture(*sheet->UnitAt(1));
    listed = shown != nullptr && Bluish(*shown);
    list->Click(ui::kIdCancel);
  });
  // Returns after the queued action has cancelled the list, so listed is settled by the next line.
  ASSERT_TRUE(e_.frame->Commands().Run(kCmdOpenGallery));
  EXPECT_TRUE(listed);
  // Covers the whole way from the import to the list: no step may have shown a message.
  EXPECT_EQ(e_.Messages(), std::vector<std::string>{});
}

// Refused files leave the preview as it was (a GIF of 10,000 frames is taken by its first);
// a bitmap with its JPEG beside it empties it; OK without a picture stays open; a cancel
// leaves the clipboard and the wizard's preview empty.
TEST_F(PictureImport, RefusalsAndACancelPutNothingOnTheClipboard) {
  const fs::path dir = e_.files.path();
  const std::string good = Bitmap("good.bmp");
  Bitmap("twin.bmp");
  // The text is no picture. The twin is refused because the file exists, not for what is in it.
  std::ofstream(dir / "twin.jpg") << "beside it";
  std::ofstream(dir / "broken.jpg") << "not a picture";
  std::ofstream(dir / "drawing.wmf", std::ios::binary) << std::string("\xD7\xCD\xC6\x9A\0\0\0\0\0\0\0\0", 12);
  // Leads to the readable bitmap, so the link itself must be the reason for the refusal.
  fs::create_symlink(good, dir / "link.bmp");
  // Without a writer, a reader that simply opened the pipe would wait forever.
  ASSERT_EQ(mkfifo((dir / "pipe.jpg").c_str(), 0600), 0);
  // A GIF without frames, and one whose canvas is 65,535 pixels each way.
  kv::test::WriteFile(dir / "none.gif", std::string("GIF89a\x0A\0\x0A\0\0\0\0;", 14));
  kv::test::WriteFile(dir / "huge.gif", std::string("GIF89a\xFF\xFF\xFF\xFF\0\0\0;", 14));
  // 10,000 frames: the first is the picture.
  {
    imaging::RgbImage frame;
    // One pixel wide, which keeps the long file small and lets the width tell this picture from
    // the 16-pixel bitmap.
    frame.width = frame.height = 1;
    frame.rgb = {0, 0, 255};
    std::vector<uint8_t> gif;
    ASSERT_TRUE(imaging::EncodeGif(std::vector<imaging::RgbImage>(10000, frame), {}, gif));
    kv::test::WriteFile(dir / "many.gif", gif.data(), gif.size());
  }
  // Kept to compare the gallery byte for byte at the end.
  const std::string before = kv::test::ReadFile(group_ / "图.dll");
  Wizard([&](MakeGalleryDialog& wizard) {
    ASSERT_TRUE(RunImport(wizard, [&](Import& d) {
      // A mark in the list of messages: MessagesFrom gives those that came after it, so each step
      // is judged by its own.
      size_t seen = MessageCount();
      d.Click(ui::kIdOk);
      EXPECT_TRUE(d.InModalLoop());
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"没有选择图片!"});
      // A picture has to be in place first, so that the refusals below have something to leave
      // alone.
      e_.answers.QueueFiles({good});
      d.Click(Import::kIdChoose);
      const struct {
        const char* file;
        const char* message;
      } refused[] = {
          {"broken.jpg", kUnreadablePictureText}, {"drawing.wmf", kMetafilePictureText},
          {"link.bmp", kUnreadablePictureText},   {"pipe.jpg", kUnreadablePictureText},
          {"missing.jpg", kUnreadablePictureText}, {"none.gif", kUnreadablePictureText},
          {"huge.gif", kUnreadablePictureText},
      };
      for (const auto& c : refused) {
        SCOPED_TRACE(c.file);
        seen = MessageCount();
        e_.answers.QueueFiles({(dir / c.file).string()});
        d.Click(Import::kIdChoose);
        // Exactly one message for each file, so a refusal neither goes by in silence nor is told
        // twice.
        EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{c.message});
        EXPECT_EQ(d.ItemText(Import::kIdFile), "good.bmp");
        EXPECT_EQ(d.Preview().ActiveSheet()->UnitCount(), 1);
      }
      seen = MessageCount();
      e_.answers.QueueFiles({(dir / "many.gif").string()});
      d.Click(Import::kIdChoose);
      // A long GIF is no reason to refuse: the file is taken without a message, and one unit
      // replaces the bitmap.
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{});
      EXPECT_EQ(d.ItemText(Import::kIdFile), "many.gif");
      ASSERT_EQ(d.Preview().ActiveSheet()->UnitCount(), 1);
      vx::VxFilledUnit* many = FirstPicture(*d.Preview().ActiveSheet()->UnitAt(0));
      ASSERT_NE(many, nullptr);
      EXPECT_EQ(many->Picture()->GetWidth(), 1);
      seen = MessageCount();
      e_.answers.QueueFiles({(dir / "twin.bmp").string()});
      d.Click(Import::kIdChoose);
      EXPECT_EQ(MessagesFrom(seen), std::vector<std::string>{"该图片存在JPG格式，请选择其JPG格式!"});
      // The preview is reset before the JPG is looked for, and the name is set only after a
      // picture is placed. So the sheet is empty here while the box still says many.gif.
      EXPECT_EQ(d.Preview().ActiveSheet()->UnitCount(), 0);
      EXPECT_EQ(d.ItemText(Import::kIdFile), "many.gif");
      EXPECT_EQ(kv::test::ReadFile(dir / "twin.jpg"), "beside it");
      // Leaves by cancel, the way that does not reach the copy to the clipboard.
      d.Click(ui::kIdCancel);
    }));
    // The radio stays on the import after a cancel, though the preview has nothing to show for it
    // and OK is off.
    EXPECT_EQ(wizard.CheckedRadioButton(MakeGalleryDialog::kIdWholeScreen, MakeGalleryDialog::kIdImportPicture),
              MakeGalleryDialog::kIdImportPicture);
    EXPECT_EQ(wizard.Preview().ActiveSheet()->UnitCount(), 0);
    EXPECT_FALSE(wizard.IsItemEnabled(ui::kIdOk));
  });
  // The fixture put text on the clipboard, so units found here could only have come from the
  // import.
  EXPECT_FALSE(vx::ReadClipboardUnits().has_value());
  EXPECT_EQ(kv::test::ReadFile(group_ / "图.dll"), before);
}

}  // namespace
}  // namespace kv::pages
