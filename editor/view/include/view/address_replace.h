// The address replace "替换元件地址" (dialog 673, command 33186): one register address
// changed into another in every address field of the parts of the active screen
// ("替换本画面") or of every screen and window ("替换全部画面"). A field is the register
// kind and number lines of an address block; its link, station and index lines stay. Kind
// and number are compared exactly (letter case counts). There is no undo: the dialog asks
// first. Only parts in which a field changed are written back.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/shell/address_text.h"
#include "platform/ui/dialog.h"

namespace vx {
class VxSheet;
}

namespace kv {

class CSmView;

inline constexpr int kDlgReplaceAddress = 673;

// Kinds whose property lists the replace reads: 1 to 4, 6 to 34 and 77 to 81.
bool HasAddressFields(int32_t kind);
// The first lines of every address block a part's lines hold, in use or not: the kind's
// own blocks, the touch and notification blocks, the visibility block and, for the
// multi-function key, each of its eight action slots that is no screen jump.
std::vector<int> ReplaceableBlocks(int32_t kind, std::span<const std::string> lines);
// Replaces `from` by `to` in the lines; the number of fields changed.
int ReplaceAddressInLines(int32_t kind, std::span<std::string> lines, const AddressSlot& from, const AddressSlot& to);

// The fields replaced on one sheet; a damaged part is said and left as it is.
int ReplaceAddressInScreen(CSmView& view, vx::VxSheet& sheet, const AddressSlot& from, const AddressSlot& to);
// On the active sheet (allScreens 0) or every sheet (1); 0 when either text is empty.
int ReplaceAddressInProject(CSmView& view, const AddressSlot& from, const AddressSlot& to, int allScreens);

class ReplaceAddressDialog : public kv::ui::Dialog {
 public:
  enum Id {
    kIdBit = 1421,
    kIdWord = 1422,
    kIdOld = 1417,
    kIdOldKeypad = 1423,
    kIdNew = 1418,
    kIdNewKeypad = 1424,
    kIdThisScreen = 1419,
    kIdAllScreens = 1420,
  };
  explicit ReplaceAddressDialog(CSmView& view);

 protected:
  bool OnInitDialog() override;
  bool PreTranslateKey(int virtualKey, unsigned modifiers) override;

 private:
  int32_t ExpectedKind() const;
  void OnKeypad(int slot, int edit);
  void OnReplace(int allScreens);

  CSmView& view_;
};

}  // namespace kv
