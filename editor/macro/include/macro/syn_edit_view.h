// The text editor in which a macro's C source is written: a plain-text editor whose lines
// are coloured by the macro source scanner (comments green, keywords blue, numbers red,
// strings and character literals dark red, other text black), with line numbers in a
// margin, a find dialog (Ctrl+F, F3 for the next match), undo, and the right-button menu
// of edit commands. Two of its commands ask the page that holds it to toggle its variable
// and output areas.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include <QPlainTextEdit>

#include "macrobuild/source_scanner.h"

class QSyntaxHighlighter;

namespace kv {

class CSynEditView : public QPlainTextEdit {
 public:
  // The edit commands of the pop-up menu, in its order.
  enum Command {
    kSelectAll = 61478,
    kCopy = 61479,
    kPaste = 61480,
    kCut = 61481,
    kDelete = 61482,
    kUndo = 61483,
    kToggleVariables = 61484,  // sends 33141 to the page
    kToggleOutput = 61485,     // sends 33142 to the page
  };
  static constexpr int kPageToggleVariables = 33141;
  static constexpr int kPageToggleOutput = 33142;

  explicit CSynEditView(QWidget* parent = nullptr);
  ~CSynEditView() override;

  // The whole text replaced (UTF-8), the undo history and the modified flag cleared.
  void SetText(std::string_view utf8);
  // The tab width in characters (4).
  void SetTabSize(int characters);
  int TabSize() const { return m_tabSize; }

  // Runs an edit command as its menu entry does.
  void RunCommand(int command);
  // The page's handler of commands 33141 and 33142.
  void OnPageCommand(std::function<void(int)> handler) { pageCommand_ = std::move(handler); }

  // Selects the next match of `text` after the caret (wrapping to the start); false when
  // there is none.
  bool FindNext(const QString& text, bool matchCase);
  // The find dialog, as Ctrl+F opens it.
  void OpenFind();

  // The class that colours character `column` of line `line` (-1 outside the text).
  int TokenClassAt(int line, int column) const;
  const macro::SourceScanner& Scanner() const { return scanner_; }
  // The width of the line-number margin, in pixels.
  int LineNumberWidth() const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class LineNumbers;
  void PaintLineNumbers(QPaintEvent* event);
  void UpdateMargin();

  macro::SourceScanner scanner_;
  QSyntaxHighlighter* highlighter_ = nullptr;
  LineNumbers* lineNumbers_ = nullptr;
  std::function<void(int)> pageCommand_;
  int m_tabSize = 4;
  QString lastFind_;
  bool lastMatchCase_ = false;
};

}  // namespace kv
