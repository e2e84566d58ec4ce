// The new-project wizard's sheet and the base of the part property pages. The wizard's
// three pages (新项目, 通信连接, 添加新画面) come from the project model's dialogs, which
// register their maker; without one the new-project command answers Cancel.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/property_sheet.h"

namespace kv {

// A property page on a template; no data of its own.
class CPropPageBase : public ui::PropertyPage {
 public:
  explicit CPropPageBase(ui::DialogTemplate dialogTemplate) : ui::PropertyPage(std::move(dialogTemplate)) {}
};

inline constexpr int kNewWizardId = 114;

class CNewWizard : public ui::PropertySheet {
 public:
  // Makes the pages 115, 116 and 117 of one wizard, in that order.
  using PageMaker = std::function<std::vector<std::unique_ptr<ui::PropertyPage>>(CNewWizard& wizard)>;
  static void SetPageMaker(PageMaker maker);
  static bool HasPageMaker();

  explicit CNewWizard(QWidget* parent = nullptr);

  // The pages call these as they become active; Finish and Next take one place.
  void EnableBackButton() { EnableItem(ui::kIdBack, true); }
  void DisableBackButton() { EnableItem(ui::kIdBack, false); }
  void ShowFinishButton();
  void ShowNextButton();

 protected:
  // Back, Next and Cancel at the right, Help hidden, Back disabled.
  bool OnInitDialog() override;

 private:
  std::vector<std::unique_ptr<ui::PropertyPage>> pages_;
};

// The new-project command's wizard, run modally: kIdFinish when a project was made,
// kIdCancel otherwise (also when no pages are registered).
int RunNewWizard(QWidget* parent);

}  // namespace kv
