// The 下载 menu through the real main frame: compile with its progress dialog and output
// pane, USB download and compile-and-download opening dialog 272, the offline simulation
// starting the program beside the editor with its arguments (a fake one that records
// them, and the real QVHMI headless), the online simulation's answer, and a dropped
// project being requested.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QThread>

#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "common/gbk.h"
#include "compiler/compile_commands.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_state.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/part_kinds.h"
#include "parts/property_path.h"
#include "platform/ui/dialog.h"
#include "transfer/ui/download_dialog.h"
#include "platform/ui/modal_loop.h"
#include "engine/api/window.h"
#include "platform/ui/window.h"
#include "project/recipe_records.h"
#include "project/record_places.h"
#include "tests/support/input_events.h"
#include "tests/support/script_answer.h"
#include "tests/support/small_disk.h"
#include "view/compile_commands.h"
#include "view/part_editing.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;
using test::Editor;

void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct CompileEditor {
  // `maker`: the PLC maker of link 1.
  // `tweak` changes the tables and `change` the document before the project is written.
  explicit CompileEditor(int width = 481, int height = 321, int maker = 2,
                         const std::function<void(project::ProjectTables&)>& tweak = {},
                         const std::function<void(vx::VxDocument&)>& change = {}) {
    test::LinkProgramData(editor.program.path());
    auto t = test::ExampleTables(1);
    t->links[0].deviceMaker = maker;
    t->system.panelModel = 3;
    t->system.screenWidth = width;
    t->system.screenHeight = height;
    t->system.startScreen = 0;
    t->system.compileMode = 1;
    t->screens[0].width = width;
    t->screens[0].height = height;
    if (tweak) tweak(*t);
    path = (editor.files.path() / "工程 'one'.qvhmi").string();
    test::WriteProjectFile(path, *t, 1, "0", change);
    editor.OpenWithCommand(path);
  }
  ViewCompileCommands& Commands() { return editor.view->CompileCommands(); }
  // The command; a progress dialog that opens waits for its worker (and the download
  // dialog that follows it is answered).
  void Run(int command, bool thenDownload = false) {
    ui::QueueModalActionForTesting([this](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      if (dialog == nullptr || dialog->ResourceId() != 639) return;
      caption = dialog->Caption();
      compileDisabled = !editor.frame->Commands().State(kCmdCompile).enabled;
      Commands().Commands().Worker().Join();
      Commands().Commands().DrainEvents();
    });
    if (thenDownload) ExpectDownloadDialog();
    editor.frame->RunCommand(command);
    Pump();
  }
  std::vector<std::string> Output() const {
    std::vector<std::string> lines;
    QListWidget* list = editor.frame->OutputList();
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString().substr(17));
    return lines;
  }
  std::string Archive() const { return g_workFolder + "/Kestrun.hmi"; }
  // Answers the next download dialog by closing it.
  void ExpectDownloadDialog() {
    ui::QueueModalActionForTesting([this](QWidget* window) {
      auto* dialog = dynamic_cast<ui::Dialog*>(window);
      if (dialog != nullptr && dialog->ResourceId() == 272) ++downloadDialogs;
      if (window) window->close();
    });
  }

  Editor editor;
  std::string path;
  std::string caption;
  bool compileDisabled = false;
  int downloadDialogs = 0;
};

TEST(CompileMenu, CompileWritesTheArchiveWithItsLinesInTheOutputPane) {
  CompileEditor e;
  ASSERT_TRUE(e.editor.frame->IsProjectOpen());
  ASSERT_NE(e.editor.frame->CommandBar(kToolBarDebug), nullptr);
  e.Run(kCmdCompile);
  EXPECT_EQ(e.caption, "[普通模式] 正在编译...");
  EXPECT_TRUE(e.compileDisabled) << "disabled while compiling";
  const auto lines = e.Output();
  ASSERT_FALSE(lines.empty());
  // The macro check empties the pane before its errors (error n is line n).
  EXPECT_EQ(lines.front(), "开始产生触摸屏运行文件...");
  EXPECT_EQ(lines.back(), "编译成功，数据已生成.");
  EXPECT_TRUE(fs::exists(e.Archive()));
  EXPECT_TRUE(e.editor.frame->Commands().State(kCmdCompile).enabled);
}

// In debug mode the compile leaves a BMP copy of its captures in the program folder.
TEST(CompileMenu, DebugModeLeavesTheCapturesAsBitmaps) {
  CompileEditor e;
  g_debugMode = 1;
  e.Run(kCmdCompile);
  g_debugMode = 0;
  ASSERT_EQ(e.Output().back(), "编译成功，数据已生成.");
  const std::vector<std::string> names = test::DebugBitmapNames(e.editor.program.path());
  const auto page =
      std::find_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("Page000_", 0) == 0; });
  ASSERT_NE(page, names.end()) << ::testing::PrintToString(names);
  for (const std::string& name : names) EXPECT_EQ(fs::path(name).extension(), ".bmp") << name;
  const std::optional<test::BmpHeader> header = test::ReadBmpHeader(e.editor.program.path() / "BMP" / *page);
  ASSERT_TRUE(header.has_value()) << *page;
  EXPECT_EQ(header->width, 480);
  EXPECT_EQ(header->height, 320);
  EXPECT_EQ(header->bits, 24);
}

// A timer set to run a macro that names none: the macro check reports it.
void AddTimerWithoutMacro(vx::VxDocument& doc) {
  auto* shape = new vx::VxShape(&doc);
  shape->SetType(u"rect");
  shape->SetRect(10, 10, 50, 50);
  doc.GetSheet(0)->AppendUnit(shape);
  doc.GetSheet(0)->EnsureUniqueName(shape);
  shape->put_Id(81);
  std::u16string text;
  for (int i = 0; i < kv::parts::PropertyLineCount(81); ++i) text += (i == 1 ? u"-1" : u"0") + std::u16string(u"\r\n");
  shape->SetDescription(text);
}

TEST(CompileMenu, MacroErrorsAreListedAndCounted) {
  CompileEditor e;
  AddTimerWithoutMacro(*e.editor.view->Canvas().Document());
  e.Run(kCmdCompile);
  const auto lines = e.Output();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "error: 画面0-定时器-没有选择宏指令");
  EXPECT_EQ(lines[1], "编译完成，当前共有 1 处错误需要修改！");
  EXPECT_FALSE(fs::exists(e.Archive()));
  // The error's row, which a double-click on its line leads to, outlives the clearing of
  // the table at the compile's start.
  ASSERT_EQ(g_usageTable.Count(), 1);
  EXPECT_EQ(g_usageTable.Row(0).screen, 0);
}

// Holds the compile worker where the macro check begins until the user has cancelled; a
// test that fails early lets it go.
class CheckGate {
 public:
  ~CheckGate() { Release(); }
  void Enter() {
    std::unique_lock lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }
  bool WaitEntered() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120), [this] { return entered_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false, released_ = false;
};

TEST(CompileMenu, ACancelDuringTheMacroCheckStopsItAndShowsTheSavedPage) {
  CompileEditor e;
  vx::VxDocument* doc = e.editor.view->Canvas().Document();
  AddTimerWithoutMacro(*doc);
  CheckGate gate;
  e.Commands().SetMacroCheckHookForTesting([&gate] { gate.Enter(); });
  bool reached = false;
  const fs::path leftOver = fs::path(g_workFolder) / "Compile" / "left.dat";
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    ASSERT_TRUE(dialog != nullptr && dialog->ResourceId() == 639);
    reached = gate.WaitEntered();
    ASSERT_TRUE(reached);
    // What the compile had written so far, and a unit the saved project lacks.
    test::WriteFile(leftOver, "x");
    vx::VxCreateUnit(*doc, doc->GetSheet(0), u"rect", 0, 0, 20, 20)->SetName(u"road");
    e.editor.answers.QueueButton(DialogButton::Yes);
    test::KeyPress(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->InModalLoop());
    gate.Release();
    e.Commands().Commands().Worker().Join();
  });
  e.editor.frame->RunCommand(kCmdCompile);
  e.Commands().Commands().DrainEvents();
  Pump();
  ASSERT_TRUE(reached);
  EXPECT_EQ(e.editor.Messages(), std::vector<std::string>{"是否强制中止编译？？"});
  const auto lines = e.Output();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), " 用户手动取消编译.");
  for (const std::string& line : lines) EXPECT_EQ(line.find("error"), std::string::npos) << line;
  EXPECT_FALSE(fs::exists(leftOver)) << "the compile folder is emptied";
  EXPECT_FALSE(fs::exists(e.Archive()));
  EXPECT_EQ(e.editor.view->CompileState(), 2);
  EXPECT_TRUE(e.editor.frame->Commands().State(kCmdCompile).enabled);
  // The page is the saved one again: the timer is there, the unit added meanwhile is not.
  doc = e.editor.view->Canvas().Document();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->GetSheet(0)->UnitByName(u"road"), nullptr);
  int timers = 0;
  for (int i = 0; i < doc->GetSheet(0)->UnitCount(); ++i) timers += test::IdOf(*doc->GetSheet(0)->UnitAt(i)) == 81;
  EXPECT_EQ(timers, 1);
  EXPECT_FALSE(e.editor.view->IsProjectModified());
}

// The recipe record of a hostile project: one recipe of one item as the editor writes it,
// then counts and a data type of the project's own put in their places.
std::string HostileRecipeRecord(const char* itemsAndRecipes, const char* dataType) {
  project::RecipeTable r;
  r.recipeName = "mix";
  r.itemCount = r.recipeCount = 1;
  r.recipeNames[0] = "a";
  std::string text;
  EXPECT_FALSE(project::WriteRecipeRecord(r, text).has_value());
  text.replace(60, 8, itemsAndRecipes);
  text.replace(68, 4, dataType);
  return text;
}

// Counts no table holds and data types that do not exist: the project opens, a table the
// save would refuse is named at once, and 编译 refuses the recipe with a message instead
// of writing past a buffer. The project file is never harmed.
TEST(CompileMenu, AHostileRecipeRecordIsNamedAtOpenAndRefusedByTheCompile) {
  const struct {
    const char* name;
    const char* counts;
    const char* dataType;
    const char* atOpen;  // a part of the message at open, or null for none
    const char* refusal;  // a part of the compile's message
  } cases[] = {
      {"9999 items of 9999 recipes", "99999999", "0000", nullptr, "全部配方102400个字超过上限81920个字"},
      {"9999 two-word items of 9999 recipes", "99999999", "0001", nullptr, "超过上限"},
      {"data type -9", "00040004", "-009", "RecipeTable, dataType: -9 is no data type", "数据类型无效"},
      {"data type 99", "99999999", "0099", "RecipeTable, dataType: 99 is no data type", "数据类型无效"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string record = HostileRecipeRecord(c.counts, c.dataType);
    CompileEditor e(481, 321, 2, [](project::ProjectTables& t) { t.system.recipesEnabled = 1; },
                    [&](vx::VxDocument& doc) {
                      vx::VxUnit* lock2 = project::FindBorderUnit(doc, u"Lock2");
                      ASSERT_NE(lock2, nullptr);
                      project::SetDescriptionText(*lock2, record);
                    });
    ASSERT_TRUE(e.editor.frame->IsProjectOpen());
    const std::string saved = test::ReadFile(e.path);
    std::vector<std::string> messages = e.editor.Messages();
    if (c.atOpen) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].rfind("工程中有超出范围的数据，修改后才能保存！\r\n", 0), 0u) << messages[0];
      EXPECT_NE(messages[0].find(c.atOpen), std::string::npos) << messages[0];
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
    }
    e.Run(kCmdCompile);
    messages = e.editor.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(c.refusal), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find("配方"), std::string::npos) << messages.back();
    EXPECT_FALSE(fs::exists(e.Archive()));
    if (c.atOpen) {
      EXPECT_EQ(test::ReadFile(e.path), saved) << "the save before the compile was refused";
    }
  }
}

// The disk of the compile folder fills while the compile copies the panel model's files
// (its font and firmware images): the output pane says which file could not be written and
// why, not that the installation is damaged. (Needs the right to mount a small disk.)
TEST(CompileMenu, ADiskThatFillsDuringTheCompileIsNamedAsFull) {
  CompileEditor e;
  const fs::path compile = fs::path(g_workFolder) / "Compile";
  fs::create_directories(compile);
  uint64_t used = 0;
  {
    test::SmallDisk roomy(compile, 64 << 20);
    if (!roomy.Mounted()) GTEST_SKIP() << "no small disk can be mounted here";
    e.Run(kCmdCompile);
    ASSERT_EQ(e.Output().back(), "编译成功，数据已生成.");
    struct statvfs disk {};
    ASSERT_EQ(::statvfs(compile.c_str(), &disk), 0);
    used = uint64_t(disk.f_blocks - disk.f_bfree) * disk.f_frsize;
  }
  // Room for everything the compile writes but half of the font: the files before the
  // model's fit, one of those does not.
  const uint64_t font = fs::file_size(fs::path(e.editor.program.path()) / "dat" / "ziku.xbin");
  ASSERT_GT(font, 16u * 4096);
  test::SmallDisk small(compile, size_t(used - font / 2));
  ASSERT_TRUE(small.Mounted());
  e.Run(kCmdCompile);
  const auto lines = e.Output();
  const std::string head = "写入编译文件失败：" + compile.string() + "/", tail = "（磁盘空间不足）";
  const auto full = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
    return line.starts_with(head) && line.ends_with(tail);
  });
  EXPECT_NE(full, lines.end()) << ::testing::PrintToString(lines);
  for (const std::string& line : lines) EXPECT_EQ(line.find("已损坏"), std::string::npos) << line;
  EXPECT_NE(lines.back(), "编译成功，数据已生成.");
}

TEST(CompileMenu, UsbDownloadWantsACompileOfThisRun) {
  CompileEditor e;
  e.editor.frame->RunCommand(kCmdUsbDownload);
  Pump();
  ASSERT_EQ(e.editor.Messages(), std::vector<std::string>{kNotCompiledText});
  e.Run(kCmdCompile);
  e.ExpectDownloadDialog();
  e.editor.frame->RunCommand(kCmdUsbDownload);
  Pump();
  EXPECT_EQ(e.downloadDialogs, 1);
  // Compiled, unchanged: compile-and-download opens the dialog at once.
  const auto before = fs::last_write_time(e.Archive());
  e.ExpectDownloadDialog();
  e.editor.frame->RunCommand(kCmdCompileAndDownload);
  Pump();
  EXPECT_EQ(e.downloadDialogs, 2);
  EXPECT_EQ(fs::last_write_time(e.Archive()), before) << "no compile";
  // Changed: it compiles, then opens it.
  e.editor.view->SetModified(true);
  e.Run(kCmdCompileAndDownload, true);
  Pump();
  EXPECT_EQ(e.downloadDialogs, 3);
}

// 制作U盘下载 on the download dialog the frame opens asks for the image's folder starting
// in the project's folder.
TEST(CompileMenu, TheFlashDiskImageFolderChoiceOpensInTheProjectsFolder) {
  CompileEditor e;
  e.Run(kCmdCompile);
  bool clicked = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->ResourceId(), 272);
    e.editor.answers.QueueCancel();
    clicked = dialog->Click(transfer::kIdMakeFlashDisk);
    window->close();
  });
  e.editor.frame->RunCommand(kCmdUsbDownload);
  Pump();
  ASSERT_TRUE(clicked);
  ASSERT_FALSE(e.editor.answers.fileDialogs().empty());
  const FileDialogRequest& request = e.editor.answers.fileDialogs().back().request;
  EXPECT_EQ(request.kind, FileDialogRequest::Kind::Folder);
  EXPECT_EQ(request.initialFolder, fs::path(e.path).parent_path().string());
}

// A fake simulator that writes its arguments and working folder, one a line.
void WriteFakeSimulator(const fs::path& program, const std::string& name = "Monitor_480_320") {
  const fs::path script = program / name;
  test::WriteFile(script, "#!/bin/sh\npwd > \"$0.args\"\nfor a in \"$@\"; do echo \"$a\" >> \"$0.args\"; done\n");
  fs::permissions(script, fs::perms::owner_all);
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::vector<std::string> lines;
  std::string text = test::ReadFile(path), line;
  for (char c : text) {
    if (c == '\n') lines.push_back(line), line.clear();
    else line += c;
  }
  return lines;
}

TEST(SimulateMenu, StartsTheProgramForThePageSizeWithItsArguments) {
  CompileEditor e;
  WriteFakeSimulator(e.editor.program.path());
  // Never compiled: the archive is missing, and a retry is possible at once.
  e.editor.frame->RunCommand(kCmdSimulate);
  e.Commands().Launcher().Join();
  Pump();
  ASSERT_EQ(e.editor.Messages(), std::vector<std::string>{kNotCompiledForSimulatorText});
  EXPECT_TRUE(e.editor.frame->Commands().State(kCmdSimulate).enabled);
  // Changed: compiled first, then started.
  e.editor.view->SetModified(true);
  e.Run(kCmdSimulate);
  e.Commands().Launcher().Join();
  Pump();
  EXPECT_EQ(e.editor.Messages().size(), 1u);
  const auto args = ReadLines(e.editor.program.path() / "Monitor_480_320.args");
  const std::vector<std::string> expected = {fs::canonical(e.editor.program.path()).string(), e.Archive(), "-off", "3",
                                             "0", "480", "320"};
  EXPECT_EQ(args, expected);

  e.editor.frame->RunCommand(kCmdOnlineSimulate);
  EXPECT_EQ(e.editor.Messages().back(), kFeatureNotOpenText);
}

TEST(SimulateMenu, OneSimulatorAtATimeAndItsFailures) {
  CompileEditor e;
  e.Run(kCmdCompile);
  // A simulator that runs until the test lets it end.
  const fs::path program = e.editor.program.path() / "Monitor_480_320";
  const fs::path gate = e.editor.program.path() / "gate";
  test::WriteFile(program, "#!/bin/sh\nwhile [ ! -e \"" + gate.string() + "\" ]; do sleep 0.05; done\n");
  fs::permissions(program, fs::perms::owner_all);
  e.editor.frame->RunCommand(kCmdSimulate);
  EXPECT_FALSE(e.editor.frame->Commands().State(kCmdSimulate).enabled);
  EXPECT_FALSE(e.editor.frame->Commands().State(kCmdOnlineSimulate).enabled);
  e.Commands().StartSimulatorThread();
  Pump();
  EXPECT_EQ(e.editor.Messages(), std::vector<std::string>{kSimulatorRunningText});
  test::WriteFile(gate, "");
  e.Commands().Launcher().Join();
  EXPECT_TRUE(e.editor.frame->Commands().State(kCmdSimulate).enabled);

  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  } cases[] = {
      {"not executable", [&] { fs::permissions(program, fs::perms::owner_read); }, "启动模拟器操作失败！错误代码: 13"},
      {"missing", [&] { fs::remove(program); },
       "启动模拟器操作失败！\n\n错误代码: 文件丢失" + program.string() + "，请重新安装软件！"},
      {"archive cut", [&] { fs::resize_file(e.Archive(), fs::file_size(e.Archive()) / 2); }, kNotCompiledForSimulatorText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    const size_t before = e.editor.Messages().size();
    e.Commands().StartSimulatorThread();
    e.Commands().Launcher().Join();
    Pump();
    ASSERT_EQ(e.editor.Messages().size(), before + 1);
    EXPECT_EQ(e.editor.Messages().back(), c.message);
    EXPECT_FALSE(e.Commands().Launcher().Running());
  }
}

TEST(SimulateMenu, APanelOfAnotherSizeHasNoSimulator) {
  CompileEditor e(801, 481);
  e.Run(kCmdCompile);
  e.editor.frame->RunCommand(kCmdSimulate);
  e.Commands().Launcher().Join();
  Pump();
  ASSERT_EQ(e.editor.Messages().size(), 1u);
  EXPECT_NE(e.editor.Messages()[0].find("文件丢失" + (e.editor.program.path() / "Monitor_800_480").string()),
            std::string::npos);
}

// 33025 with the real QVHMI headless as the simulator, running `script`, once a frame
// passes `shown` when one is given; the folder of the frames it wrote.
fs::path SimulateWithQvhmi(CompileEditor& e, const std::string& script,
                           const std::function<bool(const QImage&)>& shown = {}) {
  const fs::path simulator = fs::path(KV_PROGRAM_DIR) / "QVHMI";
  EXPECT_TRUE(fs::exists(simulator));
  fs::create_symlink(simulator, e.editor.program.path() / "Monitor_480_320");
  const fs::path frames = e.editor.files.path() / "frames";
  fs::create_directories(frames);
  const fs::path file = e.editor.files.path() / "touch.txt";
  test::WriteFile(file, shown ? test::ScriptAnswer::AwaitLine(frames / "shown") + script : script);
  std::optional<test::ScriptAnswer> answer;
  if (shown) answer.emplace(frames / "shown", test::FrameShows(frames, shown));
  setenv("QVHMI_HEADLESS", "1", 1);
  setenv("QVHMI_FRAMES", frames.c_str(), 1);
  setenv("QVHMI_SCRIPT", file.c_str(), 1);
  e.editor.view->SetModified(true);
  e.Run(kCmdSimulate);
  e.Commands().Launcher().Join();
  unsetenv("QVHMI_SCRIPT");
  unsetenv("QVHMI_FRAMES");
  unsetenv("QVHMI_HEADLESS");
  Pump();
  return frames;
}

TEST(SimulateMenu, TheRealSimulatorRunsTheArchiveAndWritesItsFirstFrame) {
  CompileEditor e;
  const fs::path frames = SimulateWithQvhmi(e, "wait 1500\npng first.png\nquit\n");
  EXPECT_TRUE(e.editor.Messages().empty());
  EXPECT_TRUE(fs::exists(frames / "first.png"));
}

// Parts placed through 插入 compile into pictures the real QVHMI draws: a bit button and a
// bit lamp show on the first frame over the screen's background, as their records give
// their first looks: outlined in black and not filled ("透明"), so the screen shows through.
TEST(SimulateMenu, InsertedPartsShowInTheSimulatorsFirstFrame) {
  CompileEditor e;
  vx::VxSheet& screen = *e.editor.view->Canvas().ActiveSheet();
  struct Placed {
    int command;
    double left, top;
    uint32_t fill;  // inside the first look, 0x00BBGGRR
  };
  const Placed placed[] = {{53042, 40, 40, 0x102030}, {53046, 200, 40, 0x102030}};
  for (const Placed& p : placed) {
    const int before = screen.UnitCount();
    e.editor.DropNextPart();
    ASSERT_TRUE(e.editor.frame->Commands().Run(p.command)) << p.command;
    ASSERT_EQ(screen.UnitCount(), before + 1) << p.command;
    vx::VxUnit* part = screen.UnitAt(before);
    part->MoveBy(p.left - part->Left(), p.top - part->Top());
  }
  // Both watch the internal bit LB0 (their default register is none of this PLC's).
  const auto watchLb0 = [](vx::VxUnit& part, size_t block) {
    std::vector<std::string> lines;
    parts::SplitText(gbk::FromUtf16(part.Description()), "\r\n", lines);
    lines.pop_back();  // after the last CR LF
    const char* address[] = {"0", "100", "0", "LB", "0"};
    std::copy(std::begin(address), std::end(address), lines.begin() + ptrdiff_t(block));
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    part.SetDescription(gbk::ToUtf16(text));
  };
  watchLb0(*screen.UnitAt(screen.UnitCount() - 2), 68);
  watchLb0(*screen.UnitAt(screen.UnitCount() - 1), 20);
  // The LCD's place in the panel picture (simulator/host/host_window.h).
  const int x0 = 59, y0 = 72;
  auto near = [](QRgb got, uint32_t bgr) {
    const int want[] = {int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)};
    return std::abs(qRed(got) - want[0]) <= 8 && std::abs(qGreen(got) - want[1]) <= 8 &&
           std::abs(qBlue(got) - want[2]) <= 8;
  };
  auto fill_of = [&](const QImage& shot, const Placed& p) {
    return shot.pixel(x0 + int(p.left) + 6, y0 + int(p.top) + 5);
  };
  // The panel draws the parts one pixel left of where the editor paints them.
  auto outline_of = [&](const QImage& shot, const Placed& p) {
    return shot.pixel(x0 + int(p.left) + 1, y0 + int(p.top) + 5);
  };
  auto background_of = [&](const QImage& shot) { return shot.pixel(x0 + 20, y0 + 300); };
  auto all_shown = [&](const QImage& frame) {
    return near(background_of(frame), 0x102030) &&
           std::all_of(std::begin(placed), std::end(placed),
                       [&](const Placed& p) {
                         return near(fill_of(frame, p), p.fill) && near(outline_of(frame, p), 0x000000);
                       });
  };
  const fs::path frames = SimulateWithQvhmi(e, "png first.png\nquit\n", all_shown);
  EXPECT_TRUE(e.editor.Messages().empty());
  EXPECT_EQ(e.Output().back(), "编译成功，数据已生成.");
  const QImage shot(QString::fromStdString((frames / "first.png").string()));
  ASSERT_FALSE(shot.isNull());
  // Kept beside the build's tests for review.
  const fs::path review = fs::path(KV_PROGRAM_DIR).parent_path() / "review";
  fs::create_directories(review);
  shot.save(QString::fromStdString((review / "inserted_parts_first_frame.png").string()));
  for (const Placed& p : placed) {
    const QRgb fill = fill_of(shot, p);
    EXPECT_TRUE(near(fill, p.fill)) << p.command << ": " << std::hex << fill << ", kept in " << review;
    EXPECT_TRUE(near(outline_of(shot, p), 0x000000)) << p.command << ": its outline, kept in " << review;
  }
  EXPECT_TRUE(near(background_of(shot), 0x102030)) << "the background beside them";
}

// A part of every kind with a default record but the timer, placed as the user places it
// (the toolbox's kinds, the two picture parts through their commands), compiles; the real
// QVHMI boots the archive and draws the screen, the picture display with the program's
// sample picture.
TEST(SimulateMenu, APartOfEveryKindCompilesAndTheSimulatorDrawsIt) {
  CompileEditor e(481, 321, 19);  // Modbus, whose default addresses the compile encodes
  vx::VxSheet& screen = *e.editor.view->Canvas().ActiveSheet();
  ASSERT_TRUE(fs::exists(e.editor.program.path() / "log.jpg")) << "the program ships its sample picture";
  // The picture display alone in the lower right corner, the others left of it.
  const double pictureLeft = 380, pictureTop = 220;
  // The history parts show the project's collector: one on link 1's first word.
  ASSERT_TRUE(e.editor.frame->RunCommand(kCmdAddCollector));
  project::Tables().collector.readAddress = {1, 1, 0, "1", "4x"};
  std::vector<int32_t> kinds;
  // The timer is left out: it is placed only through its sheet, which keeps it only with a
  // built macro (the macro road compiles one).
  for (const parts::PartKindInfo& k : parts::kPartKinds)
    if (k.defaultRecord && FindShapeTool(k.code) == nullptr && k.code != 26 && k.code != 81) kinds.push_back(k.code);
  kinds.push_back(26);
  vx::VxDocument* doc = e.editor.view->Canvas().Document();
  ui::Window* window = doc->Window().Widget();
  ASSERT_NE(window, nullptr);
  window->window()->show();
  Pump();
  int i = 0;
  for (int32_t kind : kinds) {
    const int before = screen.UnitCount();
    if (kind == 26 || kind == 57) {
      // The picture parts land where the user clicks next.
      ASSERT_TRUE(e.editor.frame->Commands().Run(kind == 26 ? kCmdInsertPictureDisplay : kCmdInsertStaticPicture));
      vx::VxPoint p{pictureLeft, pictureTop};
      doc->SheetToClient(p);
      test::MouseClick(window->viewport(), QPoint(int(p.x), int(p.y)));
    } else {
      e.editor.DropNextPart();
      e.editor.view->InsertPart(kind);
    }
    ASSERT_EQ(screen.UnitCount(), before + 1) << kind;
    vx::VxUnit* part = screen.UnitAt(before);
    const double w = part->Right() - part->Left(), h = part->Bottom() - part->Top();
    double left = std::min((i % 5) * 60.0, pictureLeft - 1 - w), top = std::min((i / 5) * 36.0, 320 - h);
    if (kind == 26) left = pictureLeft, top = pictureTop;
    part->MoveBy(left - part->Left(), top - part->Top());
    ++i;
  }
  ASSERT_TRUE(e.editor.Messages().empty()) << e.editor.Messages().front();
  EXPECT_EQ(test::IdOf(*screen.UnitAt(screen.UnitCount() - 1)), 26) << "the pasted picture display is of its kind";
  // The LCD's place in the panel picture (simulator/host/host_window.h); the sample
  // picture's sun.
  const int x0 = 59, y0 = 72;
  const auto sun = [&](const QImage& frame) {
    const QRgb p = frame.pixel(x0 + int(pictureLeft) + 70, y0 + int(pictureTop) + 28);
    return qRed(p) > 200 && qGreen(p) > 160 && qBlue(p) < 110;
  };
  const fs::path frames = SimulateWithQvhmi(e, "png first.png\nquit\n", sun);
  const std::vector<std::string> output = e.Output();
  std::string log;
  for (const std::string& line : output) log += line + "\n";
  ASSERT_FALSE(output.empty());
  EXPECT_EQ(output.back(), "编译成功，数据已生成.") << log;
  EXPECT_TRUE(e.editor.Messages().empty());
  const QImage shot(QString::fromStdString((frames / "first.png").string()));
  ASSERT_FALSE(shot.isNull()) << "the simulator drew its first frame";
  const fs::path review = fs::path(KV_PROGRAM_DIR).parent_path() / "review";
  fs::create_directories(review);
  shot.save(QString::fromStdString((review / "every_kind_first_frame.png").string()));
  EXPECT_TRUE(sun(shot)) << "the picture display shows the sample picture, kept in " << review;
}

TEST(OpenRequest, ARequestedProjectIsOpenedAfterTheQuestion) {
  CompileEditor e;
  e.editor.view->RequestOpenProject((e.editor.files.path() / "gone.qvhmi").string());
  Pump();
  EXPECT_EQ(e.editor.Messages(), std::vector<std::string>{"文件不存在!"});
  const std::string other = (e.editor.files.path() / "other.qvhmi").string();
  test::WriteProjectFile(other, *test::ExampleTables(2), 2);
  e.editor.view->SetModified(true);
  e.editor.answers.QueueButton(DialogButton::Cancel);
  e.editor.view->RequestOpenProject(other);
  Pump();
  ASSERT_EQ(e.editor.Messages().size(), 2u);
  EXPECT_EQ(e.editor.answers.messageBoxes()[1].text, "是否保存当前工程?");
  EXPECT_EQ(e.editor.answers.messageBoxes()[1].caption, "提示");
  EXPECT_EQ(g_projectPath, e.path) << "Cancel keeps the open project";
  e.editor.answers.QueueButton(DialogButton::No);
  e.editor.view->RequestOpenProject(other);
  Pump();
  EXPECT_EQ(g_projectPath, other);
  EXPECT_EQ(e.editor.view->GetScreenCount(), 2);
}

// What a drop on the main window sends it.
void Drop(QWidget* window, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& p : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
  data.setUrls(urls);
  // Qt takes a drop only where the drag entered and was accepted.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &drop);
  Pump();
}

TEST(OpenRequest, ADroppedProjectFileIsOpenedAndOtherDropsIgnored) {
  CompileEditor e;
  const std::string other = (e.editor.files.path() / "dropped.qvhmi").string();
  test::WriteProjectFile(other, *test::ExampleTables(2), 2);
  const std::string text = (e.editor.files.path() / "notes.txt").string();
  test::WriteFile(text, "x");
  Drop(e.editor.frame.get(), {e.editor.files.path().string()});  // a folder
  Drop(e.editor.frame.get(), {text});
  Drop(e.editor.frame.get(), {other, other});  // more than one file
  EXPECT_EQ(g_projectPath, e.path);
  Drop(e.editor.frame.get(), {other});
  EXPECT_EQ(g_projectPath, other);
  EXPECT_TRUE(e.editor.Messages().empty());
}

}  // namespace
}  // namespace kv
