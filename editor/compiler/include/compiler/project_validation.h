// The check of every PLC address a compile will use, before any file is written: every
// unit of every sheet by the rules of its kind, then the project-wide settings in their
// order. Each wrong address gives one error: its line for the output pane and the usage
// row that leads back to its part, so that row n of the pane and row n of the usage table
// always name the same error.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "compiler/project_view.h"
#include "editor/shell/editing_tables.h"

namespace vx {
class VxDocument;
}

namespace kv {
class AddressChecker;
}

namespace kv::compiler {

class CompileRun;

// The four line forms: "error: " and the sheet's name, then the rule's literal ("-位按钮-
// 写入地址输入有误"), "的" with the kind label and the page's literal, or "-多功能键" with the
// action's label; a project-wide rule's line is its literal alone.
//
// `where` says which part and which address, so that two errors of one kind differ: for a
// part " - " its name on the screen, its place " (left, top)", then " - " and the address
// as it is written ("4x12", "2/D100", "(空)" when empty); for a setting " - " and the
// address alone. The output pane shows the line followed by `where`.
struct ValidationError {
  std::string line;   // UTF-8, without the pane's time prefix
  std::string where;  // UTF-8
  UsageRow row;       // checkCode 0; place 0 for a part, 1 for a project-wide setting
};

struct ValidationHooks {
  std::function<void(const ValidationError&)> report;
  // Asked before each unit: true ends the walk there.
  std::function<bool()> cancelled;
};

// Checks the project and reports each error as it is found; the number of errors. An
// address whose kind or number text is empty, or that the check refuses (-1, and -2 for
// a malformed number), is wrong. Without the check library one line says so and the walk
// ends: nothing can be called right. A part without property lines is one error of its
// own and its rules are skipped.
int ValidateProject(vx::VxDocument& document, const ProjectView& project, AddressChecker& checker,
                    const ValidationHooks& hooks);

// The compile's validation step: empties the output pane and the usage table, then lists
// every error through the run's events.
int ValidateCompile(CompileRun& run);

}  // namespace kv::compiler
