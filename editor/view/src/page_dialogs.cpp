// The screen, window and copy dialogs.
#include "view/page_dialogs.h"

#include <QLineEdit>

#include "common/gbk.h"
#include "editor/shell/editing_tables.h"
#include "editor/shell/number_checks.h"
#include "editor/shell/shell_message.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/ui/spin_button.h"
#include "project/page_names.h"
#include "project/tables.h"
#include "view/sm_view.h"

namespace kv {

namespace {

using project::Tables;
using ui::ControlKind;
using ui::kIdCancel;
using ui::kIdOk;
using ui::kIdStatic;
namespace cs = ui::cs;

// One refusal text for two kinds of input: a number edit that TakeNumber rejects, and a window
// title that cannot be stored.
constexpr const char* kBadInput = "输入有误!";

// The caption given here is replaced in OnInitDialog, which sets one text for a new screen and
// another for the properties of an existing one.
ui::DialogTemplate ScreenTemplate() {
  return {kDlgScreen, "添加新画面", 200, 110,
          {
              {ControlKind::Static, kIdStatic, {10, 12, 50, 10}, "画面名称："},
              {ControlKind::Edit, kIdPageName, {62, 10, 128, 13}, ""},
              {ControlKind::GroupBox, kIdStatic, {8, 32, 184, 50}, "背景"},
              {ControlKind::Radio, kIdScreenSolid, {18, 46, 60, 10}, "单色", cs::kGroup},
              {ControlKind::Static, 1036, {18, 64, 44, 10}, "背景色："},
              {ControlKind::ColorPicker, kIdScreenBackColor, {64, 61, 50, 15}, ""},
              {ControlKind::Button, kIdOk, {84, 90, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {140, 90, 50, 14}, "取消"},
          }};
}

// The spins of the four number edits are not in the template; OnInitDialog adds them. Each edit
// ends where its spin begins: the width edit starts at 42 and is 60 wide, so its spin stands at
// 102. Move both together.
ui::DialogTemplate WindowTemplate() {
  return {kDlgWindow, "添加窗口", 240, 176,
          {
              {ControlKind::Static, kIdStatic, {10, 12, 50, 10}, "画面名称："},
              {ControlKind::Edit, kIdPageName, {62, 10, 168, 13}, ""},
              {ControlKind::Static, kIdStatic, {10, 32, 30, 10}, "宽度："},
              {ControlKind::Edit, kIdWindowWidth, {42, 30, 60, 13}, ""},
              {ControlKind::Static, kIdStatic, {120, 32, 30, 10}, "高度："},
              {ControlKind::Edit, kIdWindowHeight, {152, 30, 60, 13}, ""},
              {ControlKind::Radio, kIdWindowCentred, {10, 54, 70, 10}, "显示于正中", cs::kGroup},
              {ControlKind::Radio, kIdWindowAtPosition, {10, 70, 50, 10}, "显示于"},
              {ControlKind::Static, kIdWindowXLabel, {62, 70, 14, 10}, "X："},
              {ControlKind::Edit, kIdWindowX, {78, 68, 50, 13}, ""},
              {ControlKind::Static, kIdWindowYLabel, {142, 70, 14, 10}, "Y："},
              {ControlKind::Edit, kIdWindowY, {158, 68, 50, 13}, ""},
              {ControlKind::CheckBox, kIdWindowTitleBar, {10, 92, 60, 10}, "标题列"},
              {ControlKind::CheckBox, kIdWindowCloseButton, {90, 92, 60, 10}, "关闭按钮"},
              {ControlKind::Static, kIdWindowTitleLabel, {10, 112, 50, 10}, "标题名称："},
              {ControlKind::Edit, kIdWindowTitle, {62, 110, 168, 13}, ""},
              {ControlKind::Static, 1027, {10, 134, 50, 10}, "背景色："},
              {ControlKind::ColorPicker, kIdWindowBackColor, {62, 131, 50, 15}, ""},
              {ControlKind::Button, kIdOk, {124, 156, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {180, 156, 50, 14}, "取消"},
          }};
}

// The label has an id of its own because OnInitDialog rewrites it, with the caption, for a screen
// or a window.
ui::DialogTemplate CopyTemplate() {
  return {kDlgCopyPage, "复制当前画面", 200, 58,
          {
              {ControlKind::Static, kIdCopyLabel, {10, 12, 50, 10}, "页面名称:"},
              {ControlKind::Edit, kIdPageName, {62, 10, 128, 13}, ""},
              {ControlKind::Button, kIdOk, {84, 36, 50, 14}, "确定", cs::kDefault},
              {ControlKind::Button, kIdCancel, {140, 36, 50, 14}, "取消"},
          }};
}

// With the whole name selected, typing replaces it. Where OnInitDialog has called this it returns
// false; the property modes, which leave the focus alone, return true.
void SelectName(ui::Dialog& dialog) {
  dialog.FocusItem(kIdPageName);
  if (auto* edit = dialog.ItemAs<QLineEdit>(kIdPageName)) edit->selectAll();
}

// Without a document the list is empty, so no name counts as taken. The index that OnOK passes to
// PageNameTaken is a sheet index, so the list has to keep the order of the sheets.
std::vector<std::string> PageNames(CSmView& view) {
  const vx::VxDocument* document = view.CanvasDocument();
  return document != nullptr ? project::SheetNames(*document) : std::vector<std::string>{};
}

// Renames a sheet; the rules have compared the name with the other sheets already.
void RenameSheet(vx::VxSheet& sheet, const std::string& name) {
  // Dialog texts are UTF-8 and sheet names UTF-16, so the name is converted before the comparison.
  // An unchanged name causes no SetName call.
  const std::u16string wide = Utf8ToUtf16(name);
  if (sheet.Name() != wide) sheet.SetName(wide);
}

// The canvas's look for a solid-colour page.
void ShowSolidColour(vx::VxControl& canvas, int32_t color) {
  // None of these calls names a sheet, so callers make sure that the page they mean is the active
  // one: a new page has just been activated, an edited one is compared with ActiveSheet() first.
  canvas.SetBackColor(color);
  canvas.SetPattern(1);
  canvas.SetPicture(u" ");
}

// Keeps the low 24 bits, so 0xFF102030 becomes 0x102030. Table entries get their colour in this
// form, which lets the screen dialog compare it with the colour it showed.
int32_t PickedColor(const ui::Dialog& dialog, int id) { return int32_t(dialog.ItemColor(id) & 0xFFFFFF); }

// A page's sheet index is also its place in the screen table. Null covers both the -1 of a sheet
// that was not made and an index past the table, so callers need only one test.
project::ScreenTableEntry* EntryOf(int index) {
  return index >= 0 && index < project::kScreenTableEntries ? &Tables().screens[size_t(index)] : nullptr;
}

// Whether the project has room for one more page under the limit of the panel model;
// says why not. A new screen has the new-screen command's limit, a window and a copy the
// copy's.
using PageLimit = int (*)(uint32_t panelModel);
bool RoomForOnePage(vx::VxControl& canvas, PageLimit limitOf) {
  // SheetCount covers screens and windows together. The limit itself is reachable: with a limit of
  // 10, a project of 9 pages gets one more and a project of 10 is refused.
  if (canvas.SheetCount() < limitOf(uint32_t(Tables().system.panelModel))) return true;
  ShowShellMessage("当前页面或窗口已达最大数!", mb::kOk | mb::kIconExclamation);
  return false;
}

// A new sheet at the end named `name`, made the active one: its index, -1 when none was
// made (the page limit said so).
int AddNamedSheet(CSmView& view, const std::string& name, PageLimit limitOf) {
  vx::VxControl& canvas = view.Canvas();
  // Asked before AddSheet, so a refusal leaves the document as it was.
  if (!RoomForOnePage(canvas, limitOf)) return -1;
  vx::VxSheet* sheet = canvas.AddSheet();
  if (sheet == nullptr) return -1;
  RenameSheet(*sheet, name);
  // The new sheet has to be active before the callers go on, since they set colour, zoom and
  // border without naming a sheet.
  canvas.SetActiveSheet(sheet);
  return canvas.FindSheet(sheet);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// 351

AddScreenDialog::AddScreenDialog(CSmView& view) : Dialog(ScreenTemplate(), &view), view_(view) {}

bool AddScreenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // Kept in the dialog so that OnOK acts in the same mode in which the fields were filled.
  mode_ = g_screenDialogRequest.mode;
  CMainFrame& frame = view_.Frame();
  CheckItem(kIdScreenSolid, 1);
  if (mode_ == 0) {
    SetCaption("新建画面");
    SetItemColor(kIdScreenBackColor, kv::draw::Color(project::kNewScreenColor));
    SetItemText(kIdPageName, project::MakeUniqueName(PageNames(view_), "画面"));
    SelectName(*this);
    return false;
  }
  SetCaption("画面属性");
  // Mode 2 edits the page on the canvas, so the cursor moves there first. Other property modes use
  // the cursor as they find it. OnOK reads the cursor again to find the page.
  if (mode_ == 2) frame.pageCursor = view_.Canvas().ActiveSheetIndex();
  // The colour shown at the start is remembered; OnOK compares the picked one with it to tell
  // whether the user chose another.
  if (const project::ScreenTableEntry* entry = EntryOf(frame.pageCursor)) shownColor_ = entry->backColor;
  SetItemColor(kIdScreenBackColor, kv::draw::Color(shownColor_));
  SetItemText(kIdPageName, gbk::ToUtf8(view_.GetScreenName(frame.pageCursor)));
  return true;
}

// Every check on the name comes before the first change, so a refusal keeps the dialog open with
// the project untouched.
void AddScreenDialog::OnOK() {
  const std::string name = ItemText(kIdPageName);
  if (const std::string refusal = project::PageNameRefusal(name); !refusal.empty()) {
    Refuse(kIdPageName, refusal);
    return;
  }
  CMainFrame& frame = view_.Frame();
  // The edited page's own index lets it keep its name; -1 stands for no page, so a new name is
  // compared with them all.
  const int edited = mode_ == 0 ? -1 : frame.pageCursor;
  if (project::PageNameTaken(PageNames(view_), name, edited)) {
    Refuse(kIdPageName, mode_ == 0 ? "画面名称不能相同!" : "画面名称已经存在，请另取名字!");
    return;
  }
  vx::VxControl& canvas = view_.Canvas();
  const project::SystemSettings& system = Tables().system;
  const int32_t color = PickedColor(*this, kIdScreenBackColor);
  if (mode_ == 0) {
    const int index = AddNamedSheet(view_, name, MaxPagesByModel);
    project::ScreenTableEntry* entry = EntryOf(index);
    // No entry means no page to fill in, as when the page limit refused it; the dialog stays open.
    if (entry == nullptr) return;
    ShowSolidColour(canvas, color);
    *entry = project::NewScreenEntry(system);
    // Set after the whole entry has been replaced, otherwise the defaults would overwrite the
    // picked colour.
    entry->backColor = color;
    frame.pageCursor = index;
    frame.FillScreenNodes();
    canvas.SetZoom(1.0);
    view_.AddScreenBorder(system.screenWidth, system.screenHeight);
  } else {
    vx::VxSheet* sheet = nullptr;
    project::ScreenTableEntry* entry = EntryOf(frame.pageCursor);
    // Sheet and table entry must both exist before either is changed, so that name and entry stay
    // in step.
    if (canvas.Sheets(frame.pageCursor, &sheet) != 0 || sheet == nullptr || entry == nullptr) return;
    RenameSheet(*sheet, name);
    // A pattern or picture background stays unless another colour was picked.
    const bool solid = entry->backgroundKind == 0 || color != shownColor_;
    if (solid) {
      // The canvas is repainted only when the edited page is the one on it; the entry takes the
      // colour in either case.
      if (canvas.ActiveSheet() == sheet) ShowSolidColour(canvas, color);
      entry->backgroundKind = 0;
      entry->backColor = color;
    }
    // A window reached through the view's properties stays a window of its size.
    if (entry->pageKind != 1) {
      entry->pageKind = 0;
      entry->width = system.screenWidth;
      entry->height = system.screenHeight;
    }
    // Both lists are refilled because the renamed page may be a screen or a window.
    frame.FillScreenNodes();
    frame.FillWindowNodes();
  }
  view_.SetModified(true);
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// 447

AddWindowDialog::AddWindowDialog(CSmView& view) : Dialog(WindowTemplate(), &view), view_(view) {
  OnCommand(kIdWindowCentred, [this] { OnCentred(); });
  OnCommand(kIdWindowAtPosition, [this] { OnAtPosition(); });
  OnCommand(kIdWindowTitleBar, [this] { OnTitleBar(); });
}

// Fills the fields from defaults for a new window or from the table entry for an existing one.
// Checks set here are followed by a direct call of their handler, which brings placement_ and the
// visible fields into line.
bool AddWindowDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  // The spins beside the four number edits, over the panel's range.
  const project::SystemSettings& system = Tables().system;
  const struct {
    int spin, edit, high;
    ui::DluRect place;
  } spins[] = {
      {kIdWindowWidthSpin, kIdWindowWidth, system.screenWidth, {102, 30, 10, 13}},
      {kIdWindowHeightSpin, kIdWindowHeight, system.screenHeight, {212, 30, 10, 13}},
      {kIdWindowXSpin, kIdWindowX, system.screenWidth, {128, 68, 10, 13}},
      {kIdWindowYSpin, kIdWindowY, system.screenHeight, {208, 68, 10, 13}},
  };
  // The spins must exist before OnCentred or OnAtPosition runs, since both show or hide the X and
  // Y spins by id.
  for (const auto& s : spins) ui::AddSpinButton(*this, s.spin, s.edit, 0, s.high, s.place);
  CMainFrame& frame = view_.Frame();
  mode_ = frame.windowDialogMode;
  if (mode_ == 0) {
    SetCaption("新建窗口");
    SetItemText(kIdPageName, project::MakeUniqueName(PageNames(view_), "窗口"));
    SetItemColor(kIdWindowBackColor, kv::draw::Color(project::kNewScreenColor));
    CheckRadioButton(kIdWindowCentred, kIdWindowAtPosition, kIdWindowCentred);
    CheckItem(kIdWindowTitleBar, 1);
    CheckItem(kIdWindowCloseButton, 1);
    std::string width, height;
    frame.settings.GetWindowSize(&width, &height);
    // The remembered size counts only as a pair: if either half is missing, both fall back to 240
    // by 180.
    if (width.empty() || height.empty()) width = "240", height = "180";
    SetItemText(kIdWindowWidth, width);
    SetItemText(kIdWindowHeight, height);
    SetItemText(kIdWindowX, "0");
    SetItemText(kIdWindowY, "0");
    OnCentred();
    OnTitleBar();
    SelectName(*this);
    return false;
  }
  SetCaption("窗口属性");
  if (mode_ == 2) frame.windowCursor = view_.Canvas().ActiveSheetIndex();
  // A copy of the entry; if the cursor points outside the table, the fields show a default entry
  // instead.
  const project::ScreenTableEntry entry = EntryOf(frame.windowCursor) ? *EntryOf(frame.windowCursor) : project::ScreenTableEntry{};
  SetItemColor(kIdWindowBackColor, kv::draw::Color(entry.backColor));
  if (entry.placement == 1) {
    CheckRadioButton(kIdWindowCentred, kIdWindowAtPosition, kIdWindowAtPosition);
    OnAtPosition();
  } else {
    CheckRadioButton(kIdWindowCentred, kIdWindowAtPosition, kIdWindowCentred);
    OnCentred();
  }
  CheckItem(kIdWindowTitleBar, entry.titleBar != 0 ? 1 : 0);
  // Reads the check box, so it has to follow the CheckItem above.
  OnTitleBar();
  CheckItem(kIdWindowCloseButton, entry.closeButton != 0 ? 1 : 0);
  // The table holds one more than the dialog shows: a stored 241 appears as 240, and OnOK adds the
  // one again.
  SetItemInt(kIdWindowWidth, entry.width - 1);
  SetItemInt(kIdWindowHeight, entry.height - 1);
  SetItemInt(kIdWindowX, entry.posX);
  SetItemInt(kIdWindowY, entry.posY);
  SetItemText(kIdPageName, gbk::ToUtf8(view_.GetScreenName(frame.windowCursor)));
  SetItemText(kIdWindowTitle, gbk::ToUtf8(entry.title));
  return true;
}

void AddWindowDialog::OnCentred() {
  // OnOK stores placement_ and does not ask the radios. The X and Y edits are only hidden, so
  // their numbers are still checked and stored for a centred window.
  placement_ = 0;
  for (int id : {kIdWindowXLabel, kIdWindowX, kIdWindowXSpin, kIdWindowYLabel, kIdWindowY, kIdWindowYSpin})
    ShowItem(id, false);
}

void AddWindowDialog::OnAtPosition() {
  placement_ = 1;
  for (int id : {kIdWindowXLabel, kIdWindowX, kIdWindowXSpin, kIdWindowYLabel, kIdWindowY, kIdWindowYSpin})
    ShowItem(id, true);
}

// Hiding the title does not clear it; OnOK stores the text whether or not the bar is on.
void AddWindowDialog::OnTitleBar() {
  const bool on = ItemCheck(kIdWindowTitleBar) != 0;
  ShowItem(kIdWindowTitleLabel, on);
  ShowItem(kIdWindowTitle, on);
}

bool AddWindowDialog::TakeNumber(int id, int limit, int* value) {
  const std::string text = ItemText(id);
  // Nine characters at most keep the number within an int: 999999999 fits, while 9999999999 would
  // not.
  bool ok = IsIntegerText(text) && text.size() <= 9;
  // ItemInt may clear ok as well, so the test below covers both a wrong text and a failed
  // conversion. On failure *value is left alone.
  const long number = ok ? ItemInt(id, &ok) : 0;
  if (!ok || number < 0 || number > limit) {
    // A hidden edit (X or Y of a centred window) is shown with its wrong value.
    ShowItem(id, true);
    Refuse(id, kBadInput);
    return false;
  }
  *value = int(number);
  return true;
}

void AddWindowDialog::OnOK() {
  const std::string name = ItemText(kIdPageName);
  if (const std::string refusal = project::PageNameRefusal(name); !refusal.empty()) {
    Refuse(kIdPageName, refusal);
    return;
  }
  // A window fits the panel's pixels: the stored sizes are one more.
  const project::SystemSettings& system = Tables().system;
  // On a panel 800 wide the largest width to type is 799, which is stored as 800.
  const int maxW = system.screenWidth - 1, maxH = system.screenHeight - 1;
  int w = 0, h = 0, x = 0, y = 0;
  // Width and height come first because they limit the position: at 800 wide with w 240, x may be
  // at most 559. The chain stops at the first bad field, so only one refusal is shown.
  if (!TakeNumber(kIdWindowWidth, maxW, &w) || !TakeNumber(kIdWindowHeight, maxH, &h) ||
      !TakeNumber(kIdWindowX, maxW - w, &x) || !TakeNumber(kIdWindowY, maxH - h, &y))
    return;
  const std::string title = ItemText(kIdWindowTitle);
  const std::optional<std::string> storedTitle = gbk::FromUtf16Checked(Utf8ToUtf16(title));
  // The length is measured on the GBK bytes that are stored, not on characters; a Chinese
  // character takes two of them.
  if (!storedTitle || storedTitle->size() > project::kPageNameBytes) {
    Refuse(kIdWindowTitle, kBadInput);
    return;
  }
  CMainFrame& frame = view_.Frame();
  const int edited = mode_ == 0 ? -1 : frame.windowCursor;
  if (project::PageNameTaken(PageNames(view_), name, edited)) {
    Refuse(kIdPageName, mode_ == 0 ? "画面或窗口名称不能相同!" : "画面或窗口名称已经存在，请另取名字!");
    return;
  }
  // Remembered as typed, after all checks have passed; the next new window starts with this size.
  frame.settings.SetWindowSize(ItemText(kIdWindowWidth), ItemText(kIdWindowHeight));
  vx::VxControl& canvas = view_.Canvas();
  const int32_t color = PickedColor(*this, kIdWindowBackColor);
  int index = frame.windowCursor;
  if (mode_ == 0) {
    index = AddNamedSheet(view_, name, GetModelItemLimit);
    if (EntryOf(index) == nullptr) return;
    ShowSolidColour(canvas, color);
    *EntryOf(index) = project::ScreenTableEntry{};
  } else {
    vx::VxSheet* sheet = nullptr;
    if (canvas.Sheets(index, &sheet) != 0 || sheet == nullptr || EntryOf(index) == nullptr) return;
    RenameSheet(*sheet, name);
    if (canvas.ActiveSheet() == sheet) ShowSolidColour(canvas, color);
    const project::ScreenTableEntry& old = *EntryOf(index);
    // Needs the old size, and old refers to the table entry itself, so this must run before width
    // and height are overwritten below.
    view_.ResizeScreen(w + 1, h + 1, old.width, old.height, index);
  }
  // Both branches have already returned if this entry is missing, so it can be dereferenced here.
  project::ScreenTableEntry& entry = *EntryOf(index);
  entry.backgroundKind = 0;
  entry.width = w + 1;
  entry.height = h + 1;
  entry.posX = x;
  entry.posY = y;
  entry.pageKind = 1;
  entry.backColor = color;
  entry.placement = placement_;
  entry.titleBar = ItemCheck(kIdWindowTitleBar) != 0 ? 1 : 0;
  entry.closeButton = ItemCheck(kIdWindowCloseButton) != 0 ? 1 : 0;
  entry.title = *storedTitle;
  frame.windowCursor = index;
  frame.FillWindowNodes();
  if (mode_ == 0) {
    // Only a new window gets a border here; for an existing one ResizeScreen has been given the
    // old and new sizes.
    canvas.SetZoom(1.0);
    view_.AddScreenBorder(entry.width, entry.height);
  }
  view_.SetModified(true);
  EndDialog(kIdOk);
}

// ---------------------------------------------------------------------------------------
// 302

CopyScreenDialog::CopyScreenDialog(CSmView& view) : Dialog(CopyTemplate(), &view), view_(view) {}

// Unlike the other dialogs this one proposes no name; the edit starts empty.
bool CopyScreenDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  SelectName(*this);
  if (g_copyPageKind == 1) {
    SetItemText(kIdCopyLabel, "窗口名称:");
    SetCaption("复制当前窗口");
  } else {
    SetItemText(kIdCopyLabel, "画面名称:");
    SetCaption("复制当前画面");
  }
  return false;
}

void CopyScreenDialog::OnOK() {
  CMainFrame& frame = view_.Frame();
  vx::VxControl& canvas = view_.Canvas();
  // The source is the page selected in the frame, which need not be the active sheet.
  const int source = frame.FindSelectedPageIndex();
  vx::VxSheet* sheet = nullptr;
  if (source < 0 || canvas.Sheets(source, &sheet) != 0 || sheet == nullptr || EntryOf(source) == nullptr) {
    ShowShellMessage("没有选择要复制的画面!");
    return;
  }
  const project::SystemSettings& system = Tables().system;
  if (!RoomForOnePage(canvas, GetModelItemLimit)) return;
  const std::string name = ItemText(kIdPageName);
  if (const std::string refusal = project::PageNameRefusal(name); !refusal.empty()) {
    Refuse(kIdPageName, refusal);
    return;
  }
  // No page is exempt here: the copy may not bear the name of its source either.
  if (project::PageNameTaken(PageNames(view_), name)) {
    Refuse(kIdPageName, "该画面名称已经存在!");
    return;
  }
  // Tested before CopySheet, so an unexpected kind leaves no extra sheet behind.
  if (g_copyPageKind != 0 && g_copyPageKind != 1) return;
  vx::VxSheet* copy = canvas.CopySheet(sheet);
  const int index = copy != nullptr ? canvas.FindSheet(copy) : -1;
  project::ScreenTableEntry* entry = EntryOf(index);
  if (entry == nullptr) return;
  RenameSheet(*copy, name);
  canvas.SetActiveSheet(copy);
  // Taken by value, so resetting and filling the new entry cannot disturb what is read from the
  // source.
  const project::ScreenTableEntry from = *EntryOf(source);
  canvas.SetBackColor(from.backColor);
  *entry = project::ScreenTableEntry{};
  entry->backColor = from.backColor;
  // The copy is titled with its new name, not with the title of its source.
  entry->title = gbk::FromUtf8(name);
  if (g_copyPageKind == 0) {
    // A copied screen takes the panel's current size, whereas a copied window below keeps the
    // size, position and bar settings of its source.
    entry->width = system.screenWidth;
    entry->height = system.screenHeight;
    frame.pageCursor = index;
    frame.FillScreenNodes();
  } else {
    entry->pageKind = 1;
    entry->width = from.width;
    entry->height = from.height;
    entry->posX = from.posX;
    entry->posY = from.posY;
    entry->placement = from.placement;
    entry->titleBar = from.titleBar;
    entry->closeButton = from.closeButton;
    frame.windowCursor = index;
    frame.FillWindowNodes();
  }
  canvas.SetZoom(1.0);
  view_.AddScreenBorder(entry->width, entry->height);
  view_.SetModified(true);
  EndDialog(kIdOk);
}

}  // namespace kv
