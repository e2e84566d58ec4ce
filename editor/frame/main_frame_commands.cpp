// The main frame's project commands: the settings sheets of the settings menu and the
// project tree, adding, opening and deleting screens and windows, the project's recipe and
// history collector, the page operations on the canvas and the driver-file copy.
// The project tables before Qt, whose "slots" keyword would take their member's name.
#include "project/tables.h"
#include "project/screen_refs.h"

#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "common/format.h"
#include "common/gbk.h"
#include "editor/frame/main_frame.h"
#include "editor/frame/page_operations.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "platform/program_dir.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/shell_open.h"

namespace kv {

namespace {

// The text of the selected tree item (UTF-8) and its sheet name: the text without its
// "%03d:" index.
std::string SelectedText(const CMainFrame& frame) {
  // Without a selected item the text is empty, so callers need no null check of their own.
  const QTreeWidgetItem* item = frame.SelectedTreeItem();
  return item != nullptr ? item->text(0).toStdString() : std::string();
}
std::string SelectedPageName(const CMainFrame& frame) {
  const std::string text = SelectedText(frame);
  // The prefix is three digits and a colon, so "003:Main" gives "Main". A text of four bytes or
  // fewer, the empty one included, gives an empty name.
  return text.size() > 4 ? text.substr(4) : std::string();
}

// The add commands refuse a page past the model's limit: a new screen that of the view's
// new-screen command, a new window the copy's.
bool RoomForOnePage(const CMainFrame& frame, int (*limitOf)(uint32_t panelModel)) {
  // Without a view or a document there is nothing to count, and the command goes on.
  const vx::VxDocument* document = frame.View() != nullptr ? frame.View()->CanvasDocument() : nullptr;
  // Screens and windows count together, since both are sheets of the document. The test is strict
  // because one more page must still fit: with a limit of 10, 9 sheets pass and 10 are refused
  // with the message.
  if (document == nullptr || document->GetSheetCount() < limitOf(uint32_t(project::Tables().system.panelModel)))
    return true;
  ShowShellMessage("当前页面或窗口已达最大数!", mb::kOk | mb::kIconExclamation);
  return false;
}

// The starting address of a new recipe and a new collector: link 1, number "0", the other fields
// as StoredAddress sets them by default.
project::StoredAddress NewAddress() {
  project::StoredAddress a;
  a.link = 1;
  a.number = "0";
  return a;
}

}  // namespace

// A non-null result means that view_ is set too. ActivateCurrentPage and OpenWindowPage rely on
// this when they call the view without another check.
vx::VxDocument* CMainFrame::Canvas() const { return view_ != nullptr ? view_->CanvasDocument() : nullptr; }

// ---------------------------------------------------------------------------------------
// The command table

void CMainFrame::AddProjectCommands() {
  auto open = ProjectOpenRule();
  // Makes the handler of one link command. The cursor is stored before the sheet runs, and it
  // stays stored when no runner is set.
  auto link = [this](int cursor) {
    return [this, cursor] {
      linkCursor = cursor;
      if (dialogs.linkSheet) dialogs.linkSheet(cursor);
    };
  };
  // The settings menu; the sheets without a runner here are bound by their pages.
  Commands().Add({.id = kCmdLink1, .handler = link(0), .update = open});
  Commands().Add({.id = kCmdLink2, .handler = link(1), .update = open});
  Commands().Add({.id = kCmdSystemParameters, .update = open});
  Commands().Add({.id = kCmdCompileOptions, .update = open});
  Commands().Add({.id = kCmdPanelStatus, .update = open});
  Commands().Add({.id = kCmdPlcControl, .update = open});
  Commands().Add({.id = kCmdClock, .update = open});
  // The one command here without the open-project rule: the copy uses the program's own folder and
  // no project data.
  Commands().Add({.id = kCmdCopyDriverFiles, .handler = [this] { OnCopyDriverFiles(); }});
  // The project tree's context menus.
  const std::pair<int, void (CMainFrame::*)()> tree[] = {
      {kCmdAddScreen, &CMainFrame::OnAddScreen},           {kCmdScreenProperties, &CMainFrame::OnScreenProperties},
      {kCmdOpenScreen, &CMainFrame::OpenScreenPage},       {kCmdDeleteScreen, &CMainFrame::OnDeleteScreen},
      {kCmdCopyScreen, &CMainFrame::OnCopyScreen},         {kCmdAddWindow, &CMainFrame::OnAddWindow},
      {kCmdWindowProperties, &CMainFrame::OnWindowProperties}, {kCmdOpenWindow, &CMainFrame::OpenWindowPage},
      {kCmdDeleteWindow, &CMainFrame::OnDeleteWindow},     {kCmdCopyWindow, &CMainFrame::OnCopyWindow},
      {kCmdRecipeProperties, &CMainFrame::OnRecipeProperties}, {kCmdDeleteRecipe, &CMainFrame::OnDeleteRecipe},
      {kCmdAddRecipe, &CMainFrame::OnAddRecipe},           {kCmdAddCollector, &CMainFrame::OnAddCollector},
      {kCmdCollectorProperties, &CMainFrame::OnCollectorProperties},
      {kCmdDeleteCollector, &CMainFrame::OnDeleteCollector},
  };
  // Each handler holds its own copy of the member pointer, because the array ends with this
  // function while the handlers stay in the table.
  for (const auto& [id, member] : tree)
    Commands().Add({.id = id, .handler = [this, member = member] { (this->*member)(); }, .update = open});
  // The end of the worker started by OnCopyDriverFiles. The message text is the target folder,
  // which is opened after a success and named in the message box after a failure.
  Messages().On(kMsgDriverCopyDone, [](const ui::Message& m) {
    if (m.wParam == 1) {
      ShowShellMessage("拷贝完成！", mb::kOk | mb::kIconExclamation);
      ui::ShellOpen(m.text);
    } else {
      ShowShellMessage("拷贝驱动文件失败：\r\n" + m.text, mb::kOk | mb::kIconExclamation);
    }
    return std::intptr_t{0};
  });
}

// ---------------------------------------------------------------------------------------
// Page operations on the canvas

void CMainFrame::LayoutPageBorders() {
  // The kv:: prefix is needed here and in the next three methods: without it the name would find
  // the member itself, not the page operation.
  if (vx::VxDocument* document = Canvas()) kv::LayoutPageBorders(*document, project::Tables().screens);
}
void CMainFrame::DeleteHelperUnits() {
  if (vx::VxDocument* document = Canvas()) kv::DeleteHelperUnits(*document);
}
void CMainFrame::RestorePagesForEditing() {
  if (vx::VxDocument* document = Canvas()) kv::RestorePagesForEditing(*document);
}
void CMainFrame::DeleteHistoryParts() {
  if (vx::VxDocument* document = Canvas()) kv::DeleteHistoryParts(*document);
}
int CMainFrame::FindSelectedPageIndex() const {
  const vx::VxDocument* document = Canvas();
  // The lookup gets the whole item text with its index, where the other commands look a page up by
  // its name alone.
  return document != nullptr && SelectedTreeItem() != nullptr ? FindPageIndex(*document, SelectedText(*this)) : -1;
}

void CMainFrame::ActivateCurrentPage(bool notify) {
  vx::VxDocument* document = Canvas();
  // The page may have gone since currentPage was stored, so it is checked against the sheets there
  // are now.
  if (document != nullptr && currentPage >= 0 && currentPage < document->GetSheetCount()) {
    // The screen table has a fixed size; a sheet past its end is still activated, but keeps the
    // canvas's present colour.
    if (currentPage < project::kScreenTableEntries)
      view_->SetCanvasBackColor(project::Tables().screens[size_t(currentPage)].backColor);
    document->SetActiveSheetIndex(currentPage);
    if (notify) Messages().Post(kMsgReloadDesign, 1);
  }
  // Runs even when no page could be shown; otherwise the compile buffers would stay and the view's
  // drawing would remain held back.
  kv::ClearBufferList();
  if (view_ != nullptr) view_->ResumeRedraw();
}

// Expects the sheet to be deleted already, so the sheet count is one less than the records in use.
// With five sheets and sheet 2 deleted the count is 4, and j runs from 3 to 4: record 3 moves to 2
// and record 4 to 3. That is why the loop includes j == sheets.
void CMainFrame::RemoveScreenTableEntry(int deleted) {
  const vx::VxDocument* document = Canvas();
  const int sheets = document != nullptr ? document->GetSheetCount() : 0;
  project::ScreenTable& screens = project::Tables().screens;
  for (int j = std::max(deleted, 0) + 1; j <= sheets && j < project::kScreenTableEntries; ++j)
    screens[size_t(j - 1)] = screens[size_t(j)];
}

// The canvas shows page p's background: its colour, pattern or picture, or with
// `plainColour` always its colour.
void CMainFrame::ShowPageBackground(int page, bool plainColour) {
  if (view_ == nullptr || page < 0 || page >= project::kScreenTableEntries) return;
  const project::ScreenTableEntry& e = project::Tables().screens[size_t(page)];
  // With `plainColour` the page's own kind is ignored and the first case runs.
  switch (plainColour ? 0 : e.backgroundKind) {
    case 0:
      // Pattern and picture are reset along with the colour, or those of the page shown before
      // would stay on the canvas.
      view_->SetCanvasBackColor(e.backColor);
      view_->SetCanvasPattern(1);
      view_->SetCanvasPicture(" ");
      break;
    case 1:
      view_->SetCanvasPattern(e.pattern);
      // A pattern has its own pair of colours; the page's backColor is not used in this case.
      view_->SetCanvasBackColor(e.patternBackColor);
      view_->SetCanvasFrontColor(e.patternFrontColor);
      view_->SetCanvasPicture(" ");
      break;
    case 2:
      view_->SetCanvasPicture(e.pictureName);
      // Picture mode 1 goes with pattern 254, every other mode with pattern 1.
      view_->SetCanvasPattern(e.pictureMode == 1 ? 254 : 1);
      if (e.pictureOff == 1) view_->SetCanvasPicture("");
      break;
    // An unknown kind leaves the canvas as it is.
    default: break;
  }
}

// ---------------------------------------------------------------------------------------
// Screens and windows

void CMainFrame::OnAddScreen() {
  if (!RoomForOnePage(*this, MaxPagesByModel)) return;
  // Screens are added and edited by the same dialog, which is told the difference through this
  // global: 0 adds, 1 edits. It must be set before the runner is called.
  g_screenDialogRequest.mode = 0;
  if (dialogs.screenDialog) dialogs.screenDialog();
  if (view_ != nullptr) view_->EmptyHook();
  UpdateTitle();
}

void CMainFrame::OnScreenProperties() {
  g_screenDialogRequest.mode = 1;
  // When no page matches the selection, pageCursor keeps its former value; OnWindowProperties
  // falls back to 0 instead.
  if (const int page = FindSelectedPageIndex(); page >= 0) pageCursor = page;
  if (dialogs.screenDialog) dialogs.screenDialog();
}

void CMainFrame::OpenScreenPage() {
  if (const vx::VxDocument* document = Canvas()) {
    // With several sheets of one name the last is opened; the view's timer switches.
    if (const int page = FindPageNamed(*document, SelectedPageName(*this), true); page >= 0) {
      // Only a request is left here; the sheet does not change in this call, unlike in
      // OpenWindowPage, which activates it directly.
      pageRequestIndex = page;
      pageRequest = 1;
    }
    LayoutPageBorders();
  }
  if (view_ != nullptr) view_->EmptyHook();
}

void CMainFrame::OpenWindowPage() {
  if (vx::VxDocument* document = Canvas()) {
    LayoutPageBorders();
    if (const int page = FindPageNamed(*document, SelectedPageName(*this)); page >= 0) {
      // A window opens at once and always on its plain colour.
      if (page < project::kScreenTableEntries) view_->SetCanvasBackColor(project::Tables().screens[size_t(page)].backColor);
      document->SetActiveSheetIndex(page);
      view_->SetCanvasPattern(1);
      view_->SetCanvasPicture(" ");
      view_->RepaintCanvas();
    }
  }
  if (view_ != nullptr) view_->EmptyHook();
}

void CMainFrame::DeletePage(bool window) {
  vx::VxDocument* document = Canvas();
  if (document == nullptr) return;
  // A window may go as long as any other sheet remains, a screen only while another screen does.
  // With one screen and three windows each window can be deleted, but the screen cannot.
  if (window ? document->GetSheetCount() <= 1 : CountScreens() <= 1) {
    ShowShellMessage(window ? "最后一个页面或窗口不能删除!" : "最后一个页面不能删除!", mb::kOk | mb::kIconExclamation);
    return;
  }
  const char* question = window ? "确认删除所选页面或窗口?" : "确认删除所选页面?";
  if (ShowShellMessage(question, mb::kOkCancel | mb::kIconQuestion) == DialogButton::Ok) {
    // Taken before the deletion, which shifts the sheet indexes; -1 when no sheet is active.
    const int active = document->ActiveSheet() != nullptr ? document->IndexOfSheet(document->ActiveSheet()) : -1;
    const int page = FindPageNamed(*document, SelectedPageName(*this));
    if (page >= 0) {
      QTreeWidgetItem* item = SelectedTreeItem();
      // If the shown page is the one to go, the canvas takes a neighbour's background first: page
      // 3 gives way to page 2, page 0 to page 1. The numbers are still the old ones, so this must
      // come before the sheet and its table record are removed.
      if (active == page) ShowPageBackground(page == 0 ? 1 : page - 1, window);
      // 0 means the sheet was deleted. Only then do the tree item, the screen table, the stored
      // screen numbers and the parts follow; otherwise they would no longer match the sheets.
      if (document->DeleteSheetAt(page) == 0) {
        delete item;
        // Must follow DeleteSheetAt, because it reads the reduced sheet count.
        RemoveScreenTableEntry(page);
        project::RenumberScreenRefsAfterDelete(project::Tables(), page);
        if (view_ != nullptr) view_->OnScreenDeleted(page);
      }
    }
  }
  // Reached after Cancel as well. After a deletion the later pages have moved down by one, so the
  // indexes in both lists need renewing.
  FillScreenNodes();
  FillWindowNodes();
  if (view_ != nullptr) view_->EmptyHook();
}

void CMainFrame::OnDeleteScreen() { DeletePage(false); }
void CMainFrame::OnDeleteWindow() { DeletePage(true); }

void CMainFrame::OnAddWindow() {
  if (!RoomForOnePage(*this, GetModelItemLimit)) return;
  windowDialogMode = 0;
  if (dialogs.windowDialog) dialogs.windowDialog();
  if (windowNode_ != nullptr) windowNode_->setExpanded(true);
  UpdateTitle();
}

void CMainFrame::OnWindowProperties() {
  windowDialogMode = 1;
  // A selection that names no page leaves the dialog on sheet 0.
  windowCursor = 0;
  if (const vx::VxDocument* document = Canvas())
    if (const int page = FindPageNamed(*document, SelectedPageName(*this)); page >= 0) windowCursor = page;
  if (dialogs.windowDialog) dialogs.windowDialog();
  if (view_ != nullptr) view_->EmptyHook();
}

void CMainFrame::OnCopyScreen() {
  // One dialog copies both kinds of page; 0 stands for screens, 1 for windows, and it must be set
  // before the runner is called.
  g_copyPageKind = 0;
  if (dialogs.copyDialog) dialogs.copyDialog();
  UpdateTitle();
}

void CMainFrame::OnCopyWindow() {
  g_copyPageKind = 1;
  if (dialogs.copyDialog) dialogs.copyDialog();
  UpdateTitle();
}

// ---------------------------------------------------------------------------------------
// Recipe and history collector

void CMainFrame::OnAddRecipe() {
  // The tree only mirrors the project: without the node the recipe is still set up in the tables
  // below.
  if (recipeNode_ != nullptr) {
    AddTreeItem(recipeNode_, "配方0", 4);
    recipeNode_->setExpanded(true);
  }
  project::ProjectTables& t = project::Tables();
  project::RecipeTable& r = t.recipes;
  // The project tables hold GBK text, while the tree item above takes UTF-8.
  r.recipeName = gbk::FromUtf8("配方0");
  r.recipeDescription.clear();
  r.itemCount = 4;
  r.recipeCount = 1;
  r.dataType = 0;
  r.writeToPlc = 0;
  r.readFromPlc = 0;
  r.readSameAsWrite = 1;
  r.writeAddress = r.readAddress = NewAddress();
  r.recipeNames[0] = "RECIPE1";
  // Clears the first 1024 values, so that those of a recipe deleted earlier do not show up in the
  // new one.
  std::fill_n(r.recipeValues.begin(), 1024, uint16_t{0});
  t.system.recipesEnabled = 1;
  // A new recipe is a change of the project, as much as a new collector is.
  if (view_ != nullptr) view_->SetModified(true);
}

void CMainFrame::OnDeleteRecipe() {
  // Only the flag marks the recipe as gone; its data stays in the table until OnAddRecipe
  // overwrites it.
  project::Tables().system.recipesEnabled = 0;
  // takeChildren detaches the items and hands them to the caller, so they must be deleted here.
  if (recipeNode_ != nullptr) qDeleteAll(recipeNode_->takeChildren());
  if (view_ != nullptr) view_->SetModified(true);
}

void CMainFrame::OnRecipeProperties() {
  if (dialogs.partSheet) dialogs.partSheet(kKindRecipe);
}

void CMainFrame::OnAddCollector() {
  if (historyNode_ != nullptr) {
    AddTreeItem(historyNode_, "历史数据收集器0", 11);
    historyNode_->setExpanded(true);
  }
  project::ProjectTables& t = project::Tables();
  // Set to 1, not counted up: the tables have a single collector record, and adding again starts
  // it afresh.
  t.system.collectorCount = 1;
  project::HistoryCollector& c = t.collector;
  c.collectorName = gbk::FromUtf8("历史数据收集器0");
  c.sampleLength = 1;
  c.sampleTotal = 1;
  c.samplingMode = 0;
  c.intervalSeconds = 1;
  c.hourMinutes = 1;
  c.stopWhenFull = 0;
  c.notifyWhenFull = 0;
  c.fullLimitPercent = 90;
  c.readAddress = c.triggerBit = c.notifyBit = NewAddress();
  for (project::HistoryChannel& channel : c.channels) {
    // The channel is emptied first, so nothing of a former collector remains besides the digits
    // set next.
    channel = {};
    channel.totalDigits = 4;
  }
  if (view_ != nullptr) view_->SetModified(true);
}

void CMainFrame::OnDeleteCollector() {
  // Any answer but Yes leaves parts, tables and tree untouched.
  if (Dialogs().MessageBox("如果删除收集器，将同时删除所有历史数据按钮，是否继续？", "提示",
                           mb::kYesNo | mb::kIconInformation) != DialogButton::Yes)
    return;
  // The history parts on the canvas go together with the collector, as the question announced. As
  // with the recipe, the collector's settings stay in its record and only the count is cleared.
  DeleteHistoryParts();
  project::Tables().system.collectorCount = 0;
  if (historyNode_ != nullptr) qDeleteAll(historyNode_->takeChildren());
  if (view_ != nullptr) view_->SetModified(true);
}

void CMainFrame::OnCollectorProperties() {
  if (dialogs.partSheet) dialogs.partSheet(kKindCollector);
}

// ---------------------------------------------------------------------------------------
// The driver files

void CMainFrame::OnCopyDriverFiles() {
  // The folder is asked for here; only the copy runs on the worker, which reports its end
  // by a posted message.
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::Folder;
  request.title = "请选择文件夹：";
  const FileDialogResult chosen = Dialogs().FileDialog(request);
  // A cancelled dialog ends the command without a message.
  if (!chosen.accepted || chosen.path().empty()) return;
  const std::string source = kv::ProgramPath("USB");
  // The files go into a subfolder of the chosen one: choosing D:/Tools gives D:/Tools/USB.
  const std::string target = (std::filesystem::path(chosen.path()) / "USB").string();
  // The thread is detached and may outlast this call, so it captures copies of the paths and a
  // poster, not the frame. Message boxes are left to the handler of the posted message.
  std::thread([poster = Messages().Poster(), source, target] {
    // CopyDirectory reports success as 1; any other result is posted as 0 and shown as a failure.
    const bool copied = CopyDirectory(source, target) == 1;
    poster.Post(kMsgDriverCopyDone, copied ? 1 : 0, 0, target);
  }).detach();
}

}  // namespace kv
