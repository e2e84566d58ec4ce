/*
 * Drives the real editor through its own commands, sheets and dialogs, compiles the project and
 * runs the simulator against a slave on the other end of a pty pair. A modal window is answered by
 * an action queued before the command that opens it, and the result is read once that command
 * returns. StartRoad comes before StartPlc and DropWhatTheLineHeld, which use the line settings
 * and pty names it fills in. The slave gets its values, and the simulator its script, through
 * files; environment variables tell the simulator where to look.
 */
#include "road_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cctype>
#include <cstdio>
#include <thread>

#include "address_dialogs/address_input_dialog.h"
#include "common/md5.h"
#include "common/zip_archive.h"
#include "editor/shell/app_paths.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "parts/property_list.h"
#include "platform/serial_port.h"
#include "platform/settings.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/property_sheet.h"
#include "project/alarm_area_dialogs.h"
#include "project/link_pages.h"
#include "project/system_parameters.h"
#include "project/tables.h"
#include "settings_sheet_support.h"
#include "view/compile_commands.h"
#include "view/simulator_launcher.h"

namespace kv::road {

// A failure that is not fatal prints FAILED but still returns true, so the road goes on to its
// next step.
bool Road::Step(const std::string& name, const std::function<void()>& body) {
  const auto start = Clock::now();
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  // The test result collects parts over the whole test, so only those added by this body count.
  // With 3 parts before and 5 after, parts 3 and 4 are looked at.
  const int before = result.total_part_count();
  body();
  bool failed = false, fatal = false;
  for (int i = before; i < result.total_part_count(); ++i) {
    failed = failed || result.GetTestPartResult(i).failed();
    fatal = fatal || result.GetTestPartResult(i).fatally_failed();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("[road] %-44s | %s | %.1f s\n", name.c_str(), fatal ? "FAILED (fatal)" : failed ? "FAILED" : "PASSED",
              seconds);
  // Flushed at once, so the line is out even if the next step hangs or crashes.
  std::fflush(stdout);
  return !fatal;
}

void Road::Skip(const std::string& name, const std::string& reason) {
  std::printf("[road] %-44s | SKIPPED: %s | 0.0 s\n", name.c_str(), reason.c_str());
  std::fflush(stdout);
}

// Handling an event can post further ones; five rounds give those a turn without looping for as
// long as new ones keep coming.
void Pump() {
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// The file is looked for before the clock, so one that is already there gives true even with no
// time left. The error code form of exists does not throw; an error counts as not there yet.
bool AwaitFile(const fs::path& path, double seconds) {
  const auto end = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
  std::error_code ec;
  while (!fs::exists(path, ec)) {
    if (Clock::now() > end) return false;
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// A place at 10, 20 on the panel is copied from 69, 92 in the window picture. Fractions are cut
// off.
QImage Region(const QImage& frame, const Place& p) {
  return frame.copy(kLcdX + int(p.x), kLcdY + int(p.y), int(p.w), int(p.h));
}

// Each pixel is compared with the top left one. A null or empty region has no pixels to compare
// and gives false.
bool Drawn(const QImage& region) {
  for (int y = 0; y < region.height(); ++y)
    for (int x = 0; x < region.width(); ++x)
      if (region.pixel(x, y) != region.pixel(0, 0)) return true;
  return false;
}

// A half-written picture fails to load and is tried again, up to 250 times 20 ms apart, about 5
// seconds. After that the image returned is null. No events are handled during these waits.
QImage LoadPicture(const fs::path& path) {
  QImage image;
  for (int i = 0; i < 250 && image.isNull(); ++i)
    if (!image.load(QString::fromStdString(path.string()))) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return image;
}

// The loading retries come on top of `seconds`, which limits only the wait for the file to appear.
QImage AwaitPicture(const fs::path& path, double seconds) {
  return AwaitFile(path, seconds) ? LoadPicture(path) : QImage();
}

// A place at 100, 50 sized 40 by 20 has its centre at 120, 60, so the script presses at 179, 132
// in the window.
std::string Press(const Place& p) {
  return "press " + std::to_string(kLcdX + p.CentreX()) + " " + std::to_string(kLcdY + p.CentreY()) +
         "\nwait 300\nrelease\n";
}

// `line` counts from 0 and must lie within the property image; it is not checked here.
std::string Line(const vx::VxUnit& unit, int line) {
  parts::PartPropertyImage image;
  if (parts::ReadPartProperties(unit, image) != parts::PartListRead::kRead) return "<unread>";
  return image[size_t(line)];
}

// Stops at the first entry that does not extract, keeping those read before it. Names that differ
// only in case share one key, and the later entry's bytes stay.
bool ArchiveEntries::Read(const std::string& path) {
  ZipReader zip;
  if (zip.OpenFile(path, ArchivePassword()) != ZipError::Ok) return false;
  for (size_t i = 0; i < zip.Entries().size(); ++i) {
    std::vector<uint8_t> bytes;
    if (zip.Extract(i, bytes) != ZipError::Ok) return false;
    std::string name = zip.Entries()[i].name;
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    byName[name] = std::string(bytes.begin(), bytes.end());
  }
  return true;
}

// Names are left out, so two archives compare equal when only their entry names differ. A multiset
// keeps duplicates: two identical entries count twice.
std::multiset<std::string> ArchiveEntries::Contents() const {
  std::multiset<std::string> all;
  for (const auto& [name, bytes] : byName) all.insert(Digest(bytes));
  return all;
}

std::string ArchiveEntries::Digest(const std::string& bytes) {
  uint8_t digest[16];
  MD5().DigestBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), digest);
  std::string text = std::to_string(bytes.size()) + ":";
  // High half of the byte first: 0xA7 becomes "a7".
  for (uint8_t b : digest) text += "0123456789abcdef"[b >> 4], text += "0123456789abcdef"[b & 15];
  return text;
}

void QueueKeypad(int link, const std::string& kind, const std::string& number) {
  using D = AddressInputDialog;
  // Captured by value, because the action runs after this function has returned and its arguments
  // are gone.
  ui::QueueModalActionForTesting([=](QWidget* window) {
    auto* keypad = dynamic_cast<D*>(window);
    ASSERT_NE(keypad, nullptr);
    keypad->SetItemSel(D::kIdLink, link);
    // The link's change is announced before the kinds are read, so the search below runs over the
    // list the keypad shows for that link.
    keypad->SendCommand(D::kIdLink, ui::Notify::SelChange);
    // A kind that is not in the list leaves the selection as it was; the caller notices by the
    // address that comes back.
    for (int i = 0; i < keypad->ItemCount(D::kIdKind); ++i)
      if (keypad->ItemString(D::kIdKind, i) == kind) keypad->SetItemSel(D::kIdKind, i);
    keypad->SetItemText(D::kIdNumber, number);
    keypad->Click(D::kIdEnter);
    // An entry the keypad refuses leaves it open. Cancelling lets the button click that opened it
    // return.
    if (keypad->InModalLoop()) keypad->EndDialog(ui::kIdCancel);
  });
}

// The pty pair comes first because its two names go to the slave and to the simulator's settings.
// The values file is written before the slave starts, so it is there to be read.
void PanelRoad::StartRoad(const SerialChoice& line, const std::string& values) {
  line_ = line;
  ASSERT_TRUE(pty_.start()) << "socat makes the serial line";
  SetPlcValues(values);
  slave_.values_path = values_.string();
  // The slave takes a single letter: "NONE" gives N, "EVEN" gives E, and an empty choice counts as
  // N.
  slave_.parity = line.parity.empty() ? 'N' : line.parity[0];
  ASSERT_TRUE(StartPlc());
  // The simulator's serial device is its setting, in the program folder's settings file.
  StartEditor("[" + std::string(kSimulatorSection) + "]\r\n" + std::string(kSimulatorSerialDeviceKey) + "=" + pty_.a +
              "\r\n");
}

void PanelRoad::StartEditor(const std::string& settings) {
  editor_ = std::make_unique<test::Editor>(settings);
  ASSERT_NE(editor_->view, nullptr);
  // The mouse is over no tree item, so the tree's selection stays as the road puts it.
  Frame().cursorPos = [] { return QPoint(-10000, -10000); };
  // The simulator beside the editor, as the installation lays it out: its own program
  // file, so that it reads this folder's settings and driver module.
  const fs::path program = editor_->program.path();
  // copy_file throws when the source is missing or the target already exists, so the program
  // folder must not hold these files yet.
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "QVHMI", program / "Monitor_480_320");
  fs::copy_file(fs::path(KV_PROGRAM_DIR) / "ModbusRtu.so", program / "ModbusRtu.so");
  test::LinkProgramData(program);
}

// Uses only what StartRoad stored, so a test can call it again to switch a stopped PLC back on
// with the same line.
bool PanelRoad::StartPlc() {
  return slave_.start(pty_.b, std::stoi(line_.baud), line_.station, slaveLog_.string());
}

void PanelRoad::ShowTall() {
  Frame().ProjectTree()->setMinimumHeight(900);
  Frame().resize(800, 1200);
  Frame().show();
}

void PanelRoad::TearDown() {
  // The environment belongs to the whole process, so a later test would otherwise inherit this
  // one's headless run.
  for (const char* name : {"QVHMI_HEADLESS", "QVHMI_FRAMES", "QVHMI_SCRIPT", "QVHMI_CLOCK"}) unsetenv(name);
  // The launcher is reached through the view, so it is joined before the editor is destroyed. The
  // checks cover a test whose editor never came up.
  if (editor_ && editor_->view) editor_->view->CompileCommands().Launcher().Join();
  editor_.reset();
  slave_.stop();
  pty_.stop();
}

// The new file lies in the same folder, so the rename replaces the old one in a single step: a
// reader gets either the old text or the new.
void PanelRoad::SetPlcValues(const std::string& values) {
  const fs::path next = values_.string() + ".next";
  test::WriteFile(next, values);
  fs::rename(next, values_);
}

// Opens the slave's own end of the pair, so it belongs between stopping the slave and StartPlc. A
// line that does not open is passed over without a failure.
void PanelRoad::DropWhatTheLineHeld() {
  serial_port line;
  const serial_parity parity = slave_.parity == 'E' ? serial_parity_even
                               : slave_.parity == 'O' ? serial_parity_odd
                                                      : serial_parity_none;
  if (serial_port_open(&line, pty_.b, serial_settings{uint32_t(std::stoi(line_.baud)), 8, parity, 1}) != 0) return;
  serial_port_discard_input(&line);
  serial_port_close(&line);
}

ViewCompileCommands& PanelRoad::Commands() { return editor_->view->CompileCommands(); }
vx::VxSheet& PanelRoad::Screen(int n) { return *editor_->view->Canvas().Document()->GetSheet(n); }
std::string PanelRoad::Archive() const { return g_workFolder + "/Kestrun.hmi"; }

bool PanelRoad::NewProjectWithWizard(const std::string& name) {
  std::vector<std::string> shown;
  const bool open = editor_->NewProject(name, "480x320 Pixels (VGA)", 19, &shown);
  EXPECT_EQ(shown, (std::vector<std::string>{"Modbus", "RTU主站"})) << "the wizard's maker and model";
  EXPECT_EQ(project::Tables().system.screenWidth, 481) << "the 480 x 320 model";
  // Set even when the wizard failed, so a path here does not prove that a project is open.
  projectPath_ = (editor_->files.path() / (name + ".qvhmi")).string();
  return open;
}

// The result tells only whether the sheet ran. A setting the sheet did not take shows as a test
// failure instead.
bool PanelRoad::SetLink1(const SerialChoice& line) {
  return test::RunSettingsSheet([&] { Frame().RunCommand(kCmdLink1); }, 3, [&](ui::PropertySheet& sheet) {
    ui::Dialog& general = *sheet.Page(0);
    ui::Dialog& parameters = *sheet.Page(1);
    EXPECT_EQ(general.ItemText(project::kIdModel), "RTU主站");
    // Picks an entry by its text and announces it as a user's choice would be. Text missing from
    // the list leaves the old selection, which the check below reports with the control's id.
    auto choose = [&](int id, const std::string& text) {
      for (int i = 0; i < parameters.ItemCount(id); ++i)
        if (parameters.ItemString(id, i) == text) {
          parameters.SetItemSel(id, i);
          parameters.SendCommand(id, ui::Notify::SelChange);
        }
      EXPECT_EQ(parameters.ItemText(id), text) << id;
    };
    choose(project::kIdBaudRate, line.baud);
    choose(project::kIdDataBits, line.dataBits);
    choose(project::kIdParity, line.parity);
    choose(project::kIdStopBits, line.stopBits);
    parameters.SetItemText(project::kIdPlcStation, std::to_string(line.station));
    ASSERT_TRUE(sheet.Click(ui::kIdOk));
    EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
  });
}

bool PanelRoad::KeepBacklightOn() {
  return test::RunSettingsSheet([&] { Frame().RunCommand(kCmdSystemParameters); }, 1, [&](ui::PropertySheet& sheet) {
    ui::Dialog& page = *sheet.Page(0);
    // A click toggles the box, so one that is already checked is left alone.
    if (page.ItemCheck(project::sp::kBacklightOn) == 0) page.Click(project::sp::kBacklightOn);
    ASSERT_TRUE(sheet.Click(ui::kIdOk));
    EXPECT_FALSE(sheet.InModalLoop()) << ::testing::PrintToString(editor_->Messages());
  });
}

bool PanelRoad::TreeMenu(QTreeWidgetItem* item, int command) {
  if (item == nullptr) return false;
  QTreeWidget& tree = *Frame().ProjectTree();
  bool offered = false;
  // Answers the menu in place of the user: the command when it is among the items, otherwise 0 for
  // no choice.
  ui::SetPopupMenuHandlerForTesting([&](const std::vector<ui::PopupMenuItem>& items) {
    for (const auto& i : items) offered = offered || i.command == command;
    return offered ? command : 0;
  });
  // The item's rectangle is relative to the visible part of the tree, so the item is scrolled into
  // view before its centre is taken.
  tree.scrollToItem(item);
  Frame().OnProjectTreeRClick(tree.visualItemRect(item).center());
  // The handler refers to locals of this call and must be gone before it returns.
  ui::SetPopupMenuHandlerForTesting({});
  Pump();
  return offered;
}

namespace {

// An alarm area's start address `kind` `number` chosen on the keypad, the area one alarm
// long; false when the keypad's choice did not reach the field.
bool OneAlarmFrom(project::AlarmAreaDialog& d, const std::string& kind, const std::string& number) {
  namespace alarm = project::alarm;
  // Queued before the click, because the click is what opens the keypad.
  QueueKeypad(1, kind, number);
  d.Click(alarm::kKeypad);
  EXPECT_EQ(d.ItemText(alarm::kReadAddress), kind + number);
  // The check above reports but does not stop. Returning false lets the caller's assertion end the
  // dialog's work before an alarm is set on a wrong address.
  if (d.ItemText(alarm::kReadAddress) != kind + number) return false;
  d.SetItemSel(alarm::kSize, 1);
  d.SendCommand(alarm::kSize, ui::Notify::SelChange);
  return true;
}

}  // namespace

bool PanelRoad::SetBitAlarmArea(const std::string& kind, const std::string& number, const std::string& text) {
  namespace alarm = project::alarm;
  return RunDialog(53080, [&](ui::Dialog& dialog) {
    auto* d = dynamic_cast<project::DigitalAlarmDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(OneAlarmFrom(*d, kind, number));
    // Selects the first alarm's row, so that the message field below edits that alarm.
    d->Grid()->ClickCell(1, 2);
    d->SetItemText(alarm::kMessage, text);
    // Setting text from code moves no focus, so the notice of leaving the field is sent by hand.
    d->SendCommand(alarm::kMessage, ui::Notify::KillFocus);
    d->Click(alarm::kDigitalOk);
    EXPECT_FALSE(d->InModalLoop()) << ::testing::PrintToString(editor_->Messages());
  });
}

bool PanelRoad::SetAnalogAlarmZone(const std::string& kind, const std::string& number, const std::string& limit,
                                   const std::string& text) {
  namespace alarm = project::alarm;
  return RunDialog(53079, [&](ui::Dialog& dialog) {
    auto* d = dynamic_cast<project::AnalogAlarmDialog*>(&dialog);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(OneAlarmFrom(*d, kind, number));
    // Rows 1 to 3 are switched off, which leaves row 4 as the one whose limit and text are set
    // below.
    for (int row : {1, 2, 3}) d->UseBox(row)->setChecked(false);
    d->Grid()->ClickCell(4, 2);
    d->SetItemText(alarm::kLimit, limit);
    d->SendCommand(alarm::kLimit, ui::Notify::KillFocus);
    d->SetItemText(alarm::kMessage, text);
    d->Click(alarm::kAnalogOk);
    EXPECT_FALSE(d->InModalLoop()) << ::testing::PrintToString(editor_->Messages());
  });
}

// Needs exactly one recipe: with none or with two, the item meant would be unclear, and false
// comes back before a menu is opened.
bool PanelRoad::RunRecipeSheet(const std::function<void(ui::PropertySheet&)>& act) {
  QTreeWidgetItem* node = Frame().RecipeNode();
  if (node == nullptr || node->childCount() != 1) return false;
  return test::RunSettingsSheet([&] { TreeMenu(node->child(0), kCmdRecipeProperties); }, 2, act);
}

bool PanelRoad::RunCollectorSheet(const std::function<void(ui::PropertySheet&)>& act) {
  QTreeWidgetItem* node = Frame().HistoryNode();
  if (node == nullptr || node->childCount() != 1) return false;
  // The double-click handler is given no item, so the collector is made the current one first.
  Frame().ProjectTree()->setCurrentItem(node->child(0));
  return test::RunSettingsSheet([&] { Frame().OnProjectTreeDblClk(); }, 2, act);
}

bool PanelRoad::RunDialog(int command, const std::function<void(ui::Dialog&)>& act) {
  bool shown = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* d = dynamic_cast<ui::Dialog*>(window);
    if (d == nullptr) return;
    shown = true;
    act(*d);
    // An assertion that fails inside `act` leaves only `act`, so this line still runs and
    // RunCommand can return.
    if (d->InModalLoop()) d->EndDialog(ui::kIdCancel);
  });
  Frame().RunCommand(command);
  return shown;
}

vx::VxUnit* PanelRoad::EditWithSheet(int screen, vx::VxUnit* part, const std::function<void(ui::PropertySheet&)>& edit) {
  // The double-click opens the part of the screen shown.
  editor_->view->Canvas().SetActiveSheetIndex(screen);
  vx::VxSheet& sheet = Screen(screen);
  // The double-click notice below names no part. The selection says which one is meant, so it must
  // hold this part alone.
  sheet.ClearSelection();
  sheet.Select(part);
  bool shown = false;
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* s = dynamic_cast<ui::PropertySheet*>(window);
    if (s == nullptr) return;
    shown = true;
    edit(*s);
    if (s->InModalLoop()) s->Click(ui::kIdCancel);
  });
  vx::VxOnHostNotification(editor_->view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr);
  Pump();
  // A cancelled sheet counts as shown too: a unit returned means that the sheet opened, not that
  // the edit was accepted.
  return shown ? sheet.UnitAt(sheet.UnitCount() - 1) : nullptr;
}

vx::VxUnit* PanelRoad::PlaceFromToolbox(int screen, int command, const Place& at) {
  return editor_->PlaceFromToolbox(screen, command, at.x, at.y, at.w, at.h);
}

// A sheet that refuses OK is left open here; EditWithSheet cancels it afterwards.
bool PanelRoad::PressOk(ui::PropertySheet& s) {
  s.Click(ui::kIdOk);
  EXPECT_FALSE(s.InModalLoop()) << s.Caption() << ": " << ::testing::PrintToString(editor_->Messages());
  return !s.InModalLoop();
}

ui::Dialog* PanelRoad::FirstPage(ui::PropertySheet& s) { return s.Page(0); }

void PanelRoad::CompileProject() {
  CompileBy([&] { Frame().RunCommand(kCmdCompile); });
  // Checked first, because taking the last line of an empty list is undefined.
  ASSERT_FALSE(Output().empty());
  ASSERT_EQ(Output().back(), "编译成功，数据已生成.") << ::testing::PrintToString(Output());
}

void PanelRoad::SimulateHeadless(const fs::path& frames, const std::string& script) {
  // The environment has to be in place before the command starts the simulator, which takes it
  // over at its start.
  HeadlessRun(frames, script);
  ASSERT_TRUE(Frame().RunCommand(kCmdSimulate));
}

void PanelRoad::CompileBy(const std::function<void()>& click) {
  ui::QueueModalActionForTesting([this](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    // Only the progress dialog is handled; a different window is left as it is.
    if (dialog == nullptr || dialog->ResourceId() != 639) return;
    compileCaption_ = dialog->Caption();
    // The worker has to finish before the events are drained, or those it posts last could be
    // missed. Blocking here holds up the editor's own event loop, hence the explicit drain.
    Commands().Commands().Worker().Join();
    Commands().Commands().DrainEvents();
  });
  // The frame's idle update gives the controls their commands' states.
  Frame().Commands().UpdateActions();
  click();
  Pump();
}

void PanelRoad::HeadlessRun(const fs::path& frames, const std::string& script) {
  fs::create_directories(frames);
  test::WriteFile(dir_.path() / "touch.txt", script);
  setenv("QVHMI_HEADLESS", "1", 1);
  setenv("QVHMI_FRAMES", frames.c_str(), 1);
  // setenv copies its value, so the temporary path may go at the end of the line. The final 1
  // replaces what an earlier run in the same test had set.
  setenv("QVHMI_SCRIPT", (dir_.path() / "touch.txt").c_str(), 1);
}

std::vector<std::string> PanelRoad::Output() const { return editor_->Output(); }

// Gives the command's action only if the named menu itself holds it, so a command that exists but
// is not in that menu gives null. Submenus are not searched, and the title must match exactly.
QAction* PanelRoad::MenuItem(const QString& menu, int command) {
  QAction* wanted = Frame().Commands().Action(command);
  for (QAction* top : Frame().menuBar()->actions()) {
    if (top->text() != menu || top->menu() == nullptr) continue;
    for (QAction* item : top->menu()->actions())
      if (item == wanted) return item;
  }
  return nullptr;
}

}  // namespace kv::road
