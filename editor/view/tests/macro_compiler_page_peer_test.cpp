// The macro compiler page through the real main frame and the real ARM toolchain: command
// 宏指令编辑器 and the manager's 新增宏指令 open it for a new macro; a bad name, a syntax
// error (a double-click on its line moves the editor's caret there), a build that succeeds and files the macro as
// compiled, a name already used; then the compile 33024 packs the macro into the archive.
// Hostile macros: one named after a shipped file and one that reads a file of the program
// folder fail without changing the program folder or taking the file in.
// A macro with PLC variables from the variable list, calling built-in functions, goes the
// same way with its variable block.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTreeWidget>

#include <chrono>
#include <filesystem>
#include <map>

#include "common/zip_archive.h"
#include "tests/support/input_events.h"
#include "compiler/compile_commands.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/work_folder.h"
#include "macro/macro_compiler_page.h"
#include "macro/macro_variable_dialog.h"
#include "macro/macro_manager.h"
#include "platform/settings.h"
#include "platform/ui/modal_loop.h"
#include "project/tables.h"
#include "view/compile_commands.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// This peer program runs the widgets on the offscreen platform itself.
class OffscreenWidgets : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override { delete app_; }

 private:
  int argc_ = 1;
  char name_[8] = "peer";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};
const ::testing::Environment* const kWidgets = ::testing::AddGlobalTestEnvironment(new OffscreenWidgets);

struct MacroEditor {
  // `maker`: the PLC family on COM1.
  explicit MacroEditor(int maker = 2) {
    test::LinkProgramData(editor.program.path());
    auto t = test::ExampleTables(1);
    t->links[0].deviceMaker = maker;
    t->system.panelModel = 3;
    t->system.screenWidth = 481;
    t->system.screenHeight = 321;
    t->system.startScreen = 0;
    t->screens[0].width = 481;
    t->screens[0].height = 321;
    path = (editor.files.path() / "macros.qvhmi").string();
    test::WriteProjectFile(path, *t, 1);
    editor.OpenWithCommand(path);
  }
  // Runs the command and the manager's "新增宏指令" with `act` on the compiler page it opens.
  bool OnPage(const std::function<void(MacroCompilerPage&)>& act) {
    bool reached = false;
    ui::QueueModalActionForTesting([&](QWidget* window) {
      auto* manager = dynamic_cast<CMacrion*>(window);
      if (manager == nullptr) return;
      ui::QueueModalActionForTesting([&](QWidget* pageWindow) {
        auto* page = dynamic_cast<MacroCompilerPage*>(pageWindow);
        if (page == nullptr) return;
        reached = true;
        act(*page);
        if (page->InModalLoop()) page->Click(ui::kIdCancel);
      });
      manager->Click(CMacrion::kIdNew);
      if (manager->InModalLoop()) manager->Click(ui::kIdOk);
    });
    editor.frame->RunCommand(kCmdMacroEditor);
    return reached;
  }
  test::Editor editor;
  std::string path;
};

// Presses "编译" and waits for the build's end.
std::vector<std::string> Build(MacroCompilerPage& page) {
  EXPECT_TRUE(page.Click(ui::kIdOk));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (page.Building() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(page.Building());
  return page.OutputLines();
}

// The compile of the open project, awaited; the archive's file `name`.
std::vector<uint8_t> CompiledFile(MacroEditor& e, const char* name) {
  ViewCompileCommands& commands = e.editor.view->CompileCommands();
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    if (dialog == nullptr || dialog->ResourceId() != 639) return;
    commands.Commands().Worker().Join();
    commands.Commands().DrainEvents();
  });
  e.editor.frame->RunCommand(kCmdCompile);
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  ZipReader zip;
  std::vector<uint8_t> bytes;
  EXPECT_EQ(zip.OpenFile(g_workFolder + "/Kestrun.hmi", kv::ArchivePassword()), ZipError::Ok);
  EXPECT_EQ(zip.Extract(std::string("Compile/") + name, bytes), ZipError::Ok) << name;
  return bytes;
}

constexpr const char* kBroken = "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  int x = 1\n}\n";
constexpr const char* kGood = "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  int x = 1;\n  (void)x;\n}\n";

TEST(MacroCompilerPage, ANewMacroIsBuiltFiledAndCompiledIntoTheArchive) {
  MacroEditor e;
  ASSERT_TRUE(e.OnPage([](MacroCompilerPage& page) {
    EXPECT_EQ(page.ItemText(MacroCompilerPage::kIdNumber), "1");
    EXPECT_EQ(page.Editor()->toPlainText().toStdString(), "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n\n}\n");
    ASSERT_EQ(page.Variables()->topLevelItemCount(), 1);
    EXPECT_EQ(page.Variables()->topLevelItem(0)->text(0).toStdString(), "新建");

    page.SetItemText(MacroCompilerPage::kIdName, "bad name");
    EXPECT_TRUE(page.Click(ui::kIdOk));
    EXPECT_EQ(page.OutputLines(), std::vector<std::string>{"宏指令名称只能由数字、字符和下划线组成!"});
    EXPECT_FALSE(page.Building());

    page.SetItemText(MacroCompilerPage::kIdName, "Pump");
    page.Editor()->setPlainText(kBroken);
    std::vector<std::string> lines = Build(page);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " errors!  编译失败!");
    int errorRow = -1;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind("Pump.c:6:1: error: ", 0) == 0 && errorRow < 0) errorRow = int(i);
    ASSERT_GE(errorRow, 0) << ::testing::PrintToString(lines);
    auto* output = page.ItemAs<QListWidget>(MacroCompilerPage::kIdOutput);
    output->setCurrentRow(errorRow);
    page.SendCommand(MacroCompilerPage::kIdOutput, ui::Notify::DblClick);
    EXPECT_EQ(page.Editor()->textCursor().blockNumber(), 5);
    EXPECT_EQ(page.Editor()->textCursor().selectedText().toStdString(), "}");
    EXPECT_EQ(project::Tables().macros.uncompiledCount, 1) << "filed as not compiled";
    EXPECT_EQ(project::Tables().macros.compiledCount, 0);

    page.Editor()->setPlainText(kGood);
    lines = Build(page);
    EXPECT_EQ(lines, std::vector<std::string>{"0 errors!  编译成功!"});
    EXPECT_TRUE(page.LastBuildSucceeded());
  }));
  const project::MacroTable& macros = project::Tables().macros;
  EXPECT_EQ(macros.compiledCount, 1) << "the parts' macro lists offer it";
  EXPECT_EQ(macros.uncompiledCount, 0);
  EXPECT_EQ(macros.entries[0].name, "Pump");
  EXPECT_EQ(macros.entries[0].number, 1);
  EXPECT_EQ(macros.entries[0].source, kGood);
  EXPECT_EQ(macros.entries[199], project::MacroRecord{});
  EXPECT_TRUE(e.editor.view->IsProjectModified());

  // A second macro may not take the name.
  ASSERT_TRUE(e.OnPage([&](MacroCompilerPage& page) {
    EXPECT_EQ(page.ItemText(MacroCompilerPage::kIdNumber), "2");
    page.SetItemText(MacroCompilerPage::kIdName, "Pump");
    EXPECT_TRUE(page.Click(ui::kIdOk));
    EXPECT_FALSE(page.Building());
  }));
  ASSERT_FALSE(e.editor.Messages().empty());
  EXPECT_EQ(e.editor.Messages().back(), "该宏指令名称已经存在!");
  EXPECT_EQ(project::Tables().macros.compiledCount, 1);

  // The compile builds it into the archive.
  const std::vector<uint8_t> prog = CompiledFile(e, "macroprogfile.dat");
  QListWidget* pane = e.editor.frame->OutputList();
  ASSERT_GT(pane->count(), 0);
  EXPECT_EQ(pane->item(pane->count() - 1)->text().toStdString().substr(17), "编译成功，数据已生成.");
  ASSERT_GT(prog.size(), 512u);
  EXPECT_EQ(prog[0], 1);
  EXPECT_EQ(size_t(prog[1]) * 256 + prog[2], prog.size() - 512);
}

// Every file below a folder with its bytes, links not followed, the runs' work folders left
// out.
std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && it->path().filename() == kWorkFolderBase) it.disable_recursion_pending();
    else if (!it->is_symlink() && it->is_regular_file()) files[it->path().string()] = test::ReadFile(it->path());
  }
  return files;
}

TEST(MacroCompilerPage, AHostileMacroReachesNothingOfTheProgram) {
  MacroEditor e;
  const fs::path secret = e.editor.program.path() / "secret.txt";
  test::WriteFile(secret, "SECRET-5d02e7-not-for-macros");
  const auto before = FilesBelow(e.editor.program.path());
  ASSERT_TRUE(e.OnPage([&](MacroCompilerPage& page) {
    page.SetItemText(MacroCompilerPage::kIdName, "MacroInit");
    page.Editor()->setPlainText("int hostile;\nvoid Macro_main(void) { }\n");
    EXPECT_TRUE(page.Click(ui::kIdOk));
    EXPECT_FALSE(page.Building());
    EXPECT_EQ(page.OutputLines(), std::vector<std::string>{"宏指令名称不能与宏指令编译文件MacroInit.sam同名!"});

    page.SetItemText(MacroCompilerPage::kIdName, "Reader");
    page.Editor()->setPlainText(QString::fromStdString("asm(\".inc\" \"bin \\\"" + secret.string() +
                                                       "\\\"\");\nvoid Macro_main(void) { }\n"));
    const std::vector<std::string> lines = Build(page);
    EXPECT_FALSE(page.LastBuildSucceeded());
    EXPECT_NE(::testing::PrintToString(lines).find("file not found: " + secret.string()), std::string::npos)
        << ::testing::PrintToString(lines);
  }));
  EXPECT_EQ(project::Tables().macros.compiledCount, 0);
  EXPECT_EQ(project::Tables().macros.uncompiledCount, 1) << "the reader, filed as not compiled";
  EXPECT_EQ(FilesBelow(e.editor.program.path()), before) << "the program folder is only read";
  for (const auto& [path, bytes] : FilesBelow(g_workFolder))
    EXPECT_EQ(bytes.find("SECRET-5d02e7"), std::string::npos) << path;
}

TEST(MacroCompilerPage, ASetPointCopyWithPlcVariablesReachesTheArchive) {
  MacroEditor e(19);  // Modbus on COM1
  ASSERT_TRUE(e.OnPage([](MacroCompilerPage& page) {
    page.SetItemText(MacroCompilerPage::kIdName, "CopySet");
    QTreeWidget* list = page.Variables();
    // Each variable through a double-click on "新建" and the variable dialog.
    const auto add = [&](const char* name, int access, const char* address) {
      ui::QueueModalActionForTesting([=](QWidget* window) {
        auto* d = dynamic_cast<CMacrionBlSet*>(window);
        ASSERT_NE(d, nullptr);
        d->SetItemText(CMacrionBlSet::kIdName, name);
        d->SetItemSel(CMacrionBlSet::kIdType, 1);
        d->SendCommand(CMacrionBlSet::kIdType, ui::Notify::SelChange);
        d->SetItemSel(CMacrionBlSet::kIdAccess, access);
        d->SetItemText(CMacrionBlSet::kIdAddress, address);
        d->Click(ui::kIdOk);
        if (d->InModalLoop()) d->Click(ui::kIdCancel);
      });
      const int last = list->topLevelItemCount() - 1;
      test::MouseDoubleClick(list->viewport(), list->visualItemRect(list->topLevelItem(last)).center());
      EXPECT_EQ(list->topLevelItemCount(), last + 2) << name;
    };
    add("setpoint", 0, "4x12");
    add("target", 1, "4x13");
    page.Editor()->setPlainText(
        "#include \"MacroInit.h\"\n\nvoid Macro_main( )\n{\n  target = setpoint;\n"
        "  if (GETBIT(setpoint, 15)) target = SWAPB(BIN2BCD(setpoint));\n}\n");
    EXPECT_EQ(Build(page), std::vector<std::string>{"0 errors!  编译成功!"});
  }));
  ASSERT_EQ(project::Tables().macros.compiledCount, 1);

  const std::vector<uint8_t> vars = CompiledFile(e, "macrovarfile.dat");
  ASSERT_EQ(vars.size(), 1001u);
  EXPECT_EQ(vars[0], 2);
  // Per variable: link, station, kind, data type, word length, access, register, name.
  const auto entry = [&](int i) { return std::vector<uint8_t>(vars.begin() + 1 + 20 * i, vars.begin() + 21 + 20 * i); };
  const std::vector<uint8_t> first = entry(0), second = entry(1);
  EXPECT_EQ(first[0], 1);
  EXPECT_NE(first[2], 0) << "a register kind";
  EXPECT_EQ((std::vector<uint8_t>(first.begin() + 3, first.begin() + 10)), (std::vector<uint8_t>{1, 1, 0, 0, 0, 0, 12}));
  EXPECT_EQ(std::string(first.begin() + 10, first.begin() + 18), "setpoint");
  EXPECT_EQ(second[2], first[2]);
  EXPECT_EQ((std::vector<uint8_t>(second.begin() + 3, second.begin() + 10)), (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 13}));
  EXPECT_EQ(std::string(second.begin() + 10, second.begin() + 16), "target");
}

}  // namespace
}  // namespace kv
