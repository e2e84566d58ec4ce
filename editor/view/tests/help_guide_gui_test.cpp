// The user guide behind 帮助: every section a sheet's 帮助 button opens is in the shipped
// guide, and every picture it names lies beside it with its caption; through the real frame
// a settings sheet's and a part sheet's 帮助 open the guide at their sections, and a guide
// missing or a desktop without a browser is named in a message.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "editor/shell/frame/help_commands.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "platform/ui/controls.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/shell_open.h"
#include "project/system_parameters.h"
#include "settings_sheet_support.h"
#include "tests/support/test_files.h"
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
  const fs::path sources = fs::path(KV_SOURCE_DIR) / "editor/shell/frame/help/images";
  for (const auto& e : fs::directory_iterator(sources))
    EXPECT_EQ(named.count(guide.parent_path() / "images" / e.path().filename()), 1u)
        << "a picture the guide does not name: " << e.path();
}

class HelpButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(e_.view, nullptr);
    ui::SetShellOpenHandlerForTesting([this](const std::string& target) {
      opened_.push_back(target);
      return browser_;
    });
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    // The part templates, without the program folder's guide: each test ships it or not.
    fs::create_directory_symlink(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default");
    ASSERT_TRUE(e_.NewProject("help", "480x320 Pixels (VGA)", 19));
  }
  void TearDown() override { ui::SetShellOpenHandlerForTesting({}); }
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
  std::string Guide() const { return (e_.program.path() / kHelpFile).string(); }

  test::Editor e_;
  std::vector<std::string> opened_;
  bool browser_ = true;
};

TEST_F(HelpButtons, ASettingsSheetAndAPartSheetOpenTheGuideAtTheirSections) {
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / kHelpFile, Guide());
  vx::VxUnit* button = e_.PlaceFromToolbox(0, 53042, 40, 40, 80, 50);
  ASSERT_NE(button, nullptr);
  vx::VxSheet& screen = *e_.view->Canvas().Document()->GetSheet(0);
  screen.ClearSelection();
  screen.Select(button);
  PressHelpOf([&] { vx::VxOnHostNotification(e_.view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr); });
  PressHelpOf([&] { e_.frame->RunCommand(kCmdSystemParameters); });
  ASSERT_EQ(opened_.size(), 2u);
  const std::string url = "file://" + Guide();
  EXPECT_EQ(opened_[0], url + "#part-1");
  EXPECT_EQ(opened_[1], url + "#system-parameters");
  EXPECT_TRUE(e_.Messages().empty()) << ::testing::PrintToString(e_.Messages());
}

TEST_F(HelpButtons, AMissingGuideOrNoBrowserIsNamedInAMessage) {
  ASSERT_TRUE(e_.frame->RunCommand(kCmdHelpDocument));
  EXPECT_TRUE(opened_.empty());
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / kHelpFile, Guide());
  browser_ = false;
  ASSERT_TRUE(e_.frame->RunCommand(kCmdHelpDocument));
  EXPECT_EQ(e_.Messages(), (std::vector<std::string>{"缺少帮助文档，请重新安装软件！\r\n" + Guide(),
                                                     "无法打开帮助文档，桌面没有可打开它的浏览器：\r\n" + Guide()}));
}

}  // namespace
}  // namespace kv
