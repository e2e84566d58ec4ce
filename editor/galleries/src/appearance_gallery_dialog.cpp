// The appearance gallery.
#include "galleries/appearance_gallery_dialog.h"

#include <QTabBar>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_support.h"

namespace kv {

// Shows one sheet of the graph library in a preview and turns a click on an outline into the
// dialog's result. SheetForKind picks the sheet and the mode; OnInitDialog then loads the sheet,
// fits the preview and connects the tab. A selection change does not choose at once but queues
// Choose, which hands the outline over on the clipboard and ends the dialog. For a meter, Choose
// also sets the style global before the dialog ends.
int g_galleryMeterStyle = 0;

namespace {

constexpr int32_t kMeterKind = 19;

}  // namespace

// Kind 32 gives {0, false}, which LoadLibrarySheet opens with Run instead of Design. A kind not
// listed gets the default sheet -1, for which OnInitDialog loads nothing.
AppearanceGalleryDialog::LibrarySheet AppearanceGalleryDialog::SheetForKind(int32_t kind) {
  static constexpr int32_t kBoxed[] = {1, 2, 3, 4, 7, 12, 13, 14, 16, 17, 20, 21, 22, 28, 30, 31, 33, 78};
  if (std::find(std::begin(kBoxed), std::end(kBoxed), kind) != std::end(kBoxed)) return {0, true};
  if (kind == 6 || kind == 15 || kind == 27) return {3, true};
  if (kind == kMeterKind) return {4, true};
  if (kind == 32 || kind == 34) return {0, false};
  return {};
}

AppearanceGalleryDialog::AppearanceGalleryDialog(QWidget* parent, int32_t kind)
    : ui::Dialog({kId, "外形", 340, 220, {}}, parent), kind_(kind) {
  tabs_ = new QTabBar();
  AddCustomControl(kIdTab, tabs_, {7, 7, 326, 14});
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {7, 21, 326, 192});
  preview_->SetListener(this);
}

// The preview is not deleted here, so it must stop calling a listener that is about to be gone.
AppearanceGalleryDialog::~AppearanceGalleryDialog() { preview_->SetListener(nullptr); }

bool AppearanceGalleryDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  move(500, 230);
  const LibrarySheet library = SheetForKind(kind_);
  if (library.sheet >= 0) LoadLibrarySheet(library.sheet, library.design);
  FitPreview();
  // Connected once the tab is in: inserting the first tab selects it.
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int) { OnTabChange(); });
  return true;
}

void AppearanceGalleryDialog::LoadLibrarySheet(int sheet, bool design) {
  tabs_->insertTab(0, QStringLiteral("1"));
  libraryPath_ = GetGraphLibraryPath();
  std::error_code ec;
  // Without the library the preview stays empty.
  if (!std::filesystem::is_regular_file(libraryPath_, ec)) return;
  const std::u16string path = Utf8ToUtf16(libraryPath_);
  if (design)
    preview_->Design(path);
  else
    preview_->Run(path);
  preview_->SetActiveSheetIndex(sheet);
}

void AppearanceGalleryDialog::FitPreview() {
  // The range is taken from the tab and preview areas together and ends 50 short of their right
  // and bottom edges.
  const QRect area = tabs_->geometry().united(preview_->geometry());
  preview_->SetRange(0, area.left());
  preview_->SetRange(1, area.top());
  preview_->SetRange(2, area.right() - 50);
  preview_->SetRange(3, area.bottom() - 50);
  galleries::HidePreviewGrid(*preview_);
  preview_->SetScrollBars(0);
  // A new range shows its middle; the outlines start at its top left.
  preview_->ScrollTo(area.left(), area.top());
}

void AppearanceGalleryDialog::OnTabChange() {
  const int index = tabs_->currentIndex();
  std::error_code ec;
  // The index is -1 when no tab is current, and the library file may have gone since the dialog
  // opened.
  if (index < 0 || index > 4 || !std::filesystem::is_regular_file(libraryPath_, ec)) return;
  preview_->Design(Utf8ToUtf16(libraryPath_));
  preview_->SetActiveSheetIndex(index);
  FitPreview();
}

// The engine is still inside its selection change: the choice is made once it is out.
void AppearanceGalleryDialog::OnSelectChange() {
  // Changes outside the modal loop, such as those while the sheet loads, choose nothing. choosing_
  // lets one queued call stand for several changes, and it is cleared before Choose runs so that a
  // later click can try again.
  if (!InModalLoop() || choosing_) return;
  choosing_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        choosing_ = false;
        Choose();
      },
      Qt::QueuedConnection);
}

void AppearanceGalleryDialog::Choose() {
  // The dialog may have ended between the queueing and this call.
  if (!InModalLoop()) return;
  vx::VxUnit* outline = galleries::OnlySelectedUnit(*preview_);
  if (outline == nullptr) return;
  if (kind_ == kMeterKind) {
    const std::u16string name = outline->Name();
    const char16_t last = name.empty() ? u'\0' : name.back();
    // A name ending in "7" gives style 7; an empty name or another last character gives 0.
    g_galleryMeterStyle = last >= u'0' && last <= u'9' ? int(last - u'0') : 0;
  }
  galleries::HandOver(*preview_, *outline);
  galleries::RequestGridReapply();
  EndDialog(ui::kIdOk);
}

}  // namespace kv
