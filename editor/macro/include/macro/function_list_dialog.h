// The built-in function list "函数" (dialog 595): the functions the panel's macro library
// offers, each with its help text and the call template that the macro compiler page
// inserts into the source on "确定".
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace kv {

inline constexpr int kDlgMacroFunctions = 595;

// The template chosen last ("ADDSUM( , )" until one is chosen); the page inserts it.
extern std::string g_macroFunctionTemplate;

// The number of built-in functions, and function i's name, template and help text.
int MacroFunctionCount();
const char* MacroFunctionName(int index);
// Any index outside the list gives "ADDSUM(,)".
const char* MacroFunctionTemplate(int index);
std::string MacroFunctionHelp(int index);

class CMarionFunction : public kv::ui::Dialog {
 public:
  enum Id { kIdFunctions = 1020, kIdTemplate = 1025, kIdHelp = 1015 };
  explicit CMarionFunction(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  void ShowFunction(int index);
};

}  // namespace kv
