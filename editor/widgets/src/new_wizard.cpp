// The new-project wizard's sheet.
#include "widgets/new_wizard.h"

namespace kv {

namespace {
// Keeps the page maker in a function-local static, so it exists from its first use, however early
// that comes. The wizard's constructor runs that maker and adds the pages it returns, so a maker
// has to be registered before a wizard is built.
CNewWizard::PageMaker& Maker() {
  static CNewWizard::PageMaker maker;
  return maker;
}
}  // namespace

void CNewWizard::SetPageMaker(PageMaker maker) { Maker() = std::move(maker); }
bool CNewWizard::HasPageMaker() { return static_cast<bool>(Maker()); }

CNewWizard::CNewWizard(QWidget* parent) : ui::PropertySheet(kNewWizardId, "Wizard", parent) {
  if (Maker()) pages_ = Maker()(*this);
  // The sheet gets raw pointers here, while pages_ keeps ownership of the pages for the wizard's
  // lifetime.
  for (const auto& page : pages_) AddPage(page.get());
  SetWizardMode();
}

bool CNewWizard::OnInitDialog() {
  const bool result = ui::PropertySheet::OnInitDialog();
  ShowItem(ui::kIdHelp, false);
  DisableBackButton();
  return result;
}

void CNewWizard::ShowFinishButton() {
  ShowItem(ui::kIdNext, false);
  ShowItem(ui::kIdFinish, true);
  EnableItem(ui::kIdFinish, true);
  SetDefaultButton(ui::kIdFinish);
}

void CNewWizard::ShowNextButton() {
  ShowItem(ui::kIdFinish, false);
  ShowItem(ui::kIdNext, true);
  EnableItem(ui::kIdNext, true);
  SetDefaultButton(ui::kIdNext);
}

int RunNewWizard(QWidget* parent) {
  if (!CNewWizard::HasPageMaker()) return ui::kIdCancel;
  CNewWizard wizard(parent);
  return wizard.DoModal() == ui::kIdFinish ? ui::kIdFinish : ui::kIdCancel;
}

}  // namespace kv
