/*
 * Drives the running editor for the part sheet tests: the constructor writes a project, opens it
 * and shows sheet 0, Insert adds a part there, and Edit runs the test's code inside the modal loop
 * of that part's sheet. Messages are read back by position in the editor's recorded list, so a
 * test notes the count before a step and asks for what follows. The focus helpers process Qt
 * events until the focus has moved. FocusTakingBoxes and TemplateGallery replace a global hook for
 * as long as they live.
 */
#include "page_sheet_support.h"

#include <filesystem>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTest>

#include "common/gbk.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "pages/buttons/button_pages.h"
#include "pages/galleries.h"
#include "platform/ui/modal_loop.h"

namespace kv::pages::test {

namespace fs = std::filesystem;

PageSheets::PageSheets() {
  RegisterButtonPages();
  path_ = (e_.files.path() / "buttons.qvhmi").string();
  kv::test::WriteProjectFile(path_, *kv::test::ExampleTables(2), 2);
  e_.OpenWithCommand(path_);
  e_.view->Canvas().SetActiveSheetIndex(0);
  // A missing Default folder throws out of the constructor, while a missing address library below
  // is skipped.
  fs::copy(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default", fs::copy_options::recursive);
  // The address libraries, which check and convert the addresses of the links.
  for (const char* library : {"Valdrex.so", "Corvane.so", "RQComReg.so"})
    if (fs::exists(fs::path(KV_PROGRAM_DIR) / library))
      fs::copy_file(fs::path(KV_PROGRAM_DIR) / library, e_.program.path() / library);
}

vx::VxDocument& PageSheets::Doc() { return *e_.view->Canvas().Document(); }
vx::VxSheet& PageSheets::Screen() { return *e_.view->Canvas().ActiveSheet(); }

vx::VxUnit* PageSheets::Insert(int command, const std::vector<std::pair<size_t, std::string>>& changed) {
  const int before = Screen().UnitCount();
  e_.DropNextPart();
  // The count must grow by exactly one: with 2 units before, the new part is then the one at index
  // 2.
  if (!e_.frame->Commands().Run(command) || Screen().UnitCount() != before + 1) return nullptr;
  vx::VxUnit* part = Screen().UnitAt(before);
  if (changed.empty()) return part;
  std::vector<std::string> lines = Lines(*part);
  // A line number past the end of the list is ignored, so the list never grows.
  for (const auto& [line, text] : changed)
    if (line < lines.size()) lines[line] = text;
  std::string list;
  // Lines hold GBK bytes and each ends with CR LF, the last one too.
  for (const std::string& line : lines) list += line + "\r\n";
  part->SetDescription(gbk::ToUtf16(list));
  return part;
}

bool PageSheets::Edit(vx::VxUnit* unit, const std::function<void(ui::PropertySheet&)>& edit) {
  Screen().ClearSelection();
  Screen().Select(unit);
  bool ran = false;
  // Queued before the double-click, because that call returns only after the sheet's modal loop
  // has ended.
  ui::QueueModalActionForTesting([&](QWidget* window) {
    auto* sheet = dynamic_cast<ui::PropertySheet*>(window);
    if (sheet == nullptr) return;
    ran = true;
    edit(*sheet);
    // A sheet still open, as after a refused OK, would keep the loop running.
    if (sheet->InModalLoop()) sheet->Click(ui::kIdCancel);
  });
  vx::VxOnHostNotification(&Doc(), vx::kNotifyDblClick, 0, nullptr);
  return ran;
}

std::array<double, 4> Bounds(vx::VxUnit& unit) {
  std::array<double, 4> b{};
  unit.get_Left(b[0]);
  unit.get_Top(b[1]);
  unit.get_Width(b[2]);
  unit.get_Height(b[3]);
  return b;
}

vx::VxUnit* PageSheets::Placed() { return Screen().UnitAt(Screen().UnitCount() - 1); }

std::vector<std::string> PageSheets::MessagesFrom(size_t from) const {
  const std::vector<std::string> all = e_.Messages();
  // The start is clamped: from 5 with 3 messages gives an empty list.
  return {all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end()};
}

namespace {

// Events processed until `done` holds, for at most ten seconds.
bool ProcessUntil(const std::function<bool()>& done) {
  QDeadlineTimer deadline(10000);
  while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, so a condition met in the last slice before the deadline still counts.
  return done();
}

}  // namespace

// The service in use is saved before this one replaces it; nested instances must end in reverse
// order.
FocusTakingBoxes::FocusTakingBoxes() : previous_(&Dialogs()) { SetDialogService(this); }
FocusTakingBoxes::~FocusTakingBoxes() { SetDialogService(previous_); }

DialogButton FocusTakingBoxes::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  // Both are read before the box shows, since showing it changes them.
  QWidget* back = QApplication::activeWindow();
  QWidget* field = QApplication::focusWidget();
  QWidget box;
  box.setFocusPolicy(Qt::StrongFocus);
  box.show();
  box.activateWindow();
  box.setFocus(Qt::ActiveWindowFocusReason);
  ProcessUntil([&] { return QApplication::focusWidget() == &box; });
  const DialogButton answer = previous_->MessageBox(text, caption, flags);
  box.hide();
  if (back != nullptr && back->isVisible()) {
    back->activateWindow();
    ProcessUntil([&] { return QApplication::activeWindow() == back; });
    // Activating the window may already have given the field its focus back.
    if (field != nullptr && field->isVisible() && QApplication::focusWidget() != field)
      field->setFocus(Qt::ActiveWindowFocusReason);
  }
  return answer;
}

bool FocusControl(ui::Dialog& page, int id) {
  QWidget* control = page.Item(id);
  if (control == nullptr) return false;
  QWidget* window = control->window();
  // A control gets the application's focus only in the active window.
  window->activateWindow();
  ProcessUntil([&] { return QApplication::activeWindow() == window; });
  control->setFocus(Qt::MouseFocusReason);
  return ProcessUntil([&] { return QApplication::focusWidget() == control; });
}

void TypeAndPress(ui::Dialog& page, int id, const std::string& text, int key) {
  QWidget* control = page.Item(id);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  QTest::keyClicks(control, QString::fromStdString(text));
  QTest::keyClick(control, Qt::Key(key));
}

TemplateGallery::TemplateGallery(const std::filesystem::path& program, int kind)
    : gallery_(std::make_unique<vx::VxControl>()) {
  loaded_ = gallery_->Run(Utf8ToUtf16((program / "Default" / (std::to_string(kind) + ".dll")).string())) == 0;
  // The callback holds this object's address and reads the answer at each call; the copy to the
  // clipboard is made even when the answer is false.
  SetAppearanceGallery([this](QWidget*) {
    vx::VxSheet* sheet = gallery_->ActiveSheet();
    if (sheet != nullptr && sheet->UnitCount() > 0) {
      sheet->ClearSelection();
      sheet->Select(sheet->UnitAt(0));
      gallery_->CopyToClipboard();
    }
    return answer;
  });
}

// Cleared before the members go, as the callback uses them.
TemplateGallery::~TemplateGallery() { SetAppearanceGallery({}); }

}  // namespace kv::pages::test
