// The dialogs and the programs Faldrin and Halvorn (installer_dialogs.h).
#include "installers/installer_dialogs.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <iostream>

#include "installers/command_line.h"
#include "installers/installer_texts.h"
#include "platform/dialog_service.h"
#include "platform/program_dir.h"
#include "platform/ui/keys.h"
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/qt_language.h"
#include "platform/ui/shell_open.h"

namespace kv::installers {

using ui::ControlKind;

namespace {

constexpr int kAboutPicture = 1011;
// Messages Halvorn's worker posts to its dialog.
constexpr int kStepMessage = 0x0400 + 1;  // text: the step that begins
constexpr int kDoneMessage = 0x0400 + 2;  // wParam: 1 on success; text: the outcome

ui::DialogTemplate FaldrinTemplate() {
  return {102, text::kFaldrinCaption, 220, 102,
          {
              {ControlKind::GroupBox, ui::kIdStatic, {7, 7, 206, 40}, text::kPanelGroup},
              {ControlKind::Button, kIdPanelInstall, {20, 22, 80, 16}, text::kInstallButton},
              {ControlKind::Button, kIdPanelRemove, {120, 22, 80, 16}, text::kRemoveButton},
              {ControlKind::GroupBox, ui::kIdStatic, {7, 55, 206, 40}, text::kCableGroup},
              {ControlKind::Button, kIdCableInstall, {20, 70, 80, 16}, text::kInstallButton},
              {ControlKind::Button, kIdCableRemove, {120, 70, 80, 16}, text::kRemoveButton},
          }};
}

// The link has no entry here: OnInitDialog adds it as a custom control at y 88, below the button,
// which ends at 58 + 18 = 76. The empty status text is filled there as well.
ui::DialogTemplate HalvornTemplate() {
  return {102, text::kHalvornCaption, 240, 104,
          {
              {ControlKind::Static, kIdStateLabel, {10, 12, 40, 10}, text::kStateLabel},
              {ControlKind::Static, kIdStatus, {52, 12, 180, 20}, ""},
              {ControlKind::Progress, kIdProgress, {10, 38, 220, 12}, ""},
              {ControlKind::Button, kIdInstall, {85, 58, 70, 18}, text::kHalvornButton},
          }};
}

ui::DialogTemplate AboutTemplate(const char* caption, const char* nameLine, const char* secondLine) {
  return {100, caption, 200, 72,
          {
              {ControlKind::Picture, kAboutPicture, {10, 10, 21, 20}, ""},
              {ControlKind::Static, ui::kIdStatic, {40, 10, 150, 8}, nameLine},
              {ControlKind::Static, ui::kIdStatic, {40, 24, 150, 16}, secondLine},
              {ControlKind::Button, ui::kIdOk, {140, 48, 50, 16}, text::kAboutOk, ui::cs::kDefault},
          }};
}

// Goes through the registered dialog service, so tests can record the box. Success and failure get
// the same caption and icon; only the text tells them apart.
void ShowOutcome(const std::string& text) {
  Dialogs().MessageBox(text, text::kMessageCaption, mb::kOk | mb::kIconInformation);
}

// Halvorn's link 1003: blue, red while the mouse is over it, dark blue once followed; a
// click tells the dialog (LinkClicked). The pointer is a hand and the tool tip the target.
class LinkLabel : public QLabel {
 public:
  LinkLabel(ui::Dialog* dialog, int id, const char* text) : QLabel(QString::fromUtf8(text)), dialog_(dialog), id_(id) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    Paint(kNormal);
  }
  bool Visited() const { return visited_; }

 protected:
  void enterEvent(QEnterEvent* event) override {
    Paint(kHover);
    QLabel::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    Paint(visited_ ? kVisited : kNormal);
    QLabel::leaveEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A release counts only with the left button and inside the label, so dragging off before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // Set before the command goes out, so a leave event that comes in while the target is being
      // opened already paints the followed colour.
      visited_ = true;
      dialog_->SendCommand(id_, ui::Notify::LinkClicked);
      Paint(underMouse() ? kHover : kVisited);
    }
    QLabel::mouseReleaseEvent(event);
  }

 private:
  static constexpr QRgb kNormal = qRgb(0, 0, 255);
  static constexpr QRgb kHover = qRgb(255, 0, 0);
  static constexpr QRgb kVisited = qRgb(5, 34, 143);

  void Paint(QRgb color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(color));
    setPalette(p);
  }

  ui::Dialog* dialog_;
  int id_;
  bool visited_ = false;
};

// System commands 16 to 31 open the about box modally.
void SysCommand(QWidget* owner, int command, const char* caption, const char* nameLine, const char* secondLine) {
  if (command < 16 || command > 31) return;
  InstallerAboutDialog about(caption, nameLine, secondLine, owner);
  about.DoModal();
}

void AboutMenu(QWidget* owner, QContextMenuEvent* event, const char* entry, const std::function<void()>& open) {
  QMenu menu(owner);
  QAction* about = menu.addAction(QString::fromUtf8(entry));
  // exec blocks until the menu closes and returns null when it is dismissed, which never equals
  // the added action, so open runs only on a real choice.
  if (menu.exec(event->globalPos()) == about) open();
}

}  // namespace

// Draws a new pixmap on each call and needs a QApplication to exist first, as QPixmap does. Later
// shapes cover earlier ones, so the drawing order matters.
QIcon InstallerIcon() {
  // A USB plug before a panel: drawn here, so the programs carry no picture file.
  QPixmap pixmap(32, 32);
  // A new QPixmap has undefined contents; without this fill the area around the shapes could show
  // garbage.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 40, 90), 2));
  p.setBrush(QColor(40, 90, 170));
  p.drawRoundedRect(QRectF(10, 2, 20, 18), 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(220, 233, 247));
  p.drawRect(QRectF(13, 5, 14, 10));
  p.setBrush(QColor(90, 90, 90));
  p.drawRect(QRectF(3, 20, 10, 10));
  p.drawRect(QRectF(6, 14, 4, 7));
  p.end();
  return QIcon(pixmap);
}

// ---------------------------------------------------------------------------------------
// Dialog 100

InstallerAboutDialog::InstallerAboutDialog(const char* caption, const char* nameLine, const char* secondLine,
                                           QWidget* parent)
    : Dialog(AboutTemplate(caption, nameLine, secondLine), parent) {}

bool InstallerAboutDialog::OnInitDialog() {
  setWindowIcon(InstallerIcon());
  if (auto* picture = ItemAs<QLabel>(kAboutPicture)) picture->setPixmap(InstallerIcon().pixmap(32, 32));
  return Dialog::OnInitDialog();
}

// ---------------------------------------------------------------------------------------
// Faldrin's dialog 102

FaldrinDialog::FaldrinDialog(const DriverSetup& setup, QWidget* parent)
    : Dialog(FaldrinTemplate(), parent), setup_(setup) {
  // Each id is given twice: once to bind the button, once so that Run can disable that same
  // button. setup_ is a reference, so the DriverSetup has to outlive the dialog.
  OnCommand(kIdPanelInstall, [this] { Run(kIdPanelInstall, [this] { return setup_.InstallPanel(); }); });
  OnCommand(kIdPanelRemove, [this] { Run(kIdPanelRemove, [this] { return setup_.RemovePanel(); }); });
  OnCommand(kIdCableInstall, [this] { Run(kIdCableInstall, [this] { return setup_.InstallCable(); }); });
  OnCommand(kIdCableRemove, [this] { Run(kIdCableRemove, [this] { return setup_.RemoveCable(); }); });
}

bool FaldrinDialog::OnInitDialog() {
  setWindowIcon(InstallerIcon());
  return Dialog::OnInitDialog();
}

// The operation blocks the event loop until it returns, so the window does not react meanwhile.
// The button comes back once ShowOutcome has returned, and the other three buttons are not
// touched.
void FaldrinDialog::Run(int button, const std::function<SetupResult()>& operation) {
  EnableItem(button, false);
  const SetupResult result = operation();
  ShowOutcome(result.Text());
  EnableItem(button, true);
}

void FaldrinDialog::OnSysCommand(int command) {
  SysCommand(this, command, text::kFaldrinAboutCaption, text::kFaldrinAboutName, text::kFaldrinAboutLine);
}

void FaldrinDialog::contextMenuEvent(QContextMenuEvent* event) {
  AboutMenu(this, event, text::kFaldrinAboutMenu, [this] { OnSysCommand(kAboutCommand); });
}

// ---------------------------------------------------------------------------------------
// Halvorn's dialog 102

HalvornDialog::HalvornDialog(const DriverSetup& setup, std::string readme, QWidget* parent)
    : Dialog(HalvornTemplate(), parent), setup_(setup), readme_(std::move(readme)) {
  OnCommand(kIdInstall, [this] { StartInstall(); });
  OnNotify(kIdLink, ui::Notify::LinkClicked, [this] { OpenReadme(); });
  Messages().On(kStepMessage, [this](const ui::Message& m) {
    SetItemText(kIdStatus, m.text);
    Advance();
    return std::intptr_t(0);
  });
  // The join leaves worker_ not joinable, which StartInstall requires before it starts another
  // install.
  Messages().On(kDoneMessage, [this](const ui::Message& m) {
    WaitForWorker();  // it has posted its last message
    // Success fills the bar however many steps were reported; a failure leaves it where it
    // stopped, for example at 30 after two steps (10 + 10 + 10).
    if (m.wParam == 1) SetItemPos(kIdProgress, kProgressMax);
    // The status shows only the first line; without a line break find returns npos and substr
    // takes the whole text. The message box gets all of it.
    SetItemText(kIdStatus, m.text.substr(0, m.text.find('\n')));
    EnableItem(kIdInstall, true);
    ShowOutcome(m.text);
    return std::intptr_t(0);
  });
}

// Destroying a std::thread that is still joinable terminates the program, and the worker uses the
// DriverSetup by reference, so destroying the dialog during an install waits for the install to
// end.
HalvornDialog::~HalvornDialog() { WaitForWorker(); }

void HalvornDialog::WaitForWorker() {
  // The thread is not joinable before the first install or after an earlier join, so repeated
  // calls do nothing.
  if (worker_.joinable()) worker_.join();
}

bool HalvornDialog::OnInitDialog() {
  setWindowIcon(InstallerIcon());
  auto* link = new LinkLabel(this, kIdLink, text::kHalvornLink);
  link->setToolTip(QString::fromUtf8(readme_));
  AddCustomControl(kIdLink, link, {10, 88, 220, 10});
  // The range comes before the position because 120 is above a QProgressBar's default maximum of
  // 100.
  SetItemRange(kIdProgress, 0, kProgressMax);
  SetItemPos(kIdProgress, 0);
  SetItemText(kIdStatus, text::kHalvornReady);
  SetItemTextColor(kIdStatus, draw::Rgb(255, 0, 0));
  SetItemTextColor(kIdStateLabel, draw::Rgb(100, 100, 100));
  return Dialog::OnInitDialog();
}

// Returning true stops the key here. The modifiers are not looked at, so combinations with these
// three keys are swallowed too.
bool HalvornDialog::PreTranslateKey(int virtualKey, unsigned) {
  return virtualKey == ui::vk::kTab || virtualKey == ui::vk::kReturn || virtualKey == ui::vk::kEscape;
}

// The cap keeps extra steps from passing the end: from the initial 10, eleven steps reach 120 and
// a twelfth changes nothing.
void HalvornDialog::Advance() { SetItemPos(kIdProgress, std::min(ItemPos(kIdProgress) + kProgressStep, kProgressMax)); }

// The button is disabled here, on the user-interface thread, before the worker starts, so
// a second press cannot start a second one.
void HalvornDialog::StartInstall() {
  // worker_ stays joinable until the done message is handled, so a worker that has ended but is
  // not joined also blocks a new start; assigning over a joinable thread would terminate the
  // program.
  if (worker_.joinable() || !IsItemEnabled(kIdInstall)) return;
  EnableItem(kIdInstall, false);
  SetItemPos(kIdProgress, 0);
  Advance();
  // The worker gets a copy of the poster and a reference to the DriverSetup itself, not to this
  // function's local name, so neither depends on this call, which returns while the install runs.
  const ui::MessagePoster poster = Messages().Poster();
  const DriverSetup& setup = setup_;
  worker_ = std::thread([poster, &setup] {
    const SetupResult result = setup.InstallPanel([&poster](const char* step) { poster.Post(kStepMessage, 0, 0, step); });
    // This must stay the worker's last action, because the done handler joins the thread on the
    // user-interface thread.
    poster.Post(kDoneMessage, result.ok ? 1 : 0, 0, result.Text());
  });
}

void HalvornDialog::OpenReadme() { ui::ShellOpen(readme_); }

void HalvornDialog::OnSysCommand(int command) {
  SysCommand(this, command, text::kHalvornAboutCaption, text::kHalvornAboutName, text::kHalvornAboutLine);
}

void HalvornDialog::contextMenuEvent(QContextMenuEvent* event) {
  AboutMenu(this, event, text::kHalvornAboutMenu, [this] { OnSysCommand(kAboutCommand); });
}

// ---------------------------------------------------------------------------------------
// The programs

namespace {

// Runs a dialog of the program in its own QApplication with the Qt dialog service.
template <typename MakeDialog>
int RunDialog(int argc, char** argv, const char* name, MakeDialog make) {
  QApplication app(argc, argv);
  ui::LoadQtTranslation(app);
  QApplication::setApplicationDisplayName(QString::fromUtf8(name));
  ui::QtDialogService dialogs;
  SetDialogService(&dialogs);
  {
    // Locals are destroyed in reverse order: the dialog goes first and joins its worker, then the
    // setup it refers to, and the dialog service is unregistered only after both.
    DriverSetup setup(TargetOfThisProcess(), SystemProcessRunner());
    auto dialog = make(setup);
    dialog->DoModal();
  }
  SetDialogService(nullptr);
  // The exit code is the same whatever the installs ended with; a failure shows only in the
  // dialog.
  return kExitOk;
}

}  // namespace

int RunFaldrin(int argc, char** argv) {
  const Switches switches = ParseSwitches(std::vector<std::string>(argv + 1, argv + argc));
  if (!switches.ok) {
    std::cerr << switches.error << "\n";
    return kExitUsage;
  }
  if (switches.mode != Mode::Interactive) {
    DriverSetup setup(TargetOfThisProcess(), SystemProcessRunner());
    return RunSilently(switches.mode, setup, std::cout, std::cerr);
  }
  // Checked before RunDialog makes a QApplication, which aborts the process when it cannot reach a
  // display.
  if (!HasDisplay(std::getenv)) {
    std::cerr << text::kNoDisplay << "\n";
    return kExitUsage;
  }
  return RunDialog(argc, argv, "Faldrin", [](const DriverSetup& setup) { return std::make_unique<FaldrinDialog>(setup); });
}

int RunHalvorn(int argc, char** argv) {
  // Refuses every argument, Qt's own options included, because this runs before QApplication sees
  // the command line.
  if (argc > 1) {
    std::cerr << text::kHalvornNoSwitches << "\n";
    return kExitUsage;
  }
  if (!HasDisplay(std::getenv)) {
    std::cerr << text::kHalvornNoDisplay << "\n";
    return kExitUsage;
  }
  return RunDialog(argc, argv, "Halvorn", [](const DriverSetup& setup) {
    return std::make_unique<HalvornDialog>(setup, ProgramPath("README.md"));
  });
}

}  // namespace kv::installers
