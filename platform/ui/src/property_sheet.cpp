// Property pages and sheets, with tabs or as a wizard.
#include "platform/ui/property_sheet.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::ui {
namespace {

// Builds a dialog from pages that share one stack and one row of buttons, shown with tabs, with a
// tree or as a wizard. AddPage registers the pages, OnInitDialog builds the widgets, and MakePage
// creates a page's controls before the page is first activated. Page changes go through
// SetActivePage, where both the page being left and the page being entered can refuse.
// OnCommandMessage turns button clicks into applying, resetting or moving, and made_ limits
// applying and resetting to pages whose controls exist.
constexpr int kIdEmptyPageText = 1000;

// What stands in the stack for a node without a page: the empty-page text with the
// node's caption.
class EmptyPage : public PropertyPage {
 public:
  EmptyPage(std::string caption, const std::string& format)
      : PropertyPage({0, caption, 200, 60, {{ControlKind::Static, kIdEmptyPageText, {7, 7, 186, 40}, Text(format, caption)}}}) {}

 private:
  static std::string Text(std::string format, const std::string& caption) {
    // Only the first %s is filled in: the format "%s: empty" with the caption "A" gives "A:
    // empty". A format without %s is shown unchanged.
    if (const size_t at = format.find("%s"); at != std::string::npos) format.replace(at, 2, caption);
    return format;
  }
};

}  // namespace

PropertyPage::PropertyPage(DialogTemplate dialogTemplate) : Dialog(std::move(dialogTemplate)) {}

void PropertyPage::SetModified(bool modified) {
  // Stored before the sheet is told, because OnPageModified asks the pages for their state again.
  // A page outside a sheet just keeps the flag.
  modified_ = modified;
  if (sheet_ != nullptr) sheet_->OnPageModified();
}

// Past the last page this gives PageCount(), and OnWizardBack gives -1 on the first; the sheet's
// range check then leaves the page where it is.
int PropertyPage::OnWizardNext() { return index_ + 1; }
int PropertyPage::OnWizardBack() { return index_ - 1; }

PropertySheet::PropertySheet(int id, std::string caption, QWidget* parent)
    : Dialog(DialogTemplate{id, std::move(caption), 0, 0, {}}, parent) {}

PropertySheet::~PropertySheet() {
  // The stack holds the pages that still live as children: the caller's pages stay the
  // caller's (a page destroyed before the sheet has left the stack already).
  while (stack_ != nullptr && stack_->count() > 0) {
    QWidget* page = stack_->widget(0);
    stack_->removeWidget(page);
    // removeWidget leaves the stack as the page's parent, so without this step the stack would
    // delete the page along with itself.
    page->setParent(nullptr);
  }
}

void PropertySheet::AddEmptyPage(std::string caption) {
  // The sheet owns these pages, while pages_ holds plain pointers. Growing the vector moves the
  // owners, not the pages, so the pointers stay valid.
  emptyPages_.push_back(std::make_unique<EmptyPage>(std::move(caption), emptyPageText_));
  AddPage(emptyPages_.back().get());
}

bool PropertySheet::IsEmptyPage(int index) const {
  const PropertyPage* page = Page(index);
  for (const auto& empty : emptyPages_)
    if (empty.get() == page) return true;
  return false;
}

void PropertySheet::AddPage(PropertyPage* page) {
  page->sheet_ = this;
  // Taken before the push, so the first page gets 0. Wizard steps and ApplyAll rely on index_
  // matching the position in pages_.
  page->index_ = static_cast<int>(pages_.size());
  pages_.push_back(page);
}

PropertyPage* PropertySheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? pages_[static_cast<size_t>(index)] : nullptr;
}

bool PropertySheet::OnInitDialog() {
  // The widgets are built once. A later run reuses them and only starts the page state afresh
  // below.
  if (!laidOut_) {
    laidOut_ = true;
    auto* column = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    if (tree_ && !wizard_) {
      tree_widget_ = new QTreeWidget(this);
      tree_widget_->setHeaderHidden(true);
      tree_widget_->setRootIsDecorated(false);
      for (PropertyPage* page : pages_) new QTreeWidgetItem(tree_widget_, {QString::fromStdString(page->Caption())});
      QObject::connect(tree_widget_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        const int index = item != nullptr ? tree_widget_->indexOfTopLevelItem(item) : -1;
        if (index < 0 || index == active_) return;
        if (!SetActivePage(index)) {
          // A refused change puts the mark back on the page still active; the blocker keeps that
          // from calling this handler again.
          const QSignalBlocker block(tree_widget_);
          tree_widget_->setCurrentItem(tree_widget_->topLevelItem(active_));
        }
      });
      body->addWidget(tree_widget_);
    } else if (!wizard_) {
      tabs_ = new QTabBar(this);
      for (PropertyPage* page : pages_) tabs_->addTab(QString::fromStdString(page->Caption()));
      // Connected after the tabs are added, since QTabBar makes the first added tab current and
      // would report that as a page change.
      QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index == active_) return;
        if (!SetActivePage(index)) {
          const QSignalBlocker block(tabs_);
          tabs_->setCurrentIndex(active_);
        }
      });
      column->addWidget(tabs_);
    }
    stack_ = new QStackedWidget(this);
    body->addWidget(stack_, 1);
    column->addLayout(body);
    auto* row = new QHBoxLayout;
    row->addStretch();
    const DluRect button{0, 0, 50, 14};
    std::vector<ControlSpec> buttons;
    if (wizard_)
      buttons = {{ControlKind::Button, kIdBack, button, "< 上一步(&B)"},
                 {ControlKind::Button, kIdNext, button, "下一步(&N) >", cs::kDefault},
                 {ControlKind::Button, kIdFinish, button, "完成", cs::kHidden},
                 {ControlKind::Button, kIdCancel, button, "取消"},
                 {ControlKind::Button, kIdHelp, button, "帮助", cs::kHidden}};
    else {
      buttons = {{ControlKind::Button, kIdOk, button, "确定", cs::kDefault}, {ControlKind::Button, kIdCancel, button, "取消"}};
      // Starts disabled; OnPageModified enables it once a page reports a change.
      if (!noApply_ && !tree_) buttons.push_back({ControlKind::Button, kIdApply, button, "应用(&A)", cs::kDisabled});
      buttons.push_back({ControlKind::Button, kIdHelp, button, "帮助", tree_ ? 0u : cs::kHidden});
    }
    for (const ControlSpec& spec : buttons) {
      QWidget* w = AddControl(spec);
      w->setFixedSize(w->size());
      row->addWidget(w);
    }
    column->addLayout(row);
  }
  for (PropertyPage* page : pages_) page->made_ = false;
  // No page is active now, so SetActivePage(0) has no page to ask for leave.
  active_ = -1;
  if ((tree_ || makeAll_) && !wizard_) {
    // Every page reads its settings before the user acts, so every page applies on OK.
    for (PropertyPage* page : pages_) {
      MakePage(page);
      page->OnSetActive();
    }
  }
  if (!pages_.empty()) SetActivePage(0);
  return true;
}

void PropertySheet::MakePage(PropertyPage* page) {
  if (page->made_) return;
  page->made_ = true;
  // Clears the window type, so that the page sits inside the stack instead of opening as a window
  // of its own.
  page->setWindowFlags(Qt::Widget);
  if (stack_->indexOf(page) < 0) stack_->addWidget(page);
  page->Create();
}

bool PropertySheet::SetActivePage(int index) {
  PropertyPage* next = Page(index);
  if (next == nullptr) return false;
  // The page being left is asked before anything changes, so its refusal leaves the sheet as it
  // was. Activating the active page again skips the question.
  if (PropertyPage* current = ActivePage(); current != nullptr && current != next && !current->OnKillActive())
    return false;
  MakePage(next);
  // The page's own choice of wizard buttons, made as it becomes active, wins over these.
  auto wizardButtons = [this](int at) {
    // With three pages, index 0 gives Next, index 1 gives Back and Next, index 2 gives Back and
    // Finish. A single page gives Finish alone.
    return (at > 0 ? wiz::kBack : 0u) | (at + 1 < PageCount() ? wiz::kNext : wiz::kFinish);
  };
  if (wizard_) SetWizardButtons(wizardButtons(index));
  if (!next->OnSetActive()) {
    if (wizard_ && active_ >= 0) SetWizardButtons(wizardButtons(active_));
    return false;
  }
  // Set only after the page has agreed: during OnSetActive the sheet still counts the former page
  // as active.
  active_ = index;
  stack_->setCurrentWidget(next);
  if (tabs_ != nullptr) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(index);
  }
  if (tree_widget_ != nullptr) {
    const QSignalBlocker block(tree_widget_);
    tree_widget_->setCurrentItem(tree_widget_->topLevelItem(index));
  }
  return true;
}

void PropertySheet::SetWizardButtons(unsigned buttons) {
  EnableItem(kIdBack, buttons & wiz::kBack);
  // Finish and Next replace each other, and Finish wins when both flags are given. With neither
  // flag, Next is shown but disabled.
  const bool finish = buttons & wiz::kFinish;
  ShowItem(kIdNext, !finish);
  EnableItem(kIdNext, buttons & wiz::kNext);
  ShowItem(kIdFinish, finish);
  SetDefaultButton(finish ? kIdFinish : kIdNext);
}

void PropertySheet::OnPageModified() {
  bool any = false;
  for (PropertyPage* page : pages_) any = any || page->IsModified();
  EnableItem(kIdApply, any);
}

bool PropertySheet::ApplyAll() {
  // Cleared so that a refusal from an earlier attempt cannot steer this one.
  refusedPage_ = nullptr;
  if (PropertyPage* current = ActivePage(); current != nullptr && !current->OnKillActive()) return false;
  for (PropertyPage* page : pages_) {
    // OnApply may itself change the page. If page 2 refuses while page 0 is shown and stays shown,
    // the sheet moves to page 2; if OnApply moved to page 1, the sheet stays there.
    const int shown = active_;
    if (page->made_ && !page->OnApply()) {
      // The page a check named for its refused field; else a page that showed another page
      // for it stays there.
      if (refusedPage_ != nullptr) {
        if (refusedPage_ != ActivePage()) SetActivePage(refusedPage_->index_);
      } else if (active_ == shown) {
        SetActivePage(page->index_);
      }
      return false;
    }
  }
  return true;
}

namespace {

std::function<void(const std::string&)>& HelpHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}

}  // namespace

void PropertySheet::SetHelpHandler(std::function<void(const std::string& topic)> handler) {
  HelpHandler() = std::move(handler);
}

void PropertySheet::ShowHelp(const std::string& topic) {
  if (HelpHandler()) HelpHandler()(topic);
}

bool PropertySheet::OnCommandMessage(int id, Notify code) {
  // A registered handler comes first and can take over even the standard buttons.
  if (RunHandler(id, code)) return true;
  if (code != Notify::Clicked) return false;
  switch (id) {
    case kIdOk:
      if (ApplyAll()) EndDialog(kIdOk);
      return true;
    case kIdApply:
      ApplyAll();
      return true;
    case kIdHelp:
      ShowHelp(helpTopic_);
      return true;
    case kIdCancel:
      for (PropertyPage* page : pages_)
        if (page->made_) page->OnReset();
      EndDialog(kIdCancel);
      return true;
    case kIdNext:
    case kIdBack: {
      PropertyPage* current = ActivePage();
      if (current == nullptr || !IsItemEnabled(id)) return true;
      const int target = id == kIdNext ? current->OnWizardNext() : current->OnWizardBack();
      // A page may name any target, which lets a wizard skip pages; a target out of range means no
      // move.
      if (target >= 0 && target < PageCount()) SetActivePage(target);
      return true;
    }
    case kIdFinish:
      // Only the active page can hold the wizard open here; the answers of OnApply below are not
      // used.
      if (ActivePage() != nullptr && ActivePage()->OnWizardFinish()) {
        for (PropertyPage* page : pages_)
          if (page->made_) page->OnApply();
        EndDialog(kIdFinish);
      }
      return true;
    default: return false;
  }
}

}  // namespace kv::ui
