// Every label of the editor's sheets and dialogs shows whole: each part kind's property
// sheet (placed from the toolbox and opened by double-click through the real frame, every
// page shown in turn) and the settings sheets and dialogs of the 设置 menu and the project
// tree are rendered offscreen, and each static text, check box, radio button, group title,
// button caption and drop-down list's shown text is measured with its own font against the
// room its control gives it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <string>
#include <vector>

#include "editor/app/startup.h"
#include "editor/frame/command_layout.h"
#include "editor/frame/main_frame.h"
#include "view/compile_commands.h"
#include "view/sm_view.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal_loop.h"
#include "platform/ui/property_sheet.h"
#include "project/tables.h"
#include "view_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

// The widest line of a text.
int WidestLine(const QFontMetrics& metrics, const QString& text) {
  int widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  return widest;
}

bool IsFontList(const QComboBox& combo) {
  const QStringList families = QFontDatabase::families();
  for (int i = 0; i < combo.count(); ++i)
    if (families.contains(combo.itemText(i))) return true;
  return false;
}

// What does not fit in `root`'s controls, one line each: "where: text (needs n, has m)".
void CollectCutLabels(QWidget* root, const std::string& where, std::vector<std::string>& cut) {
  auto report = [&](QWidget* w, const QString& text, int needs, int has) {
    if (needs <= has) return;
    cut.push_back(where + " [" + w->objectName().toStdString() + "] \"" + text.toStdString() + "\" needs " +
                  std::to_string(needs) + ", has " + std::to_string(has));
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // A drop-down list shown only once its box is ticked (a macro's name) is measured too.
    if (w->window() != root->window() || (!w->isVisibleTo(root) && qobject_cast<QComboBox*>(w) == nullptr)) continue;
    const QFontMetrics metrics(w->font());
    if (auto* label = qobject_cast<QLabel*>(w)) {
      const QString text = label->text();
      if (text.isEmpty() || !label->pixmap().isNull()) continue;
      const QRect room = label->contentsRect();
      if (label->wordWrap()) {
        // Wrapped within its width, the lines must fit its height.
        const QRect needs = metrics.boundingRect(QRect(0, 0, room.width(), 100000),
                                                 int(label->alignment()) | Qt::TextWordWrap, text);
        report(w, text, needs.height(), room.height());
        // A static one line high holds each line whole.
        if (room.height() < 2 * metrics.lineSpacing())
          report(w, text, WidestLine(metrics, text), room.width());
        // A note of several lines breaks where its text does: a run of blanks meant to
        // push the rest onto the next line leaves a hole in mid-line here, or wraps
        // anywhere before it.
        else if (text.contains(QRegularExpression(QStringLiteral("\\S {4,}\\S"))))
          cut.push_back(where + " [" + w->objectName().toStdString() + "] \"" + text.toStdString() +
                        "\" breaks its lines with blanks");
      } else {
        report(w, text, WidestLine(metrics, text), room.width());
      }
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
      auto* button = static_cast<QAbstractButton*>(w);
      if (button->text().isEmpty()) continue;
      // The indicator and its gap before the text, as the style lays them.
      const bool check = qobject_cast<QCheckBox*>(w) != nullptr;
      const int indicator =
          w->style()->pixelMetric(check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
          w->style()->pixelMetric(check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
      report(w, button->text(), indicator + WidestLine(metrics, button->text()), w->width());
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
      QString text = push->text();
      text.remove(QLatin1Char('&'));
      if (text.isEmpty()) continue;
      report(w, text, WidestLine(metrics, text) + 4, w->width());
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      if (group->title().isEmpty()) continue;
      report(w, group->title(), WidestLine(metrics, group->title()) + 8, w->width());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // Any of a drop-down list's items may be the one it shows; the font lists hold the
      // machine's faces, whose names are no text of ours.
      if (combo->isEditable() || IsFontList(*combo)) continue;
      QStyleOptionComboBox option;
      option.initFrom(combo);
      option.editable = false;
      const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
      for (int i = 0; i < combo->count(); ++i)
        report(w, combo->itemText(i), WidestLine(metrics, combo->itemText(i)), field.width());
    }
  }
}

// A box placed in a grid's cell over the cell's own text shows both, one under the other,
// unless the box covers the cell.
void CollectBoxesOverCellText(QWidget* root, const std::string& where, std::vector<std::string>& found) {
  for (QTableWidget* grid : root->findChildren<QTableWidget*>()) {
    for (int row = 0; row < grid->rowCount(); ++row) {
      for (int column = 0; column < grid->columnCount(); ++column) {
        auto* box = qobject_cast<QAbstractButton*>(grid->cellWidget(row, column));
        const QTableWidgetItem* cell = grid->item(row, column);
        if (box == nullptr || cell == nullptr || cell->text().isEmpty() || box->autoFillBackground()) continue;
        found.push_back(where + " row " + std::to_string(row) + " \"" + box->text().toStdString() +
                        "\" lies over its cell's text \"" + cell->text().toStdString() + "\"");
      }
    }
  }
}

// Labels that lie on another control of their page, one line each: "where: text overlaps
// [name]". A group box drawn around its controls is no overlap.
void CollectOverlaps(QWidget* root, const std::string& where, std::vector<std::string>& found) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(root) || label->window() != root->window() || label->text().isEmpty()) continue;
    for (QObject* child : label->parentWidget()->children()) {
      auto* other = qobject_cast<QWidget*>(child);
      if (other == nullptr || other == label || other->isWindow() || !other->isVisibleTo(root) ||
          qobject_cast<QGroupBox*>(other) != nullptr)
        continue;
      // Two labels on each other are one fault, told once.
      if (qobject_cast<QLabel*>(other) != nullptr && other < label) continue;
      // A control that ends where the label's text begins reads as one with it.
      if (!label->geometry().adjusted(-1, 0, 0, 0).intersects(other->geometry())) continue;
      QString what = other->objectName();
      if (auto* button = qobject_cast<QAbstractButton*>(other)) what += " \"" + button->text() + "\"";
      if (auto* text = qobject_cast<QLabel*>(other)) what += " \"" + text->text() + "\"";
      auto at = [](const QRect& r) {
        return " at " + std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
      };
      found.push_back(where + " [" + label->objectName().toStdString() + "] \"" + label->text().toStdString() + "\"" +
                      at(label->geometry()) + " overlaps [" + what.toStdString() + "]" + at(other->geometry()));
    }
  }
}

// Scans every dialog or sheet that runs modally while it lives, as soon as its loop runs:
// a sheet page by page, else the dialog; then cancels it.
class ModalScanner : public QObject {
 public:
  explicit ModalScanner(std::vector<std::string>& cut) : cut_(cut) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { ScanActive(); });
    timer_.start();
  }
  // The window the next scan is named after.
  void Expect(std::string where) { where_ = std::move(where); }
  int Seen() const { return seen_; }

 private:
  void ScanActive() {
    auto* dialog = dynamic_cast<ui::Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->InModalLoop() || scanning_) return;
    scanning_ = true;
    ++seen_;
    QApplication::processEvents();
    if (auto* sheet = dynamic_cast<ui::PropertySheet*>(dialog)) {
      for (int i = 0; i < sheet->PageCount(); ++i) {
        if (sheet->IsEmptyPage(i) || !sheet->SetActivePage(i)) continue;
        QApplication::processEvents();
        ui::PropertyPage* page = sheet->Page(i);
        CollectCutLabels(page, where_ + " / " + page->Caption(), cut_);
        CollectOverlaps(page, where_ + " / " + page->Caption(), cut_);
      }
    } else {
      CollectCutLabels(dialog, where_ + " / " + dialog->Caption(), cut_);
      CollectOverlaps(dialog, where_ + " / " + dialog->Caption(), cut_);
      CollectBoxesOverCellText(dialog, where_ + " / " + dialog->Caption(), cut_);
    }
    dialog->Click(ui::kIdCancel);
    if (dialog->InModalLoop()) dialog->EndDialog(ui::kIdCancel);  // a page that refuses to be left
    scanning_ = false;
  }

  std::vector<std::string>& cut_;
  QTimer timer_;
  std::string where_;
  int seen_ = 0;
  bool scanning_ = false;
};

class DialogLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEditorPages();  // every page the program registers at its start
    ASSERT_NE(e_.view, nullptr);
    e_.frame->cursorPos = [] { return QPoint(-1000, -1000); };
    fs::create_directory_symlink(fs::path(KV_PROGRAM_DIR) / "Default", e_.program.path() / "Default");
    ASSERT_TRUE(e_.NewProject("labels", "800x480 Pixels (WVGA)", 19));
  }
  test::Editor e_;
};

TEST_F(DialogLabels, EveryPartSheetShowsItsLabelsWhole) {
  // A built macro of a usual name, so the pages' macro lists hold an item.
  project::MacroTable& macros = project::Tables().macros;
  macros.entries[0].number = 12;
  macros.entries[0].name = "copy_speed";
  macros.compiledCount = 1;
  std::vector<std::string> cut;
  ModalScanner scanner(cut);
  int asked = 0;
  for (const ToolboxGroup& group : ToolboxGroups()) {
    for (const ToolboxItem& item : group.items) {
      if (item.id < 53042) continue;  // the drawn shapes take a drawing gesture
      vx::VxUnit* part = e_.PlaceFromToolbox(0, item.id, 40, 40, 120, 80);
      if (part == nullptr) continue;
      vx::VxSheet& screen = *e_.view->Canvas().Document()->GetSheet(0);
      screen.ClearSelection();
      screen.Select(part);
      ++asked;
      scanner.Expect(std::string(item.caption));
      const int before = scanner.Seen();
      vx::VxOnHostNotification(e_.view->Canvas().Document(), vx::kNotifyDblClick, 0, nullptr);
      QApplication::processEvents();
      EXPECT_GT(scanner.Seen(), before) << item.caption << " opened no sheet";
    }
  }
  EXPECT_GT(asked, 0);
  for (const std::string& line : cut) ADD_FAILURE() << line;
}

TEST_F(DialogLabels, TheSettingsSheetsAndDialogsShowTheirLabelsWhole) {
  std::vector<std::string> cut;
  ModalScanner scanner(cut);
  const struct {
    const char* name;
    int command;
  } commands[] = {
      {"系统参数", kCmdSystemParameters}, {"连接1", kCmdLink1},        {"时钟", kCmdClock},
      {"编译选项", kCmdCompileOptions},   {"面板状态", kCmdPanelStatus}, {"PLC控制", kCmdPlcControl},
      {"数位报警", 53080},                {"类比报警", 53079},           {"配方", kCmdRecipeProperties},
      {"画面属性", kCmdScreenProperties}, {"连接2", kCmdLink2},          {"新增画面", kCmdAddScreen},
      {"更新设置", kCmdUpdateSettings},   {"历史数据采集器", kCmdCollectorProperties},
      {"新增窗口", kCmdAddWindow},        {"复制画面", kCmdCopyScreen},  {"文件保护", kCmdProtectFile},
      {"地址查找", kCmdAddressSearch},    {"替换地址", kCmdReplaceAddress},
      {"全局宏", kCmdGlobalMacros},       {"初始化宏", kCmdInitMacros},
  };
  e_.frame->RunCommand(kCmdAddCollector);
  // An analog alarm area of one group, so its zones show as rows.
  project::Tables().analogAlarms.sizeIndex = 1;
  for (const auto& c : commands) {
    scanner.Expect(c.name);
    const int before = scanner.Seen();
    e_.frame->RunCommand(c.command);
    QApplication::processEvents();
    EXPECT_GT(scanner.Seen(), before) << c.name << " opened no window";
  }
  for (const std::string& line : cut) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace kv
