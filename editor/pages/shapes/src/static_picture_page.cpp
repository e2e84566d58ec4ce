// The static picture's page.
#include "pages/shapes/static_picture_page.h"

#include <filesystem>
#include <vector>

#include "common/file_io.h"
#include "common/gbk.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/clipboard_keeper.h"
#include "pages/galleries.h"
#include "pages/picture_file.h"
#include "parts/property_path.h"
#include "platform/dialog_service.h"
#include "platform/imaging/image_codec.h"
#include "view/page_makers.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using SP = CStatic_Pic;

namespace {

// Runs the static picture's page, whose central state is the part in the preview. Opening loads
// the lines and places that part; choosing a picture replaces it with a unit from the gallery or a
// new rectangle filled from a file, gives it the old part's identity and places it again. A
// cancelled or refused choice returns before preview.Run empties the document, so the old picture
// stays. OK needs a picture name, and StoreLines then adds the lines the table does not cover.
constexpr PageLine kStaticPictureLines[] = {
    {0, LineForm::kText, SP::kIdName},
    {1, LineForm::kText, SP::kIdPicture},
    {3, LineForm::kFlag, SP::kIdFit},
    {6, LineForm::kZero, 0, 14},
};

ui::DialogTemplate StaticPictureTemplate() {
  return {448,
          "静态图片",
          241,
          140,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 4, 96, 96}, ""},
           {ControlKind::Static, ui::kIdStatic, {110, 8, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, SP::kIdName, {140, 6, 60, 12}, "", cs::kHidden},
           {ControlKind::Static, ui::kIdStatic, {110, 10, 50, 10}, "图片来源："},
           {ControlKind::Radio, SP::kIdGallery, {110, 24, 50, 10}, "系统图库", cs::kGroup},
           {ControlKind::Radio, SP::kIdFile, {170, 24, 40, 10}, "文件"},
           {ControlKind::Static, ui::kIdStatic, {110, 42, 50, 10}, "选择图片："},
           {ControlKind::Edit, SP::kIdPicture, {110, 54, 100, 12}, "", cs::kReadOnly},
           {ControlKind::Button, SP::kIdChoose, {213, 52, 16, 16}, "..."},
           {ControlKind::CheckBox, SP::kIdFit, {110, 74, 80, 10}, "配合物件大小"},
           {ControlKind::Static, ui::kIdStatic, {110, 92, 50, 10}, "存储方式："},
           {ControlKind::Radio, SP::kIdEmbed, {110, 106, 40, 10}, "嵌入", cs::kGroup},
           {ControlKind::Radio, SP::kIdLink, {160, 106, 40, 10}, "链接"}}};
}

// 84 is the placed part with its margins, 4 + 76 + 4. It is applied again after each preview.Run,
// which starts a new document.
void SetPictureRange(vx::VxControl& preview) {
  preview.SetRange(0, 0);
  preview.SetRange(1, 0);
  preview.SetRange(2, 84);
  preview.SetRange(3, 84);
  preview.SetScrollBars(0);
}

// Why the picture file cannot be the part's picture; empty when it can, with its bytes read.
std::string PictureRefusal(const std::string& path, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (const FileStatus status = ReadFileBounded(path, bytes, kMaxPictureFileBytes, FileLinks::kRefuse);
      status != FileStatus::kOk)
    return FileStatusText(status);
  // The decoded image is dropped: decoding only proves that the picture can be read, and the
  // caller passes on the original bytes.
  imaging::RgbImage image;
  const imaging::DecodeResult decoded = imaging::DecodeImage(bytes.data(), bytes.size(), image);
  return decoded.ok() ? std::string() : decoded.message;
}

}  // namespace

CStatic_Pic::CStatic_Pic(parts::PartPropertyImage& image)
    : GeneralPage(StaticPictureTemplate(), image, kStaticPictureLines) {
  OnCommand(kIdChoose, [this] { OnChoosePicture(); });
}

bool CStatic_Pic::OnInitDialog() {
  GeneralPage::OnInitDialog();
  SetPictureRange(Preview());
  // Without loaded lines there is nothing to show; the preview's range is already set by then.
  if (!Loaded()) return true;
  LoadLines();
  PlacePicture();
  // The two radio pairs are not in the line table. Both buttons of a pair are set, so exactly one
  // is checked; any number but 0 means gallery or embedded.
  const bool gallery = LineNumber(4) != 0, embed = LineNumber(5) != 0;
  CheckItem(kIdGallery, gallery ? 1 : 0);
  CheckItem(kIdFile, gallery ? 0 : 1);
  CheckItem(kIdEmbed, embed ? 1 : 0);
  CheckItem(kIdLink, embed ? 0 : 1);
  return true;
}

// Puts the part at 4, 4 with a size of 76 x 76, whatever its own size. It is unlocked for the move
// and locked again afterwards.
void CStatic_Pic::PlacePicture() {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  Unlock(*part);
  part->put_Top(4);
  part->put_Left(4);
  part->put_Width(76);
  part->put_Height(76);
  Lock(*part);
  if (vx::VxSheet* sheet = Preview().ActiveSheet()) sheet->ClearSelection();
}

void CStatic_Pic::OnChoosePicture() {
  vx::VxControl& preview = Preview();
  // The edited part's name, kind and list go to the new picture's unit.
  PartIdentity identity;
  // Taken before preview.Run, because the old unit goes away with its document.
  if (vx::VxUnit* old = Part()) identity.Take(*old);
  if (ItemCheck(kIdGallery) != 0) {
    // Lives to the end of this branch, so it spans both the gallery's copy and the paste below.
    ClipboardKeeper keeper;
    if (!RunPictureGallery(this)) return;
    // The paste goes into an empty document, so Part() finds the new unit and not the old one.
    preview.Run(u"");
    preview.PasteFromClipboard();
    SetPictureRange(preview);
    vx::VxUnit* part = Part();
    if (part == nullptr) return;
    // The unit's UTF-16 name passes through GBK on its way to the edit's UTF-8 text, so it is
    // limited to characters GBK has.
    SetItemText(kIdPicture, gbk::ToUtf8(gbk::FromUtf16(part->Name())));
  } else if (ItemCheck(kIdFile) != 0) {
    FileDialogRequest request;
    request.filter = kPictureFileFilter;
    const FileDialogResult chosen = Dialogs().FileDialog(request);
    if (!chosen.accepted || chosen.path().empty()) return;
    const std::string path = chosen.path();
    std::vector<uint8_t> bytes;
    // Read and decoded before the preview is emptied; the bytes that passed are the same ones put
    // into the part below.
    if (const std::string refusal = PictureRefusal(path, bytes); !refusal.empty()) {
      ShowShellMessage("图片无法载入：" + std::filesystem::path(path).filename().string() + "\n\n" + refusal,
                       mb::kOk | mb::kIconExclamation);
      return;
    }
    preview.Run(u"");
    SetPictureRange(preview);
    // The position 30, 19 is only a start; PlacePicture moves the unit to 4, 4.
    vx::VxUnit* part = vx::VxCreateUnit(*preview.Document(), preview.ActiveSheet(), u"Rect", 30, 19, 76, 76);
    if (part == nullptr) return;
    // The fit box is read at this moment: 254 when ticked, otherwise 1.
    parts::SetPropertyByPath(*part, "Pattern", int32_t(ItemCheck(kIdFit) != 0 ? 254 : 1));
    parts::SetPropertyByPath(*part, "LineType", int32_t{0});
    // The picture goes in as the bytes read, linked or embedded: the engine loads by name
    // only files of the program's and the document's folders, so a picture from anywhere
    // else would not show, nor load again when the project is opened.
    PutPictureFile(*part, {vx::PictureTagForFile(gbk::ToUtf16(gbk::FromUtf8(path))), std::move(bytes)});
    SetItemText(kIdPicture, std::filesystem::path(path).filename().string());
  } else {
    return;
  }
  // An id of 0 means there was no old part to take an identity from, so the new unit keeps its
  // own.
  if (vx::VxUnit* part = Part(); part != nullptr && identity.id != 0) identity.Give(*part);
  PlacePicture();
}

bool CStatic_Pic::CheckValues() {
  // An empty edit means no picture has been loaded or chosen, as the user cannot type into it.
  if (!ItemText(kIdPicture).empty()) return true;
  ShowShellMessage(kNoPicture, mb::kOk | mb::kIconExclamation);
  return false;
}

void CStatic_Pic::StoreLines(parts::PartPropertyImage& lines) const {
  GeneralPage::StoreLines(lines);
  lines[2] = lines[1];
  lines[4] = ItemCheck(kIdGallery) != 0 ? "1" : "0";
  lines[5] = ItemCheck(kIdEmbed) != 0 ? "1" : "0";
}

// The number has to match the one in StaticPictureTemplate.
void RegisterStaticPicturePage() { SetPartPageMaker(448, MakerOf<CStatic_Pic>()); }

}  // namespace kv::pages
