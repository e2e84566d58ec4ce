// The screen stage and the file stage of a compile: screens checked, every screen's parts
// into the page image with their pictures, the background and the screen picture file;
// then the page image, the parameter files, the model images, the link programs and the
// compiled archive.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/byte_order.h"
#include "common/format.h"
#include "common/gbk.h"
#include "compiler/compile_run.h"
#include "compiler/compiled_archive.h"
#include "compiler/page_image.h"
#include "compiler/project_macros.h"
#include "compiler/part_geometry.h"
#include "compiler/part_pictures.h"
#include "compiler/part_properties.h"
#include "compiler/project_capacity.h"
#include "editor/shell/address_libs.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "compiler/model_files.h"
#include "files/parameter_files.h"
#include "platform/dialog_service.h"
#include "records/record_dump.h"
#include "transfer/compile_buffers.h"

namespace kv::compiler {

namespace fs = std::filesystem;

// A sheet lists at most this many parts.
inline constexpr int kMaxListedParts = 300;

namespace {

// The name is UTF-16 in the document; the status lines and messages built here are UTF-8.
std::string SheetName(const vx::VxUnit& sheet) { return Utf16ToUtf8(sheet.Name()); }

}  // namespace

// The stage's working state: the pictures, the transfer buffers with the page image, the
// converter libraries and the running totals.
class ScreenStage {
 public:
  // Members are initialised in declaration order, which this relies on: project_ comes before
  // links_, and document_ and project_ before pictures_. The log callback holds this, so the stage
  // must stay where it was built.
  explicit ScreenStage(CompileRun& run)
      : run_(run),
        request_(run.request_),
        project_(run.request_.project),
        links_(project_.Links()),
        document_(*run.request_.document),
        pictures_(document_, project_) {
    if (project_.debugMode) {
      pictures_.SetDebugFolder(project_.folders.programDir);
      dump_ = std::make_unique<RecordDump>(project_.folders.programDir + "/IDBin");
    }
    pictures_.SetLog([this](const std::string& line) { run_.DebugLog(line); });
  }

  // Runs once per object: partPictureTotal_ and backgroundOffset_ start at zero with the stage and
  // are not reset here.
  CompileOutcome Run();

 private:
  CompileOutcome Refuse(int screen, std::string text);
  CompileOutcome PartFailure(std::string line);
  CompileOutcome FileFailure();
  bool CheckScreens(CompileOutcome& outcome);
  void PrepareDocument();
  // The parts of screen s into its page slots, with their pictures; the slots used, or
  // -1 when the compile ended (outcome says how).
  int CompileScreenParts(int s, CompileOutcome& outcome);
  bool CompilePart(int s, int slotIndex, vx::VxUnit& unit, CompileOutcome& outcome);
  CompileOutcome FileStage(int screens);
  bool CheckCapacity(int screens);

  CompileRun& run_;
  CompileRequest& request_;
  const ProjectView& project_;
  const LinkRecords links_;  // the address helpers' records, made once for every part
  vx::VxDocument& document_;
  ScreenCapture pictures_;
  transfer::CompileBuffers buffers_;
  // Works on memory owned by buffers_, so it is made after Alloc and must not be used once
  // buffers_ is released.
  std::unique_ptr<PageImage> page_;
  AddressConverters converters_;
  // Null unless the project is in debug mode; the encoders get the raw pointer through PartJob.
  std::unique_ptr<RecordDump> dump_;
  // Part picture bytes of the screens already finished; the current screen's are added at its end.
  uint64_t partPictureTotal_ = 0;
  uint64_t backgroundOffset_ = 0;
};

// Ends the compile for something the user has to change. The page of the screen at fault is posted
// before the message box goes up, and the return value lets callers hand the outcome straight on.
CompileOutcome ScreenStage::Refuse(int screen, std::string text) {
  run_.flags_.compileState = 2;
  run_.EmptyCompileFolder();
  run_.End(2);
  run_.Post(CompileEventKind::CurrentPage, {}, screen);
  run_.MessageBox(std::move(text), mb::kOk | mb::kIconInformation);
  return CompileOutcome::ScreenRefused;
}

// Reports to the output pane instead of a message box. The page to show comes from
// pictures_.Naming().screen, so Run has to set that before anything in a screen can fail.
CompileOutcome ScreenStage::PartFailure(std::string line) {
  run_.Output("error: " + line);
  run_.flags_.compileState = 2;
  run_.EmptyCompileFolder();
  run_.End(2);
  run_.Post(CompileEventKind::CurrentPage, {}, pictures_.Naming().screen);
  run_.Post(CompileEventKind::ShowOutputPane);
  return CompileOutcome::PartFailed;
}

// Shows no message itself; where the stage has a text for the failure, the caller puts it up
// first.
CompileOutcome ScreenStage::FileFailure() {
  run_.EmptyCompileFolder();
  run_.End(1);
  run_.flags_.compileDone = true;
  run_.flags_.compileState = 2;
  return CompileOutcome::FileFailed;
}

// Only reads the document. Each screen's estimate is kept in run_.estimates_, including that of
// the screen that gets refused; the screens after it are not estimated.
bool ScreenStage::CheckScreens(CompileOutcome& outcome) {
  const int n = document_.GetSheetCount();
  if (n == 0 || project_.Screens().empty())
    return outcome = Refuse(0, "工程没有画面，无法编译！"), false;
  if (n > kMaxScreens) return outcome = Refuse(0, Format("画面数量超过 %d 个，请删除部分后再试！", kMaxScreens)), false;
  // Later loops index Screens() by sheet number without a check, so both counts must agree.
  // Screens() follows the sheet count stored in the project view, while n is asked from the
  // document now.
  if (size_t(n) != project_.Screens().size())
    return outcome = Refuse(0, "画面表与工程画面不一致，请重新打开工程！"), false;
  for (int s = 0; s < n; ++s) {
    const vx::VxSheet& sheet = *document_.GetSheet(s);
    const ScreenEstimate e = EstimateScreenPictures(sheet, project_);
    run_.estimates_.push_back(e);
    if (e.parts >= kMaxScreenParts) {
      outcome = Refuse(s, Format("画面: [%s] 控件数量超过 %d \r\n\r\n当前使用控件数量%d个，请删除部分后再试！",
                                 SheetName(sheet).c_str(), kMaxScreenParts, e.parts));
      return false;
    }
    // The estimate holds the counted parts plus one panel-sized background at two bytes per pixel.
    // An 800 by 480 panel alone gives 768000 bytes, which the message would show as 0.73 MB.
    if (e.bytes >= kMaxScreenPictureBytes) {
      outcome = Refuse(s, Format("画面: [%s] 画面容量超过 %d MB \r\n\r\n当前已使用容量%.2f MB，请删除部分后再试！",
                                 SheetName(sheet).c_str(), int(kMaxScreenPictureBytes >> 20),
                                 double(e.bytes) / 1048576.0));
      return false;
    }
  }
  return true;
}

// Every unit but the locked helpers fits its screen (the stored size less one).
void ScreenStage::PrepareDocument() {
  document_.SetZoom(1.0);
  for (int s = 0; s < document_.GetSheetCount(); ++s) {
    const project::ScreenTableEntry& screen = project_.Screens()[size_t(s)];
    // Size is cut before position, so the shift below cannot push a unit past the left or top
    // edge. On a screen 800 wide W is 799: a unit at 780 with width 50 would end at 830 and moves
    // to 749.
    const int W = screen.width - 1, H = screen.height - 1;
    vx::VxSheet& sheet = *document_.GetSheet(s);
    for (int i = 0; i < sheet.UnitCount(); ++i) {
      vx::VxUnit& unit = *sheet.UnitAt(i);
      if (IsLockHelper(unit)) continue;
      PictureRect r = UnitRectOf(unit);
      if (r.width > W) r.width = W;
      if (r.height > H) r.height = H;
      if (r.left + r.width > W) r.left = W - r.width;
      if (r.top + r.height > H) r.top = H - r.height;
      // A part moves with its sub-units; its own frame alone would leave them behind.
      unit.MoveBy(r.left - unit.Left(), r.top - unit.Top());
      unit.put_Width(r.width);
      unit.put_Height(r.height);
    }
  }
}

// Checks come first, then the document is adjusted, memory and folder are made ready, and each
// screen is compiled in turn. FileStage runs only when all screens are through, because it writes
// the page image they fill together.
CompileOutcome ScreenStage::Run() {
  pictures_.ResetDebugCounters();
  pictures_.FreeSlots();
  // Cleared once per compile, not per screen: the parts of all screens share this table through
  // PartJob, and the parameter files are written from it at the end.
  run_.trendGroups_.count = 0;
  CompileOutcome outcome = CompileOutcome::Succeeded;
  // A refusal here comes before PrepareDocument, so the parts keep their stored positions and
  // sizes.
  if (!CheckScreens(outcome)) return outcome;

  run_.flags_.compileDone = false;
  PrepareDocument();
  document_.SetActiveSheetIndex(0);
  document_.ActiveSheet()->ClearSelection();
  std::string why;
  if (!buffers_.Alloc(kSlotsPerScreen, &why)) {
    run_.DebugLog(why);
    return Refuse(0, "[81006] 数据文件打开失败!");
  }
  page_ = std::make_unique<PageImage>(buffers_.pageImage(), size_t(buffers_.Sizes().pageImage));
  const int n = document_.GetSheetCount();
  const std::string compileFolder = project_.folders.CompileFolder();
  // Must precede the loop, since each screen writes its picture file into this folder.
  if (const FileStatus made = run_.PrepareCompileFolder(); made != FileStatus::kOk) {
    run_.DebugLog(compileFolder + ": " + FileStatusText(made));
    run_.MessageBox(kPageImageFailedText, mb::kOk);
    return FileFailure();
  }

  for (int s = 0; s < n; ++s) {
    pictures_.Naming().screen = s;
    if (run_.CancelRequested()) return run_.CancelEnding();
    vx::VxSheet& sheet = *document_.GetSheet(s);
    const std::string status = Format("正在编译画面 (%03d:%s)", s, SheetName(sheet).c_str());
    run_.Output(status);
    run_.Status(status);
    // Reported as a screen starts, so with three screens the steps are 33, 66 and 100.
    run_.Progress((s + 1) * 100 / n);
    const project::ScreenTableEntry& screen = project_.Screens()[size_t(s)];
    const int W = screen.width - 1, H = screen.height - 1;
    // PrepareDocument passed over the locked helpers; this loop makes no exception, so a helper as
    // large as the screen is cut to W and H too.
    for (int i = 0; i < sheet.UnitCount(); ++i) {
      vx::VxUnit& unit = *sheet.UnitAt(i);
      const PictureRect r = UnitRectOf(unit);
      if (r.width >= W) unit.put_Width(W);
      if (r.height >= H) unit.put_Height(H);
    }
    // CompileScreenParts works on the active sheet, so the switch has to come before it.
    document_.SetActiveSheetIndex(s);
    const int used = CompileScreenParts(s, outcome);
    if (used < 0) return outcome;
    if (run_.CancelRequested()) return run_.CancelEnding();
    uint8_t* slot0 = page_->Slot(s, 0);
    // Uses the sizes less one, at two bytes per pixel: 800 by 480 gives 799 x 479 x 2 = 765442
    // bytes. The first screen's offset is 0 and the next one's is 765442, as the sum grows only
    // after the offset is stored.
    const uint64_t background = uint64_t(W) * uint64_t(H) * 2;
    WriteBe32(slot0 + kSlotBackgroundOffset, uint32_t(backgroundOffset_));
    WriteBe32(slot0 + kSlotBackgroundSize, uint32_t(background));
    backgroundOffset_ += background;
    if (run_.CancelRequested()) return run_.CancelEnding();
    // CompilePart has hidden the parts it compiled, so the background is captured without them.
    // ShowScreenUnits must therefore wait until after this capture and come before the full screen
    // picture is written.
    if (PictureStatus p = pictures_.CapturePage(s); p != PictureStatus::Ok)
      return PartFailure(Format("画面 [%s] 背景: %s %s", SheetName(sheet).c_str(), PictureStatusText(p),
                                pictures_.LastError().c_str()));
    ShowScreenUnits(sheet);
    if (PictureStatus p = pictures_.WritePageImageFile(s, used, compileFolder); p != PictureStatus::Ok)
      return PartFailure(Format("画面 [%s]: %s %s", SheetName(sheet).c_str(), PictureStatusText(p),
                                pictures_.LastError().c_str()));
  }
  return FileStage(n);
}

// Gathers the compiled kinds, lets the screen passes see the whole list, then compiles part by
// part. Slot 0 doubles as the screen's header, so its totals are written last, even for a screen
// with no parts.
int ScreenStage::CompileScreenParts(int s, CompileOutcome& outcome) {
  vx::VxSheet& sheet = *document_.ActiveSheet();
  sheet.ClearSelection();
  // Picture offsets in the slots count from the start of their own screen, so the byte count
  // restarts here.
  pictures_.ResetPartPictureBytes();
  std::vector<vx::VxUnit*> parts;
  for (int w = 0; w < sheet.UnitCount(); ++w) {
    vx::VxUnit* unit = sheet.UnitAt(w);
    if (IsCompiledKind(PartKind(*unit))) parts.push_back(unit);
  }
  // Counts the kinds that get compiled, whereas CheckScreens counts those with a picture weight,
  // so both tests are needed. Exactly 300 parts pass; 301 are refused.
  if (parts.size() > size_t(kMaxListedParts)) {
    outcome = Refuse(s, Format("画面: [%s] 控件数量超过 %d \r\n\r\n当前使用控件数量%d个，请删除部分后再试！",
                               SheetName(sheet).c_str(), kMaxListedParts, int(parts.size())));
    return -1;
  }
  pictures_.Naming().part = 0;
  pictures_.Naming().state = 0;
  // The passes keep the states of this screen's parts only.
  pictures_.FreeSlots();
  const ScreenPassJob passJob{&pictures_, s, &parts};
  for (const auto& pass : request_.kinds.ScreenPasses()) {
    if (PictureStatus p = pass(passJob); p != PictureStatus::Ok) {
      outcome = PartFailure(Format("画面 [%s]: %s %s", SheetName(sheet).c_str(), PictureStatusText(p),
                                   pictures_.LastError().c_str()));
      return -1;
    }
  }
  // The part last in the sheet's order takes slot 0.
  int used = 0;
  // With parts A, B, C in sheet order, C gets slot 0, B slot 1 and A slot 2.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (run_.CancelRequested()) {
      outcome = run_.CancelEnding();
      return -1;
    }
    if (used == kSlotsPerScreen) break;
    if (!CompilePart(s, used, **it, outcome)) return -1;
    ++used;
  }
  uint8_t* slot0 = page_->Slot(s, 0);
  const uint64_t screenBytes = pictures_.PartPictureBytes();
  slot0[kSlotUsed] = uint8_t(used);
  slot0[kSlotScreenCount] = uint8_t(document_.GetSheetCount() & 0xFF);
  WriteBe32(slot0 + kSlotScreenPictures, uint32_t(screenBytes));
  // The next screen's header gets the sum of all part pictures before it. If screens 0 and 1 take
  // 1000 and 500 bytes, screen 1 stores 1000 and screen 2 stores 1500. This screen's bytes are
  // added by hand because partPictureTotal_ grows only on the next line. Slot gives null when
  // there is no such slot.
  if (uint8_t* next = page_->Slot(s + 1, 0)) WriteBe32(next + kSlotPicturesBefore, uint32_t(screenBytes + partPictureTotal_));
  partPictureTotal_ += screenBytes;
  return used;
}

// Fills one page slot: picture offset, rectangle, encoded record, then picture size once the part
// is rendered. On false the outcome is already set and the compile has been ended.
bool ScreenStage::CompilePart(int s, int slotIndex, vx::VxUnit& unit, CompileOutcome& outcome) {
  const project::ScreenTableEntry& screen = project_.Screens()[size_t(s)];
  const int32_t kind = PartKind(unit);
  uint8_t* slot = page_->Slot(s, slotIndex);
  // The byte count before rendering is this part's offset, and its growth is the size stored at
  // the end. If the first part adds 800 bytes, it gets offset 0 and size 800, and the second
  // starts at 800. Both fields are three bytes wide, so they hold at most 16777215.
  const uint64_t before = pictures_.PartPictureBytes();
  WriteBe24(slot + kSlotPictureOffset, uint32_t(before));
  pictures_.Naming().part = slotIndex;
  pictures_.Naming().state = 0;

  // The background sub-unit of a nested bar graph stands for the part.
  vx::VxUnit* background = nullptr;
  // The class check makes the cast below valid. Without a sub-unit of that name the pointer stays
  // null and the whole unit is hidden at the end instead.
  if (kind == 29 && unit.ClassId() == vx::kClassElement)
    background = static_cast<vx::VxElement&>(unit).UnitByName(u"BG0000");
  const PictureRect rect = PartPictureRect(unit, kind, screen.width, screen.height);
  double angle = 0;
  unit.get_Angle(angle);
  // A rotated part keeps its own frame, and so does kind 29; their slots still get the computed
  // rectangle.
  if (angle == 0 && kind != 29) {
    unit.put_Width(rect.width);
    unit.put_Height(rect.height);
  }
  WriteBe16(slot + kSlotRect, uint16_t(rect.left));
  WriteBe16(slot + kSlotRect + 2, uint16_t(rect.top));
  WriteBe16(slot + kSlotRect + 4, uint16_t(rect.width));
  WriteBe16(slot + kSlotRect + 6, uint16_t(rect.height));

  const std::string where = Format("画面 [%s] 控件 [%s]", SheetName(*document_.GetSheet(s)).c_str(),
                                   Utf16ToUtf8(unit.Name()).c_str());
  const auto lines = ReadPartProperties(unit);
  if (!lines) {
    run_.MessageBox(kDamagedPartText, mb::kOk);
    outcome = PartFailure(where + " " + kDamagedPartText);
    return false;
  }
  // The job only borrows: lines, the slot and the rest belong to this call or to the stage, so an
  // encoder or renderer must not keep it.
  PartJob job;
  job.kind = kind;
  job.unit = &unit;
  job.lines = &*lines;
  job.screen = s;
  job.slot = slotIndex;
  job.rect = rect;
  job.pageSlot = slot;
  job.project = &project_;
  job.links = links_.data();
  job.converters = &converters_;
  job.dump = dump_.get();
  job.pictures = &pictures_;
  job.trendGroups = &run_.trendGroups_;
  const PartKindEntry* entry = request_.kinds.Find(kind);
  // Starts zeroed, so a kind without an encoder still overwrites its slot's record with zeros.
  // Only the first kPartRecordPanelBytes reach the panel's page.
  PartRecord record{};
  if (entry && entry->encode) {
    // An empty string means success. Encoder errors are output as they come, without the screen
    // and part prefix that render errors get.
    if (std::string error = entry->encode(job, record); !error.empty()) {
      outcome = PartFailure(error);
      return false;
    }
  }
  std::copy_n(record.begin(), kPartRecordPanelBytes, slot + kSlotRecord);
  if (entry && entry->render) {
    if (PictureStatus p = entry->render(job); p != PictureStatus::Ok) {
      outcome = PartFailure(where + ": " + PictureStatusText(p) + " " + pictures_.LastError());
      return false;
    }
  } else {
    pictures_.AddEmptyPartPicture();
  }
  WriteBe24(slot + kSlotPictureSize, uint32_t(pictures_.PartPictureBytes() - before));
  // Hidden only after rendering, so the parts still to come and the background capture are handled
  // with this one out of sight.
  if (kind == 29 && background) {
    background->put_Visible(0);
  } else {
    unit.put_Visible(0);
  }
  return true;
}

// Adds up the pictures from the compile folder, so the files must already be there. A total equal
// to the panel's room still fits. A step supplied with the request replaces the whole test.
bool ScreenStage::CheckCapacity(int screens) {
  if (request_.steps.checkCapacity) return request_.steps.checkCapacity(run_);
  const uint64_t total = CompiledPictureBytes(project_.folders.CompileFolder(), screens);
  if (total <= PanelPictureRoom(project_.Tables().system.panelModel)) return true;
  run_.DebugLog(Format("组态画面超容量: %llu", static_cast<unsigned long long>(total)));
  return false;
}

// Each step builds on files left by the one before, and packing comes last. Cancelling is polled
// between steps, not within them. A step function in the request takes the place of the built-in
// one, which the tests below choose between.
CompileOutcome ScreenStage::FileStage(int screens) {
  pictures_.FreeSlots();
  run_.Progress(100);
  std::string detail;
  if (std::string failed = page_->Write(project_.folders.CompileFolder(), screens, &detail); !failed.empty()) {
    run_.DebugLog(failed + " " + detail);
    run_.MessageBox(failed, mb::kOk);
    return FileFailure();
  }
  if (!CheckCapacity(screens)) {
    run_.flags_.compileState = 2;
    run_.EmptyCompileFolder();
    run_.End(2);
    run_.MessageBox(kOverCapacityText, mb::kOk | mb::kIconExclamation);
    return CompileOutcome::ScreenRefused;
  }
  run_.Output("正在压缩数据.");
  if (run_.CancelRequested()) return run_.CancelEnding();
  const CompileSteps& steps = request_.steps;
  std::string failed = steps.writeParameterFiles
                           ? steps.writeParameterFiles(run_)
                           : WriteParameterFiles(project_, run_.trendGroups_, converters_, LocalCalendarTime());
  // A replacement parameter step stands for the macro files too, so these are written only after
  // the built-in writer has succeeded.
  if (failed.empty() && !steps.writeParameterFiles) failed = WriteMacroFiles(project_, run_.macroImages_, converters_);
  if (!failed.empty()) {
    run_.DebugLog(failed);
    run_.MessageBox(failed, mb::kOk);
    return FileFailure();
  }
  if (run_.CancelRequested()) return run_.CancelEnding();
  if (!(steps.copyModelImages ? steps.copyModelImages(run_) : CopyModelImages(run_))) return FileFailure();
  if (run_.CancelRequested()) return run_.CancelEnding();
  std::error_code ec;
  // Done before packing so the temporary picture is gone by then. With the error code form a
  // missing file or a failed removal does not stop the compile.
  fs::remove(project_.folders.CompileFolder() + "/bmpTmp.bmp", ec);
  if (!(steps.copyLinkPrograms ? steps.copyLinkPrograms(run_) : CopyLinkPrograms(run_))) return FileFailure();
  const PackResult packed = PackCompiledProject(project_.folders, request_.archivePassword);
  if (!packed.ok) {
    run_.DebugLog(packed.message + " " + packed.detail);
    run_.MessageBox(packed.message, mb::kOk | mb::kIconExclamation);
    return FileFailure();
  }
  if (run_.CancelRequested()) return run_.CancelEnding();
  run_.Output("编译成功，数据已生成.");
  run_.End(1);
  run_.flags_.compileDone = true;
  if (request_.simulateAfter) run_.Post(CompileEventKind::StartSimulator);
  if (request_.downloadAfter) {
    // Frees the transfer memory before the download is started. The page image is already on disk,
    // and page_ must not be touched from here on.
    buffers_.Release();
    if (run_.CancelRequested()) return run_.CancelEnding();
    run_.Post(CompileEventKind::StartDownload);
  }
  return CompileOutcome::Succeeded;
}

// The stage is a temporary, so its buffers, pictures and converters are gone when this returns;
// what must outlast it is kept in the CompileRun.
CompileOutcome CompileRun::CompileScreens() { return ScreenStage(*this).Run(); }

}  // namespace kv::compiler
