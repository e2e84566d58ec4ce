// The editor's start, from nothing to the first paint of its window: the main frame created
// (device table, command bars with their pictures, docking panes, toolbox, status bar), its
// view made and the window shown, as RunEditor does without the splash. The reference is a
// plain QMainWindow with as many bars and buttons (each with a picture of the style), as
// many docking panes, and a tree of as many items, shown to its first paint. The counter
// "ratio" is the editor's time over the reference's.
//
// Run from the build's program folder (bin/), whose pictures and device table the editor
// reads; offscreen unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "editor/frame/command_icons.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/splash_window.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "platform/program_dir.h"
#include "view/sm_view.h"

namespace {

// Waits for the first paint of a widget of `window`, after it was shown.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~FirstPaint() override { qApp->removeEventFilter(this); }
  void Wait() {
    for (int i = 0; i < 100000 && !painted_; ++i) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(object);
      if (widget != nullptr && widget->window() == window_) painted_ = true;
    }
    return false;
  }

 private:
  QWidget* window_;
  bool painted_ = false;
};

// What the editor's window holds, counted once from a frame of its own.
struct Shape {
  int bars = 0;
  int buttons = 0;
  int panes = 0;
  int treeItems = 0;
};

// The user settings in a folder of the bench's own, so that a run leaves the user's alone.
struct UserFolder {
  std::filesystem::path path;
  UserFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kv_bench_user_XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    ::setenv("XDG_CONFIG_HOME", path.c_str(), 1);
    kv::CMainFrame::SetUserSettingsFile(kv::UserSettingsPath());
  }
  ~UserFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

// One start of the editor's window to its first paint; false when the frame was not made.
bool StartEditor(Shape* shape) {
  kv::ForgetCommandIcons();
  kv::g_workFolder.clear();
  auto frame = std::make_unique<kv::CMainFrame>();
  if (!frame->Create()) return false;
  if (kv::CreateEditorView(*frame) == nullptr) return false;
  FirstPaint paint(frame.get());
  frame->ShowMaximizedOnScreen();
  paint.Wait();
  if (shape != nullptr) {
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
      ++shape->bars;
      shape->buttons += int(bar->actions().size());
    }
    shape->panes = int(frame->findChildren<QDockWidget*>().size());
    for (QTreeWidget* tree : frame->findChildren<QTreeWidget*>()) {
      QTreeWidgetItemIterator it(tree);
      while (*it) ++shape->treeItems, ++it;
    }
  }
  return true;
}

void StartReference(const Shape& shape) {
  QMainWindow window;
  const QIcon pictures[] = {window.style()->standardIcon(QStyle::SP_FileIcon),
                            window.style()->standardIcon(QStyle::SP_DirOpenIcon),
                            window.style()->standardIcon(QStyle::SP_DialogSaveButton)};
  const int perBar = shape.bars > 0 ? shape.buttons / shape.bars : 0;
  for (int b = 0; b < shape.bars; ++b) {
    QToolBar* bar = window.addToolBar(QString::number(b));
    for (int i = 0; i < perBar; ++i) bar->addAction(pictures[i % 3], QString::number(i));
  }
  auto* tree = new QTreeWidget;
  auto* root = new QTreeWidgetItem(tree, {QStringLiteral("project")});
  for (int i = 1; i < shape.treeItems; ++i) new QTreeWidgetItem(root, {QString::number(i)});
  tree->expandAll();
  for (int p = 0; p < shape.panes; ++p) {
    auto* dock = new QDockWidget(QString::number(p), &window);
    dock->setWidget(p == 0 ? static_cast<QWidget*>(tree) : new QWidget);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock);
  }
  if (shape.panes == 0) delete tree;
  window.setCentralWidget(new QWidget);
  FirstPaint paint(&window);
  window.showMaximized();
  paint.Wait();
}

Shape& TheShape() {
  static Shape shape;
  return shape;
}

void BM_EditorStart(benchmark::State& state) {
  UserFolder user;
  double seconds = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    if (!StartEditor(nullptr)) return state.SkipWithError("no editor frame");
    seconds += double(clock.nsecsElapsed()) / 1e9;
  }
  // The reference in the same run, so that the ratio compares one machine's load.
  double reference = 0;
  for (int64_t i = 0; i < int64_t(state.iterations()); ++i) {
    QElapsedTimer clock;
    clock.start();
    StartReference(TheShape());
    reference += double(clock.nsecsElapsed()) / 1e9;
  }
  state.counters["editor_ms"] = 1000 * seconds / double(state.iterations());
  state.counters["reference_ms"] = 1000 * reference / double(state.iterations());
  state.counters["ratio"] = reference > 0 ? seconds / reference : 0;
}
BENCHMARK(BM_EditorStart)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  kv::SplashWindow::EnableSplashScreen(false);
  kv::g_programFolder = kv::GetAppDirectory();
  {
    UserFolder user;
    StartEditor(&TheShape());  // counts the window's contents; warms the file cache
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
