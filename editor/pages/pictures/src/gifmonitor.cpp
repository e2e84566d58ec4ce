// The GIF display's general page.
#include "pages/pictures/gifmonitor.h"

#include <string>
#include <vector>

#include "common/gbk.h"
#include "editor/shell/app_paths.h"
#include "editor/shell/shell_message.h"
#include "engine/api/control.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/window.h"
#include "pages/picture_file.h"
#include "pages/pictures/gifhighpage.h"
#include "parts/property_path.h"
#include "platform/imaging/image_codec.h"

namespace kv::pages {

using ui::ControlKind;
namespace cs = ui::cs;
using I = CGifMonitor;

namespace {

// The preview's range, and where the part sits in it.
constexpr double kGifRangeRight = 250, kGifRangeBottom = 255;
constexpr double kGifTop = 5, kGifLeft = 10, kGifWidth = 250, kGifHeight = 255;
constexpr int kGifDisplayKind = 25;

constexpr PageLine kGifDisplayLines[] = {
    {0, LineForm::kText, I::kIdName},
    {10, LineForm::kText, I::kIdFile},
    {11, LineForm::kMember, I::kMemberFrames},
};

ui::DialogTemplate GifDisplayTemplate() {
  return {239,
          "一般",
          270,
          200,
          {{ControlKind::GroupBox, kIdPreviewFrame, {7, 7, 150, 150}, "预览"},
           {ControlKind::Static, ui::kIdStatic, {165, 12, 30, 10}, "编号：", cs::kHidden},
           {ControlKind::Edit, I::kIdName, {198, 10, 60, 12}, "", cs::kHidden},
           {ControlKind::Static, ui::kIdStatic, {165, 34, 30, 10}, "图片："},
           {ControlKind::Edit, I::kIdFile, {165, 46, 76, 12}, "", cs::kReadOnly},
           {ControlKind::Button, I::kIdChoose, {243, 44, 16, 16}, "..."},
           {ControlKind::Static, ui::kIdStatic, {165, 70, 30, 10}, "查看："},
           {ControlKind::Button, I::kIdRunTest, {165, 82, 60, 16}, "运行测试"}}};
}

// Frames count from 1 here: FramePath(2, "visible") gives "rect2.visible".
std::string FramePath(int f, const char* property) { return "rect" + std::to_string(f) + "." + property; }

}  // namespace

CGifMonitor::CGifMonitor(parts::PartPropertyImage& image) : GeneralPage(GifDisplayTemplate(), image, kGifDisplayLines) {
  OnCommand(kIdChoose, [this] { OnChooseGif(); });
  OnCommand(kIdRunTest, [this] { OnRunTest(); });
}

void CGifMonitor::PlacePart() {
  PlaceLockedPart(Preview(), kGifRangeRight, kGifRangeBottom, kGifLeft, kGifTop, kGifWidth, kGifHeight);
}

bool CGifMonitor::OnInitDialog() {
  GeneralPage::OnInitDialog();
  // With no part loaded the page still opens, but nothing is placed or filled, and OnApply then
  // refuses.
  if (!Loaded()) return true;
  PlacePart();
  LoadLines();
  return true;
}

// Goes over the full kMaxFrames slots, not just the GIF's own count, so a frame shown before is
// hidden whatever its number. The part is asked for on each call, because TakeGif puts a new one
// in its place.
void CGifMonitor::ShowFrame(int f) {
  vx::VxUnit* part = Part();
  if (part == nullptr) return;
  for (int i = 1; i <= kMaxFrames; ++i) parts::SetPropertyByPath(*part, FramePath(i, "visible"), i == f);
}

void CGifMonitor::OnChooseGif() {
  const std::string path = ChoosePictureFile(kGifFilter, "gif");
  if (!path.empty()) TakeGif(path);
}

// Works in two stages. Reading, decoding, encoding and finding the template come first, so a
// failure there leaves the preview, the file name and the frame count as they were. Only then is
// the preview rebuilt. The result is true once the new part is in place.
bool CGifMonitor::TakeGif(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!ReadPictureFile(path, bytes)) return false;
  imaging::GifAnimation gif;
  // The decoder gets kMaxFrames as its limit, the same number of slots ShowFrame goes over, so a
  // longer GIF loses its tail: 40 frames become 32.
  if (!imaging::DecodeGifFrames(bytes.data(), bytes.size(), kMaxFrames, gif).ok()) {
    ShowShellMessage(kUnreadablePictureText, mb::kOk | mb::kIconExclamation);
    return false;
  }
  // Every frame as a GIF picture of its own, before the preview changes.
  std::vector<std::vector<uint8_t>> frames(gif.frames.size());
  for (size_t f = 0; f < gif.frames.size(); ++f)
    if (!imaging::EncodeGif(std::span(&gif.frames[f], 1), {}, frames[f])) {
      ShowShellMessage(kUnreadablePictureText, mb::kOk | mb::kIconExclamation);
      return false;
    }
  vx::VxControl templates;
  vx::VxUnit* source = nullptr;
  // The source unit belongs to this local control, so it has to be copied into the preview's
  // document before the method returns.
  if (templates.Run(Utf8ToUtf16(GetPartTemplatePath(kGifDisplayKind))) == 0) source = PreviewPart(templates);
  vx::VxUnit* old = Part();
  if (source == nullptr || old == nullptr) {
    ShowShellMessage("Error 1.");
    return false;
  }
  // A fresh template: no frame of an earlier GIF stays. It is the edited part still.
  PartIdentity identity;
  // Taken before the reset, which empties the sheet that holds the old part; the old pointer is
  // not used after it.
  identity.Take(*old);
  ResetPreview(Preview(), kGifRangeRight, kGifRangeBottom);
  vx::VxUnit* part = vx::VxCopyUnit(Preview().Document(), *source);
  if (part == nullptr) return false;
  // The sheet owns the copy only once the append succeeds; until then it has to be deleted here.
  if (!Preview().ActiveSheet()->AppendUnit(part)) {
    delete part;
    return false;
  }
  identity.Give(*part);
  // The vector counts from 0 and the rects from 1, so frames[0] goes to rect1. A path that leads
  // to no filled unit is passed over.
  for (size_t f = 0; f < frames.size(); ++f) {
    auto* frame = dynamic_cast<vx::VxFilledUnit*>(parts::FindUnitByPath(*part, "rect" + std::to_string(f + 1)));
    if (frame == nullptr) continue;
    frame->SetPictureFile(u"TGif", std::move(frames[f]));
    parts::SetPropertyByPath(*part, FramePath(int(f) + 1, "Pattern"), int32_t{254});
  }
  SetItemText(kIdFile, PictureFileName(path));
  SetMember(kMemberFrames, int(frames.size()));
  // Leaves the first frame alone visible, the state in which the part is stored when no test runs.
  ShowFrame(1);
  PlacePart();
  return true;
}

// One button starts and stops the run. The position goes back to 0 either way, so the first tick
// of a run counts up to 1 and shows frame 1. Stopping shows frame 1 again, or the part would keep
// whichever frame the last tick had reached.
void CGifMonitor::OnRunTest() {
  current_ = 0;
  if (!running_) {
    SetTimer(kTestTimer, kTestPeriodMs);
    running_ = true;
    SetItemText(kIdRunTest, "停止运行");
    return;
  }
  KillTimer(kTestTimer);
  running_ = false;
  ShowFrame(1);
  SetItemText(kIdRunTest, "运行测试");
}

void CGifMonitor::OnTimer(int id) {
  if (id != kTestTimer) return GeneralPage::OnTimer(id);
  // Read on each tick, so a GIF chosen during the run is played with its own count. With 3 frames
  // the position goes 1, 2, 3, then 4 is over the count and becomes 1. A count of 0 stays at 1.
  const int count = FrameCount();
  if (++current_ > count) current_ = 1;
  ShowFrame(current_);
}

bool CGifMonitor::OnApply() {
  if (!Loaded()) return false;
  // Asked before the base page's apply, so without a GIF this message comes first and nothing is
  // written.
  if (ItemText(kIdFile).empty()) {
    ShowShellMessage("没有选择GIF图片，请重新选择图片后再确定!", mb::kOk | mb::kIconExclamation);
    return false;
  }
  return GeneralPage::OnApply();
}

// After the visibility page's bit: the advanced page's control bit.
bool CGifMonitor::CheckValues() {
  // The advanced page is page 1 of the sheet. Without a sheet, or with another kind of page there,
  // the cast gives null and the check passes.
  auto* touch = Sheet() != nullptr ? dynamic_cast<CGifHighpage*>(Sheet()->Page(1)) : nullptr;
  return touch == nullptr || touch->CheckControlBit();
}

}  // namespace kv::pages
