// The main frame's project tree and output panes: the fixed outline of the project and its
// pages, the tree's clicks and context menus, the output lines, the pane toggles and the
// frame messages they serve.
// The project tables before Qt, whose "slots" keyword would take their member's name.
#include "project/tables.h"

#include <QCursor>
#include <QDockWidget>
#include <QEvent>
#include <QFont>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include <ctime>

#include "common/format.h"
#include "common/gbk.h"
#include "editor/frame/main_frame.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/output_queue.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "platform/ui/popup_menu.h"
#include "platform/ui/qt_text.h"

namespace kv {

namespace {

// Builds the project outline on the right and the output list at the bottom, and turns what
// happens in them into frame commands. CreatePanes makes both widgets and registers the messages;
// a queued output line posts one of these, and its handler drains the queue into the list. The
// outline comes from a constant table whose main branches the frame keeps as handles, and the fill
// methods replace the children of those handles from the project data. They do nothing until
// BuildProjectTree has set the handles. Clicks and menus identify an item by its caption and its
// parent's, so captions double as keys.
constexpr int kSheetRole = Qt::UserRole;      // a page item's sheet index
constexpr int kImageRole = Qt::UserRole + 1;  // the item's image in the tree's image list
// AddTreeItem indexes the image list without a check, so image numbers in the outline and in the
// fills must stay within 0 to 13.
constexpr int kTreeImages = 14;

// The fixed outline, in insertion order; `parent` is a row of this table, `node` the
// frame's handle that keeps the item (-1: none).
enum Node { kNone = -1, kLinks, kScreens, kWindows, kHistory, kRecipe, kTransfer };
// A row can only name an earlier row as its parent, because BuildProjectTree looks the parent up
// among the items already made.
struct OutlineRow {
  const char* text;
  int image;
  int parent;
  Node node;
};
// Rows count from 0: the two alarm entries name parent 13, the 报警区 row, and the settings entries
// name 4. A row inserted in the middle shifts the later numbers, and the parents that refer to
// them must follow. The click and menu handlers compare these captions literally, so a changed
// text has to change there as well.
constexpr OutlineRow kOutline[] = {
    {"触摸屏", 0, -1, kNone},     {"连接", 2, 0, kLinks},      {"COM1连接", 2, 1, kNone},
    {"COM2连接", 2, 1, kNone},    {"设置", 5, 0, kNone},        {"系统参数", 5, 4, kNone},
    {"人机状态", 1, 4, kNone},    {"PLC控制", 10, 4, kNone},    {"时钟设置", 6, 4, kNone},
    {"文件保护", 3, 4, kNone},    {"画面", 8, 0, kScreens},     {"窗口", 7, 0, kWindows},
    {"历史数据", 11, 0, kHistory}, {"报警区", 9, 0, kNone},      {"数位报警区", 9, 13, kNone},
    {"类比报警区", 9, 13, kNone}, {"配方", 4, 0, kRecipe},      {"资料传输", 12, 0, kTransfer},
};

// The tree's images: small plates in the colours of the program's icons.
std::vector<QIcon> MakeTreeImages() {
  // The position in this array is the image number the outline and the fills use, so reordering it
  // changes the icons of existing items.
  static constexpr QRgb kColors[kTreeImages] = {0x3A6EA5, 0x5B9BD5, 0x70AD47, 0xC0504D, 0xF4B183,
                                                0x7F7F7F, 0x4BACC6, 0x8064A2, 0x2E75B6, 0xE46C0A,
                                                0x9BBB59, 0x1F497D, 0x00B050, 0xB7B7B7};
  std::vector<QIcon> images;
  for (QRgb color : kColors) {
    QPixmap plate(16, 16);
    plate.fill(Qt::transparent);
    QPainter painter(&plate);
    // The values carry no alpha, but a QColor built from a QRgb ignores that byte, so the plates
    // come out opaque.
    painter.setPen(QColor(color).darker());
    painter.setBrush(QColor(color));
    // With the one-pixel pen the plate covers pixels 1 to 14 of 16, which leaves a transparent
    // pixel on each side.
    painter.drawRoundedRect(1, 1, 13, 13, 3, 3);
    // Painting has to end before the pixmap is handed to the icon.
    painter.end();
    images.emplace_back(plate);
  }
  return images;
}

// Null gives an empty string, which equals none of the captions tested, so the handlers can
// compare without a null check first.
QString ItemText(const QTreeWidgetItem* item) { return item != nullptr ? item->text(0) : QString(); }
QString ParentText(const QTreeWidgetItem* item) { return item != nullptr ? ItemText(item->parent()) : QString(); }
// These two must equal the captions of outline rows 10 and 11, as page items are recognised by
// their parent's text.
const QString kScreensText = QStringLiteral("画面");
const QString kWindowsText = QStringLiteral("窗口");

std::array<int, 3> LocalClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

// Turns the tree control's mouse buttons into the frame's notifications: the item that
// was selected before a left click is kept for the click, as the click acts on it.
class TreeMouse : public QObject {
 public:
  // The tree is the QObject parent and deletes the filter with itself; both stored pointers are
  // borrowed.
  TreeMouse(CMainFrame* frame, QTreeWidget* tree) : QObject(tree), frame_(frame), tree_(tree) {}

 protected:
  // Installed on the tree's viewport, so mouse positions are already in the coordinates itemAt
  // expects. The filter sees an event before the tree does, which is why a press can still read
  // the old selection.
  bool eventFilter(QObject* watched, QEvent* event) override {
    (void)watched;
    if (event->type() == QEvent::MouseButtonPress) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) before_ = frame_->SelectedTreeItem();
    } else if (event->type() == QEvent::MouseButtonRelease) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // A double-click arrives as press, release, double-click, release. The first release clears
      // before_, so the second one passes null and OnProjectTreeClick returns without opening the
      // page again.
      if (mouse->button() == Qt::LeftButton) frame_->OnProjectTreeClick(before_, mouse->position().toPoint());
      before_ = nullptr;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      // The double-click acts once the tree has selected the item under the mouse.
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      // A queued call runs after the tree has handled this event. With frame_ as its context, the
      // call is dropped if the frame is destroyed first.
      QMetaObject::invokeMethod(frame_, [frame = frame_, tree = tree_, at] {
        if (tree->itemAt(at) != nullptr) frame->OnProjectTreeDblClk();
      }, Qt::QueuedConnection);
    }
    // Nothing is consumed: the tree still does its own selecting and unfolding.
    return false;
  }

 private:
  CMainFrame* frame_;
  QTreeWidget* tree_;
  QTreeWidgetItem* before_ = nullptr;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Panes

void CMainFrame::CreatePanes() {
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QString::number(kProjectTreeControl));
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);  // labels are never edited
  // A double-click runs OnProjectTreeDblClk, so it must not fold or unfold the branch as well.
  tree_->setExpandsOnDoubleClick(false);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // Mouse events go to the viewport of a scrolling widget, so a filter on the tree itself would
  // miss them.
  tree_->viewport()->installEventFilter(new TreeMouse(this, tree_));
  QObject::connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { OnProjectTreeSelChanged(); });
  QObject::connect(tree_, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { OnProjectTreeRClick(at); });
  BuildProjectTree();
  AddPane(kPaneProjectTree, "工程管理器", tree_, Qt::RightDockWidgetArea)->resize(180, 180);

  output_ = new QListWidget(this);
  output_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  output_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QObject::connect(output_, &QListWidget::itemDoubleClicked, this, [this] { LocateOutputLine(); });
  SetOutputFont();
  AddPane(kPaneOutput, "信息输出窗口", output_, Qt::BottomDockWidgetArea)->resize(200, 100);

  Messages().On(kMsgOutputQueued, [this](const ui::Message&) {
    DrainOutputQueue();
    return std::intptr_t{0};
  });
  // A wParam of 1 shows the pane and any other value hides it; a pane already shown is left alone.
  Messages().On(kMsgShowOutput, [this](const ui::Message& m) {
    if (Pane(kPaneOutput) != nullptr) {
      if (m.wParam != 1) ShowPane(kPaneOutput, false);
      else if (!IsPaneShown(kPaneOutput)) ShowPane(kPaneOutput, true);
    }
    return std::intptr_t{0};
  });
  // Acts only on a nonzero wParam and with a view present. The modified flag is cleared last so
  // that it also covers changes flagged while the pages are loaded and restored.
  Messages().On(kMsgReloadDesign, [this](const ui::Message& m) {
    if (m.wParam != 0 && view_ != nullptr) {
      view_->DesignProject(projectPath);
      RestorePagesForEditing();
      // What shows is the saved project: nothing to save.
      view_->SetModified(false);
    }
    return std::intptr_t{0};
  });
  Messages().On(kMsgIgnored, [](const ui::Message&) { return std::intptr_t{0}; });
  Messages().On(kMsgNoAction, [](const ui::Message&) { return std::intptr_t{0}; });
  const ui::MessagePoster poster = Messages().Poster();
  // The notification only posts a message, so the list is touched in the message handler and not
  // in the code that queued the line.
  EditorOutputQueue().SetNotify([poster] { poster.Post(kMsgOutputQueued); });
}

// Returns the row of the new line, or 0 without a list, which looks the same as the first row.
// Null text is written as an empty string. At 9:05:07 the text "ready" becomes "[QVHMI] 09:05:07
// ready".
int CMainFrame::AppendOutputLine(const char* text) {
  if (output_ == nullptr) return 0;
  // The outputClock hook, when set, replaces the system's local time.
  const auto [hour, minute, second] = outputClock ? outputClock() : LocalClock();
  output_->addItem(ui::ToQString(Format("[QVHMI] %02d:%02d:%02d %s", hour, minute, second, text ? text : "")));
  const int index = output_->count() - 1;
  output_->setCurrentRow(index);
  return index;
}

void CMainFrame::DrainOutputQueue() {
  EditorOutputQueue().Drain([this](const std::string& line) { AppendOutputLine(line.c_str()); });
}

// OutputPaneHeight measures its lines with this font, so a new size here also changes the height
// the pane is created with.
void CMainFrame::SetOutputFont() {
  if (output_ == nullptr) return;
  QFont font(QStringLiteral("Times New Roman"));
  font.setPointSize(14);
  output_->setFont(font);
}

// Follows a double-clicked line by its row number, not by parsing its text. A line with "error"
// passes its own row, and one with "位置:" passes what UsageLineMap holds for that row: row 7 gives
// 7 in the first case and UsageLineMap[7] in the second. Lines with neither mark do nothing.
void CMainFrame::LocateOutputLine() {
  if (output_ == nullptr) return;
  const int line = output_->currentRow();
  if (line < 0 || output_->currentItem() == nullptr || !output_->currentItem()->isSelected()) return;
  const QString text = output_->item(line)->text();
  if (view_ == nullptr) return;
  if (text.contains(QStringLiteral("error"))) {
    view_->ShowUsageEntry(line);
  } else if (text.contains(QStringLiteral("位置:"))) {
    // A line past the map's end was written but cannot be followed.
    if (line < kUsageLineMapSize) view_->ShowUsageEntry(UsageLineMap[size_t(line)]);
  }
}

// ---------------------------------------------------------------------------------------
// The outline and its fills

QTreeWidgetItem* CMainFrame::AddTreeItem(QTreeWidgetItem* parent, const std::string& utf8, int image) {
  // The item starts without an owner; attaching it below hands it to the parent item or to the
  // tree.
  auto* item = new QTreeWidgetItem();
  item->setText(0, ui::ToQString(utf8));
  item->setIcon(0, treeImages_[size_t(image)]);
  item->setData(0, kImageRole, image);
  if (parent != nullptr) parent->addChild(item);
  else tree_->addTopLevelItem(item);
  return item;
}

// Appends the outline to whatever the tree already holds, so a rebuild needs ClearProjectTree
// first.
void CMainFrame::BuildProjectTree() {
  if (tree_ == nullptr) return;
  // The images are made on the first build and reused by later ones.
  if (!treeBuilt_) treeImages_ = MakeTreeImages();
  // Listed in the order of Node, with kLinks as 0, because row.node indexes this array directly.
  // The two must change together.
  QTreeWidgetItem** nodes[] = {&linkNode_, &screenNode_, &windowNode_, &historyNode_, &recipeNode_, &transferNode_};
  std::vector<QTreeWidgetItem*> made;
  for (const OutlineRow& row : kOutline) {
    // One item is added to made for each row, so its index equals the row number: 系统参数 finds its
    // parent 设置 as made[4].
    QTreeWidgetItem* item = AddTreeItem(row.parent < 0 ? nullptr : made[size_t(row.parent)], row.text, row.image);
    made.push_back(item);
    if (row.node != kNone) *nodes[row.node] = item;
  }
  ExpandProjectTree();
  treeBuilt_ = true;
}

void CMainFrame::ClearProjectTree() {
  if (tree_ == nullptr) return;
  // The former value is put back rather than false, so a guard set by a caller survives this call.
  const bool was = reselecting_;
  reselecting_ = true;  // the items go; nothing is to be selected meanwhile
  tree_->clear();
  reselecting_ = was;
  // The items are gone and the handles would dangle; as null they make the fills return early.
  linkNode_ = screenNode_ = windowNode_ = historyNode_ = recipeNode_ = transferNode_ = nullptr;
}

void CMainFrame::ExpandProjectTree() {
  if (tree_ == nullptr) return;
  // Only top-level items are opened, so the branches below the root keep the state they have.
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->topLevelItem(i)->setExpanded(true);
}

// Replaces the node's children with the sheets of one kind. The number shown is the sheet index,
// which both kinds share: if sheets 0 and 2 are screens and 1 is a window, 画面 lists 000: and 002:
// while 窗口 lists 001:.
void CMainFrame::FillPageNodes(QTreeWidgetItem* node, int32_t pageKind, int image, int cursor) {
  if (node == nullptr) return;
  // takeChildren detaches the items without deleting them, so they have to be deleted here.
  qDeleteAll(node->takeChildren());
  vx::VxDocument* document = Canvas();
  const project::ScreenTable& screens = project::Tables().screens;
  const int sheets = document != nullptr ? document->GetSheetCount() : 0;
  // A sheet past the screen table has no record and is listed under neither node.
  for (int i = 0; i < sheets && i < project::kScreenTableEntries; ++i) {
    if (screens[size_t(i)].pageKind != pageKind) continue;
    const vx::VxSheet* sheet = document->GetSheet(i);
    if (sheet == nullptr) continue;
    QTreeWidgetItem* item =
        AddTreeItem(node, Format("%03d:", i) + Utf16ToUtf8(sheet->Name()), image);
    // Once kinds are mixed, a child's position no longer equals its sheet index, so the index is
    // stored with the item.
    item->setData(0, kSheetRole, i);
    // A cursor that names a sheet of the other kind, or none at all, selects nothing.
    if (i == cursor) tree_->setCurrentItem(item);
  }
  if (view_ != nullptr) view_->EmptyHook();
}

void CMainFrame::FillScreenNodes() { FillPageNodes(screenNode_, 0, 8, pageCursor); }
void CMainFrame::FillWindowNodes() { FillPageNodes(windowNode_, 1, 7, windowCursor); }

// Puts a single child under 配方. The stored name is GBK and is converted to UTF-8 before it reaches
// the tree.
void CMainFrame::FillRecipeNode() {
  const project::ProjectTables& t = project::Tables();
  if (recipeNode_ == nullptr || t.system.recipesEnabled == 0) return;
  qDeleteAll(recipeNode_->takeChildren());
  AddTreeItem(recipeNode_, gbk::ToUtf8(t.recipes.recipeName), 4);
}

// Adds one child whatever nonzero value collectorCount has, as the tables are read for one
// collector name.
void CMainFrame::FillCollectorNode() {
  const project::ProjectTables& t = project::Tables();
  if (historyNode_ == nullptr || t.system.collectorCount == 0) return;
  qDeleteAll(historyNode_->takeChildren());
  AddTreeItem(historyNode_, gbk::ToUtf8(t.collector.collectorName), 11);
}

void CMainFrame::FillLinkNodes() {
  if (linkNode_ == nullptr) return;
  qDeleteAll(linkNode_->takeChildren());
  // The first fill also replaces the outline's COM1 and COM2 entries. OnProjectTreeDblClk converts
  // the link names in the same way, which is what lets its captions compare equal.
  for (const project::LinkSettings& link : project::Tables().links) AddTreeItem(linkNode_, gbk::ToUtf8(link.linkName), 2);
}

// Keeps the same two bounds as FillPageNodes, the document's sheets and the screen table's
// entries. Windows are left out, and no document gives 0.
int CMainFrame::CountScreens() {
  const vx::VxDocument* document = Canvas();
  if (document == nullptr) return 0;
  const project::ScreenTable& screens = project::Tables().screens;
  int count = 0;
  for (int i = 0; i < document->GetSheetCount() && i < project::kScreenTableEntries; ++i)
    if (screens[size_t(i)].pageKind == 0) ++count;
  return count;
}

// ---------------------------------------------------------------------------------------
// The tree's notifications

QTreeWidgetItem* CMainFrame::SelectedTreeItem() const {
  if (tree_ == nullptr) return nullptr;
  const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
  // Single selection mode means the list holds at most one item.
  return selected.isEmpty() ? nullptr : selected.front();
}

// Opens a page on a single click only if a page was already selected. With 000: selected, a click
// on 002: opens it; coming from 设置, the same click only selects it and a double-click is needed.
void CMainFrame::OnProjectTreeClick(QTreeWidgetItem* selectedBefore, const QPoint& at) {
  if (frameState != kFrameProjectOpen) return;
  QTreeWidgetItem* hit = tree_->itemAt(at);
  if (hit == nullptr) return;
  const QString parent = ParentText(selectedBefore);
  if (parent != kScreensText && parent != kWindowsText) return;
  // Opening a page lays the page borders out again, the editor's own tidying and not the
  // user's change: a project the click found unmodified stays so.
  const bool modified = view_ != nullptr && view_->IsProjectModified();
  tree_->setCurrentItem(hit);
  RunCommand(parent == kScreensText ? kCmdOpenScreen : kCmdOpenWindow);
  if (view_ != nullptr && !modified) view_->SetModified(false);
}

// Moves the selection to the item under the mouse when the current item changes to a different
// one. With the mouse over no item, the change stands.
void CMainFrame::OnProjectTreeSelChanged() {
  if (reselecting_ || tree_ == nullptr) return;
  const QPoint global = cursorPos ? cursorPos() : QCursor::pos();
  QTreeWidgetItem* under = tree_->itemAt(tree_->viewport()->mapFromGlobal(global));
  if (under == nullptr || under == SelectedTreeItem()) return;
  // setCurrentItem raises the same signal again, and the flag makes that inner call return at
  // once.
  reselecting_ = true;
  tree_->setCurrentItem(under);
  reselecting_ = false;
}

void CMainFrame::OnProjectTreeDblClk() {
  QTreeWidgetItem* item = SelectedTreeItem();
  // The root has no parent and is refused here, so a double-click on it does nothing.
  if (frameState != kFrameProjectOpen || item == nullptr || item->parent() == nullptr) return;
  const QString text = ItemText(item);
  const QString parent = ParentText(item);
  const auto& links = project::Tables().links;
  // The first matching row acts.
  if (parent == QStringLiteral("连接") && text == ui::ToQString(gbk::ToUtf8(links[0].linkName))) {
    RunCommand(kCmdLink1);
  } else if (parent == QStringLiteral("连接") && text == ui::ToQString(gbk::ToUtf8(links[1].linkName))) {
    RunCommand(kCmdLink2);
  } else if (parent == QStringLiteral("设置")) {
    // Command 0 marks the entry that opens its dialog through a hook instead of running a command.
    static const std::pair<const char*, int> kSettings[] = {
        {"系统参数", kCmdSystemParameters}, {"人机状态", kCmdPanelStatus}, {"PLC控制", kCmdPlcControl},
        {"时钟设置", kCmdClock}, {"文件保护", 0}};
    for (const auto& [caption, command] : kSettings) {
      if (text != ui::ToQString(caption)) continue;
      if (command != 0) RunCommand(command);
      else if (dialogs.protectFileDialog) dialogs.protectFileDialog();
      return;
    }
  } else if (parent == kScreensText) {
    RunCommand(kCmdOpenScreen);
  } else if (parent == kWindowsText) {
    RunCommand(kCmdOpenWindow);
  } else if (parent == QStringLiteral("报警区") && text == QStringLiteral("数位报警区")) {
    if (dialogs.digitalAlarmDialog) dialogs.digitalAlarmDialog();
  } else if (parent == QStringLiteral("报警区") && text == QStringLiteral("类比报警区")) {
    if (dialogs.analogAlarmDialog) dialogs.analogAlarmDialog();
  } else if (parent == QStringLiteral("配方")) {
    RunCommand(kCmdRecipeProperties);
  } else if (parent == QStringLiteral("历史数据")) {
    RunCommand(kCmdCollectorProperties);
  } else if (text == QStringLiteral("资料传输")) {
    // This item hangs directly under the root, so its own text identifies it. It is tested last,
    // so a recipe with the same name still opens the recipe.
    if (dialogs.dataTransferList) dialogs.dataTransferList();
  }
}

// Waits for the menu and runs the chosen command. A result of 0 runs nothing, so no entry may use
// 0 as its command.
void CMainFrame::ShowContextMenu(const std::vector<std::pair<int, const char*>>& items) {
  if (frameState != kFrameProjectOpen) return;
  std::vector<ui::PopupMenuItem> menu;
  for (const auto& [command, text] : items) menu.push_back({command, text});
  const QPoint at = cursorPos ? cursorPos() : QCursor::pos();
  if (const int chosen = ui::TrackPopupMenu(this, at, menu); chosen != 0) RunCommand(chosen);
}

void CMainFrame::OnProjectTreeRClick(const QPoint& at) {
  if (frameState != kFrameProjectOpen) {
    ShowShellMessage("请先打开或新建一个工程文件！", mb::kOk | mb::kIconExclamation);
    return;
  }
  tree_->setFocus();
  QTreeWidgetItem* hit = tree_->itemAt(at);
  if (hit != nullptr) {
    tree_->setCurrentItem(hit);
  } else {
    // A right click on empty space drops the selection, and the check on the selected item below
    // then ends without a menu.
    tree_->clearSelection();
    tree_->setCurrentItem(nullptr);
  }
  QTreeWidgetItem* item = SelectedTreeItem();
  if (item == nullptr || item->parent() == nullptr) return;
  // The texts are copied before any menu runs, since a chosen command may delete the item; the
  // later tests then compare strings and do not touch it.
  const QString text = ItemText(item);
  const QString parent = ParentText(item);
  const project::SystemSettings& system = project::Tables().system;
  if (text == kScreensText) ShowContextMenu({{kCmdAddScreen, "添加画面"}});
  if (parent == kScreensText)
    ShowContextMenu({{kCmdOpenScreen, "打开(&O)"}, {kCmdDeleteScreen, "删除(&D)"},
                     {kCmdScreenProperties, "属性(&P)"}, {kCmdCopyScreen, "复制(&C)"}});
  if (text == kWindowsText) ShowContextMenu({{kCmdAddWindow, "添加窗口"}});
  if (parent == kWindowsText)
    ShowContextMenu({{kCmdOpenWindow, "打开(&O)"}, {kCmdDeleteWindow, "删除(&D)"},
                     {kCmdWindowProperties, "属性(&P)"}, {kCmdCopyWindow, "复制(&C)"}});
  if (text == QStringLiteral("历史数据")) {
    // Adding is offered only while there is no collector; otherwise the user is told to delete the
    // existing one first. Recipes follow the same rule below.
    if (system.collectorCount == 0) ShowContextMenu({{kCmdAddCollector, "添加历史数据收集器(&N)"}});
    else ShowShellMessage("已经存在一个历史数据收集器，请删除历史数据收集器后再新建!", mb::kOk | mb::kIconExclamation);
  }
  if (parent == QStringLiteral("历史数据"))
    ShowContextMenu({{kCmdCollectorProperties, "打开(&O)"}, {kCmdDeleteCollector, "删除(&D)"}});
  if (text == QStringLiteral("配方")) {
    if (system.recipesEnabled == 0) ShowContextMenu({{kCmdAddRecipe, "添加配方(&N)"}});
    else ShowShellMessage("已经存在一个配方，请删除配方后再新建!", mb::kOk | mb::kIconExclamation);
  }
  if (parent == QStringLiteral("配方"))
    ShowContextMenu({{kCmdRecipeProperties, "打开(&O)"}, {kCmdDeleteRecipe, "删除(&D)"}});
}

// ---------------------------------------------------------------------------------------
// Pane toggles

void CMainFrame::AddProjectTreeCommands() {
  // The pane number is copied into the returned handler, which outlives this method. The handler
  // reads the pane's state when it runs, not when it is made.
  auto toggle = [this](int pane) {
    return [this, pane] { ShowPane(pane, !IsPaneShown(pane)); };
  };
  // No separate flag is kept for the check mark; each update asks IsPaneShown.
  auto shown = [this](int pane) {
    return [this, pane](ui::CommandState& state) { state.checked = IsPaneShown(pane); };
  };
  Commands().Add(
      {.id = kCmdToggleOutput, .handler = toggle(kPaneOutput), .update = shown(kPaneOutput), .checkable = true});
  Commands().Add({.id = kCmdToggleProjectTree,
                  .handler = toggle(kPaneProjectTree),
                  .update = shown(kPaneProjectTree),
                  .checkable = true});
}

}  // namespace kv
