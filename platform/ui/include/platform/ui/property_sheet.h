// Property pages and the sheet that holds them, as tabs or as a wizard: a page is a dialog
// made from its own template and shown inside the sheet; the sheet's buttons keep the
// system's ids (OK 1, Cancel 2, Apply 12321, Help 9; Back 12323, Next 12324, Finish 12325).
//
// A page is made when it is first shown (its OnInitDialog runs then). Leaving a page asks
// its OnKillActive (by default FromControls), which can keep the user on it. OK and Apply
// check the shown page, then apply every page that was made, in order; a page that refuses
// is shown and the sheet stays open. Cancel resets them. In a wizard, Next and Back ask the
// page where to go and Finish ends the sheet.
//
// A tree sheet (SetTreeViewMode) shows the page captions in a tree beside the page stack
// instead of tabs; it makes every page at opening, activating each once in order, then
// shows page 0; it has no Apply button but a Help button. A node without a page
// (AddEmptyPage) shows the empty-page text with its caption. A tabbed sheet can make every
// page at opening and drop Apply too (SetMakeAllPagesAtOpen, SetNoApply).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

class QStackedWidget;
class QTabBar;
class QTreeWidget;

namespace kv::ui {

inline constexpr int kIdApply = 12321;
inline constexpr int kIdBack = 12323;
inline constexpr int kIdNext = 12324;
inline constexpr int kIdFinish = 12325;

// Wizard buttons a page asks for as it becomes active.
namespace wiz {
inline constexpr unsigned kBack = 1;
inline constexpr unsigned kNext = 2;
inline constexpr unsigned kFinish = 4;
}  // namespace wiz

class PropertySheet;

class PropertyPage : public Dialog {
 public:
  // The template's caption is the page's tab title.
  explicit PropertyPage(DialogTemplate dialogTemplate);
  PropertySheet* Sheet() const { return sheet_; }
  // Marks the page changed (Apply becomes available) or unchanged.
  void SetModified(bool modified = true);
  bool IsModified() const { return modified_; }

  // The page becomes the shown one; false keeps the sheet on the page before.
  virtual bool OnSetActive() { return true; }
  // The page is being left (or OK or Apply was pressed); false keeps it shown.
  virtual bool OnKillActive() { return FromControls(); }
  // OK or Apply: the page's values take effect; false stops the sheet from closing.
  virtual bool OnApply() {
    SetModified(false);
    return true;
  }
  // Cancel.
  virtual void OnReset() {}
  // Wizard: the index of the page to go to, or -1 to stay; the default is the next (the
  // previous) page.
  virtual int OnWizardNext();
  virtual int OnWizardBack();
  // Wizard: true ends the sheet with kIdFinish.
  virtual bool OnWizardFinish() { return OnKillActive(); }

 private:
  friend class PropertySheet;
  PropertySheet* sheet_ = nullptr;
  int index_ = -1;
  bool made_ = false;
  bool modified_ = false;
};

class PropertySheet : public Dialog {
 public:
  explicit PropertySheet(int id, std::string caption, QWidget* parent = nullptr);
  ~PropertySheet() override;

  // Pages are the caller's (they usually are members of the sheet's owner); add them in
  // order before the sheet is shown.
  void AddPage(PropertyPage* page);
  // A node without a page, named by its caption (the sheet owns what stands in its place);
  // set the empty-page text first.
  void AddEmptyPage(std::string caption);
  void SetWizardMode() { wizard_ = true; }
  void SetTreeViewMode(bool on = true) { tree_ = on; }
  bool IsTreeView() const { return tree_; }
  void SetMakeAllPagesAtOpen(bool on = true) { makeAll_ = on; }
  void SetNoApply(bool on = true) { noApply_ = on; }
  // The text of a node without a page: a format whose one "%s" takes the node's caption.
  void SetEmptyPageText(std::string format) { emptyPageText_ = std::move(format); }
  const std::string& EmptyPageText() const { return emptyPageText_; }
  // The section of the user guide that the sheet's 帮助 button opens ("" for the guide's
  // start).
  void SetHelpTopic(std::string topic) { helpTopic_ = std::move(topic); }
  const std::string& HelpTopic() const { return helpTopic_; }
  // What a 帮助 button does with its sheet's topic: the program sets it (no handler: the
  // button does nothing).
  static void SetHelpHandler(std::function<void(const std::string& topic)> handler);
  // Opens the guide at `topic` as a sheet's 帮助 does, for a dialog that is no sheet.
  static void ShowHelp(const std::string& topic);
  // Whether page `index` stands for a node without a page.
  bool IsEmptyPage(int index) const;
  bool IsWizard() const { return wizard_; }
  int PageCount() const { return static_cast<int>(pages_.size()); }
  PropertyPage* Page(int index) const;
  int ActiveIndex() const { return active_; }
  PropertyPage* ActivePage() const { return Page(active_); }
  // Shows the page (leaving the shown one first); false when either page refuses.
  bool SetActivePage(int index);
  // From a check of OK or Apply: the refused field is on `page`, which the sheet shows
  // once the apply has stopped, whichever page's apply refused.
  void ShowRefusedPage(PropertyPage* page) { refusedPage_ = page; }
  // Wizard: which of Back, Next and Finish are available (Finish replaces Next).
  void SetWizardButtons(unsigned buttons);
  void OnPageModified();

 protected:
  bool OnInitDialog() override;
  bool OnCommandMessage(int id, Notify code) override;

 private:
  bool ApplyAll();
  void MakePage(PropertyPage* page);

  std::vector<PropertyPage*> pages_;
  std::vector<std::unique_ptr<PropertyPage>> emptyPages_;
  int active_ = -1;
  PropertyPage* refusedPage_ = nullptr;
  bool wizard_ = false;
  bool tree_ = false;
  bool makeAll_ = false;
  bool noApply_ = false;
  std::string emptyPageText_;
  std::string helpTopic_;
  QTreeWidget* tree_widget_ = nullptr;
  bool laidOut_ = false;
  QStackedWidget* stack_ = nullptr;
  QTabBar* tabs_ = nullptr;
};

}  // namespace kv::ui
