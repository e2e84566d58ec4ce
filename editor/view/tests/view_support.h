// The editor as the program makes it, for the view's tests: a program folder of the
// test's own, the main frame and the view in it, the test's time and answers; and project
// files written the way the editor writes them, to open.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QPoint>

#include "editor/frame/main_frame.h"
#include "platform/recording_dialog_service.h"
#include "platform/ui/timers.h"
#include "project/tables.h"
#include "tests/support/test_files.h"
#include "view/sm_view.h"

class QWidget;

namespace kv::ui {
class PropertySheet;
}
namespace vx {
class VxDocument;
class VxUnit;
}

namespace kv::test {

class Editor {
 public:
  // A program folder of its own with the device table and the bars' and toolbox's
  // pictures; `settings`: the text of its config.dll ("" for none).
  explicit Editor(const std::string& settings = "");
  ~Editor();

  // The open command with the file chosen in its dialog.
  void OpenWithCommand(const std::string& path);
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const;
  // Queued before an insert command: the click in the middle of the canvas that drops the
  // part the command hangs on the canvas's cursor, inside the placement.
  void DropNextPart();
  // 新建工程 through its wizard: `name` in the files folder, the first model of the
  // `resolution` shown ("" for the first model), link 1 on the maker's first model; false
  // when no wizard showed or no project is open. The maker's and the model's names the
  // wizard showed go to `shown` when given; `look` sees the wizard on each of its two pages
  // once they are filled in.
  bool NewProject(const std::string& name, const std::string& resolution, int maker,
                  std::vector<std::string>* shown = nullptr,
                  const std::function<void(ui::PropertySheet& wizard, int page)>& look = {});
  // A part placed on screen `screen` by the toolbox's button `command` and moved to (x, y)
  // with the size w x h; null when the button is missing or placed nothing.
  vx::VxUnit* PlaceFromToolbox(int screen, int command, double x, double y, double w, double h);
  // The compile command; its progress dialog waits for the worker.
  void Compile();
  // The output pane's lines without their time.
  std::vector<std::string> Output() const;

  kv::test::TempDir program{"kv_view_program"};
  kv::test::TempDir files{"kv_view_files"};
  kv::ui::ManualTimerService timers;
  RecordingDialogService answers;
  std::unique_ptr<CMainFrame> frame;
  CSmView* view = nullptr;
};

// Links the build's program folder data that the compile and the transfers read (templates,
// fonts, model files, modules) into `program`, leaving out what a test puts there itself
// (device table, settings, simulator programs) and what a run writes; the macro folder,
// which macro builds write into, is copied.
void LinkProgramData(const std::filesystem::path& program);

// The canvas's window shown at 1600 x 900; its viewport, which takes the mouse (null when
// the document has no window).
QWidget* ShowCanvasWindow(vx::VxDocument& document);
// A point of the active sheet in the viewport's pixels.
QPoint SheetToViewport(vx::VxDocument& document, double x, double y);
// What the user does in the next two waits of a drawing tool: the press at `from`, then the
// drag to `to` and the release.
void QueueDrawing(QWidget* viewport, QPoint from, QPoint to);

// A part's property list, line by line (the lines its CR LF end).
std::vector<std::string> Lines(const vx::VxUnit& unit);
int32_t IdOf(const vx::VxUnit& unit);
// A property's value as the unit's script sees it ("<none>" when it does not evaluate).
std::u16string Property(vx::VxUnit& unit, const char16_t* name);

// Tables of a project of `sheets` pages with a value of its own in many fields.
std::unique_ptr<project::ProjectTables> ExampleTables(int sheets);

// Writes a project as the editor writes it: `sheets` pages, each with its border, the
// tables' records, the stamps and the lock text; `change` may spoil the document before it
// is written.
void WriteProjectFile(const std::string& path, const project::ProjectTables& tables, int sheets,
                      const std::string& lock = "0", const std::function<void(vx::VxDocument&)>& change = {});

// The debug copies of the program folder's "BMP" folder, by name.
std::vector<std::string> DebugBitmapNames(const std::filesystem::path& program);
// The header of a 24-bit BMP file read from `path`, when its size is what the header says
// for its rows (54 header bytes, rows padded to 4 bytes); nullopt otherwise.
struct BmpHeader {
  int width = 0;
  int height = 0;
  int bits = 0;
};
std::optional<BmpHeader> ReadBmpHeader(const std::filesystem::path& path);

}  // namespace kv::test
