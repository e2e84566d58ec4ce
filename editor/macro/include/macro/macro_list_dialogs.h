// The global macros "全局宏" (dialog 288, up to 64) and the initialisation macros
// "初始化宏" (dialog 631, up to 16): a grid of numbered rows, each naming a compiled macro
// chosen from the in-place list the grid shows over a clicked cell (the compiled macros
// and "空" for none). "确定" stores the named rows into the project's list; "取消" keeps it.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "project/tables.h"

namespace kv {

namespace ui {
class Grid;
}

inline constexpr int kDlgGlobalMacros = 288;
inline constexpr int kDlgInitMacros = 631;

// The dialog both lists share; the two classes below give it their sizes and texts.
class MacroListDialog : public kv::ui::Dialog {
 public:
  static constexpr int kIdGrid = 1113;
  static constexpr const char* kNoMacro = "空";

  ui::Grid* Grid() const;
  // The in-place list's choices: the compiled macros' names, then "空".
  const std::vector<std::string>& Choices() const { return choices_; }
  // The current cell takes the list's choice (empty for "空"), as the grid hands it on.
  void SetCellFromCombo(int choice);

 protected:
  struct Layout {
    int dialog;
    const char* caption;
    int rows;        // the numbered rows
    int columnWidth;  // column 1, twips
    const char* header;
  };
  MacroListDialog(const Layout& layout, const project::ProjectTables& tables, std::function<void()> modified,
                  QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;
  // The stored entries, and storing new ones (count and present flag as the list keeps them).
  virtual std::vector<project::MacroSlotRef> Stored() const = 0;
  virtual void Store(const std::vector<project::MacroSlotRef>& entries) = 0;

  const project::ProjectTables& tables_;

 private:
  // The index of the choice whose text equals `text` ("空" and a missing text: -1).
  int FindListEntry(const std::string& text) const;
  void OnCellClick();

  Layout layout_;
  std::function<void()> modified_;
  std::vector<std::string> choices_;
};

class CGoableMacrio : public MacroListDialog {
 public:
  CGoableMacrio(project::ProjectTables& tables, std::function<void()> modified, QWidget* parent = nullptr);

 protected:
  std::vector<project::MacroSlotRef> Stored() const override;
  void Store(const std::vector<project::MacroSlotRef>& entries) override;

 private:
  project::GlobalMacroList& list_;
};

class CInitialMacro : public MacroListDialog {
 public:
  CInitialMacro(project::ProjectTables& tables, std::function<void()> modified, QWidget* parent = nullptr);

 protected:
  std::vector<project::MacroSlotRef> Stored() const override;
  void Store(const std::vector<project::MacroSlotRef>& entries) override;

 private:
  project::InitMacroList& list_;
};

}  // namespace kv
