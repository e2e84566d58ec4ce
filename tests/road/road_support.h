// What the road tests share: the editor with the simulator beside it and a libmodbus RTU
// slave on a socat pty pair, the road's step lines, the parts placed and set through their
// own sheets, the compile commands and the simulator's frames.
#pragma once
#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/tests/serial_port_pty_support.h"
#include "simulator/firmware/tests/modbus_slave_process.h"
#include "view_support.h"

class QAction;
class QTreeWidgetItem;
class QString;

namespace kv {
class CMainFrame;
class ViewCompileCommands;
namespace ui {
class Dialog;
class PropertySheet;
}  // namespace ui
}  // namespace kv
namespace vx {
class VxSheet;
class VxUnit;
}  // namespace vx

namespace kv::road {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The road's steps: one line each, "[road] <step> | <result> | <seconds> s".
class Road {
 public:
  // Runs a step; false when it failed fatally (the road cannot go on).
  bool Step(const std::string& name, const std::function<void()>& body);
  // A step the program cannot take yet: printed with its reason, never a silent pass.
  void Skip(const std::string& name, const std::string& reason);
};

void Pump();
// Waits for a file while the editor's events go on; false after `seconds`.
bool AwaitFile(const fs::path& path, double seconds);

// Where a part goes on a screen (panel pixels).
struct Place {
  double x, y, w, h;
  int CentreX() const { return int(x + w / 2); }
  int CentreY() const { return int(y + h / 2); }
};
// The simulator's window shows the LCD from this point.
inline constexpr int kLcdX = 59, kLcdY = 72;
// A place's look in a picture of the simulator's window.
QImage Region(const QImage& frame, const Place& p);
// Whether something is drawn in a region: it is not all of one colour.
bool Drawn(const QImage& region);
// A picture the simulator wrote; it may still be writing it when the file shows.
QImage LoadPicture(const fs::path& path);
// The picture once the simulator wrote it, waited for while the editor's events go on; null
// after `seconds`.
QImage AwaitPicture(const fs::path& path, double seconds = 180);
// The script lines of a touch in the middle of `p`.
std::string Press(const Place& p);

// Line `line` of a part's property list ("<unread>" when the list does not read).
std::string Line(const vx::VxUnit& unit, int line);

// A compiled archive's entries, by lower-cased name.
struct ArchiveEntries {
  std::map<std::string, std::string> byName;
  bool Read(const std::string& path);
  // The entries' contents, each as its size and MD5, so a difference prints short.
  std::multiset<std::string> Contents() const;
  static std::string Digest(const std::string& bytes);
};

// The keypad's answer to the next keypad button: `kind` `number` on link `link` (0 internal,
// 1 COM1).
void QueueKeypad(int link, const std::string& kind, const std::string& number);

// COM1's settings as the link sheet's lists show them.
struct SerialChoice {
  std::string baud = "9600", dataBits = "8", parity = "NONE", stopBits = "1";
  int station = 1;
};

// A road through the real editor, the real simulator and a PLC: the slave answers on one end
// of the pty pair, the simulator's serial device is the other. A road without a PLC starts
// the editor alone.
class PanelRoad : public ::testing::Test {
 protected:
  // Starts the PLC with `values` (its values file) and the editor beside the simulator.
  void StartRoad(const SerialChoice& line, const std::string& values);
  // The editor beside the simulator; `settings`: the text of the program folder's settings
  // file ("" for none).
  void StartEditor(const std::string& settings = "");
  void TearDown() override;
  // The frame shown, tall enough for the project tree's items and the output pane's lines
  // to be clicked.
  void ShowTall();

  // The slave's values, replaced whole: the slave never reads a file half written.
  void SetPlcValues(const std::string& values);
  // A PLC switched on again hears nothing of what the panel sent while it was off; the
  // pty pair keeps those bytes, so they go first.
  void DropWhatTheLineHeld();
  bool StartPlc();

  CMainFrame& Frame() { return *editor_->frame; }
  ViewCompileCommands& Commands();
  vx::VxSheet& Screen(int n);
  std::string Archive() const;
  std::vector<std::string> Messages() const { return editor_->Messages(); }

  // 新建工程 through its wizard: `name`, the files folder, the 480 x 320 model, link 1 on
  // the Modbus RTU master. False when no wizard showed or no project is open.
  bool NewProjectWithWizard(const std::string& name);
  // COM1连接设置 as `line` says; false when the sheet did not open.
  bool SetLink1(const SerialChoice& line);
  // 系统参数: the back light always on; false when the sheet did not open.
  bool KeepBacklightOn();
  // Runs the dialog `command` opens and `act` on it (cancelled when `act` left it open);
  // false when no dialog showed.
  bool RunDialog(int command, const std::function<void(ui::Dialog&)>& act);
  // The context menu of a project tree item, answered with `command` when it offers it;
  // false when it was not offered.
  bool TreeMenu(QTreeWidgetItem* item, int command);

  // 数位报警登录: the start address `kind` `number` from the keypad, the area one alarm
  // long, its text `text`; false when the dialog did not open.
  bool SetBitAlarmArea(const std::string& kind, const std::string& number, const std::string& text);
  // 类比报警登录: the start address from the keypad, one zone whose high-high limit alone
  // is used, `limit` with its text `text`; false when the dialog did not open.
  bool SetAnalogAlarmZone(const std::string& kind, const std::string& number, const std::string& limit,
                          const std::string& text);
  // The sheet of the project's one recipe (its tree item's 属性) or one history collector
  // (a double-click on its tree item), `act` on it; false when there is none or no sheet
  // opened.
  bool RunRecipeSheet(const std::function<void(ui::PropertySheet&)>& act);
  bool RunCollectorSheet(const std::function<void(ui::PropertySheet&)>& act);

  // Shows `screen` and double-clicks the part; `edit` sets its sheet, which is cancelled
  // when the edit left it open. The part as the sheet placed it (the edited copy is the
  // screen's last unit), null when no sheet opened.
  vx::VxUnit* EditWithSheet(int screen, vx::VxUnit* part, const std::function<void(ui::PropertySheet&)>& edit);
  // A part placed by the toolbox's button on `screen` and moved to its place.
  vx::VxUnit* PlaceFromToolbox(int screen, int command, const Place& at);
  // Sets the part's sheet with `edit`, then presses OK: `edit(page)` on the sheet's first
  // page, a `Page`, or `edit(sheet, page)` when it works the other pages too. False when no
  // sheet opened, its first page is not a `Page` or the sheet stayed open.
  template <class Page, class Edit>
  bool SetWithSheet(int screen, vx::VxUnit* part, const Edit& edit) {
    if (part == nullptr) return false;
    bool closed = false;
    EditWithSheet(screen, part, [&](ui::PropertySheet& s) { closed = SetFirstPage<Page>(s, edit); });
    return closed;
  }
  // Places a part and sets its sheet as above.
  template <class Page, class Edit>
  bool PlaceAndSet(int screen, int command, const Place& at, const Edit& edit) {
    return SetWithSheet<Page>(screen, PlaceFromToolbox(screen, command, at), edit);
  }

  // Runs a compile command by its control; the progress dialog waits for its worker.
  void CompileBy(const std::function<void()>& click);
  // 编译 from the frame's command; a failure of the test unless the output ends with the
  // compile's success.
  void CompileProject();
  // The next simulation runs headless, running the touch script `script`, its pictures
  // written into `frames`.
  void HeadlessRun(const fs::path& frames, const std::string& script);
  // 离线模拟 from the frame's command, headless as above.
  void SimulateHeadless(const fs::path& frames, const std::string& script);
  // The output pane's lines without their time.
  std::vector<std::string> Output() const;
  QAction* MenuItem(const QString& menu, int command);

  test::TempDir dir_{"kv_road"};
  serial_pty_pair pty_;
  modbus_slave_process slave_;
  SerialChoice line_;
  fs::path values_ = dir_.path() / "plc_values.txt";
  fs::path slaveLog_ = dir_.path() / "slave.log";
  std::unique_ptr<test::Editor> editor_;
  std::string projectPath_;
  std::string compileCaption_;
  Road road_;

 private:
  template <class Page, class Edit>
  bool SetFirstPage(ui::PropertySheet& s, const Edit& edit);
  // OK; false, with the messages shown, when the sheet stayed open.
  bool PressOk(ui::PropertySheet& s);
  static ui::Dialog* FirstPage(ui::PropertySheet& s);
};

template <class Page, class Edit>
bool PanelRoad::SetFirstPage(ui::PropertySheet& s, const Edit& edit) {
  auto* page = dynamic_cast<Page*>(FirstPage(s));
  EXPECT_NE(page, nullptr) << "the sheet's first page";
  if (page == nullptr) return false;
  if constexpr (std::is_invocable_v<const Edit&, ui::PropertySheet&, Page&>) edit(s, *page);
  else edit(*page);
  return PressOk(s);
}

}  // namespace kv::road
