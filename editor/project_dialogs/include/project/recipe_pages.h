// The recipe sheet's settings page 456 "一般": the recipe's name and description, its item
// count (配方长度), recipe count (配方总数) and data type, and whether the panel writes the
// current recipe to the PLC or reads it from there, at which word addresses. While the page
// is open the write address lives in address slot 1 and the read address in slot 2; the
// project's recipe changes only on OK, after every check passed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}
namespace kv::ui {
class Grid;
}

namespace kv::project {

inline constexpr int kPageRecipeSettings = 456;
inline constexpr int kPageRecipeData = 457;

namespace rc {
inline constexpr int kName = 1100;
inline constexpr int kDescription = 1101;
inline constexpr int kLength = 1268;
inline constexpr int kLengthSpin = 1173;
inline constexpr int kCount = 1174;
inline constexpr int kCountSpin = 1175;
inline constexpr int kDataType = 1020;
inline constexpr int kWriteToPlc = 1029;
inline constexpr int kWriteLabel = 1037;
inline constexpr int kWriteAddress = 1269;
inline constexpr int kWriteKeypad = 1272;
inline constexpr int kReadFromPlc = 1030;
inline constexpr int kReadLabel = 1038;
inline constexpr int kReadAddress = 1270;
inline constexpr int kReadKeypad = 1116;
inline constexpr int kSameAddress = 1031;
inline constexpr int kMemoryRange = 1271;
inline constexpr int kCurrentRange = 1042;
inline constexpr int kNumberRegister = 1044;
inline constexpr int kExport = 1342;
inline constexpr int kImport = 1343;
}  // namespace rc

namespace rd {
inline constexpr int kGrid = 1113;
inline constexpr int kCellEdit = 1114;
inline constexpr int kName = 1025;
inline constexpr int kValue = 1026;
inline constexpr int kSource = 1174;
inline constexpr int kSourceSpin = 1175;
inline constexpr int kTarget = 1176;
inline constexpr int kTargetSpin = 1177;
inline constexpr int kCopy = 1028;
}  // namespace rd

// The largest item count of a data type: the words of one recipe group (4095) for the
// 16-bit types, half of them (2047) for the others.
int RecipeMaxLength(int32_t dataType);
// The recipe memory words of a panel model: 40960 for the models 5 to 8, else 102400.
int64_t RecipeMemoryWords(int32_t panelModel);
// True when length x count items of the type fit the model's recipe memory and the
// panel's recipe file (8 bytes a word, at most 491544).
bool RecipeFits(int64_t length, int64_t count, int32_t dataType, int32_t panelModel);

// The recipe sheet's data page 457 "数据项": a grid with one column per recipe (its name
// as the title) and one row per item ("RWI:" and the item's first current-recipe word),
// edited in place; the settings page sizes it and reads it back on OK.
class CRecipeData : public CPropPageBase {
 public:
  CRecipeData();
  // The grid; null before the page's window exists.
  kv::ui::Grid* RecipeGrid() const;
  // "RWI:" and the first current-recipe word of item `row` - 1 of the type.
  static std::string RowTitle(int row, int32_t dataType);

 protected:
  bool OnInitDialog() override;

 private:
  void OnGridClick();
  void OnGridDblClick();
  void OnGridLeaveCell();
  void OnCellEditDone();
  void OnNameChanged();
  void OnValueChanged();
  void OnNameDone();
  void OnCopyRecipe();
  bool AtDataCell() const;
  int32_t SettingsDataType() const;

  bool initialised_ = false;
};

class CRecipeComm : public CPropPageBase {
 public:
  explicit CRecipeComm(SettingsHost& frame);
  // The checks in order (name, description, capacity, the ticked addresses, the names'
  // characters); the first refusal keeps the sheet open with nothing stored.
  bool OnApply() override;
  // The checks of OnApply without storing.
  bool ValidateSettings();
  // 配方导出: the settings and the data page's grid into a CSV file the user names.
  void OnExport();
  // 配方导入: a CSV file into the page and the grid; a file refused changes nothing.
  void OnImport();

 protected:
  bool OnInitDialog() override;

 private:
  void UpdateRangeTexts();
  void OnDataTypeChanged();
  void OnLengthOrCountChanged(bool length);
  void ApplyLength();
  void ApplyCount();
  void OnWriteToPlcClicked();
  void OnReadFromPlcClicked();
  void OnSameAddressClicked();
  void OnWriteAddressChanged();
  bool CheckCapacity();
  // Cuts the field before its first '<' or '"'; false (after the message) when it did.
  bool CheckCharacters(int id, std::string_view message);
  // The sheet's data page; null when the sheet has none.
  CRecipeData* DataPage() const;

  SettingsHost& frame_;
  bool initialised_ = false;
  int rememberedLength_ = 0;
  int rememberedCount_ = 0;
};

}  // namespace kv::project
