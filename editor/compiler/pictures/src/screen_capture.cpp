// The picture stage: painting, cutting, joining and the screen picture file.
#include "pictures/screen_capture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "common/format.h"
#include "editor/shell/bitmap_file.h"
#include "engine/api/document.h"
#include "engine/api/graphics.h"
#include "engine/api/model.h"
#include "engine/api/paint_rect.h"
#include "pictures/screen_picture_file.h"
#include "platform/draw/draw.h"

namespace kv::compiler {

// Paints sheets through the engine, cuts rectangles out as RGB565 pictures and holds them by name
// until they are packed into one file per screen. Kinds with a state group are cut from slots that
// CaptureRectToSlot must have filled before; other kinds are painted on the spot. The captures of
// part states share naming_, which supplies screen, part and state number and moves on one state
// with each success. PackStatePictures then joins the states of the part, and WritePageImageFile
// takes the background and the joined pictures out of the store. Failures pass through Fail, which
// keeps and logs their detail.
const char* PictureStatusText(PictureStatus status) {
  switch (status) {
    case PictureStatus::Ok: return "ok";
    case PictureStatus::NoScreen: return "no such screen";
    case PictureStatus::EmptyRect: return "empty picture rectangle";
    case PictureStatus::NoBitmap: return "painting bitmap not made";
    case PictureStatus::NoSlot: return "no screen-wide state picture";
    case PictureStatus::TooLarge: return "picture too large";
    case PictureStatus::TooManyStates: return "state count outside 1..128";
    case PictureStatus::MissingPicture: return "picture missing";
    case PictureStatus::TooManyPictures: return "too many pictures for one screen";
    case PictureStatus::WriteFailed: return "screen picture file not written";
  }
  return "";
}

// Kinds without a group give nullopt, which sends CapturePartState to live painting.
std::optional<StateGroup> StateGroupOfKind(int kind) {
  switch (kind) {
    case 1: return StateGroup::BitButton;
    case 2: case 3: case 4: return StateGroup::ActionButton;
    case 7: return StateGroup::MessageDisplay;
    case 14: return StateGroup::BitLamp;
    case 12: case 13: case 16: case 17: case 20: case 21: return StateGroup::TextField;
    case 6: case 15: case 27: return StateGroup::MultiState;
    case 19: return StateGroup::Meter;
    case 25: return StateGroup::Gif;
    case 78: return StateGroup::MultiFunctionKey;
    default: return std::nullopt;
  }
}

namespace {

bool InTextGroup(int kind) { return StateGroupOfKind(kind) == StateGroup::TextField; }

// The rectangle within a screen of width x height pixels; false when nothing remains.
bool ClipToScreen(const PictureRect& r, int width, int height, PictureRect& out) {
  if (r.width <= 0 || r.height <= 0) return false;
  // The edges are computed in 64 bits so that left + width cannot overflow. A rectangle at -10, 50
  // wide, becomes one at 0, 40 wide.
  const int64_t left = std::max<int64_t>(r.left, 0), top = std::max<int64_t>(r.top, 0);
  const int64_t right = std::min<int64_t>(int64_t(r.left) + r.width, width);
  const int64_t bottom = std::min<int64_t>(int64_t(r.top) + r.height, height);
  if (right <= left || bottom <= top) return false;
  out = {int(left), int(top), int(right - left), int(bottom - top)};
  return true;
}

// The rectangle of the bitmap as RGB565 pixels; the caller keeps it inside the bitmap.
Picture565 Cut(const kv::draw::Bitmap& bitmap, const PictureRect& r) {
  Picture565 p;
  p.width = r.width;
  p.height = r.height;
  p.pixels.resize(size_t(r.width) * size_t(r.height));
  // Three bytes per pixel, matching the 24-bit rows that Bgr24ToRgb565 reads.
  const uint8_t* origin = bitmap.Bits() + ptrdiff_t(r.top) * bitmap.Stride() + ptrdiff_t(r.left) * 3;
  Bgr24ToRgb565(origin, bitmap.Stride(), r.width, r.height, p.pixels.data());
  return p;
}

// Shared edges count as contained, so a rectangle contains itself.
bool Contains(const PictureRect& outer, const PictureRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         int64_t(inner.left) + inner.width <= int64_t(outer.left) + outer.width &&
         int64_t(inner.top) + inner.height <= int64_t(outer.top) + outer.height;
}

// `r` counts from the top left corner of `from`, not of the screen, and must lie inside it;
// nothing is checked here.
Picture565 Cut(const Picture565& from, const PictureRect& r) {
  Picture565 p;
  p.width = r.width;
  p.height = r.height;
  p.pixels.resize(size_t(r.width) * size_t(r.height));
  for (int y = 0; y < r.height; ++y)
    std::copy_n(from.pixels.data() + size_t(r.top + y) * size_t(from.width) + size_t(r.left), r.width,
                p.pixels.data() + size_t(y) * size_t(r.width));
  return p;
}

}  // namespace

// These names are also the keys of the PictureStore, so capture, packing and writing must all
// build them here.
std::string BackgroundPictureName(int screen) { return Format("%d.jpg", screen); }
std::string StatePictureName(int screen, int picture, int state) {
  return Format("%d_%d_%d.bmp", screen, picture, state);
}
std::string PartPictureName(int screen, int picture) { return Format("%d_%d.jpg", screen, picture); }

// The pointer leads to the store's own entry. It stays valid while other pictures are added and
// ends when this one is removed or the store cleared.
const Picture565* PictureStore::State(const std::string& name) const {
  auto it = states_.find(name);
  return it == states_.end() ? nullptr : &it->second;
}

const std::vector<uint8_t>* PictureStore::File(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? nullptr : &it->second;
}

// The name is looked up in both maps; one that is absent is no error.
void PictureStore::Remove(const std::string& name) {
  states_.erase(name);
  files_.erase(name);
}

void PictureStore::Clear() {
  states_.clear();
  files_.clear();
}

ScreenCapture::ScreenCapture(vx::VxDocument& document, const ProjectView& project)
    : document_(document), project_(project) {}

// Defined here because the header only declares Bitmap, and canvas_ needs the complete type to
// delete it.
ScreenCapture::~ScreenCapture() = default;

void ScreenCapture::SetDebugFolder(std::string programDir) {
  // An empty folder is the off switch that NextCounterName and DebugCopy test.
  debugFolder_ = programDir.empty() ? std::string() : programDir + "/BMP";
}

void ScreenCapture::ResetDebugCounters() {
  debugCounter_ = 0;
  slotCounter_ = 0;
}

// The detail stays until the next failure; a later success does not clear it.
PictureStatus ScreenCapture::Fail(PictureStatus status, std::string detail) {
  lastError_ = std::move(detail);
  if (log_) log_(lastError_);
  return status;
}

const project::ScreenTableEntry* ScreenCapture::Screen(int screen) const {
  const project::ScreenTableEntry* entry = project_.Screen(screen);
  // A table entry alone is not enough: the document must also have a sheet of that number.
  if (entry == nullptr || screen >= document_.GetSheetCount()) return nullptr;
  return entry;
}

// The active sheet over the screen's background colour, in a bitmap of the screen's
// stored size.
PictureStatus ScreenCapture::Paint(int screen, kv::draw::Bitmap& out) {
  const project::ScreenTableEntry* entry = Screen(screen);
  if (entry == nullptr || document_.ActiveSheet() == nullptr)
    return Fail(PictureStatus::NoScreen, Format("no screen %d", screen));
  // Pictures are one pixel smaller each way than the stored size, so a stored width of 321 gives
  // 320 columns. A stored side of 1 leaves nothing to cut.
  if (entry->width - 1 <= 0 || entry->height - 1 <= 0)
    return Fail(PictureStatus::EmptyRect, Format("screen %d has no pixels", screen));
  if (entry->width - 1 > kMaxPictureSide || entry->height - 1 > kMaxPictureSide)
    return Fail(PictureStatus::TooLarge, Format("screen %d too large", screen));
  // The bitmap has the full stored size; CapturePage later drops the last column and row. The mask
  // keeps the low 24 bits of the colour.
  if (!out.Create(entry->width, entry->height, uint32_t(entry->backColor) & 0xFFFFFF))
    return Fail(PictureStatus::NoBitmap, Format("screen %d: painting bitmap not made", screen));
  vx::VxGraphics dc(out);
  document_.PaintTo(dc, document_.ActiveSheet());
  ++paintings_;
  return PictureStatus::Ok;
}

// The rectangle over the screen's background colour in the kept screen-sized bitmap: the
// area the units found there paint is filled first, as a whole painting's bitmap was;
// elsewhere the bitmap holds what earlier paintings left, which nobody reads.
PictureStatus ScreenCapture::PaintClipped(int screen, const PictureRect& r, Picture565& out) {
  // `r` must already be clipped to the screen, since Cut reads the canvas without checking.
  const project::ScreenTableEntry* entry = Screen(screen);
  if (entry == nullptr || document_.ActiveSheet() == nullptr)
    return Fail(PictureStatus::NoScreen, Format("no screen %d", screen));
  if (entry->width - 1 > kMaxPictureSide || entry->height - 1 > kMaxPictureSide)
    return Fail(PictureStatus::TooLarge, Format("screen %d too large", screen));
  const kv::draw::Color back = uint32_t(entry->backColor) & 0xFFFFFF;
  if (!canvas_) canvas_ = std::make_unique<kv::draw::Bitmap>();
  bool fresh = false;
  // The canvas is made again only when the stored size differs, so captures on screens of one size
  // share it.
  if (canvas_->IsNull() || canvas_->Width() != entry->width || canvas_->Height() != entry->height) {
    if (!canvas_->Create(entry->width, entry->height, back))
      return Fail(PictureStatus::NoBitmap, Format("screen %d: painting bitmap not made", screen));
    // A new canvas was created with the background colour, so `fill` has nothing to do during this
    // painting.
    fresh = true;
  }
  // Without this, pixels of an earlier painting would show through wherever the units leave the
  // background open.
  auto fill = [&](const vx::VxIntRect& area) {
    if (fresh) return;
    // The bytes are written directly, so an area reaching past the canvas has to be cut to it
    // first.
    const int x0 = std::max(area.left, 0), y0 = std::max(area.top, 0);
    const int x1 = std::min(area.right, canvas_->Width()), y1 = std::min(area.bottom, canvas_->Height());
    if (x1 <= x0 || y1 <= y0) return;
    // One row of the colour, copied into each row of the area.
    std::vector<uint8_t> row(size_t(x1 - x0) * 3);
    for (size_t i = 0; i < row.size(); i += 3) {
      // Blue, green, red: the order in which Cut reads the pixels back.
      row[i] = uint8_t(kv::draw::BlueOf(back));
      row[i + 1] = uint8_t(kv::draw::GreenOf(back));
      row[i + 2] = uint8_t(kv::draw::RedOf(back));
    }
    for (int y = y0; y < y1; ++y)
      std::copy(row.begin(), row.end(), canvas_->Bits() + ptrdiff_t(y) * canvas_->Stride() + ptrdiff_t(x0) * 3);
  };
  {
    // The block ends the graphics object before Cut reads the canvas.
    vx::VxGraphics dc(*canvas_);
    // The rectangle is passed as edges, with right and bottom just past the last pixel.
    vx::VxPaintUnitRect(document_, dc, document_.ActiveSheet(), {r.left, r.top, r.left + r.width, r.top + r.height}, fill);
  }
  ++paintings_;
  out = Cut(*canvas_, r);
  return PictureStatus::Ok;
}

PictureStatus ScreenCapture::RenderSheetBitmap(int screen, kv::draw::Bitmap& out) {
  // Checked before the switch, so a wrong number leaves the active sheet as it was. After a
  // success the screen stays active.
  if (Screen(screen) == nullptr) return Fail(PictureStatus::NoScreen, Format("no screen %d", screen));
  document_.SetActiveSheetIndex(screen);
  return Paint(screen, out);
}

PictureStatus ScreenCapture::CaptureRectToSlot(StateGroup group, int state, int screen, const PictureRect& rect) {
  // The limit also bounds how far the slot list can grow below.
  if (state < 0 || state >= kMaxStates) return Fail(PictureStatus::TooManyStates, Format("state %d", state));
  const project::ScreenTableEntry* entry = Screen(screen);
  if (entry == nullptr) return Fail(PictureStatus::NoScreen, Format("no screen %d", screen));
  // The screen becomes active if it is not already, and stays so afterwards.
  if (document_.GetSheet(screen) != document_.ActiveSheet()) document_.SetActiveSheetIndex(screen);
  SlotPicture kept;
  // Nothing is kept, yet this is no failure. CapturePartState refuses such a rectangle itself,
  // with EmptyRect.
  if (!ClipToScreen(rect, entry->width - 1, entry->height - 1, kept.area)) return PictureStatus::Ok;
  if (PictureStatus s = PaintClipped(screen, kept.area, kept.pixels); s != PictureStatus::Ok) return s;
  DebugCopy(kept.pixels, NextCounterName("Test_%04d.bmp", slotCounter_));
  auto& slots = slots_[size_t(group)];
  // A first capture of state 3 makes lists 0 to 3, and 0 to 2 stay empty until they are captured.
  if (slots.size() <= size_t(state)) slots.resize(size_t(state) + 1);
  // Pictures are added, not replaced, and the lookup takes the first that fits. They carry no
  // screen number either, so FreeSlots must run before a rectangle is captured afresh or another
  // screen uses the slots.
  slots[size_t(state)].push_back(std::move(kept));
  return PictureStatus::Ok;
}

void ScreenCapture::FreeSlots() {
  for (auto& group : slots_) group.clear();
}

// `screen` chooses size, colour and name, but what is painted is whichever sheet is active.
PictureStatus ScreenCapture::CapturePage(int screen) {
  kv::draw::Bitmap painted;
  if (PictureStatus s = Paint(screen, painted); s != PictureStatus::Ok) return s;
  // Paint has succeeded, so the entry exists.
  const project::ScreenTableEntry& entry = *Screen(screen);
  const Picture565 page = Cut(painted, {0, 0, entry.width - 1, entry.height - 1});
  DebugCopy(page, NextCounterName("%04d.bmp", debugCounter_));
  DebugCopy(page, Format("Page%03d_%d_%d.bmp", document_.IndexOfSheet(document_.ActiveSheet()),
                         project_.Tables().system.screenWidth, project_.Tables().system.screenHeight));
  std::vector<uint8_t> file;
  // Every encoder failure gets the same status; the detail text tells them apart.
  if (RleStatus s = encoder_.Encode(page, file); s != RleStatus::Ok)
    return Fail(PictureStatus::TooLarge, std::string("background: ") + RleStatusText(s));
  store_.PutFile(BackgroundPictureName(screen), std::move(file));
  return PictureStatus::Ok;
}

PictureStatus ScreenCapture::CapturePartState(int kind, const PictureRect& rect) {
  const auto group = StateGroupOfKind(kind);
  if (!group) return CaptureLivePartState(rect);
  const int screen = naming_.screen;
  PictureRect r;
  // From here on `r` is the clipped rectangle. Slot areas were clipped by the same rule, so a
  // rectangle captured earlier finds its own picture.
  if (PictureStatus s = CheckPartState(rect, r); s != PictureStatus::Ok) return s;
  const auto& slots = slots_[size_t(*group)];
  const SlotPicture* from = nullptr;
  // The list reaches only as far as the highest state captured, so a later state must not be
  // indexed.
  if (size_t(naming_.state) < slots.size())
    for (const SlotPicture& kept : slots[size_t(naming_.state)])
      if (Contains(kept.area, r)) {
        from = &kept;
        break;
      }
  if (from == nullptr)
    return Fail(PictureStatus::NoSlot, Format("kind %d: no screen picture of state %d", kind, naming_.state));
  // Screen coordinates become slot coordinates: with the area at 100, 50 and the part at 120, 60
  // the cut starts at 20, 10.
  Picture565 state = Cut(from->pixels, {r.left - from->area.left, r.top - from->area.top, r.width, r.height});
  DebugCopy(state, NextCounterName("%04d.bmp", debugCounter_));
  // Text kinds get a second debug copy named by kind and state, a name that all parts of the kind
  // share.
  if (InTextGroup(kind)) DebugCopy(state, Format("%04d_%d_%d.bmp", 0, kind, naming_.state));
  // The pixels are moved into the store, so the debug copies have to come first.
  store_.PutState(StatePictureName(screen, naming_.part, naming_.state), std::move(state));
  // Only a success moves the number on. That keeps the states without gaps, as PackStatePictures
  // needs them.
  ++naming_.state;
  return PictureStatus::Ok;
}

// The active sheet is painted without being switched, so the caller must have made the screen in
// naming_ active.
PictureStatus ScreenCapture::CaptureLivePartState(const PictureRect& rect) {
  const int screen = naming_.screen;
  PictureRect r;
  if (PictureStatus s = CheckPartState(rect, r); s != PictureStatus::Ok) return s;
  Picture565 state;
  if (PictureStatus s = PaintClipped(screen, r, state); s != PictureStatus::Ok) return s;
  DebugCopy(state, NextCounterName("%04d.bmp", debugCounter_));
  DebugCopy(state, Format("UT%03d_%d_%d.bmp", document_.IndexOfSheet(document_.ActiveSheet()), r.width, r.height));
  store_.PutState(StatePictureName(screen, naming_.part, naming_.state), std::move(state));
  ++naming_.state;
  return PictureStatus::Ok;
}

// The rectangle of the current part's next state clipped to its screen.
PictureStatus ScreenCapture::CheckPartState(const PictureRect& rect, PictureRect& clipped) {
  const int screen = naming_.screen;
  const project::ScreenTableEntry* entry = Screen(screen);
  if (entry == nullptr) return Fail(PictureStatus::NoScreen, Format("no screen %d", screen));
  // This also keeps the state from being negative when CapturePartState turns it into an index.
  if (naming_.state < 0 || naming_.state >= kMaxStates)
    return Fail(PictureStatus::TooManyStates, Format("part %d: state %d", naming_.part, naming_.state));
  // Unlike CaptureRectToSlot, a part wholly outside the screen is a failure here.
  if (!ClipToScreen(rect, entry->width - 1, entry->height - 1, clipped))
    return Fail(PictureStatus::EmptyRect, Format("part %d: rectangle %d x %d outside the screen", naming_.part,
                                                 rect.width, rect.height));
  return PictureStatus::Ok;
}

PictureStatus ScreenCapture::PackStatePictures(int count) {
  const int screen = naming_.screen, part = naming_.part;
  if (count < 1 || count > kMaxStates)
    return Fail(PictureStatus::TooManyStates, Format("part %d: %d states", part, count));
  // These pointers lead into the store, so no state may be removed before the join is done.
  std::vector<const Picture565*> states;
  for (int k = 0; k < count; ++k) {
    const Picture565* p = store_.State(StatePictureName(screen, part, k));
    // A gap in the numbering ends the join before anything in the store has changed.
    if (p == nullptr) return Fail(PictureStatus::MissingPicture, "load bmp false. " + StatePictureName(screen, part, k));
    states.push_back(p);
  }
  Picture565 joined;
  std::vector<uint8_t> file;
  RleStatus s = StackStates(states, joined);
  if (s == RleStatus::Ok) s = encoder_.Encode(joined, file);
  if (s != RleStatus::Ok)
    return Fail(s == RleStatus::TooManyStates ? PictureStatus::TooManyStates : PictureStatus::TooLarge,
                PartPictureName(screen, part) + ": " + RleStatusText(s));
  // The states go only after joining and encoding succeeded. Any numbered `count` or higher stay
  // in the store, and naming_ is not reset for the next part.
  for (int k = 0; k < count; ++k) store_.Remove(StatePictureName(screen, part, k));
  store_.PutFile(PartPictureName(screen, part), std::move(file));
  // Three states of 100 x 40 add 100 x 120 x 2 = 24000 bytes, whatever the packets take.
  partPictureBytes_ += joined.DecodedBytes();
  return PictureStatus::Ok;
}

// The empty entry keeps the part's place in the directory; without it WritePageImageFile would
// report a missing picture. Nothing is added to the decoded bytes.
void ScreenCapture::AddEmptyPartPicture() { store_.PutFile(PartPictureName(naming_.screen, naming_.part), {}); }

PictureStatus ScreenCapture::WritePageImageFile(int screen, int partPictures, const std::string& folder) {
  // The background takes one of the 1279 places, so 1278 part pictures pass and 1279 do not.
  if (partPictures < 0 || partPictures >= kMaxScreenPictures)
    return Fail(PictureStatus::TooManyPictures, Format("screen %d: %d part pictures", screen, partPictures));
  // The order fixes the directory: the background is picture 0 and part p is picture p + 1.
  std::vector<std::string> names{BackgroundPictureName(screen)};
  for (int i = 0; i < partPictures; ++i) names.push_back(PartPictureName(screen, i));
  std::vector<const std::vector<uint8_t>*> pictures;
  for (size_t i = 0; i < names.size(); ++i) {
    // An entry without bytes is accepted; only an absent name fails.
    const std::vector<uint8_t>* p = store_.File(names[i]);
    if (p == nullptr)
      return Fail(PictureStatus::MissingPicture,
                  std::string(i == 0 ? "file4 not found: " : "file3 not found: ") + folder + "/" + names[i]);
    pictures.push_back(p);
  }
  std::vector<uint8_t> file;
  const std::string path = folder + "/" + ScreenPictureFileName(screen);
  if (!BuildScreenPictureFile(pictures, file))
    return Fail(PictureStatus::TooLarge, "open error. " + path);
  if (!WriteFileAtomically(path, file.data(), file.size(), FileSync::kCached))
    return Fail(PictureStatus::WriteFailed, "open error. " + path);
  // Removed only once the file is written, so after a failed write the pictures are still there
  // for another try.
  for (const auto& name : names) store_.Remove(name);
  return PictureStatus::Ok;
}

std::string ScreenCapture::NextCounterName(const char* format, int& counter) {
  // With debug copies off the counter stands still, and the empty name makes DebugCopy return.
  if (debugFolder_.empty()) return {};
  return Format(format, counter++);
}

void ScreenCapture::DebugCopy(const Picture565& picture, const std::string& name) {
  // The copies are optional, so each obstacle here ends the copy silently and the capture goes on.
  if (debugFolder_.empty() || name.empty() || picture.IsEmpty()) return;
  kv::draw::Bitmap bitmap;
  if (!bitmap.Create(picture.width, picture.height)) return;
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = bitmap.Bits() + size_t(y) * size_t(bitmap.Stride());
    for (int x = 0; x < picture.width; ++x) {
      const uint16_t v = picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
      // The bits dropped by RGB565 come back as zeros, so full red or blue reads 248 and full
      // green 252 in the copy.
      row[3 * x] = uint8_t((v & 0x1F) << 3);
      row[3 * x + 1] = uint8_t(((v >> 5) & 0x3F) << 2);
      row[3 * x + 2] = uint8_t((v >> 11) << 3);
    }
  }
  std::error_code ec;
  // The error code overload does not throw when the folder cannot be made; the result is ignored.
  std::filesystem::create_directories(debugFolder_, ec);
  // A debug copy that cannot be written changes nothing of the compile.
  (void)SaveBitmapToFile(bitmap, debugFolder_ + "/" + name);
}

}  // namespace kv::compiler
