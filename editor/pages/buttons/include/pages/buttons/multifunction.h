// The multi-function key's action page "功能" (dialog 587), page 0 of the sheet "多功能键":
// the list of up to eight actions (set, reset, toggle or jog a coil, jump to a screen, write
// a set value to a word, let the operator enter a value), each edited in its own dialog, the
// key's outline colours, fill and macro, and the preview of state 0. The actions live in
// MultiFunctionActions and their addresses in address slots 0 to 7 while the sheet is open.
//
// Its apply checks the advanced and visibility pages' control bits and the label, writes
// the whole list (170 lines) and hands the preview's part back to the view, which puts it
// in the key's place when the sheet ends with OK.
#pragma once
#include "pages/single_state_page.h"

namespace kv::pages {

class CMultiFunction : public SingleStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdKinds = 1011,
    kIdAdd = 1296,
    kIdDelete = 1297,
    kIdModify = 1298,
    kIdActions = 1034,
    kIdBorderColor = 1177,
    kIdForeColor = 1302,
    kIdBackColor = 1178,
    kIdAppearance = 1174,
    kIdPattern = 1326,
    kIdUseMacro = 1029,
    kIdMacroLabel = 1311,
    kIdMacro = 1021,
  };
  enum Members { kBorder = 0, kFore = 1, kBack = 2, kJumps = 3, kInputs = 4 };
  static constexpr int kMaxActions = 8;
  enum ActionKind { kSet = 0, kReset = 1, kToggle = 2, kJump = 3, kSetData = 4, kInput = 5, kJog = 6 };
  static constexpr const char* kKindNames[] = {"置位线圈", "复位线圈", "线圈交替", "画面跳转",
                                                "设置数据", "用户输入", "线圈点动"};

  explicit CMultiFunction(parts::PartPropertyImage& image);

  int ActionCount() const { return ItemCount(kIdActions); }
  void StoreLines(parts::PartPropertyImage& lines) const override;
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  void OnAddAction();
  void OnDeleteAction();
  void OnModifyAction();
  void OnUseMacro();
  void RefillActions();
};

}  // namespace kv::pages
