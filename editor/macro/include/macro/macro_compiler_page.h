// The macro compiler page "宏指令编译器" (dialog 594): one macro's number, name, source
// text and variable list, its "编译" button building it with the build driver on a worker
// thread, and the output list of the build with a double-click on a diagnostic moving the
// editor's caret to its line. Each decided build files the macro into the macro table
// (macro_filing.h), so a macro that built is offered by the parts' macro lists. Its menu
// "宏指令" and its toolbar run the editor's edit commands and show or hide the variable
// and output areas; the source editor takes the height a hidden area frees.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "macro/macro_filing.h"
#include "macro/syn_edit_view.h"
#include "macrobuild/macro_builder.h"
#include "platform/ui/dialog.h"
#include "platform/ui/main_frame.h"
#include "project/tables.h"

class QMenuBar;
class QPoint;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

inline constexpr int kDlgMacroCompiler = 594;

class MacroCompilerPage : public kv::ui::Dialog {
 public:
  enum Id {
    kIdNumber = 1025,
    kIdName = 1015,
    kIdEditorFrame = 1341,
    kIdVariablesFrame = 1323,
    kIdVariables = 1314,
    kIdOutputFrame = 1324,
    kIdOutput = 1011,
    kIdFunctions = 1310,
    kIdExplain = 1309,
    kIdEditor = 1000,
  };
  // The skeleton of a new macro (the editor keeps its lines with line feeds).
  static constexpr const char* kNewMacroSource = "#include \"MacroInit.h\"\r\n\r\nvoid Macro_main( )\r\n{\r\n\r\n}\r\n";

  // `state` says which macro the page edits; `tables` holds the macro table the builds file
  // into; `programDir` the program folder whose "macro" folder the builds use. `filed` runs
  // after each filing, `compiledRemoved` as FileBuildResult says.
  MacroCompilerPage(macro::MacroPageState state, project::ProjectTables& tables, std::string programDir,
                    QWidget* parent = nullptr);
  ~MacroCompilerPage() override;

  void SetToolchain(macro::MacroToolchain toolchain) { toolchain_ = std::move(toolchain); }
  void OnFiled(std::function<void()> filed) { filed_ = std::move(filed); }
  void OnCompiledRemoved(std::function<void(int)> removed) { compiledRemoved_ = std::move(removed); }

  const macro::MacroPageState& State() const { return state_; }
  bool Building() const { return building_; }
  bool LastBuildSucceeded() const { return succeeded_; }
  CSynEditView* Editor() const { return editor_; }
  QTreeWidget* Variables() const { return variables_; }
  // The variable list's commands on a row (the "新建" row is the last): 180 new variable
  // (the variable dialog; "全局变量最大数目为50条!" at 50), 181 edit the row's variable,
  // 182 delete it. The list's right-click menu and double-click run them.
  enum VariableCommand { kNewVariable = 180, kEditVariable = 181, kDeleteVariable = 182 };
  void RunVariableCommand(int command, int row);
  // The commands of the toolbar (628) and of the menu "宏指令" (618): the editor's undo,
  // cut, copy, paste, delete and select all, and the two areas shown or hidden (checked
  // while shown).
  enum PageCommand {
    kCmdToggleVariables = 33141,
    kCmdToggleOutput = 33142,
    kCmdUndo = 33144,
    kCmdCut = 33145,
    kCmdCopy = 33146,
    kCmdPaste = 33147,
    kCmdDelete = 33148,
    kCmdSelectAll = 33152,
  };
  kv::ui::CommandTable& Commands() { return commands_; }
  QToolBar* ToolBar() const { return toolBar_; }
  QMenuBar* MenuBar() const { return menuBar_; }
  // "函数...": the function list; its template on "确定" replaces the editor's selection.
  void OnFunctions();
  // The output list's lines (UTF-8, as the build driver gives them).
  std::vector<std::string> OutputLines();

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillVariables(const project::MacroVariableTable& table);
  void SetVariableRow(QTreeWidgetItem* row, int index, const project::MacroVariable& v);
  project::MacroVariable VariableOfRow(const QTreeWidgetItem* row) const;
  void OpenVariableMenu(const QPoint& at);
  project::MacroVariableTable VariablesOfList() const;
  void FocusName();
  void BuildEnded(const macro::MacroBuildResult& result, const project::MacroRecord& macro,
                  const project::MacroVariableTable& variables);
  void JumpToDiagnostic();
  void StopBuild();
  // Commands 33141 and 33142 of the editor: the variable or the output area shown or hidden.
  void ToggleArea(int command);
  // The areas and the editor placed by which areas show.
  void LayOutAreas();
  void AddPageCommands();

  macro::MacroPageState state_;
  project::ProjectTables& tables_;
  std::string programDir_;
  macro::MacroToolchain toolchain_;
  std::function<void()> filed_;
  std::function<void(int)> compiledRemoved_;
  CSynEditView* editor_ = nullptr;
  QTreeWidget* variables_ = nullptr;
  kv::ui::CommandTable commands_{this};
  QToolBar* toolBar_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
  bool building_ = false;
  bool succeeded_ = false;
  std::string builtName_;  // the name of the build whose lines the output list shows
};

}  // namespace kv
