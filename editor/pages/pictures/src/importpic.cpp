// The picture import dialog.
#include "pages/pictures/importpic.h"

#include <filesystem>
#include <vector>

#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "galleries/make_gallery_dialog.h"
#include "pages/general_page.h"
#include "pages/picture_file.h"
#include "parts/property_path.h"
#include "platform/imaging/image_codec.h"

namespace kv::pages {

namespace {

using D = ImportPictureDialog;

// The preview's range.
constexpr double kImportRange = 84;

// The preview is not in this list; the constructor adds it as a custom control above these rows.
ui::DialogTemplate ImportTemplate() {
  using ui::ControlKind;
  namespace cs = ui::cs;
  return {D::kId,
          "导入图片",
          330,
          240,
          {{ControlKind::Static, ui::kIdStatic, {7, 204, 45, 10}, "选择图片："},
           {ControlKind::Edit, D::kIdFile, {54, 202, 150, 12}, "", cs::kReadOnly},
           {ControlKind::Button, D::kIdChoose, {208, 200, 16, 16}, "..."},
           {ControlKind::Button, ui::kIdOk, {214, 220, 52, 14}, "确定", cs::kDefault},
           {ControlKind::Button, ui::kIdCancel, {272, 220, 52, 14}, "取消"}}};
}

// Compares the last three characters, without the dot, in all lower or all upper case: "a.bmp" and
// "A.BMP" match, while a mixed "a.Bmp" is stored as it was read. The length test comes first,
// since size() - 3 would wrap around on a shorter path.
bool EndsInBmp(const std::string& path) {
  return path.size() >= 3 && (path.compare(path.size() - 3, 3, "bmp") == 0 || path.compare(path.size() - 3, 3, "BMP") == 0);
}

}  // namespace

ImportPictureDialog::ImportPictureDialog(QWidget* parent) : ui::Dialog(ImportTemplate(), parent) {
  preview_ = new vx::VxControl();
  AddCustomControl(kIdPreview, preview_, {7, 7, 316, 188});
  OnCommand(kIdChoose, [this] { OnChoosePicture(); });
}

ImportPictureDialog::~ImportPictureDialog() = default;

bool ImportPictureDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  ResetPreview(*preview_, kImportRange, kImportRange);
  return true;
}

void ImportPictureDialog::OnChoosePicture() {
  const std::string path = ChoosePictureFile();
  if (path.empty()) return;
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(path, bytes)) return;
  imaging::RgbImage image;
  // The decoded image serves as the test that the file is readable, and for a bitmap as the source
  // of its JPEG. Other files keep their own bytes.
  if (!imaging::DecodeImage(bytes.data(), bytes.size(), image).ok()) {
    ShowShellMessage(kUnreadablePictureText, mb::kOk | mb::kIconExclamation);
    return;
  }
  // From here on the earlier picture is gone. A bitmap turned away below leaves the preview empty
  // while the file box keeps the earlier name, which is why OnOK looks at both.
  ResetPreview(*preview_, kImportRange, kImportRange);
  std::u16string tag = vx::PictureTagForFile(gbk::ToUtf16(gbk::FromUtf8(path)));
  if (EndsInBmp(path)) {
    // A bitmap is stored as its JPEG; the JPEG is made in memory, so no file is written
    // beside the user's bitmap.
    std::error_code error;
    // For "x.bmp" this asks for "x.jpg". With the error argument a failed query counts as no such
    // file and throws nothing.
    if (std::filesystem::exists(path.substr(0, path.size() - 3) + "jpg", error)) {
      ShowShellMessage("该图片存在JPG格式，请选择其JPG格式!");
      return;
    }
    std::vector<uint8_t> jpeg;
    // Bytes and tag change together. If the encoding fails, both still describe the bitmap.
    if (imaging::EncodeJpeg(image, 100, jpeg)) {
      bytes = std::move(jpeg);
      tag = u"TJPEGImage";
    }
  }
  vx::VxUnit* unit = vx::VxCreateUnit(*preview_->Document(), preview_->ActiveSheet(), u"Rect", kLeft, kTop, kSide, kSide);
  auto* picture = dynamic_cast<vx::VxFilledUnit*>(unit);
  if (picture == nullptr) return;
  parts::SetPropertyByPath(*unit, "Pattern", int32_t{254});
  parts::SetPropertyByPath(*unit, "LineType", int32_t{0});
  picture->SetPictureFile(tag, std::move(bytes));
  Lock(*unit);
  preview_->SetScrollBars(0);
  // Set last, so the box names a file only after its picture is in the preview.
  SetItemText(kIdFile, PictureFileName(path));
  preview_->ActiveSheet()->ClearSelection();
}

// Hands the picture over by the clipboard. The unit is unlocked first, as OnChoosePicture locked
// it, and then made the sole selection, because the copy call names no unit. A refusal returns
// before EndDialog and keeps the dialog open.
void ImportPictureDialog::OnOK() {
  vx::VxUnit* unit = PreviewPart(*preview_);
  if (ItemText(kIdFile).empty() || unit == nullptr) {
    ShowShellMessage("没有选择图片!");
    return;
  }
  Unlock(*unit);
  vx::VxSheet& sheet = *preview_->ActiveSheet();
  sheet.ClearSelection();
  sheet.Select(unit);
  preview_->CopyToClipboard();
  EndDialog(ui::kIdOk);
}

// Gives the import out as a callback that is true only after OK, when the picture is on the
// clipboard; a cancel gives false.
void RegisterPictureImport() {
  SetPictureImport([](QWidget*) {
    // The dialog has no parent window, as the wizard builds it.
    ImportPictureDialog dialog(nullptr);
    return dialog.DoModal() == ui::kIdOk;
  });
}

}  // namespace kv::pages
