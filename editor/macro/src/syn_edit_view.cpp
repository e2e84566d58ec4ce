// The macro source editor view.
#include "macro/syn_edit_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include <vector>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "platform/ui/dialog.h"

namespace kv {

namespace {

// The colours of the token classes (0 comment .. 5 character literal); any other class
// draws as other text.
QColor SynClassColour(int tokenClass) {
  // The colours must stay distinct except for strings and characters, because TokenClassAt works
  // back from a colour to its class.
  switch (tokenClass) {
    case macro::kComment: return QColor(0, 128, 0);
    case macro::kKeyword: return QColor(0, 0, 255);
    case macro::kNumber: return QColor(255, 0, 0);
    case macro::kString:
    case macro::kCharacter: return QColor(200, 0, 0);
    case macro::kBackground: return QColor(255, 255, 255);
    default: return QColor(0, 0, 0);
  }
}

// A line's GBK bytes and, for each byte, the index of the character it belongs to.
struct GbkLine {
  // Both members have the same length: character[i] is the position in the QString of the
  // character that bytes[i] came from.
  std::string bytes;
  std::vector<int> character;
};

// The scanner counts in GBK bytes while Qt formats by UTF-16 position, so the map leads from one
// to the other. The text a中b gives four bytes with the positions 0, 1, 1, 2.
GbkLine ToGbkLine(const QString& text) {
  GbkLine line;
  line.bytes.reserve(size_t(text.size()));
  line.character.reserve(size_t(text.size()));
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() < 0x80) {
      line.bytes.push_back(char(c.unicode()));
      line.character.push_back(i);
      continue;
    }
    // A surrogate pair is converted as one character, and its bytes all point to the first unit. A
    // high surrogate at the end of the line is passed on alone.
    const int units = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const std::string bytes =
        gbk::FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text.constData() + i), size_t(units)));
    for (char b : bytes) {
      line.bytes.push_back(b);
      line.character.push_back(i);
    }
    // Skips the second unit of a pair; the loop itself steps over the first.
    i += units - 1;
  }
  return line;
}

class SourceHighlighter : public QSyntaxHighlighter {
 public:
  // The scanner is kept by reference and has to stay alive for as long as lines are being
  // highlighted.
  SourceHighlighter(QTextDocument* document, const macro::SourceScanner& scanner)
      : QSyntaxHighlighter(document), scanner_(scanner) {
    for (int c = 0; c <= macro::kBackground; ++c) formats_[c].setForeground(SynClassColour(c));
  }

 protected:
  void highlightBlock(const QString& text) override {
    // Qt gives -1 when there is no previous block or it has no state yet; the line then starts in
    // state 0.
    const int previous = previousBlockState();
    // Only an open block comment crosses the line break.
    const macro::LineState start = previous < 0 ? 0 : macro::StateAfterLineBreak(macro::LineState(previous));
    const GbkLine line = ToGbkLine(text);
    std::vector<macro::ColourRun> runs;
    const macro::LineState end = scanner_.ParseLine(start, line.bytes, &runs);
    // When this state changes, Qt highlights the next block again. That is how opening or closing
    // a block comment recolours the lines below it.
    setCurrentBlockState(int(macro::StateAfterLineBreak(end)));
    // A byte index at or past the end of the bytes maps to the end of the text.
    const auto characterOf = [&](int byte) {
      return byte >= int(line.character.size()) ? int(text.size()) : line.character[size_t(byte)];
    };
    for (size_t k = 0; k < runs.size(); ++k) {
      // A run gives only its start; it reaches to the start of the next run, and the last one to
      // the end of the line. Runs starting at bytes 0 and 3 of a中b colour positions 0 to 1 and
      // position 2.
      const int from = characterOf(runs[k].start);
      const int to = k + 1 < runs.size() ? characterOf(runs[k + 1].start) : int(text.size());
      // Two runs that start within the bytes of one character map to the same position and leave
      // nothing to colour.
      if (to <= from) continue;
      // A class outside the table is drawn as plain text, which also keeps the index within
      // formats_.
      const int cls = runs[k].tokenClass >= 0 && runs[k].tokenClass <= macro::kBackground ? runs[k].tokenClass
                                                                                          : macro::kText;
      setFormat(from, to - from, formats_[cls]);
    }
  }

 private:
  const macro::SourceScanner& scanner_;
  QTextCharFormat formats_[macro::kBackground + 1];
};

// The find dialog: the text to find and "查找下一个".
class SynFindDialog : public ui::Dialog {
 public:
  static constexpr int kIdText = 1001;
  static constexpr int kIdMatchCase = 1002;
  explicit SynFindDialog(QWidget* parent)
      : Dialog({0, "查找", 220, 52,
                {{ui::ControlKind::Static, ui::kIdStatic, {7, 9, 40, 10}, "查找内容："},
                 {ui::ControlKind::Edit, kIdText, {48, 7, 110, 13}, ""},
                 {ui::ControlKind::CheckBox, kIdMatchCase, {48, 26, 80, 10}, "区分大小写"},
                 {ui::ControlKind::Button, ui::kIdOk, {164, 6, 50, 14}, "查找下一个", ui::cs::kDefault},
                 {ui::ControlKind::Button, ui::kIdCancel, {164, 24, 50, 14}, "取消"}}},
               parent) {}
  // Both fields carry values in and out: the caller sets them before DoModal, OnInitDialog shows
  // them and FromControls reads them back.
  std::string text;
  bool matchCase = false;

 protected:
  bool OnInitDialog() override {
    Dialog::OnInitDialog();
    SetItemText(kIdText, text);
    CheckItem(kIdMatchCase, matchCase ? 1 : 0);
    FocusItem(kIdText);
    return false;
  }
  bool FromControls() override {
    text = ItemText(kIdText);
    matchCase = ItemCheck(kIdMatchCase) != 0;
    return true;
  }
};

}  // namespace

// The strip holds no state of its own and passes size and painting to the view, which can reach
// the protected block geometry of QPlainTextEdit.
class CSynEditView::LineNumbers : public QWidget {
 public:
  explicit LineNumbers(CSynEditView* view) : QWidget(view), view_(view) {}
  QSize sizeHint() const override { return {view_->LineNumberWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { view_->PaintLineNumbers(event); }

 private:
  CSynEditView* view_;
};

CSynEditView::CSynEditView(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(14);
  font.setWeight(QFont::Normal);
  setFont(font);
  QPalette colours = palette();
  colours.setColor(QPalette::Base, SynClassColour(macro::kBackground));
  colours.setColor(QPalette::Text, SynClassColour(macro::kText));
  colours.setColor(QPalette::Highlight, QColor(0, 0, 128));
  colours.setColor(QPalette::HighlightedText, QColor(255, 255, 255));
  setPalette(colours);
  // Has to follow setFont, since the tab width is measured in the current font.
  SetTabSize(m_tabSize);
  // The document is the highlighter's parent and deletes it.
  highlighter_ = new SourceHighlighter(document(), scanner_);
  lineNumbers_ = new LineNumbers(this);
  connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { UpdateMargin(); });
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    // A dy other than 0 means the text was scrolled, so the strip moves by the same pixels.
    // Otherwise only the rows touched are redrawn, over the strip's full width.
    if (dy != 0)
      lineNumbers_->scroll(0, dy);
    else
      lineNumbers_->update(0, rect.y(), lineNumbers_->width(), rect.height());
  });
  UpdateMargin();
}

CSynEditView::~CSynEditView() = default;

// The loaded text becomes the starting point: undo cannot go back to what was there before, and
// the document counts as unmodified.
void CSynEditView::SetText(std::string_view utf8) {
  setPlainText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  document()->clearUndoRedoStacks();
  document()->setModified(false);
}

void CSynEditView::SetTabSize(int characters) {
  // Zero or a negative size falls back to 4.
  m_tabSize = characters > 0 ? characters : 4;
  setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * m_tabSize);
}

int CSynEditView::LineNumberWidth() const {
  int digits = 1;
  // Counts the decimal digits of the line count: 1000 is divided to 100, 10 and 1, which makes 4.
  // At least three are reserved, so the margin keeps its width up to 999 lines.
  for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
  return 6 + fontMetrics().horizontalAdvance(QLatin1Char('8')) * std::max(digits, 3);
}

// Reserves on the left the width that the strip covers in resizeEvent; both take it from
// LineNumberWidth, so text and numbers do not overlap.
void CSynEditView::UpdateMargin() { setViewportMargins(LineNumberWidth(), 0, 0, 0); }

void CSynEditView::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  const QRect area = contentsRect();
  lineNumbers_->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void CSynEditView::PaintLineNumbers(QPaintEvent* event) {
  QPainter painter(lineNumbers_);
  painter.fillRect(event->rect(), QColor(236, 236, 236));
  painter.setPen(QColor(128, 128, 128));
  QTextBlock block = firstVisibleBlock();
  // The top of the first visible block in viewport coordinates; it can be negative when that block
  // is partly scrolled out.
  int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
  while (block.isValid() && top <= event->rect().bottom()) {
    const int height = qRound(blockBoundingRect(block).height());
    // Blocks above the area to repaint are passed over, but their height still counts towards top.
    // Block numbers start at 0, line numbers at 1.
    if (block.isVisible() && top + height >= event->rect().top())
      painter.drawText(0, top, lineNumbers_->width() - 3, fontMetrics().height(), Qt::AlignRight,
                       QString::number(block.blockNumber() + 1));
    block = block.next();
    top += height;
  }
}

// Finds the class from the colour the highlighter has set, without scanning the line again, so the
// answer is as current as the last highlighting. Line and column count from 0 in QString
// positions. The length of a block includes its separator, hence the minus 1; a place outside the
// text gives -1.
int CSynEditView::TokenClassAt(int line, int column) const {
  const QTextBlock block = document()->findBlockByNumber(line);
  if (!block.isValid() || column < 0 || column >= block.length() - 1) return -1;
  // A character that no format range covers counts as plain text.
  const QColor colour = [&] {
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
      if (column >= r.start && column < r.start + r.length) return r.format.foreground().color();
    return SynClassColour(macro::kText);
  }();
  // Strings and character literals share a colour and cannot be told apart here, so both are
  // reported as kString.
  for (int c = macro::kComment; c <= macro::kCharacter; ++c)
    if (SynClassColour(c) == colour) return c == macro::kCharacter ? macro::kString : c;
  return macro::kText;
}

void CSynEditView::RunCommand(int command) {
  switch (command) {
    case kSelectAll:
      setFocus();
      selectAll();
      return;
    case kCopy: copy(); return;
    case kPaste:
      // Paste goes ahead only if the clipboard offers text.
      if (const QMimeData* data = QApplication::clipboard()->mimeData(); data != nullptr && data->hasText()) paste();
      return;
    case kCut: cut(); return;
    case kDelete:
      if (textCursor().hasSelection()) textCursor().removeSelectedText();
      return;
    case kUndo: undo(); return;
    case kToggleVariables:
      // The two toggle commands belong to the page around the view; without a callback they do
      // nothing.
      if (pageCommand_) pageCommand_(kPageToggleVariables);
      return;
    case kToggleOutput:
      if (pageCommand_) pageCommand_(kPageToggleOutput);
      return;
    default: return;
  }
}

// Replaces the standard menu of the text edit. Each action carries its command id as data, and a
// menu closed without a choice gives null and runs nothing.
void CSynEditView::contextMenuEvent(QContextMenuEvent* event) {
  static constexpr std::pair<int, const char*> kItems[] = {
      {kSelectAll, "全选"}, {kCopy, "复制"},   {kPaste, "粘贴"}, {kCut, "剪切"},
      {kDelete, "删除"},    {kUndo, "撤销"},   {kToggleVariables, "打开/关闭 变量设定对话框"},
      {kToggleOutput, "打开/关闭 信息输出窗口"}};
  QMenu menu(this);
  for (const auto& [id, text] : kItems) {
    QAction* action = menu.addAction(QString::fromUtf8(text));
    action->setData(id);
  }
  if (QAction* chosen = menu.exec(event->globalPos())) RunCommand(chosen->data().toInt());
}

bool CSynEditView::FindNext(const QString& text, bool matchCase) {
  if (text.isEmpty()) return false;
  // Remembered before the search, so F3 repeats the text even if it was not found this time.
  lastFind_ = text;
  lastMatchCase_ = matchCase;
  const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  if (find(text, flags)) return true;
  // Nothing was found from the cursor to the end, so the search starts again from the top. The
  // cursor is saved because moving it drops the selection; it is put back if the second search
  // fails too.
  const QTextCursor kept = textCursor();
  moveCursor(QTextCursor::Start);
  if (find(text, flags)) return true;
  setTextCursor(kept);
  return false;
}

void CSynEditView::OpenFind() {
  SynFindDialog dialog(this);
  dialog.text = lastFind_.toStdString();
  dialog.matchCase = lastMatchCase_;
  if (dialog.DoModal() != ui::kIdOk) return;
  const QString text = QString::fromStdString(dialog.text);
  // An empty text also makes FindNext return false, but no message is shown for it.
  if (!FindNext(text, dialog.matchCase) && !text.isEmpty())
    ShowShellMessage("找不到\"" + dialog.text + "\"", mb::kOk | mb::kIconInformation);
}

void CSynEditView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Find)) {
    OpenFind();
    return;
  }
  // F3 repeats the last search without the dialog and shows no message when nothing is found.
  // Before any search it goes on to the text edit like other keys.
  if (event->key() == Qt::Key_F3 && !lastFind_.isEmpty()) {
    FindNext(lastFind_, lastMatchCase_);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace kv
