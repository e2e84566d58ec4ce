// CSmView: the gallery commands. 打开图库 places an entry the user picks in the gallery list
// where he then draws its rectangle; 生成图库 makes a gallery entry of the active screen.
// A gallery's preview hides the grid of every canvas: the view's timer applies the view's
// own grid setting again when a gallery asks for it.
#include "common/gbk.h"
#include "editor/shell/unit_counts.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "galleries/gallery_list_dialog.h"
#include "galleries/make_gallery_dialog.h"
#include "parts/property_list.h"
#include "view/sm_view.h"

namespace kv {

void CSmView::AddGalleryCommands() {
  auto& commands = frame_.Commands();
  const auto projectOpen = frame_.ProjectOpenRule();
  // The properties bar declares both rows; the canvas's menu lists them too.
  auto bind = [&](int id, std::function<void()> handler) {
    if (!commands.Add({.id = id, .handler = handler, .update = projectOpen})) commands.SetHandler(id, handler);
  };
  bind(kCmdOpenGallery, [this] { OnOpenGallery(); });
  bind(kCmdMakeGallery, [this] { OnMakeGallery(); });
}

void CSmView::OnOpenGallery() {
  g_currentKind = kGalleryPartKind;
  GalleryListDialog dialog(this);
  if (dialog.DoModal() == ui::kIdOk) placeGalleryRequest_ = true;
}

void CSmView::OnMakeGallery() {
  MakeGalleryDialog dialog(canvas_, this);
  dialog.DoModal();
}

void CSmView::PlaceGalleryEntry() {
  placeGalleryRequest_ = false;
  PartBox drawn;
  vx::VxUnit* entry = PasteOnDrawnRect(&drawn);
  if (entry == nullptr) return;
  vx::VxSheet* sheet = canvas_.ActiveSheet();
  entry->put_Left(drawn.left);
  entry->put_Top(drawn.top);
  entry->put_Width(drawn.width);
  entry->put_Height(drawn.height);
  g_currentUnit = entry;
  entry->SetName(gbk::ToUtf16(RunningPartName(sheet, "LI", CountUnitsNamed(sheet, "LI"))));
  entry->put_Id(g_currentKind);
  canvas_.EndUpdate();
  // The list of a gallery part holds no settings: whatever the image kept from the part
  // edited before does not belong to it.
  for (std::string& line : parts::PropertyImage()) line.clear();
  WritePartProperties();
}

}  // namespace kv
