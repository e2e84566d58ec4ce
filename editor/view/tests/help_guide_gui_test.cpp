// The user guide behind 帮助: every section a sheet's 帮助 button opens is in the shipped
// guide, and every picture it names lies beside it with its caption; through the real frame
// a settings sheet's, a part sheet's and the macro manager's 帮助 open the guide at their
// sections in the suite's help window, with its pictures and without a browser, and a
// missing guide is named in a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "editor/frame/help_commands.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "macro/macro_manager.h"
#include "parts/part_kinds.h"
#include "platform/ui/controls.h"
#include "platform/ui/help_window.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell_open.h"
#include "project/system_parameters.h"
#include "settings_sheet_support.h"
#include "tests/support/test_files.h"
#include "view/compile_commands.h"
#include "view/part_editing.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The sections the settings sheets open, and those of every part kind with a sheet.
std::set<std::string> TopicsTheProgramOpens() {
  std::set<std::string> topics = {"system-parameters", "link",        "clock",
                                  "compile-options",   "panel-status", "plc-control"};
  for (int32_t kind = 0; kind < 256; ++kind)
    if (FindPartSheet(kind) != nullptr) topics.insert(parts::PartHelpTopic(kind));
  return topics;
}

TEST(HelpGuide, EverySectionTheProgramOpensIsInTheGuide) {
  const fs::path guide = fs::path(KV_PROGRAM_DIR) / kHelpFile;
  const std::string html = test::ReadFile(guide);
  ASSERT_FALSE(html.empty()) << guide;
  std::set<std::string> ids;
  const std::regex id(R"re(\bid="([^"]+)")re");
  for (auto m = std::sregex_iterator(html.begin(), html.end(), id); m != std::sregex_iterator(); ++m)
    ids.insert((*m)[1]);
  for (const std::string& topic : TopicsTheProgramOpens()) EXPECT_EQ(ids.count(topic), 1u) << "section " << topic;
  // The links inside the guide lead to its sections.
  const std::regex link(R"re(href="#([^"]+)")re");
  for (auto m = std::sregex_iterator(html.begin(), html.end(), link); m != std::sregex_iterator(); ++m)
    EXPECT_EQ(ids.count((*m)[1]), 1u) << "link to #" << (*m)[1];
}

// Every picture the guide names lies beside it in the program folder and reads as a picture,
// each with its caption; the repository holds none that the guide no longer names.
TEST(HelpGuide, EveryPictureTheGuideNamesIsShippedWithItsCaption) {
  const fs::path guide = fs::path(KV_PROGRAM_DIR) / kHelpFile;
  const std::string html = test::ReadFile(guide);
  ASSERT_FALSE(html.empty()) << guide;
  const std::regex picture(R"re(<img src="([^"]+)")re");
  const std::regex figure(R"re(<figure><img src="([^"]+)" alt="[^"<>]+"><figcaption>[^<]+</figcaption></figure>)re");
  std::set<fs::path> named, captioned;
  for (auto m = std::sregex_iterator(html.begin(), html.end(), picture); m != std::sregex_iterator(); ++m)
    named.insert(guide.parent_path() / std::string((*m)[1]));
  for (auto m = std::sregex_iterator(html.begin(), html.end(), figure); m != std::sregex_iterator(); ++m)
    captioned.insert(guide.parent_path() / std::string((*m)[1]));
  EXPECT_FALSE(named.empty()) << "the guide shows the programs' windows";
  EXPECT_EQ(captioned, named) << "each picture in a figure with its caption";
  for (const fs::path& file : named)
    EXPECT_FALSE(QImage(QString::fromStdString(file.string())).isNull()) << "picture missing or unreadable: " << file;
  const fs::path sources = fs::path(KV_SOURCE_DIR) / "editor/frame/help/images";
  for (const auto& e : fs::directory_iterator(sources))
    EXPECT_EQ(named.count(guide.parent_path() / "images" / e.path().filename()), 1u)
        << "a picture the guide does not name: " << e.path();
}

// The block of the guide's reader that holds the anchor `name`, else -1.
int AnchorBlock(const QTextDocument& document, const QString& name) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorNames().contains(name)) return block.blockNumber();
  return -1;
}

// The block at the top of the reader's page as it shows.
int TopBlock(QTextBrowser& reader) { return reader.cursorForPosition(QPoint(4, 4)).blockNumber(); }

class HelpButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    // A browser that would fail: the guide does not need one.
    ui::SetShellOpenHandlerForTesting([this](const std::string& target) {
      opened_.push_back(target);
      return false;
    });
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    // The part templates, without the program folder's guide: each test ships it or not.
    fs::create_directory_symlink(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default");
    ASSERT_TRUE(e_.NewProject("help", "480x320 Pixels (VGA)", 19));
  }
  void TearDown() override {
    delete ui::HelpWindow();
    ui::SetShellOpenHandlerForTesting({});
  }
  // Presses 帮助 on the sheet the command opens, then cancels it.
  void PressHelpOf(const std::function<void()>& open) {
    ui::QueueModalActionForTesting([](QWidget* window) {
      auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
      ASSERT_NE(sheet, nullptr);
      EXPECT_TRUE(sheet->IsItemVisible(ui::kIdHelp)) << sheet->Caption();
      sheet->Click(ui::kIdHelp);
      sheet->Click(ui::kIdCancel);
    });
    open();
    QApplication::processEvents();
  }
  // The guide's window shows the section `topic` at its top.
  void ExpectGuideAt(const QString& topic) {
    QTextBrowser* reader = ui::HelpReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(ui::HelpWindow()->isVisible());
    EXPECT_EQ(reader->source().adjusted(QUrl::RemoveFragment), QUrl::fromLocalFile(QString::fromStdString(Guide())));
    const int anchor = AnchorBlock(*reader->document(), topic);
    ASSERT_GT(anchor, 0) << topic.toStdString();
    EXPECT_EQ(TopBlock(*reader), anchor) << topic.toStdString();
  }
  std::string Guide() const { return (e_.program.path() / kHelpFile).string(); }

  test::Editor e_;
  std::vector<std::string> opened_;
};

TEST_F(HelpButtons, ASettingsSheetAndAPartSheetOpenTheGuideAtTheirSections) {
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / kHelpFile, Guide());
  fs::create_directory_symlink(fs::path(KV_PROGRAM_DIR) / "images", e_.program.path() / "images");
  vx::VxUnit* button = e_.PlaceFromToolbox(0, 53042, 40, 40, 80, 50);
  ASSERT_NE(button, nullptr);
  vx::VxSheet& screen = *e_.view->Canvas().Document()->GetSheet(0);
  screen.ClearSelection();
  screen.Select(button);
  PressHelpOf([&] { vx::VxOnHostNotification(e_.view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr); });
  ExpectGuideAt(QStringLiteral("part-1"));
  PressHelpOf([&] { e_.frame->RunCommand(kCmdSystemParameters); });
  ExpectGuideAt(QStringLiteral("system-parameters"));
  // The macro manager is no sheet; its 帮助 opens the macro chapter in the same window.
  ui::QueueModalActionForTesting([](QWidget* window) {
    auto* manager = dynamic_cast<CMacrion*>(window);
    ASSERT_NE(manager, nullptr);
    manager->Click(CMacrion::kIdHelp);
    manager->Click(ui::kIdOk);
  });
  e_.frame->RunCommand(kCmdMacroEditor);
  QApplication::processEvents();
  ExpectGuideAt(QStringLiteral("macros"));
  // The guide's pictures are read from beside it.
  bool pictures = false;
  const QTextDocument& document = *ui::HelpReader()->document();
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QString name = it.fragment().charFormat().toImageFormat().name();
        const QVariant image = document.resource(QTextDocument::ImageResource, QUrl(name));
        EXPECT_TRUE(image.isValid() && !image.value<QImage>().isNull()) << name.toStdString();
        pictures = true;
      }
  EXPECT_TRUE(pictures);
  EXPECT_TRUE(opened_.empty()) << ::testing::PrintToString(opened_);
  EXPECT_TRUE(e_.Messages().empty()) << ::testing::PrintToString(e_.Messages());
}

TEST_F(HelpButtons, AMissingGuideIsNamedInAMessage) {
  ASSERT_TRUE(e_.frame->RunCommand(kCmdHelpDocument));
  EXPECT_EQ(ui::HelpWindow(), nullptr);
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"缺少帮助文档，请重新安装软件！\r\n" + Guide()}));
}

}  // namespace
}  // namespace kv
