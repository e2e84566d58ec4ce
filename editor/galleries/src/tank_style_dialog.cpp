// The tank style chooser.
#include "galleries/tank_style_dialog.h"

#include <filesystem>
#include <system_error>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_message.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_support.h"

namespace kv {

namespace {

// Lets the user pick one tank outline from a gallery document shown in a preview control.
// OnInitDialog loads the document and locks its units, or cancels the dialog when the file is
// absent. A double click on a selection goes through OnOK, which hands the chosen unit over first
// and only then ends the dialog with kIdOk.
constexpr int kPaperWidth = 4;
constexpr int kPaperHeight = 5;

}  // namespace

TankStyleDialog::TankStyleDialog(QWidget* parent)
    : ui::Dialog({kId, "请双击选择一个罐体样式", 343, 253, {}}, parent) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {7, 7, 329, 239});
  preview_->SetListener(this);
}

TankStyleDialog::~TankStyleDialog() { preview_->SetListener(nullptr); }

bool TankStyleDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const std::string path = GetPartGalleryPath();
  std::error_code ec;
  // The error_code overload turns a failed lookup into false instead of an exception, so it ends
  // in the same message and cancel.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    ShowShellMessage("[10093] 缺少文件，请重新安装软件！", mb::kOk | mb::kIconExclamation);
    EndDialog(ui::kIdCancel);
    return true;
  }
  preview_->Design(Utf8ToUtf16(path));
  galleries::HidePreviewGrid(*preview_);
  galleries::RequestGridReapply();
  preview_->SetScrollBars(3);
  preview_->SetZoom(1.0);
  preview_->ScrollTo(0, 0);
  preview_->SetPaper(kPaperWidth, 1024.0);
  preview_->SetPaper(kPaperHeight, 1024.0);
  if (vx::VxSheet* sheet = preview_->ActiveSheet())
    for (int i = 0; i < sheet->UnitCount(); ++i)
      if (vx::VxUnit* unit = sheet->UnitAt(i)) unit->put_Protect(15);
  return true;
}

void TankStyleDialog::OnDblClick() {
  vx::VxSheet* sheet = preview_->ActiveSheet();
  if (sheet != nullptr && !sheet->Selection().empty()) OnOK();
}

void TankStyleDialog::OnOK() {
  // Without a single selected unit the dialog stays open for another try.
  vx::VxUnit* outline = galleries::OnlySelectedUnit(*preview_);
  if (outline == nullptr) return;
  galleries::HandOver(*preview_, *outline);
  EndDialog(ui::kIdOk);
}

}  // namespace kv
