// Projects opened from outside a command: a file dropped on the main window, a project
// uploaded from a panel. The request waits for the event loop (message 3025 to the view).
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <filesystem>

#include "editor/shell/app_paths.h"
#include "editor/shell/shell_state.h"
#include "platform/dialog_service.h"
#include "view/sm_view.h"

namespace kv {

std::string g_requestedProjectPath;

namespace {

// The one local regular file of a drop; empty for folders, several files and the rest.
std::string DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const std::string path = url.toLocalFile().toStdString();
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

// Project files by their ending, in any case.
bool IsProjectFileName(const std::string& path) {
  const std::string ext = std::filesystem::path(path).extension().string();
  std::string lower;
  for (char c : ext) lower += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return lower == ".qvhmi";
}

class DropFilter : public QObject {
 public:
  explicit DropFilter(CSmView& view) : view_(view) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::DragEnter) {
      auto* e = static_cast<QDragEnterEvent*>(event);
      if (IsProjectFileName(DroppedFile(e->mimeData()))) e->acceptProposedAction();
      else e->ignore();
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* e = static_cast<QDropEvent*>(event);
      const std::string path = DroppedFile(e->mimeData());
      if (!IsProjectFileName(path)) return true;
      e->acceptProposedAction();
      view_.RequestOpenProject(path);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CSmView& view_;
};

}  // namespace

void CSmView::AcceptDroppedProjects() {
  dropFilter_ = std::make_unique<DropFilter>(*this);
  frame_.setAcceptDrops(true);
  frame_.installEventFilter(dropFilter_.get());
  messages_.On(kMsgOpenRequestedProject, [this](const ui::Message&) {
    OnOpenRequestedProject();
    return std::intptr_t{0};
  });
}

void CSmView::RequestOpenProject(const std::string& path) {
  g_requestedProjectPath = path;
  messages_.Post(kMsgOpenRequestedProject);
}

void CSmView::OnOpenRequestedProject() {
  std::error_code ec;
  if (!std::filesystem::exists(g_requestedProjectPath, ec)) {
    Dialogs().MessageBox("文件不存在!", "Kestrun", mb::kOk | mb::kIconExclamation);
    return;
  }
  if (frame_.IsProjectOpen() && canvas_.Modified()) {
    switch (Dialogs().MessageBox("是否保存当前工程?", "提示", mb::kYesNoCancel | mb::kIconQuestion)) {
      case DialogButton::Yes:
        if (!WriteProject()) return;  // a project that could not be saved stays open
        break;
      case DialogButton::No:
        SetModified(false);
        break;
      default:
        return;
    }
    frame_.frameState = kFrameNoProject;
    CloseProject();
  }
  g_openPath = g_requestedProjectPath;
  OpenProjectFile();
}

}  // namespace kv
