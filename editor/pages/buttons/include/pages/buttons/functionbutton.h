// The function button's general page "一般" (dialog 244), page 0 of the sheet "功能按钮": the
// button's outline colours and fill, the panel function its touch runs (a list of the
// panel's built-in functions, each with its code) and the macro. The preview shows state 0
// of the part.
//
// Its apply runs the other pages' checks (the addresses, then the label text); it writes the
// whole list (70 lines, 48 to 69 "0") and replaces the part on the screen.
#pragma once
#include <span>

#include "pages/single_state_page.h"

namespace kv::pages {

class CFunctionButton : public SingleStatePage {
 public:
  enum Id {
    kIdName = 1025,
    kIdAppearance = 1174,
    kIdBorderColor = 1213,
    kIdPatternColor = 1214,
    kIdBackColor = 1215,
    kIdPattern = 1326,
    kIdFunction = 1021,
    kIdUseMacro = 1029,
    kIdMacroLabel = 1311,
    kIdMacro = 1022,
  };
  enum Members { kFunction = 0, kBorder = 1, kPatternColour = 2, kBack = 3 };

  // A panel function: the code line 45 holds and the list's entry.
  struct PanelFunction {
    int code;
    const char* entry;
  };
  static const std::span<const PanelFunction> kPanelFunctions;

  explicit CFunctionButton(parts::PartPropertyImage& image);

  // The code of the chosen function, -1 without one.
  int Function() const { return Member(kFunction); }

 protected:
  bool OnInitDialog() override;

 private:
  void OnFunction();
  void OnUseMacro();
};

}  // namespace kv::pages
