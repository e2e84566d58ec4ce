// The compile commands' start checks and the compile's copy of the document.
#include "compiler/compile_start.h"

#include <filesystem>

#include "compiler/part_geometry.h"
#include "compiler/part_properties.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace kv::compiler {

// Gets a project ready to compile: start checks on the document, a view of the project tables, and
// a separate copy of the document. ClampPartsToScreens edits the given document in place and
// returns true if at least one part changed; RunStartChecks turns that into a message but still
// lets the compile proceed. Sheets without a screen entry are left alone.
bool ClampPartsToScreens(vx::VxDocument& document, const ProjectView& project) {
  bool moved = false;
  for (int s = 0; s < document.GetSheetCount(); ++s) {
    const project::ScreenTableEntry* screen = project.Screen(s);
    if (screen == nullptr) continue;
    const int W = screen->width, H = screen->height;
    vx::VxSheet& sheet = *document.GetSheet(s);
    for (int i = 0; i < sheet.UnitCount(); ++i) {
      vx::VxUnit& unit = *sheet.UnitAt(i);
      if (IsLockHelper(unit) || PartKind(unit) == 100) continue;
      const PictureRect r = UnitRectOf(unit);
      int left = r.left, top = r.top, width = r.width, height = r.height;
      const int before[4] = {left, top, width, height};
      // A part over the left or top edge is shifted, not cropped: left -20 with width 100 becomes
      // left 0, width still 100.
      if (left < 0) left = 0;
      if (top < 0) top = 0;
      // Size is limited before position, so W - width cannot go negative. On a screen 800 wide,
      // left 700 and width 900 become width 800, then left 0.
      if (width > W) width = W;
      if (height > H) height = H;
      if (left + width > W) left = W - width;
      if (top + height > H) top = H - height;
      moved = moved || before[0] != left || before[1] != top || before[2] != width || before[3] != height;
      unit.put_Left(left);
      unit.put_Top(top);
      unit.put_Width(width);
      unit.put_Height(height);
    }
  }
  return moved;
}

StartCheck RunStartChecks(vx::VxDocument& document, const ProjectView& project, CompileCommand command) {
  StartCheck check;
  const project::ScreenTableEntry* start = project.Screen(project.Tables().system.startScreen);
  // Tested first, so a refused start neither deletes the work folder nor moves a part.
  if (start != nullptr && start->pageKind == 1) {
    check.message = kStartScreenIsWindowText;
    return check;
  }
  std::error_code ec;
  // Errors from the removal land in ec and are not looked at; the start goes on either way.
  if (!project.folders.workFolder.empty()) std::filesystem::remove_all(project.folders.workFolder, ec);
  if (ClampPartsToScreens(document, project))
    check.message = command == CompileCommand::Compile
                        ? "检测到有控件坐标超出范围，已自动调整，请检查工程源码重新编译即可！"
                        : "检测到有控件坐标超出范围，已自动调整，请重新检查工程源码！";
  check.proceed = true;
  return check;
}

ProjectView CompileViewOf(const project::ProjectTables& tables, int sheetCount, int32_t panelType,
                          const kv::DeviceTable& devices) {
  ProjectView view;
  // The view owns its own const copy of the tables, so later changes to the caller's tables do not
  // reach it.
  view.tables = std::make_shared<const project::ProjectTables>(tables);
  view.sheetCount = sheetCount;
  view.panelType = panelType;
  for (size_t k = 0; k < view.linkDevices.size(); ++k) {
    const project::LinkSettings& link = tables.links[k];
    const kv::DeviceRecord* device = kv::FindDevice(devices, link.deviceMaker, link.deviceModel);
    // A link whose device is not found keeps its slot, with false and an empty driver name.
    view.linkDevices[k] = {device != nullptr, device ? std::string(kv::FieldText(device->driverName)) : ""};
  }
  return view;
}

std::unique_ptr<vx::VxDocument> CopyDocumentForCompile(const vx::VxDocument& document) {
  auto copy = std::make_unique<vx::VxDocument>(false);
  // Pictures are named relative to the project's file; the copy finds them from there.
  copy->SetFileName(document.FileName());
  copy->SetScriptsBlocked(true);
  // A nonzero result drops the partly filled copy, so callers must handle nullptr.
  if (vx::VxCopyDocumentInto(*copy, document) != 0) return nullptr;
  if (copy->GetSheetCount() > 0) copy->SetActiveSheetIndex(0);
  // Comes last, so that the set-up calls above do not leave the copy marked as modified.
  copy->ClearModified();
  return copy;
}

}  // namespace kv::compiler
