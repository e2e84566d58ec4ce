// The picture stage on real engine painting: page and part captures, the screen-wide
// state slots, clipping, joining, the screen picture file and the debug copies; a fixture
// screen against its golden image.
//
// To make the golden image again after an intended change of the painting, run the test
// with KV_UPDATE_GOLDEN=1 in the environment and look at tests/golden/screen.png before
// committing it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "common/byte_order.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "platform/draw/draw.h"
#include "pictures/screen_capture.h"
#include "pictures/screen_picture_file.h"
#include "platform/imaging/image_codec.h"
#include "simulator/firmware/rle.h"
#include "tests/support/test_files.h"

namespace kv::compiler {
namespace {

namespace fs = std::filesystem;

// Paints units on the sheets of a small document, captures the screen or rectangles of it, and
// checks the pixels, names, counts and files that result. A test adds units, sets Naming to the
// screen, part and state, then captures; part states are packed into one part picture, and the
// screen picture file gathers the background and the parts, so each step needs the one before it.
// Expected pixels are either plain colours or a cut from a painting of the whole screen.
constexpr uint32_t kBlue = 0xFF0000, kRed = 0x0000FF, kGreen = 0x00FF00, kWhite = 0xFFFFFF;
// The same colours in the captured format. The engine's values above hold blue in the high byte
// and red in the low one, while RGB565 has red in the top five bits.
constexpr uint16_t kBlue565 = 0x001F, kRed565 = 0xF800, kGreen565 = 0x07E0, kWhite565 = 0xFFFF;

// Takes edges, not a width and height, and appends to an element as well as to a sheet. Line type
// 0 leaves the outline off, so the fill reaches the corner pixels the tests read; callers that
// want an outline set it on the returned shape, which they do not delete.
vx::VxShape* AddRect(vx::VxElement* sheet, double l, double t, double r, double b, uint32_t color) {
  auto* shape = new vx::VxShape(sheet->Document());
  shape->SetType(u"rect");
  shape->SetRect(l, t, r, b);
  sheet->AppendUnit(shape);
  shape->SetPattern(1);
  shape->SetBackColor(int32_t(color));
  shape->SetLineType(0);
  return shape;
}

// The pixels of the bitmap's rectangle as RGB565.
std::vector<uint16_t> Cut565(const kv::draw::Bitmap& bitmap, const PictureRect& r) {
  std::vector<uint16_t> pixels(size_t(r.width) * size_t(r.height));
  // The source starts at the rectangle's first pixel, three bytes for each column: left 10 skips
  // 30 bytes. Nothing is clipped here, so the rectangle must lie inside the bitmap.
  Bgr24ToRgb565(bitmap.Bits() + ptrdiff_t(r.top) * bitmap.Stride() + ptrdiff_t(r.left) * 3, bitmap.Stride(), r.width,
                r.height, pixels.data());
  return pixels;
}

// Decoded pixels of a run-length picture, with its size.
struct Decoded {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  // Pixels are stored row by row from the top, and the position is not checked against the size.
  uint16_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

Decoded Decode(const std::vector<uint8_t>& file) {
  Decoded d;
  // A file too short for the 12-byte header gives a picture of 0 x 0, which the callers' size
  // checks then reject.
  if (file.size() < 12) return d;
  d.width = ReadBe16(file.data());
  d.height = ReadBe16(file.data() + 2);
  d.pixels.assign(size_t(d.width) * size_t(d.height), 0);
  // The buffer was sized from the header, so the byte count returned by the decoder must fill it
  // exactly, two bytes for each pixel.
  EXPECT_EQ(rle_decode(file.data(), d.pixels.data(), uint32_t(file.size())), d.pixels.size() * 2);
  return d;
}

// Two screens of 200 x 120 pixels (stored 201 x 121), blue and white, in a run-mode document.
class Capture : public ::testing::Test {
 protected:
  void SetUp() override {
    // As in the editor, whose engine control measures texts with the real fonts.
    vx::VxUseFontCacheForTexts();
    for (const uint32_t back : {kBlue, kWhite}) {
      // The count before the increment is the new screen's index, so the table entries and the
      // sheets added below keep the same order.
      project::ScreenTableEntry& e = tables->screens[size_t(project.sheetCount++)];
      e.backColor = int32_t(back);
      e.width = 201;
      e.height = 121;
      sheets.push_back(doc.AddSheet());
    }
    tables->system.screenWidth = 801;  // the panel's size names the debug copies
    tables->system.screenHeight = 481;
    project.tables = tables;
    doc.SetActiveSheetIndex(0);
  }
  // Looks a state up by the name the capture gave it. The result is null when the store has no
  // such picture, which is why several tests check it before use.
  const Picture565* State(int screen, int part, int state) {
    return capture.Store().State(StatePictureName(screen, part, state));
  }

  vx::VxDocument doc{false};
  std::vector<vx::VxSheet*> sheets;
  std::shared_ptr<project::ProjectTables> tables = std::make_shared<project::ProjectTables>();
  ProjectView project;
  // Built from the document and the project, so it must stay declared after both. SetUp fills
  // those two once this object already exists.
  ScreenCapture capture{doc, project};
};

// Looks at a painted unit, the bare background, the place of a hidden unit and the place of a unit
// on the other sheet. The pixel at (199, 119) is the last of a 200 x 120 picture, one less each
// way than the stored 201 x 121.
TEST_F(Capture, PageIsTheActiveSheetOverTheScreensBackground) {
  AddRect(sheets[0], 10, 10, 50, 40, kRed);
  AddRect(sheets[0], 60, 10, 90, 40, kGreen)->SetVisibleState(false);
  AddRect(sheets[1], 100, 100, 150, 110, kRed);  // another screen
  ASSERT_EQ(capture.CapturePage(0), PictureStatus::Ok);
  const std::vector<uint8_t>* file = capture.Store().File("0.jpg");
  ASSERT_NE(file, nullptr);
  const Decoded page = Decode(*file);
  EXPECT_EQ(page.width, 200);
  EXPECT_EQ(page.height, 120);
  EXPECT_EQ(ReadBe32(file->data() + 4), 200u * 120 * 2);
  EXPECT_EQ(page.At(20, 20), kRed565);
  EXPECT_EQ(page.At(5, 5), kBlue565);
  EXPECT_EQ(page.At(70, 20), kBlue565) << "a hidden unit is not painted";
  EXPECT_EQ(page.At(120, 105), kBlue565) << "only the active sheet is painted";
  EXPECT_EQ(page.At(199, 119), kBlue565);
  EXPECT_EQ(capture.PartPictureBytes(), 0u) << "the background is no part picture";
}

TEST_F(Capture, LivePartStatesAreCutFromAFreshPainting) {
  vx::VxShape* part = AddRect(sheets[0], 10, 10, 50, 40, kRed);
  // The values are screen, part and state. Each successful part capture takes the current state
  // for its name and then moves it on by one.
  capture.Naming() = {0, 3, 0};
  ASSERT_EQ(capture.CapturePartState(26, {10, 10, 40, 30}), PictureStatus::Ok);
  // The colour changes between two captures of the same rectangle; a green second state shows that
  // the sheet was painted again.
  part->SetBackColor(int32_t(kGreen));
  ASSERT_EQ(capture.CapturePartState(26, {10, 10, 40, 30}), PictureStatus::Ok);
  EXPECT_EQ(capture.Naming().state, 2);
  const Picture565* s0 = State(0, 3, 0);
  const Picture565* s1 = State(0, 3, 1);
  ASSERT_NE(s0, nullptr);
  ASSERT_NE(s1, nullptr);
  EXPECT_EQ(s0->width, 40);
  EXPECT_EQ(s0->height, 30);
  EXPECT_EQ(s0->pixels[0], kRed565);
  EXPECT_EQ(s1->pixels[0], kGreen565);
}

// Kind 1 is not painted live but cut from the slots of the bit button group, and the current state
// picks the slot. The slots must therefore be filled before the part is captured.
TEST_F(Capture, GroupKindsAreCutFromTheirSlots) {
  vx::VxShape* button = AddRect(sheets[0], 10, 10, 50, 40, kRed);
  capture.Naming() = {0, 0, 0};
  // This failure must leave the state at 0, because the two captures further down are looked up as
  // states 0 and 1.
  EXPECT_EQ(capture.CapturePartState(1, {10, 10, 40, 30}), PictureStatus::NoSlot);
  ASSERT_EQ(capture.CaptureRectToSlot(StateGroup::BitButton, 0, 0, {10, 10, 40, 30}), PictureStatus::Ok);
  button->SetBackColor(int32_t(kGreen));
  ASSERT_EQ(capture.CaptureRectToSlot(StateGroup::BitButton, 1, 0, {10, 10, 40, 30}), PictureStatus::Ok);
  button->SetBackColor(int32_t(kWhite));  // later changes do not reach the slots
  ASSERT_EQ(capture.CapturePartState(1, {10, 10, 40, 30}), PictureStatus::Ok);
  ASSERT_EQ(capture.CapturePartState(1, {10, 10, 40, 30}), PictureStatus::Ok);
  EXPECT_EQ(State(0, 0, 0)->pixels[0], kRed565);
  EXPECT_EQ(State(0, 0, 1)->pixels[0], kGreen565);
  // Another group has its own slots; kinds of one group share them.
  EXPECT_EQ(capture.CapturePartState(14, {10, 10, 40, 30}), PictureStatus::NoSlot);
  capture.FreeSlots();
  // Back to state 0, whose slot was filled above, so that NoSlot here can only come from the
  // freeing and not from a state that never had a slot.
  capture.Naming().state = 0;
  EXPECT_EQ(capture.CapturePartState(1, {10, 10, 40, 30}), PictureStatus::NoSlot);
}

// A screen of more shapes than a sheet answers without its unit grid: filled rectangles
// and circles with borders of several widths, some labelled, overlapping one another and
// the screen's edges. A part's rectangle painted alone, live or into a group's slot, has
// the pixels a painting of the whole screen has there.
TEST_F(Capture, RectanglesPaintedAloneEqualCutsOfTheWholeScreen) {
  for (int i = 0; i < 72; ++i) {
    // Ten shapes to a row at steps of 23 and 17 pixels. The shapes are at least 30 wide and 22
    // high, so neighbours overlap, and the first row and column begin outside the screen.
    const double l = -8 + 23 * (i % 10), t = -6 + 17 * (i / 10);
    vx::VxShape* s = AddRect(sheets[0], l, t, l + 30 + (i % 3) * 7, t + 22 + (i % 4) * 5, 0x102030u * uint32_t(i % 7 + 1));
    if (i % 3 == 1) s->SetType(u"circle");
    s->SetLineType(i % 2);
    s->SetLineWidth(1 + i % 4);
    s->SetLineColor(int32_t(0x00FFFF - i * 0x010203));
    if (i % 5 == 0) s->SetLabel()->SetText(u"Ab" + std::u16string(1, char16_t(u'0' + i % 10)));
  }
  kv::draw::Bitmap whole;
  // Painted once before the cases; every rectangle below is compared with a cut from this bitmap.
  ASSERT_EQ(capture.RenderSheetBitmap(0, whole), PictureStatus::Ok);
  const struct {
    const char* name;
    // What is asked for and what is left after clipping: 40 x 30 at (-10, -10) keeps 30 x 20 at
    // (0, 0).
    PictureRect rect, onScreen;
  } cases[] = {
      {"one shape", {46, 34, 30, 22}, {46, 34, 30, 22}},
      {"several overlapping shapes", {20, 20, 70, 50}, {20, 20, 70, 50}},
      {"over the left and top edges", {-10, -10, 40, 30}, {0, 0, 30, 20}},
      {"over the right and bottom corner", {180, 100, 60, 60}, {180, 100, 20, 20}},
      {"one pixel on a border", {101, 61, 1, 1}, {101, 61, 1, 1}},
      {"the whole screen and more", {-5, -5, 400, 400}, {0, 0, 200, 120}},
  };
  for (const auto& c : cases) {
    capture.Naming() = {0, 0, 0};
    capture.Store().Clear();
    capture.FreeSlots();
    ASSERT_EQ(capture.CaptureLivePartState(c.rect), PictureStatus::Ok) << c.name;
    // The live capture before has moved the state from 0 to 1, so slot 1 is the one the next part
    // capture reads. State 0 then holds the live picture and state 1 the one cut from the slot.
    ASSERT_EQ(capture.CaptureRectToSlot(StateGroup::BitButton, 1, 0, c.rect), PictureStatus::Ok) << c.name;
    ASSERT_EQ(capture.CapturePartState(1, c.rect), PictureStatus::Ok) << c.name;
    const std::vector<uint16_t> want = Cut565(whole, c.onScreen);
    for (const int state : {0, 1}) {
      const Picture565* got = State(0, 0, state);
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(got->width, c.onScreen.width) << c.name;
      EXPECT_EQ(got->height, c.onScreen.height) << c.name;
      EXPECT_TRUE(got->pixels == want) << c.name << ", state " << state;
    }
  }
  // Nothing of these lies on the screen: no picture, and none is kept for a group.
  for (const PictureRect& r : {PictureRect{10, 10, 0, 0}, PictureRect{250, 10, 10, 10}, PictureRect{10, -30, 5, 30}}) {
    capture.Naming() = {0, 0, 0};
    EXPECT_EQ(capture.CaptureLivePartState(r), PictureStatus::EmptyRect);
    // Filling a slot succeeds even when nothing of the rectangle is on the screen; the empty
    // rectangle is reported later, when the part is captured.
    EXPECT_EQ(capture.CaptureRectToSlot(StateGroup::BitButton, 0, 0, r), PictureStatus::Ok);
    EXPECT_EQ(capture.CapturePartState(1, r), PictureStatus::EmptyRect);
  }
}

// Between two paintings of a rectangle the units' bounds are kept, but for those a change
// dropped: a part (a half-transparent element of a shape and a text, which blends over the
// area its bounds give) changed through its units' setters, as a renderer changes it, is
// painted alone as a fresh painting of the whole screen paints it, on a screen of many
// units (their grid finds the units) and on one of a few.
TEST_F(Capture, ChangedPartsPaintAloneAsAFreshPaintingOfTheScreen) {
  // Keeps the pointers a change needs to the element and its two units, which stay in the
  // document.
  struct Part {
    vx::VxElement* element;
    vx::VxShape* shape;
    vx::VxText* text;
  };
  const struct {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and reach the units through the
    // part they are given.
    void (*change)(Part&);
  } cases[] = {
      {"a shape of the part moves", [](Part& p) { p.shape->put_Left(p.shape->Left() + 12); }},
      {"a shape of the part grows", [](Part& p) { p.shape->put_Width(34); }},
      {"the part moves with its units", [](Part& p) { p.element->put_Top(p.element->Top() + 9); }},
      {"a shape of the part turns", [](Part& p) { p.shape->put_Angle(35); }},
      {"a shape's outline widens", [](Part& p) { p.shape->SetLineWidth(5); }},
      {"the text gets a border", [](Part& p) { p.text->SetBorder(1); }},
      {"the text shrinks", [](Part& p) { p.text->SetFontSize(7); }},
      {"a shape of the part is hidden", [](Part& p) { p.shape->put_Visible(0); }},
  };
  for (const int screen : {0, 1}) {
    vx::VxSheet* sheet = sheets[size_t(screen)];
    // The active sheet is the one that gets painted, so it has to follow the screen named in the
    // captures.
    doc.SetActiveSheetIndex(screen);
    // Screen 0 holds units enough for its sheet to find them through its grid.
    for (int i = 0; screen == 0 && i < 72; ++i)
      AddRect(sheet, 3 + 11 * (i % 18), 2 + 15 * (i / 18) + (i % 3), 12 + 11 * (i % 18), 14 + 15 * (i / 18),
              0x204060u * uint32_t(i % 5 + 1));
    std::vector<Part> parts;
    for (size_t k = 0; k < std::size(cases); ++k) {
      // Eight parts in four columns and two rows, one for each change. The integer division gives
      // the row: k = 5 is column 1, row 1, at (54, 64).
      const double l = 6 + 48 * double(k % 4), t = 8 + 56 * double(k / 4);
      auto* element = static_cast<vx::VxElement*>(vx::VxCreateUnit(doc, sheet, u"element", l, t, 30, 34));
      ASSERT_NE(element, nullptr);
      // The units inside the element are given in the same coordinates as the element itself, not
      // as offsets from its corner.
      vx::VxShape* shape = AddRect(element, l, t, l + 22, t + 16, kRed);
      shape->SetLineType(1);
      shape->SetLineWidth(1);
      auto* text = new vx::VxText(&doc);
      text->SetRect(l + 2, t + 18, l + 28, t + 32);
      element->AppendUnit(text);
      text->SetText(u"Ab");
      text->SetFontColor(int32_t(kGreen));
      element->put_Alpha(60);
      parts.push_back({element, shape, text});
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
      // Starts three pixels left of and above the part. With 46 x 52 pixels on a 48 x 56 raster
      // the rectangles do not overlap, and the last one ends at (193, 113), inside the screen, so
      // the cut below needs no clipping.
      const PictureRect r{3 + 48 * int(k % 4), 5 + 56 * int(k / 4), 46, 52};
      capture.Naming() = {screen, 0, 0};
      capture.Store().Clear();
      // This first capture has to come before the change: it makes the engine work out bounds that
      // the change must then drop. Without it the second capture would start fresh and prove
      // little.
      ASSERT_EQ(capture.CaptureLivePartState(r), PictureStatus::Ok) << cases[k].name;
      cases[k].change(parts[k]);
      ASSERT_EQ(capture.CaptureLivePartState(r), PictureStatus::Ok) << cases[k].name;
      kv::draw::Bitmap whole;
      // The reference is painted after the second capture, so this painting cannot refresh
      // anything that capture relied on.
      ASSERT_EQ(capture.RenderSheetBitmap(screen, whole), PictureStatus::Ok);
      const std::vector<uint16_t> want = Cut565(whole, r);
      const Picture565* before = State(screen, 0, 0);
      const Picture565* after = State(screen, 0, 1);
      ASSERT_NE(before, nullptr);
      ASSERT_NE(after, nullptr);
      // Guards the test itself: a change that did not show inside the rectangle would let the next
      // comparison pass for no reason.
      EXPECT_FALSE(before->pixels == after->pixels) << cases[k].name << ": the change shows in the rectangle";
      EXPECT_TRUE(after->pixels == want) << cases[k].name << ", screen " << screen;
    }
  }
}

// A unit is painted for a rectangle that meets no more of its drawing than its outermost
// row or column of pixels (thick outlines, a turned shape, a bordered text, a line with an
// arrow), as a painting of the whole screen paints it there.
TEST_F(Capture, TheOutermostPixelsOfAUnitArePaintedAlone) {
  const struct {
    const char* name;
    // Makes one unit near the given position and returns it, or null when it could not be created,
    // which the loop below checks.
    vx::VxUnit* (*make)(vx::VxDocument&, vx::VxSheet*, double, double);
  } cases[] = {
      {"a thin outline", [](vx::VxDocument&, vx::VxSheet* s, double l, double t) -> vx::VxUnit* {
         vx::VxShape* r = AddRect(s, l, t, l + 20, t + 14, kRed);
         r->SetLineType(1);
         return r;
       }},
      {"a thick outline", [](vx::VxDocument&, vx::VxSheet* s, double l, double t) -> vx::VxUnit* {
         vx::VxShape* r = AddRect(s, l + 4, t + 4, l + 18, t + 12, kRed);
         r->SetLineType(1);
         r->SetLineWidth(7);
         r->SetLineColor(int32_t(kGreen));
         return r;
       }},
      {"a turned circle", [](vx::VxDocument&, vx::VxSheet* s, double l, double t) -> vx::VxUnit* {
         vx::VxShape* r = AddRect(s, l, t, l + 22, t + 12, kRed);
         r->SetType(u"circle");
         r->SetLineType(1);
         r->SetLineWidth(3);
         // Puts the turning point in the middle of the 22 x 12 box, so the circle turns in place
         // and stays within its column of the screen.
         r->put_Origin(l + 11, t + 6);
         r->put_Angle(30);
         return r;
       }},
      {"a bordered text", [](vx::VxDocument& d, vx::VxSheet* s, double l, double t) -> vx::VxUnit* {
         auto* text = new vx::VxText(&d);
         text->SetRect(l, t, l + 24, t + 16);
         s->AppendUnit(text);
         text->SetText(u"Wg");
         text->SetFontColor(int32_t(kWhite));
         return text;
       }},
      {"a line with an arrow", [](vx::VxDocument& d, vx::VxSheet* s, double l, double t) -> vx::VxUnit* {
         auto* line = static_cast<vx::VxLine*>(vx::VxCreateUnit(d, s, u"line", l, t + 4, 22, 8));
         if (line == nullptr) return nullptr;
         line->SetLineWidth(4);
         line->SetLineColor(int32_t(kWhite));
         line->SetEndArrow(1);
         return line;
       }},
  };
  for (size_t k = 0; k < std::size(cases); ++k)
    ASSERT_NE(cases[k].make(doc, sheets[0], 12 + 38 * double(k), 40), nullptr) << cases[k].name;
  kv::draw::Bitmap whole;
  ASSERT_EQ(capture.RenderSheetBitmap(0, whole), PictureStatus::Ok);
  // The whole screen in one vector of 200 pixels to a row, so the search below can index it
  // directly.
  const std::vector<uint16_t> all = Cut565(whole, {0, 0, 200, 120});
  for (size_t k = 0; k < std::size(cases); ++k) {
    // What the unit paints: the pixels of its column of the screen that are not background.
    const int x0 = 2 + 38 * int(k), x1 = x0 + 36;
    // The box starts inside out, with left past right, and stays so if no pixel differs from the
    // background; the first check after the search relies on this.
    int left = 200, right = -1, top = 120, bottom = -1;
    for (int y = 0; y < 120; ++y)
      for (int x = x0; x < x1; ++x)
        if (all[size_t(y) * 200 + size_t(x)] != kBlue565)
          left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    ASSERT_LE(left, right) << cases[k].name << " paints nothing";
    // A pixel in the first or last column of the range would mean that the drawing may go on
    // beyond it, and the box would then not be its true edge.
    ASSERT_GT(left, x0) << cases[k].name;
    ASSERT_LT(right, x1 - 1) << cases[k].name;
    // Both ends belong to the drawing, hence the one: columns 12 to 31 make a width of 20.
    const int w = right - left + 1, h = bottom - top + 1;
    // The four sides of the box, each one pixel thick. If the engine's bounds for a unit were a
    // pixel too small, the unit would be left out of one of these paintings.
    const PictureRect strips[] = {{left, top, 1, h}, {right, top, 1, h}, {left, top, w, 1}, {left, bottom, w, 1}};
    for (const PictureRect& r : strips) {
      capture.Naming() = {0, 0, 0};
      capture.Store().Clear();
      ASSERT_EQ(capture.CaptureLivePartState(r), PictureStatus::Ok) << cases[k].name;
      const Picture565* got = State(0, 0, 0);
      ASSERT_NE(got, nullptr);
      EXPECT_TRUE(got->pixels == Cut565(whole, r))
          << cases[k].name << ", strip at " << r.left << "," << r.top << " of " << r.width << " x " << r.height;
    }
  }
}

TEST_F(Capture, RectanglesAreClippedToTheScreen) {
  // The size is what remains on the screen: 20 x 20 at (-5, -10) keeps 15 x 10. In the last case
  // left plus width passes the largest 32-bit integer, so the edge must not be worked out in that
  // width.
  struct Case {
    const char* name;
    PictureRect rect;
    PictureStatus status;
    int width, height;
  } cases[] = {
      {"inside", {10, 10, 40, 30}, PictureStatus::Ok, 40, 30},
      {"over the right and bottom edges", {180, 100, 50, 50}, PictureStatus::Ok, 20, 20},
      {"over the left and top edges", {-5, -10, 20, 20}, PictureStatus::Ok, 15, 10},
      {"the whole screen and more", {-1, -1, 300, 300}, PictureStatus::Ok, 200, 120},
      {"0 x 0", {10, 10, 0, 0}, PictureStatus::EmptyRect, 0, 0},
      {"negative width", {10, 10, -4, 10}, PictureStatus::EmptyRect, 0, 0},
      {"right of the screen", {200, 10, 10, 10}, PictureStatus::EmptyRect, 0, 0},
      {"above the screen", {10, -20, 10, 20}, PictureStatus::EmptyRect, 0, 0},
      {"huge coordinates", {2147483000, 2147483000, 2000, 2000}, PictureStatus::EmptyRect, 0, 0},
  };
  // Fills the slot that kind 14 reads with the whole screen, so that one slot serves all the
  // cases; kind 26 is painted live instead.
  ASSERT_EQ(capture.CaptureRectToSlot(StateGroup::BitLamp, 0, 0, {-1, -1, 300, 300}), PictureStatus::Ok);
  for (const int kind : {26, 14}) {
    for (const auto& c : cases) {
      capture.Naming() = {0, 0, 0};
      capture.Store().Clear();
      ASSERT_EQ(capture.CapturePartState(kind, c.rect), c.status) << c.name << ", kind " << kind;
      if (c.status != PictureStatus::Ok) {
        // A refused capture must store nothing and must not use up a state number, or the names of
        // the later states would have a gap.
        EXPECT_EQ(capture.Store().Count(), 0u) << c.name;
        EXPECT_EQ(capture.Naming().state, 0) << c.name;
        continue;
      }
      EXPECT_EQ(State(0, 0, 0)->width, c.width) << c.name;
      EXPECT_EQ(State(0, 0, 0)->height, c.height) << c.name;
    }
  }
  // The project has two screens, so number 5 is refused although the rectangle itself is a good
  // one.
  capture.Naming() = {5, 0, 0};
  EXPECT_EQ(capture.CapturePartState(26, {0, 0, 10, 10}), PictureStatus::NoScreen);
}

TEST_F(Capture, StatesJoinIntoOnePictureAndAreCounted) {
  vx::VxShape* part = AddRect(sheets[0], 0, 0, 100, 40, kRed);
  // Part 2 of screen 0, which is why the joined picture is called 0_2.jpg below.
  capture.Naming() = {0, 2, 0};
  for (const uint32_t color : {kRed, kGreen, kWhite}) {
    part->SetBackColor(int32_t(color));
    ASSERT_EQ(capture.CapturePartState(26, {0, 0, 100, 40}), PictureStatus::Ok);
  }
  // One state too many: nothing changes.
  EXPECT_EQ(capture.PackStatePictures(4), PictureStatus::MissingPicture);
  EXPECT_EQ(capture.Store().Count(), 3u);
  // The count has to be from 1 to 128.
  EXPECT_EQ(capture.PackStatePictures(0), PictureStatus::TooManyStates);
  EXPECT_EQ(capture.PackStatePictures(129), PictureStatus::TooManyStates);
  ASSERT_EQ(capture.PackStatePictures(3), PictureStatus::Ok);
  EXPECT_EQ(capture.Store().Count(), 1u) << "the state pictures go";
  const Decoded joined = Decode(*capture.Store().File("0_2.jpg"));
  EXPECT_EQ(joined.width, 100);
  EXPECT_EQ(joined.height, 120);
  // Each state is 40 rows high: red fills rows 0 to 39, green 40 to 79 and white 80 to 119. Rows
  // 39 and 40 lie on the two sides of the first seam.
  EXPECT_EQ(joined.At(50, 0), kRed565);
  EXPECT_EQ(joined.At(50, 39), kRed565);
  EXPECT_EQ(joined.At(50, 40), kGreen565);
  EXPECT_EQ(joined.At(50, 119), kWhite565);
  // Counts decoded bytes, not the compressed size: 3 x 4000 pixels of two bytes make 24000.
  EXPECT_EQ(capture.PartPictureBytes(), 3u * 100 * 40 * 2);
  capture.ResetPartPictureBytes();
  EXPECT_EQ(capture.PartPictureBytes(), 0u);
}

// Reads a screen picture file back through its table, without the code that built it.
struct PictureFile {
  std::vector<uint8_t> bytes;
  uint32_t Count() const { return ReadBe32(bytes.data() + 4); }
  std::vector<uint8_t> Picture(uint32_t i) const {
    // The table starts at byte 8 with eight bytes for each picture, so picture 1 has its offset at
    // 16 and its length at 20. The length leaves out the padding.
    const uint32_t offset = ReadBe32(bytes.data() + 8 + 8 * i), length = ReadBe32(bytes.data() + 12 + 8 * i);
    return {bytes.begin() + offset, bytes.begin() + offset + length};
  }
};

TEST_F(Capture, ScreenPictureFileTakesTheScreensPictures) {
  kv::test::TempDir folder("kv_pictures");
  AddRect(sheets[1], 0, 0, 100, 40, kRed);
  doc.SetActiveSheetIndex(1);
  capture.Naming() = {1, 0, 0};
  ASSERT_EQ(capture.CapturePartState(26, {0, 0, 100, 40}), PictureStatus::Ok);
  ASSERT_EQ(capture.PackStatePictures(1), PictureStatus::Ok);
  // The next part needs its own number, or the empty picture would take the name of part 0.
  capture.Naming() = {1, 1, 0};
  capture.AddEmptyPartPicture();  // a timer
  // Before the background exists the file is not written and nothing is taken.
  EXPECT_EQ(capture.WritePageImageFile(1, 2, folder.path().string()), PictureStatus::MissingPicture);
  EXPECT_NE(capture.LastError().find("file4 not found: "), std::string::npos);
  EXPECT_FALSE(fs::exists(folder / "1_Page.ypg"));
  ASSERT_EQ(capture.CapturePage(1), PictureStatus::Ok);
  // Asks for one part more than exists. The background and both parts must still be in the store
  // afterwards, ready for the write that succeeds.
  EXPECT_EQ(capture.WritePageImageFile(1, 3, folder.path().string()), PictureStatus::MissingPicture);
  EXPECT_NE(capture.LastError().find("file3 not found: "), std::string::npos);
  EXPECT_EQ(capture.Store().Count(), 3u);

  ASSERT_EQ(capture.WritePageImageFile(1, 2, folder.path().string()), PictureStatus::Ok);
  EXPECT_EQ(capture.Store().Count(), 0u) << "packed pictures leave the store";
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1)
      << "only the screen picture file reaches the folder";
  const std::string bytes = kv::test::ReadFile(folder / "1_Page.ypg");
  const PictureFile file{{bytes.begin(), bytes.end()}};
  ASSERT_EQ(file.Count(), 3u);
  // The background comes first. This point lies outside the red rectangle, so it has the white of
  // screen 1.
  EXPECT_EQ(Decode(file.Picture(0)).At(150, 100), kWhite565);
  EXPECT_EQ(Decode(file.Picture(1)).At(0, 0), kRed565);
  // The timer keeps its place in the table with a length of 0, so the pictures' positions still
  // match the part numbers.
  EXPECT_TRUE(file.Picture(2).empty());
}

TEST_F(Capture, AnUnwritableFolderLeavesNoFileAndKeepsThePictures) {
  kv::test::TempDir folder("kv_pictures");
  ASSERT_EQ(capture.CapturePage(0), PictureStatus::Ok);
  EXPECT_EQ(capture.WritePageImageFile(0, 0, (folder.path() / "missing").string()), PictureStatus::WriteFailed);
  EXPECT_NE(capture.Store().File("0.jpg"), nullptr);
  // Permission bits do not stop the root user from writing, so this part is left out when the
  // tests run as root.
  if (::geteuid() != 0) {
    ::chmod(folder.path().c_str(), 0500);
    EXPECT_EQ(capture.WritePageImageFile(0, 0, folder.path().string()), PictureStatus::WriteFailed);
    ::chmod(folder.path().c_str(), 0700);
    EXPECT_TRUE(fs::is_empty(folder.path()));
  }
  // The background takes one of the places in the file, so the most parts allowed is one below the
  // maximum, and the maximum itself is already refused.
  EXPECT_EQ(capture.WritePageImageFile(0, -1, folder.path().string()), PictureStatus::TooManyPictures);
  EXPECT_EQ(capture.WritePageImageFile(0, kMaxScreenPictures, folder.path().string()), PictureStatus::TooManyPictures);
  // Needs the background captured at the start, so success shows that none of the failed attempts
  // removed it.
  EXPECT_EQ(capture.WritePageImageFile(0, 0, folder.path().string()), PictureStatus::Ok);
}

TEST_F(Capture, DebugModeCopiesEveryCaptureAsBmpIntoTheBmpFolder) {
  kv::test::TempDir program("kv_program");
  // Set before the first capture, since the copies are written as the captures are made.
  capture.SetDebugFolder(program.path().string());
  AddRect(sheets[0], 0, 0, 30, 20, kRed);
  ASSERT_EQ(capture.CaptureRectToSlot(StateGroup::TextField, 0, 0, {0, 0, 30, 20}), PictureStatus::Ok);
  capture.Naming() = {0, 0, 0};
  // Kind 12 is cut from the text field slot filled above, while kind 26 paints live. The first one
  // moves the state on, so they get different names.
  ASSERT_EQ(capture.CapturePartState(12, {0, 0, 30, 20}), PictureStatus::Ok);
  ASSERT_EQ(capture.CapturePartState(26, {0, 0, 30, 20}), PictureStatus::Ok);
  ASSERT_EQ(capture.CapturePage(0), PictureStatus::Ok);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(program.path() / "BMP")) names.push_back(e.path().filename().string());
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"0000.bmp", "0000_12_0.bmp", "0001.bmp", "0002.bmp", "Page000_801_481.bmp",
                                             "Test_0000.bmp", "UT000_30_20.bmp"}));
  // This name carries the size of the captured rectangle, 30 x 20, whereas the page's copy carries
  // the stored panel size, 801 x 481.
  const std::string bmp = kv::test::ReadFile(program.path() / "BMP" / "UT000_30_20.bmp");
  // A 24-bit BMP: 54 header bytes, then 20 rows of 92 bytes (30 pixels, padded to 4).
  ASSERT_EQ(bmp.size(), 54u + 92 * 20);
  EXPECT_EQ(bmp.substr(0, 2), "BM");
  EXPECT_EQ(uint8_t(bmp[28]), 24) << "bits a pixel";
  kv::imaging::RgbImage image;
  const kv::imaging::DecodeResult read =
      kv::imaging::DecodeImage(reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size(), image);
  ASSERT_TRUE(read.ok()) << read.message;
  EXPECT_EQ(read.format, kv::imaging::ImageFormat::Bmp);
  EXPECT_EQ(image.width, 30);
  EXPECT_EQ(image.height, 20);
  // Red 255 keeps its top five bits, 31, and comes back as 31 x 8 = 248, or 0xF8. The copy thus
  // shows the reduced colours and not the ones painted.
  EXPECT_EQ(image.Pixel(5, 5), 0x0000F8u) << "red, as the panel shows it";
}

TEST_F(Capture, FixtureScreenMatchesItsGoldenImage) {
  // Covers the whole screen, so the blue background does not show in the golden image.
  AddRect(sheets[0], 0, 0, 200, 120, 0xE0E0E0);
  AddRect(sheets[0], 12, 12, 92, 52, kRed);
  auto* circle = new vx::VxShape(&doc);
  circle->SetType(u"circle");
  circle->SetRect(110, 10, 190, 60);
  sheets[0]->AppendUnit(circle);
  circle->SetPattern(1);
  circle->SetBackColor(0x00C000);
  circle->SetLineColor(0);
  auto* line = new vx::VxLine(&doc);
  // One command for each point: move to the first, then draw to the second.
  line->AssignPoints({{10, 110}, {190, 70}}, {vx::kPointMoveTo, vx::kPointLineTo});
  sheets[0]->AppendUnit(line);
  auto* text = new vx::VxText(&doc);
  text->SetRect(20, 70, 180, 100);
  sheets[0]->AppendUnit(text);
  text->SetFontName(u"WenQuanYi Micro Hei");
  text->SetFontSize(16);
  text->SetText(u"画面 Screen 0");
  ASSERT_EQ(capture.CapturePage(0), PictureStatus::Ok);
  const Decoded page = Decode(*capture.Store().File("0.jpg"));

  kv::imaging::RgbImage actual;
  actual.width = page.width;
  actual.height = page.height;
  actual.frameCount = 1;
  for (const uint16_t v : page.pixels) {
    // Widens the channels by shifting, so the low bits stay zero and white becomes 248, 252, 248.
    // A golden image written by this test holds the same values, which keeps the comparison fair.
    actual.rgb.push_back(uint8_t((v >> 11) << 3));
    actual.rgb.push_back(uint8_t(((v >> 5) & 0x3F) << 2));
    actual.rgb.push_back(uint8_t((v & 0x1F) << 3));
  }
  const fs::path golden = fs::path(KV_TEST_DATA_DIR) / "tests/golden/screen.png";
  // The update only replaces the stored image; the comparison below still runs, now against the
  // file just written.
  if (const char* update = std::getenv("KV_UPDATE_GOLDEN"); update && *update == '1') {
    std::vector<uint8_t> png;
    ASSERT_TRUE(kv::imaging::EncodePng(actual, png));
    kv::test::WriteFile(golden, png.data(), png.size());
  }
  const std::string stored = kv::test::ReadFile(golden);
  kv::imaging::RgbImage expected;
  ASSERT_TRUE(kv::imaging::DecodeImage(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), expected).ok())
      << golden;
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  size_t off = 0;
  for (size_t i = 0; i < actual.rgb.size(); i += 3) {
    int worst = 0;
    // The widest difference among the three channels decides for the pixel. The casts to int keep
    // the sign for abs.
    for (size_t c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(actual.rgb[i + c]) - int(expected.rgb[i + c])));
    // Adds one for a pixel that is off by more than 24, which is three steps of a five-bit
    // channel.
    off += worst > 24;
  }
  // One pixel in 200 may be off, 120 of the 24000 here, which leaves room for small differences in
  // how edges and text are smoothed.
  EXPECT_LE(off, actual.rgb.size() / 3 / 200) << "pixels off the golden image";
}

}  // namespace
}  // namespace kv::compiler
