// What the compile commands do on the user-interface thread before the worker starts: the
// start checks on the editor's document, and the compile's own copy of it.
#pragma once
#include <memory>
#include <string>

#include "compiler/project_view.h"
#include "editor/shell/device_table.h"

namespace vx {
class VxDocument;
}

namespace kv::compiler {

enum class CompileCommand {
  Compile,             // " 编译(&C)"
  CompileAndDownload,  // " 编译下载(A)"
};

inline constexpr const char* kStartScreenIsWindowText = "启动画面不能为窗口，请双击系统参数重新修改！";

struct StartCheck {
  bool proceed = false;
  // A message for the user (caption "提示", exclamation icon), also when the compile goes on.
  std::string message;
};

// The checks in order: the start screen must be a screen (else no compile); the work
// folder is deleted with everything in it; parts outside their screens are moved in
// (the message says so and the compile goes on).
StartCheck RunStartChecks(vx::VxDocument& document, const ProjectView& project, CompileCommand command);

// Moves every unit (but helpers named "lock" and units of Id 100) inside its screen of the
// stored size; true when any moved.
bool ClampPartsToScreens(vx::VxDocument& document, const ProjectView& project);

// The view a compile of the tables reads: a snapshot of them, taken now, the document's
// sheet count, the panel's type code (`panelType`; the tables keep only the model's row)
// and the device of each link in `devices`. The folders and the debug mode are the
// caller's.
ProjectView CompileViewOf(const project::ProjectTables& tables, int sheetCount, int32_t panelType,
                          const kv::DeviceTable& devices = kv::g_deviceTable);

// The document the compile works on: a copy of the editor's in run mode, whose scripts do
// not run, so that what the renderers change never reaches the project and hidden units
// are not painted. Null when the copy cannot be read.
std::unique_ptr<vx::VxDocument> CopyDocumentForCompile(const vx::VxDocument& document);

}  // namespace kv::compiler
