// The pages that tick PLC word addresses of the panel on and off: 人机状态 (page 443
// "状态": the registers the panel writes its current screen, recipe and user level into)
// and PLC控制 (page 458: the registers through which the PLC switches the screen, changes
// and writes the recipe and sets the user level). Each item is a check box, an address
// edit and a keypad button; while the page is open, item i's address lives in address
// slot i (all ten items, the ones without controls carried through). Nothing is stored
// before OK, which checks the ticked items in order.
#pragma once
#include <vector>

#include "project/tables.h"
#include "widgets/new_wizard.h"

namespace kv {
class SettingsHost;
}

namespace kv::project {

inline constexpr int kPageHmiStatus = 443;
inline constexpr int kPagePlcControl = 458;

// One item of such a page: its check box, edit and keypad button, the box's caption and
// the label the address check's messages begin with.
struct AddressItemControls {
  int check;
  int edit;
  int keypad;
  const char* caption;
  const char* label;
};

class AddressItemsPage : public CPropPageBase {
 public:
  // `items` are table items 0, 1, ... in order.
  AddressItemsPage(SettingsHost& frame, int id, const char* caption, const char* group,
                   std::array<PlcItem, kPlcItemCount>& table, std::vector<AddressItemControls> items);
  // The ticked items' addresses are checked as word addresses, first to last; the first
  // refusal keeps the sheet open with nothing stored.
  bool OnApply() override;

 protected:
  bool OnInitDialog() override;

 private:
  void ShowItemControls(size_t item);
  void OnKeypad(size_t item);

  SettingsHost& frame_;
  std::array<PlcItem, kPlcItemCount>& table_;
  std::vector<AddressItemControls> items_;
};

// 人机状态: items 0 current screen, 1 current recipe, 2 current user level.
class CHMI_Status : public AddressItemsPage {
 public:
  explicit CHMI_Status(SettingsHost& frame);
};

// PLC控制: items 0 screen change, 1 recipe change, 2 recipe write, 3 authority level.
class CPLCControl : public AddressItemsPage {
 public:
  explicit CPLCControl(SettingsHost& frame);
};

int RunPanelStatusSheet(SettingsHost& frame);
int RunPlcControlSheet(SettingsHost& frame);

}  // namespace kv::project
