// The dialog service of programs with a user interface: Qt message boxes and Qt's own file
// and colour dialogs (the same on every desktop, and driven by tests through the modal-action queue of
// modal_loop.h). Install one in main: kv::SetDialogService(&service).
#pragma once
#include "platform/dialog_service.h"

class QWidget;
class QString;
template <typename T> class QList;
using QStringList = QList<QString>;

namespace kv::ui {

class QtDialogService : public DialogService {
 public:
  // Message boxes: the style's buttons and icon, the default button Enter presses; Escape
  // gives Cancel (or No in a Yes/No box, Ok in an Ok box). Owned by the active window.
  DialogButton MessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
  // File dialogs: the request's filter, folder and name; a typed name without extension gets
  // the default extension; a save asks before choosing an existing file when the request
  // says so, in the system's words ("… 已存在。\n要替换它吗?").
  FileDialogResult FileDialog(const FileDialogRequest& request) override;
  // Qt's colour dialog (its own, not the desktop's), whose custom colour area is always
  // open.
  ColorDialogResult ColorDialog(const ColorDialogRequest& request) override;
};

// The Qt filter texts of a filter written as the system writes it: "QV HMI (*.qvhmi *.glo)".
QStringList QtNameFilters(std::string_view filter);

}  // namespace kv::ui
