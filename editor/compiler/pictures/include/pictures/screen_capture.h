// The picture stage of the compile: paints sheets of the compile's document with the
// engine, cuts the background and part rectangles out of the painting, keeps every
// intermediate picture in memory under its compile-folder name, joins the state pictures
// of a part and writes the screen picture file of each screen into the compile folder.
//
// Names of the pictures kept (screen s, picture number p of the part, state k):
//   "s.jpg"      the screen's background, a run-length picture
//   "s_p_k.bmp"  state k of part p, RGB565 pixels
//   "s_p.jpg"    every state of part p, state 0 on top, a run-length picture
// Only the screen picture file "s_Page.ypg" reaches the compile folder. In debug mode a
// BMP copy of every capture goes to the program folder's "BMP" folder.
//
// The stage runs on the compile worker, the only user of the engine meanwhile.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/project_view.h"
#include "pictures/rle_picture.h"

namespace vx {
class VxDocument;
}
namespace kv::draw {
class Bitmap;
}

namespace kv::compiler {

enum class PictureStatus {
  Ok = 0,
  NoScreen,         // no sheet or screen table entry of that number
  EmptyRect,        // a rectangle of width or height 0 or less, or wholly outside the screen
  NoBitmap,         // the painting bitmap could not be made
  NoSlot,           // no screen-wide state picture of the part's group for that state
  TooLarge,         // a picture side above 65535
  TooManyStates,    // a part with no state or more than 128
  MissingPicture,   // a picture the step needs was never made
  TooManyPictures,  // more part pictures than a screen picture file holds
  WriteFailed,      // the screen picture file could not be written
};
const char* PictureStatusText(PictureStatus status);

// A rectangle in screen pixels.
struct PictureRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// The kinds whose state pictures are painted by a screen-wide pass: every part of the
// group is put into the look of one state at a time, and each part's rectangle is painted
// in that look of the whole group, one group of slots each.
enum class StateGroup {
  BitButton,         // kind 1
  ActionButton,      // kinds 2, 3, 4
  MessageDisplay,    // kind 7
  BitLamp,           // kind 14
  TextField,         // kinds 12, 13, 16, 17, 20, 21
  MultiState,        // kinds 6, 15, 27
  Meter,             // kind 19
  Gif,               // kind 25
  MultiFunctionKey,  // kind 78
};
inline constexpr int kStateGroupCount = 9;
std::optional<StateGroup> StateGroupOfKind(int kind);

// Picture names of the compile folder.
std::string BackgroundPictureName(int screen);
std::string StatePictureName(int screen, int picture, int state);
std::string PartPictureName(int screen, int picture);

// The pictures a compile keeps in memory until the screen picture file takes them.
class PictureStore {
 public:
  void PutState(const std::string& name, Picture565 picture) { states_[name] = std::move(picture); }
  const Picture565* State(const std::string& name) const;
  void PutFile(const std::string& name, std::vector<uint8_t> bytes) { files_[name] = std::move(bytes); }
  const std::vector<uint8_t>* File(const std::string& name) const;
  void Remove(const std::string& name);
  void Clear();
  size_t Count() const { return states_.size() + files_.size(); }

 private:
  std::map<std::string, Picture565> states_;
  std::map<std::string, std::vector<uint8_t>> files_;
};

// The naming context of the captures: the screen being compiled, the picture number of
// the part being rendered and its next state.
struct PictureNaming {
  int screen = 0;
  int part = 0;
  int state = 0;
};

class ScreenCapture {
 public:
  // `document` is the compile's own document; screens are its sheets in order.
  ScreenCapture(vx::VxDocument& document, const ProjectView& project);
  ~ScreenCapture();
  ScreenCapture(const ScreenCapture&) = delete;
  ScreenCapture& operator=(const ScreenCapture&) = delete;

  // Debug copies as PNG into <programDir>/BMP; empty switches them off.
  void SetDebugFolder(std::string programDir);
  // Where the stage's failures are written ("file4 not found: ..."); none by default.
  void SetLog(std::function<void(const std::string&)> log) { log_ = std::move(log); }
  // The detail of the last failure: what was missing or could not be written.
  const std::string& LastError() const { return lastError_; }
  // Records a failure of a step that uses the stage (a renderer's refusal) as the last
  // one, writes it to the log and returns the status.
  PictureStatus Fail(PictureStatus status, std::string detail);

  PictureNaming& Naming() { return naming_; }
  PictureStore& Store() { return store_; }
  // The decoded bytes of the part pictures joined since the last reset (two per pixel of
  // every state): the offsets and sizes of the page slots.
  uint64_t PartPictureBytes() const { return partPictureBytes_; }
  void ResetPartPictureBytes() { partPictureBytes_ = 0; }
  // Paintings of a sheet made so far: whole screens and live part states alike.
  uint64_t Paintings() const { return paintings_; }
  // Starts the debug copies' numbering again (at the start of a compile).
  void ResetDebugCounters();

  // The project whose screens are captured.
  const ProjectView& Project() const { return project_; }

  // Screen s made the active sheet and painted into `out`: the screen's pixel size filled
  // with its background colour first.
  PictureStatus RenderSheetBitmap(int screen, kv::draw::Bitmap& out);
  // The rectangle of the active sheet of screen s (clipped to the screen) as the sheet
  // paints it now, kept in the group's slot for the state beside what the slot holds: a
  // part of the group cuts its state from there. Only the units the rectangle meets are
  // painted; the pixels are those a painting of the whole screen has there. A rectangle
  // wholly outside the screen keeps nothing.
  PictureStatus CaptureRectToSlot(StateGroup group, int state, int screen, const PictureRect& rect);
  // Every slot emptied.
  void FreeSlots();

  // The background of screen s ("s.jpg"): the active sheet painted over the screen's
  // background colour. Callers make the screen active and hide its parts first.
  PictureStatus CapturePage(int screen);
  // The next state of the current part (naming): the rectangle cut out of the slot of the
  // kind's group for that state, or for other kinds painted from the active sheet. The
  // rectangle is clipped to the screen. The naming's state moves on by one.
  PictureStatus CapturePartState(int kind, const PictureRect& rect);
  // The same painted from the active sheet as it is now, whatever the kind: only the units
  // the rectangle meets, with the pixels a painting of the whole screen has there.
  PictureStatus CaptureLivePartState(const PictureRect& rect);
  // States 0 .. count - 1 of the current part joined into "s_p.jpg"; the state pictures go
  // and the joined picture's decoded bytes are counted.
  PictureStatus PackStatePictures(int count);
  // The current part has a picture without pixels (timers, dynamic shapes).
  void AddEmptyPartPicture();

  // The screen picture file of screen s with `partPictures` part pictures into `folder`,
  // written whole or not at all; the pictures it packed leave the store. A missing
  // picture leaves the store as it was.
  PictureStatus WritePageImageFile(int screen, int partPictures, const std::string& folder);

 private:
  const project::ScreenTableEntry* Screen(int screen) const;
  PictureStatus Paint(int screen, kv::draw::Bitmap& out);
  // The clipped rectangle of the active sheet painted over the screen's background colour.
  PictureStatus PaintClipped(int screen, const PictureRect& clipped, Picture565& out);
  PictureStatus CheckPartState(const PictureRect& rect, PictureRect& clipped);
  void DebugCopy(const Picture565& picture, const std::string& name);
  std::string NextCounterName(const char* format, int& counter);

  vx::VxDocument& document_;
  const ProjectView& project_;
  PictureStore store_;
  PictureNaming naming_;
  RleEncoder encoder_;
  uint64_t partPictureBytes_ = 0;
  uint64_t paintings_ = 0;
  // A rectangle of the screen painted in one state of a group.
  struct SlotPicture {
    PictureRect area;
    Picture565 pixels;
  };
  std::array<std::vector<std::vector<SlotPicture>>, kStateGroupCount> slots_;
  // The screen-sized bitmap the rectangles are painted in, kept from one to the next.
  std::unique_ptr<kv::draw::Bitmap> canvas_;
  std::string debugFolder_;
  int debugCounter_ = 0;
  int slotCounter_ = 0;
  std::function<void(const std::string&)> log_;
  std::string lastError_;
};

}  // namespace kv::compiler
