// The macro source editor: colours from the scanner across lines, a long source, find,
// undo, the pop-up menu's commands and the line-number margin.
#include "macro/syn_edit_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTextBlock>

#include <string>
#include <vector>

#include "platform/dialog_service.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"

namespace kv {
namespace {

// Stands in for the message boxes: it keeps each text for the test to compare and answers OK at
// once, so no box waits for a user.
class SynMessages : public DialogService {
 public:
  DialogButton MessageBox(std::string_view text, std::string_view, unsigned) override {
    texts.emplace_back(text);
    return DialogButton::Ok;
  }
  FileDialogResult FileDialog(const FileDialogRequest&) override { return {}; }
  std::vector<std::string> texts;
};

class SynEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDialogService(&messages_);
    view_.resize(600, 400);
    view_.show();
  }
  // The service points at a member of this fixture, so it is taken back before the fixture is
  // destroyed.
  void TearDown() override { SetDialogService(nullptr); }
  // The class of the first character of `word` on `line`.
  int ClassOf(int line, const QString& word) {
    // Finds the first occurrence on the line, so a test has to pick a word that does not occur
    // earlier in it. A missing word gives -1 and fails the check below.
    const int column = view_.document()->findBlockByNumber(line).text().indexOf(word);
    EXPECT_GE(column, 0) << word.toStdString();
    return view_.TokenClassAt(line, column);
  }
  SynMessages messages_;
  CSynEditView view_;
};

TEST_F(SynEdit, LinesAreColouredByTheScannerAndABlockCommentCarriesOn) {
  view_.SetText("int a = 0x1F; // note\n"
                "s = \"abc\"; /* open\n"
                "still int\n"
                "end */ return 12;\n"
                "/* \xE4\xB8\xAD\xE6\x96\x87 */ char c = 'x';\n");
  EXPECT_EQ(ClassOf(0, "int"), macro::kKeyword);
  EXPECT_EQ(ClassOf(0, "a "), macro::kText);
  EXPECT_EQ(ClassOf(0, "0x1F"), macro::kNumber);
  EXPECT_EQ(ClassOf(0, "// note"), macro::kComment);
  EXPECT_EQ(ClassOf(1, "\"abc"), macro::kString);
  EXPECT_EQ(ClassOf(2, "int"), macro::kComment);
  EXPECT_EQ(ClassOf(3, "return"), macro::kKeyword);
  EXPECT_EQ(ClassOf(3, "12"), macro::kNumber);
  // Chinese characters stay inside the comment; the code behind them is coloured on.
  EXPECT_EQ(ClassOf(4, QString::fromUtf8("\xE6\x96\x87")), macro::kComment);
  // Each Chinese character is three bytes in UTF-8 but one column in the Qt text. Mixing up bytes
  // and columns would shift the colours from here on.
  EXPECT_EQ(ClassOf(4, "char"), macro::kKeyword);
  EXPECT_EQ(ClassOf(4, "'x'"), macro::kString);

  // Closing the comment on line 1 recolours the lines behind it.
  QTextCursor cursor(view_.document()->findBlockByNumber(1));
  // The edit goes through the document, not SetText, so this checks that a change on one line also
  // recolours later lines that were not edited.
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.insertText(" */");
  EXPECT_EQ(ClassOf(2, "int"), macro::kKeyword);
  // A string left open does not continue on the next line.
  view_.SetText("s = \"open\nint x;\n");
  EXPECT_EQ(ClassOf(1, "int"), macro::kKeyword);
}

TEST_F(SynEdit, TenThousandLinesAreColouredAndNumbered) {
  // Measured on the empty editor, for comparison with the width at 20001 lines.
  const int narrow = view_.LineNumberWidth();
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "int v" + std::to_string(i) + " = " + std::to_string(i) + "; /* a\n b */\n";
  view_.SetText(text);
  // 20000 line breaks, and Qt counts the empty text behind the last one as a block too.
  EXPECT_EQ(view_.document()->blockCount(), 20001);
  EXPECT_EQ(ClassOf(19998, "int"), macro::kKeyword);
  EXPECT_EQ(ClassOf(19998, "9999;"), macro::kNumber);
  EXPECT_EQ(ClassOf(19999, "b"), macro::kComment);
  EXPECT_GT(view_.LineNumberWidth(), narrow) << "room for five digits";
}

TEST_F(SynEdit, FindSelectsTheNextMatchAndWraps) {
  view_.SetText("alpha beta\nBeta gamma\nbeta\n");
  EXPECT_TRUE(view_.FindNext("beta", true));
  EXPECT_EQ(view_.textCursor().blockNumber(), 0);
  EXPECT_TRUE(view_.FindNext("beta", true));
  EXPECT_EQ(view_.textCursor().blockNumber(), 2);
  EXPECT_TRUE(view_.FindNext("beta", true));
  EXPECT_EQ(view_.textCursor().blockNumber(), 0) << "wrapped to the start";
  EXPECT_TRUE(view_.FindNext("beta", false));
  EXPECT_EQ(view_.textCursor().blockNumber(), 1) << "without case";
  // A failed search leaves the selection on the last match.
  EXPECT_FALSE(view_.FindNext("delta", false));
  EXPECT_EQ(view_.textCursor().selectedText().toStdString(), "Beta") << "the caret stays";

  // Ctrl+F asks for the text.
  ui::QueueModalActionForTesting([](QWidget* window) {
    // This action is queued before OpenFind because that call returns only after the dialog has
    // closed. A failed ASSERT here leaves just this lambda, not the test.
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Caption(), "查找");
    dialog->SetItemText(1001, "gamma");
    dialog->Click(ui::kIdOk);
  });
  view_.OpenFind();
  EXPECT_EQ(view_.textCursor().selectedText().toStdString(), "gamma");
  ui::QueueModalActionForTesting([](QWidget* window) {
    auto* dialog = dynamic_cast<ui::Dialog*>(window);
    ASSERT_NE(dialog, nullptr);
    dialog->SetItemText(1001, "delta");
    dialog->Click(ui::kIdOk);
  });
  view_.OpenFind();
  // One message in all: the search for "gamma" succeeded and showed none.
  EXPECT_EQ(messages_.texts, std::vector<std::string>{"找不到\"delta\""});
}

TEST_F(SynEdit, TheMenuCommandsEditUndoAndAskThePage) {
  std::vector<int> asked;
  // Collects the commands that the editor hands on to its page instead of carrying them out
  // itself.
  view_.OnPageCommand([&](int command) { asked.push_back(command); });
  view_.SetText("int a;\n");
  EXPECT_FALSE(view_.document()->isUndoAvailable()) << "a new text has no history";
  view_.RunCommand(CSynEditView::kSelectAll);
  view_.RunCommand(CSynEditView::kCopy);
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "int a;\n");
  // Copying kept the whole text selected, so this empties the editor.
  view_.RunCommand(CSynEditView::kDelete);
  EXPECT_EQ(view_.toPlainText().toStdString(), "");
  view_.RunCommand(CSynEditView::kUndo);
  EXPECT_EQ(view_.toPlainText().toStdString(), "int a;\n");
  // Puts the caret behind the text and drops any selection, so the paste adds to the text and does
  // not replace it.
  view_.moveCursor(QTextCursor::End);
  view_.RunCommand(CSynEditView::kPaste);
  EXPECT_EQ(view_.toPlainText().toStdString(), "int a;\nint a;\n");
  QApplication::clipboard()->clear();
  view_.RunCommand(CSynEditView::kPaste);  // nothing to paste
  view_.RunCommand(CSynEditView::kDelete);  // nothing selected
  EXPECT_EQ(view_.toPlainText().toStdString(), "int a;\nint a;\n");
  view_.RunCommand(CSynEditView::kToggleVariables);
  view_.RunCommand(CSynEditView::kToggleOutput);
  // Only the two toggles reached the page; the editing commands before them were handled in the
  // view.
  EXPECT_EQ(asked, (std::vector<int>{33141, 33142}));
}

}  // namespace
}  // namespace kv
