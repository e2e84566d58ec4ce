// The about box (dialog 100 "关于 软件"): the product line, a notice and the maker line,
// the build time, the editor's version and the suite version texts of the update check.
#pragma once
#include <string>

#include "platform/ui/dialog.h"

namespace kv {

// Controls of the about box.
inline constexpr int kAboutProduct = 1274;
inline constexpr int kAboutNotice = 1275;
inline constexpr int kAboutMaker = 1276;
inline constexpr int kAboutBuildTime = 1356;
inline constexpr int kAboutExeVersion = 1357;
inline constexpr int kAboutSuiteVersion = 1364;
inline constexpr int kAboutSuiteVersionText = 1365;

class CAboutDlg : public kv::ui::Dialog {
 public:
  // The suite version texts come from the update check (empty until it has run).
  CAboutDlg(std::string suiteVersion, std::string suiteVersionText, QWidget* parent = nullptr);

 protected:
  void ToControls() override;

 private:
  std::string suiteVersion_;
  std::string suiteVersionText_;
};

}  // namespace kv
