// The usage list windows over the usage table, each with its grid 1113:
//   - AddressUsageDialog (271, "地址使用情况一览表", modeless): every address use of the
//     project, for all screens (radio 1017) or one screen (radio 1018, the screen chosen in
//     list 1020 beside label 1313); rebuilt at every command 33110 and after every part
//     sheet while it exists. It remembers its mode and the chosen screen's position.
//   - MacroUsageDialog (300, "宏指令管理器", modeless): every macro use, filled once when it
//     is made; the same two modes.
//   - PartAddressListDialog (605, "元件地址列表", modal): the addresses of the parts selected
//     together; "设置" or a double-click opens the part of the row's sheet and lists again.
// Each list keeps a copy of the rows it shows, so a rebuild of the table by another tool
// cannot send a double-click to another use. Columns: "序号", "画面名称", "控件名称", then
// "所用地址名称" and "地址" (or "所用使用宏名称"); widths 1000, 2100, 2100 twips for columns
// 1 to 3; column 0 left-aligned and vertically centred.
#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "address/link_settings.h"
#include "editor/shell/editing_tables.h"
#include "platform/ui/dialog.h"
#include "platform/ui/grid.h"

namespace kv {

class AddressChecker;

class CSmView;

inline constexpr int kDlgAddressUsage = 271;
inline constexpr int kDlgMacroUsage = 300;
inline constexpr int kDlgPartAddressList = 605;

// The two usage lists.
class UsageListDialog : public kv::ui::Dialog {
 public:
  enum Id { kIdGrid = 1113, kIdAllScreens = 1017, kIdOneScreen = 1018, kIdScreenLabel = 1313, kIdScreens = 1020 };

  kv::ui::Grid& Grid() const;
  // 0 all screens, 1 one screen.
  int Mode() const { return mode_; }
  // The rows shown, grid row r + 1 showing entry r.
  const std::vector<UsageRow>& Shown() const { return shown_; }

 protected:
  UsageListDialog(int id, const char* caption, CSmView& view);
  // The grid's columns and headers.
  virtual void Headers() = 0;
  // The text of column 3 (and 4) of a row.
  virtual void WriteColumns(int gridRow, const UsageRow& row) = 0;
  // The sheet name column of a row.
  virtual std::string SheetColumn(const UsageRow& row) const = 0;
  // Which rows the one-screen mode lists, besides the sheet name.
  virtual bool InOneScreen(const UsageRow& row) const = 0;
  void OnOK() override;
  void OnCancel() override;

  void ShowAll();
  void ShowOneScreen();
  void OnScreenChange();
  void FillScreenList();
  void WriteRows(const std::vector<UsageRow>& rows);
  void OnDoubleClick();

  CSmView& view_;
  std::vector<UsageRow> rows_;   // the table's rows when the list was filled
  std::vector<UsageRow> shown_;  // the rows the grid shows now
  int mode_ = 0;
  int screenIndex_ = 0;
  bool showAll_ = true;
};

class AddressUsageDialog : public UsageListDialog {
 public:
  explicit AddressUsageDialog(CSmView& view);
  ~AddressUsageDialog() override;
  // Rebuilds the table for the whole project and lists it in the remembered mode. An
  // address of link 1 or 2 that its link's PLC cannot carry is marked in red with
  // kCannotCarry after it, so a user who changed a PLC fixes it before compiling.
  void Fill();
  static constexpr const char* kCannotCarry = "（PLC不支持）";

 protected:
  void Headers() override;
  void WriteColumns(int gridRow, const UsageRow& row) override;
  std::string SheetColumn(const UsageRow& row) const override;
  bool InOneScreen(const UsageRow& row) const override { return row.place != 1; }

 private:
  std::array<LinkSettings, 2> links_{};  // the project's links when the table was filled
  std::unique_ptr<AddressChecker> checker_;
};

class MacroUsageDialog : public UsageListDialog {
 public:
  explicit MacroUsageDialog(CSmView& view);
  // Lists the macro uses the table holds now (the command built them).
  void Fill();

 protected:
  void Headers() override;
  void WriteColumns(int gridRow, const UsageRow& row) override;
  std::string SheetColumn(const UsageRow& row) const override;
  bool InOneScreen(const UsageRow& row) const override { return row.place == 0; }
};

class PartAddressListDialog : public kv::ui::Dialog {
 public:
  enum Id { kIdGrid = 1113 };
  explicit PartAddressListDialog(CSmView& view);
  kv::ui::Grid& Grid() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void WriteRows();

  CSmView& view_;
};

}  // namespace kv
