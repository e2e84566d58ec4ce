// Qt message boxes and file dialogs behind the dialog service.
#include "platform/ui/qt_dialog_service.h"
#include "platform/ui/qt_text.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include <optional>

#include "platform/ui/modal_loop.h"

namespace kv::ui {

namespace {

// Answers message box, file and colour requests with Qt dialogs, each run in a ModalLoop of its
// own. The dialog's finished signal ends the loop with the result, and any other ending of the
// loop yields the fallback button or an unaccepted answer. Message box buttons are mapped to Qt's
// and mapped back by a search among those shown. The file dialog checks names in its own accept,
// which puts the overwrite question through the dialog service while the file dialog is still
// open.
QMessageBox::StandardButton StandardButtonOf(DialogButton b) {
  switch (b) {
    case DialogButton::Ok: return QMessageBox::Ok;
    case DialogButton::Cancel: return QMessageBox::Cancel;
    case DialogButton::Abort: return QMessageBox::Abort;
    case DialogButton::Retry: return QMessageBox::Retry;
    case DialogButton::Ignore: return QMessageBox::Ignore;
    case DialogButton::Yes: return QMessageBox::Yes;
    case DialogButton::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon IconOf(unsigned flags) {
  // The same flags also carry the button set and the default button, so the icon bits are masked
  // out first.
  switch (flags & mb::kIconMask) {
    case mb::kIconError: return QMessageBox::Critical;
    case mb::kIconQuestion: return QMessageBox::Question;
    case mb::kIconExclamation: return QMessageBox::Warning;
    case mb::kIconInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// The button Escape gives: Cancel when the box has one, else the only button of a one-button
// box, else No of a Yes/No box; none otherwise (Abort/Retry/Ignore cannot be escaped).
std::optional<DialogButton> EscapeButton(const std::vector<DialogButton>& buttons) {
  for (DialogButton b : buttons)
    if (b == DialogButton::Cancel) return b;
  if (buttons.size() == 1) return buttons.front();
  for (DialogButton b : buttons)
    if (b == DialogButton::No) return b;
  return std::nullopt;
}

// A file dialog that checks a chosen name before it closes: the overwrite question and the
// request's acceptName.
class CheckedFileDialog : public QFileDialog {
 public:
  CheckedFileDialog(QWidget* parent, const FileDialogRequest& request) : QFileDialog(parent), request_(request) {}

  void accept() override {
    const QStringList files = selectedFiles();
    // A folder skips the checks and goes straight to Qt, which in the file modes opens it instead
    // of closing the dialog.
    if (!files.isEmpty() && !QFileInfo(files.front()).isDir()) {
      for (const QString& file : files) {
        if (request_.kind == FileDialogRequest::Kind::Save && request_.overwritePrompt && QFileInfo::exists(file)) {
          const std::string question = QFileInfo(file).fileName().toStdString() + " 已存在。\n要替换它吗?";
          const std::string title = windowTitle().toStdString();
          // The second button, No, is the default, so a hasty Enter keeps the existing file.
          // Returning without the base accept leaves the dialog open for another name.
          if (Dialogs().MessageBox(question, title, mb::kYesNo | mb::kIconExclamation | mb::kDefaultButton2) !=
              DialogButton::Yes)
            return;
        }
        // Asked for each chosen file in turn; the first refusal keeps the dialog open.
        if (request_.acceptName && !request_.acceptName(file.toStdString())) return;
      }
    }
    QFileDialog::accept();
  }

 private:
  // Held by reference, so the request must outlive the dialog, as the parameter of FileDialog
  // does.
  const FileDialogRequest& request_;
};

}  // namespace

QStringList QtNameFilters(std::string_view filter) {
  QStringList out;
  for (const FileFilter& f : ParseFileFilter(filter)) {
    QStringList patterns;
    for (const std::string& p : f.patterns) patterns << QString::fromStdString(p);
    QString label = QString::fromStdString(f.label);
    // The system's labels often repeat the patterns in brackets; Qt reads the patterns from
    // the last bracket pair, so the label is kept only up to its own bracket.
    const int bracket = label.indexOf('(');
    // The label "Text (*.txt)" becomes "Text", and the line below adds the patterns again, so they
    // appear once.
    if (bracket >= 0) label = label.left(bracket).trimmed();
    // Both places are filled in one pass, so a percent sign in the label is not taken for a place
    // mark.
    out << QStringLiteral("%1 (%2)").arg(label, patterns.join(' '));
  }
  return out;
}

DialogButton QtDialogService::MessageBox(std::string_view text, std::string_view caption, unsigned flags) {
  const std::vector<DialogButton> buttons = MessageBoxButtons(flags);
  QMessageBox box(IconOf(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton, QApplication::activeWindow());
  for (DialogButton b : buttons) box.addButton(StandardButtonOf(b));
  box.setDefaultButton(StandardButtonOf(MessageBoxDefault(flags)));
  const std::optional<DialogButton> escape = EscapeButton(buttons);
  if (escape) box.setEscapeButton(StandardButtonOf(*escape));

  // A click ends the box through done(), as does the close box (which QMessageBox allows
  // only when there is an escape button, and which then counts as that button).
  const DialogButton fallback = escape ? *escape : MessageBoxDefault(flags);
  std::optional<DialogButton> clicked;
  ModalLoop loop;
  QObject::connect(&box, &QMessageBox::buttonClicked, [&](QAbstractButton* button) {
    const QMessageBox::StandardButton sb = box.standardButton(button);
    // Searches only the buttons on show, so a click can give no button the caller did not ask for.
    for (DialogButton b : buttons)
      if (StandardButtonOf(b) == sb) clicked = b;
  });
  QObject::connect(&box, &QDialog::finished, [&] { loop.End(static_cast<int>(clicked.value_or(fallback))); });
  const int result = loop.RunModal(&box);
  // When the loop stopped for another reason, result holds no button and must not be cast to one.
  if (loop.LastEnding() != ModalLoop::Ending::Ended) return fallback;
  return static_cast<DialogButton>(result);
}

FileDialogResult QtDialogService::FileDialog(const FileDialogRequest& request) {
  CheckedFileDialog dialog(QApplication::activeWindow(), request);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, true);  // asked by accept() above
  if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
  if (!request.initialFolder.empty()) dialog.setDirectory(QString::fromStdString(request.initialFolder));
  const QStringList filters = QtNameFilters(request.filter);
  switch (request.kind) {
    case FileDialogRequest::Kind::Open:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
      break;
    case FileDialogRequest::Kind::Save:
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      break;
    case FileDialogRequest::Kind::Folder:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::Directory);
      dialog.setOption(QFileDialog::ShowDirsOnly, true);
      break;
  }
  if (request.kind != FileDialogRequest::Kind::Folder && !filters.isEmpty()) dialog.setNameFilters(filters);
  std::string suffix = request.defaultExtension;
  // Both ".txt" and "txt" give "txt"; a lone "." leaves nothing and sets no suffix.
  if (!suffix.empty() && suffix.front() == '.') suffix.erase(0, 1);
  if (!suffix.empty()) dialog.setDefaultSuffix(QString::fromStdString(suffix));
  // Comes after the folder is set, since a name without a path is taken in the folder the dialog
  // shows.
  if (!request.fileName.empty()) dialog.selectFile(QString::fromStdString(request.fileName));

  ModalLoop loop;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { loop.End(r); });
  const int result = loop.RunModal(&dialog);
  FileDialogResult answer;
  if (loop.LastEnding() != ModalLoop::Ending::Ended || result != QDialog::Accepted) return answer;
  answer.accepted = true;
  for (const QString& f : dialog.selectedFiles()) answer.paths.push_back(f.toStdString());
  // Counts from 0 in the order of the request's filters. A folder request never hands its filters
  // to the dialog, so the search can give -1, which becomes 0 below.
  answer.filterIndex = filters.isEmpty() ? 0 : static_cast<int>(filters.indexOf(dialog.selectedNameFilter()));
  if (answer.filterIndex < 0) answer.filterIndex = 0;
  return answer;
}

ColorDialogResult QtDialogService::ColorDialog(const ColorDialogRequest& request) {
  QColorDialog dialog(QApplication::activeWindow());
  dialog.setOption(QColorDialog::DontUseNativeDialog, true);
  if (request.initial) {
    const std::uint32_t c = *request.initial;
    // Red is in the lowest byte, then green, then blue: 0x102030 means red 0x30, green 0x20 and
    // blue 0x10. The answer is packed the same way.
    dialog.setCurrentColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
  // Qt's dialog always shows its custom colour area; fullOpen needs nothing more.
  ModalLoop loop;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { loop.End(r); });
  const int result = loop.RunModal(&dialog);
  ColorDialogResult answer;
  if (loop.LastEnding() != ModalLoop::Ending::Ended || result != QDialog::Accepted) return answer;
  const QColor chosen = dialog.selectedColor();
  answer.accepted = true;
  answer.color = static_cast<std::uint32_t>(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16));
  return answer;
}

}  // namespace kv::ui
