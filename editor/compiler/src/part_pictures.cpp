// The state pictures of the part kinds. A renderer sets the look of its part for each state
// through property paths, has the state captured and joins the states; the kinds of a
// state group are cut out of the group's screen-wide picture of the same state, which the
// passes painted before the screen's parts.
#include "compiler/part_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "common/byte_order.h"
#include "common/format.h"
#include "common/gbk.h"
#include "common/part_record_layout.h"
#include "compiler/page_image.h"
#include "compiler/part_geometry.h"
#include "compiler/part_properties.h"
#include "engine/api/model.h"
#include "parts/property_path.h"

namespace kv::compiler {

namespace {

using parts::PropertyValue;
using Lines = std::vector<std::string>;

// Page slot bytes the frame kinds write: record fields the encoders leave free.
inline constexpr size_t kSlotNeedle = kSlotRecord + part_record::meter::needle;  // hub x, hub y, needle length
inline constexpr size_t kSlotFillRect = kSlotRecord + part_record::alarm_bar::fill_area;
inline constexpr size_t kSlotKnob = kSlotRecord + part_record::slider::knob;  // then the track's rectangle
inline constexpr size_t kSlotInnerArea = kSlotRecord + part_record::inner_area;  // plot, list and data areas
static_assert(kSlotKnob + 8 == kSlotRecord + part_record::slider::track);

int Truncate(double v) {
  if (!(v > double(std::numeric_limits<int>::min()) && v < double(std::numeric_limits<int>::max()))) return 0;
  return static_cast<int>(v);
}

std::string Numbered(const char* stem, int k, const char* tail = "") { return stem + std::to_string(k) + tail; }

void Set(vx::VxUnit& unit, const std::string& path, const PropertyValue& value) {
  parts::SetPropertyByPath(unit, path, value);
}

// One part's renderer: its look, its lines, its captures and its page slot.
class Render {
 public:
  explicit Render(PartJob& job) : job_(job), unit_(*job.unit), pictures_(*job.pictures) {
    pictures_.Naming().state = 0;
  }

  void Set(const std::string& path, const PropertyValue& value) { compiler::Set(unit_, path, value); }
  void Show(const std::string& path, bool shown) { Set(path + ".visible", shown); }
  void Fill(const std::string& shape, size_t fillLine) { Set(shape + ".rc2.backcolor", Line(fillLine)); }
  void Label(const std::string& shape, size_t colourLine) { Set(shape + ".txt1.fontcolor", Line(colourLine)); }
  int32_t Line(size_t n) const { return PropertyNumber(*job_.lines, n); }
  std::u16string Text(size_t n) const {
    return n < job_.lines->size() ? gbk::ToUtf16((*job_.lines)[n]) : std::u16string();
  }
  double Number(const std::string& path) const { return parts::GetNumberByPath(unit_, path); }
  // The rectangle of a sub-unit: left and top truncated, width and height + 1 truncated.
  PictureRect AreaOf(const std::string& unit) const {
    return {Truncate(Number(unit + ".left")), Truncate(Number(unit + ".top")), Truncate(Number(unit + ".width") + 1.0),
            Truncate(Number(unit + ".height") + 1.0)};
  }
  void SlotValues(size_t at, std::initializer_list<int> values) {
    for (int v : values) {
      WriteBe16(job_.pageSlot + at, uint16_t(int16_t(v)));
      at += 2;
    }
  }
  void SlotArea(const PictureRect& r) { SlotValues(kSlotInnerArea, {r.left, r.top, r.width, r.height}); }

  // The next state cut out of the group's screen-wide picture, or painted now.
  PictureStatus Cut() { return pictures_.CapturePartState(job_.kind, job_.rect); }
  PictureStatus Live() { return pictures_.CaptureLivePartState(job_.rect); }
  PictureStatus Live(const PictureRect& r) { return pictures_.CaptureLivePartState(r); }
  PictureStatus Pack(int states) { return pictures_.PackStatePictures(states); }

  // The state count of line n: 0 reads as 1 as on the panel; above what the screen-wide
  // pictures hold, the part is refused.
  PictureStatus StateCount(size_t n, int& count) {
    count = std::max(Line(n), 1);
    if (count > kMaxPartStates)
      return pictures_.Fail(PictureStatus::TooManyStates,
                            Format("line %d: %d states (at most %d)", int(n), Line(n), kMaxPartStates));
    return PictureStatus::Ok;
  }

  vx::VxUnit& Unit() { return unit_; }
  PartJob& Job() { return job_; }
  ScreenCapture& Pictures() { return pictures_; }

 private:
  PartJob& job_;
  vx::VxUnit& unit_;
  ScreenCapture& pictures_;
};

#define KV_STEP(expr)                                          \
  do {                                                         \
    if (const PictureStatus step_ = (expr); step_ != PictureStatus::Ok) return step_; \
  } while (0)

// Shows state shape `shown` of a two-state part and hides the other.
void TwoState(Render& r, int shown) {
  r.Show("SHAPE0", shown == 0);
  r.Show("SHAPE1", shown == 1);
}

// Bit button and bit lamp: ON, ON exchanged, OFF, OFF exchanged. `onFill` and `offFill`
// are the fills of the two shapes; lines 42 and 28 their label colours.
PictureStatus BitPart(Render& r, size_t onFill, size_t offFill) {
  TwoState(r, 1);
  KV_STEP(r.Cut());
  r.Fill("SHAPE1", 42), r.Label("SHAPE1", onFill);
  KV_STEP(r.Cut());
  r.Fill("SHAPE1", onFill), r.Label("SHAPE1", 42);
  TwoState(r, 0);
  KV_STEP(r.Cut());
  r.Fill("SHAPE0", 28), r.Label("SHAPE0", offFill);
  KV_STEP(r.Cut());
  r.Fill("SHAPE0", offFill), r.Label("SHAPE0", 28);
  return r.Pack(4);
}

// Word, screen and function buttons and the multi-function key: normal and exchanged.
PictureStatus ActionButton(Render& r, size_t fill) {
  // A screen button flagged invisible shows what lies under it in both pictures.
  const bool invisible = r.Job().kind == 3 && r.Line(54) == 1;
  auto capture = [&] {
    if (!invisible) return r.Cut();
    r.Unit().put_Visible(0);
    return r.Live();
  };
  TwoState(r, 0);
  KV_STEP(capture());
  r.Fill("SHAPE0", 28), r.Label("SHAPE0", fill);
  KV_STEP(capture());
  r.Fill("SHAPE0", fill), r.Label("SHAPE0", 28);
  return r.Pack(2);
}

PictureStatus MultiState(Render& r) {
  int count = 0;
  KV_STEP(r.StateCount(522, count));
  for (int k = 0; k < kMaxPartStates; ++k) r.Show(Numbered("SHAPE", k), false);
  for (int k = 0; k < count; ++k) {
    if (k > 0) r.Show(Numbered("SHAPE", k - 1), false);
    r.Show(Numbered("SHAPE", k), true);
    KV_STEP(r.Cut());
  }
  r.Show(Numbered("SHAPE", count - 1), false);
  r.Show("SHAPE0", true);
  return r.Pack(count);
}

PictureStatus TextField(Render& r) {
  TwoState(r, 0);
  r.Show("SHAPE0.txt1", false);
  KV_STEP(r.Cut());
  r.Show("SHAPE0.txt1", true);
  return r.Pack(1);
}

// Three pictures always, as the panel divides the picture by 3: the warning fills of
// lines 32 and 34 when line 25 is 1, else the plain look again.
PictureStatus NumericDisplay(Render& r) {
  TwoState(r, 0);
  r.Show("SHAPE0.txt1", false);
  KV_STEP(r.Live());
  const bool warns = r.Line(25) == 1;
  if (warns) r.Fill("SHAPE0", 32);
  KV_STEP(r.Live());
  if (warns) r.Fill("SHAPE0", 34);
  KV_STEP(r.Live());
  r.Show("SHAPE0.txt1", true);
  r.Fill("SHAPE0", 45);
  return r.Pack(3);
}

// Fourteen pictures as the panel reads them: picture 2d the look of day d (Sunday 0), 2d + 1
// the same without its text, for blinking.
PictureStatus Weekday(Render& r) {
  auto look = [&](int day) {
    const size_t b = 13 + 7 * size_t(day);
    r.Set("SHAPE0.txt1.text", r.Text(6 + size_t(day)));
    r.Set("SHAPE0.txt1.border", r.Line(b));
    r.Set("SHAPE0.txt1.fontsize", r.Line(b + 1));
    r.Set("SHAPE0.txt1.fontcolor", r.Line(b + 2));
    r.Set("SHAPE0.txt1.TextAlign", r.Line(b + 4));
    r.Set("SHAPE0.txt1.LineInterval", r.Line(b + 5));
    r.Set("SHAPE0.txt1.WordInterval", r.Line(b + 6));
  };
  r.Fill("SHAPE0", 4);
  for (int day = 0; day < 7; ++day) {
    look(day);
    KV_STEP(r.Live());
    r.Show("SHAPE0.txt1", false);
    KV_STEP(r.Live());
    r.Show("SHAPE0.txt1", true);
    r.Fill("SHAPE0", 4);
  }
  look(0);
  return r.Pack(14);
}

// GIF display (frames 0 .. 32 hidden first, cut) and picture display (frames 1 .. 32, live):
// state k shows frame k + 1.
PictureStatus Frames(Render& r, size_t countLine, int firstFrame, bool cut) {
  int count = 0;
  KV_STEP(r.StateCount(countLine, count));
  for (int k = firstFrame; k <= kMaxPartStates; ++k) r.Show(Numbered("rect", k), false);
  for (int k = 0; k < count; ++k) {
    if (k > 0) r.Show(Numbered("rect", k), false);
    r.Show(Numbered("rect", k + 1), true);
    KV_STEP(cut ? r.Cut() : r.Live());
  }
  r.Show(Numbered("rect", count), false);
  r.Show("rect1", true);
  return r.Pack(count);
}

// Message display: the picture without its text, then the messages the panel writes on it.
PictureStatus MessageDisplay(Render& r) {
  r.Show("SHAPE0.txt1", false);
  KV_STEP(r.Cut());
  const int messages = std::clamp(r.Line(15), 0, kMaxMessages);
  std::vector<uint8_t> table(size_t(messages) * kMessageRecordSize, 0);
  const Lines& lines = *r.Job().lines;
  for (int i = 0; i < messages; ++i) {
    uint8_t* m = table.data() + size_t(i) * kMessageRecordSize;
    const size_t at = 22 + 5 * size_t(i);
    m[0] = uint8_t(r.Line(at));
    WriteBe24(m + 1, uint32_t(r.Line(at + 1)) & 0xFFFFFF);
    m[4] = uint8_t(r.Line(at + 3));
    m[5] = uint8_t(r.Line(at + 4));
    if (at + 2 < lines.size()) {
      const std::string& text = lines[at + 2];
      std::copy_n(text.begin(), std::min<size_t>(text.size(), kMessageRecordSize - 6), m + 6);
    }
  }
  r.Show("SHAPE0.txt1", true);
  KV_STEP(r.Pack(1));
  ScreenCapture& pictures = r.Pictures();
  const std::string name = PartPictureName(pictures.Naming().screen, pictures.Naming().part);
  const std::vector<uint8_t>* picture = pictures.Store().File(name);
  if (picture == nullptr) return pictures.Fail(PictureStatus::MissingPicture, name);
  std::vector<uint8_t> file(4 + picture->size() + table.size());
  WriteBe32(file.data(), uint32_t(picture->size()));
  std::copy(picture->begin(), picture->end(), file.begin() + 4);
  std::copy(table.begin(), table.end(), file.begin() + 4 + ptrdiff_t(picture->size()));
  pictures.Store().PutFile(name, std::move(file));
  return PictureStatus::Ok;
}

// Flow block: three looks of its segments pipe2 .. pipe(3n + 1) make the flow move.
PictureStatus FlowBlock(Render& r) {
  const int blocks = std::clamp(r.Line(10), 0, 30);
  auto mark = [&](int marked) {
    for (int j = 2; j <= 3 * blocks + 1; ++j) {
      const bool on = j % 3 == marked;
      r.Set(Numbered("pipe", j, ".backcolor"), r.Line(on ? 23 : 22));
      r.Set(Numbered("pipe", j, ".frontcolor"), r.Line(on ? 14 : 13));
    }
  };
  KV_STEP(r.Live());
  mark(0);
  KV_STEP(r.Live());
  mark(2);
  KV_STEP(r.Live());
  mark(1);
  return r.Pack(3);
}

// History trend graph: the graph without curves and labels, then its bare plot area.
PictureStatus HistoryTrend(Render& r) {
  const int curves = std::clamp(r.Line(79), 0, 64), labels = std::clamp(r.Line(54), -1, 255);
  auto show = [&](bool shown) {
    for (int j = 1; j <= curves; ++j) r.Show(Numbered("Line_", j), shown);
    for (int j = 0; j <= labels; ++j) r.Show(Numbered("YText", j), shown);
  };
  show(false);
  const PictureRect plot = r.AreaOf("HisBackRect1");
  r.SlotArea(plot);
  KV_STEP(r.Live());
  KV_STEP(r.Live(plot));
  show(true);
  return r.Pack(2);
}

PictureStatus Meter(Render& r) {
  r.Set("Meter.L2.Visible", false);
  r.Set("Meter.circle1.Visible", false);
  KV_STEP(r.Live());
  r.Set("Meter.L2.Visible", true);
  r.Set("Meter.circle1.Visible", true);
  const double left = r.Number("Meter.circle1.left"), top = r.Number("Meter.circle1.top");
  const double width = r.Number("Meter.circle1.width"), height = r.Number("Meter.circle1.height");
  r.SlotValues(kSlotNeedle, {Truncate(width / 2.0 + left), Truncate(height / 2.0 + top),
                             Truncate(r.Number("Meter.L2.height"))});
  return r.Pack(1);
}

// Bar graph and tank graph (its bar in the nested unit BG0000): empty bar, full bar, and the
// full bar in the colours of lines 38/39 and 40/41.
PictureStatus BarGraph(Render& r) {
  const std::string p = r.Job().kind == 29 ? "BG0000." : "";
  const char* sides[] = {".left", ".top", ".width", ".height"};
  std::array<double, 4> back{}, bar{};
  for (size_t i = 0; i < 4; ++i) {
    back[i] = r.Number(p + "RECT_BACK" + sides[i]);
    bar[i] = r.Number(p + "RECT_BANG" + sides[i]);
  }
  auto place = [&](const std::array<double, 4>& at) {
    for (size_t i = 0; i < 4; ++i) r.Set(p + "RECT_BANG" + sides[i], at[i]);
  };
  auto colours = [&](size_t back, size_t front) {
    r.Set(p + "RECT_BANG.backcolor", r.Line(back));
    r.Set(p + "RECT_BANG.frontcolor", r.Line(front));
  };
  r.Show(p + "RECT_BANG", false);
  r.Show(p + "RECT_BASE.SHAPE0", false);
  r.Show(p + "RECT_BACK", true);
  KV_STEP(r.Live());
  r.Show(p + "RECT_BANG", true);
  r.Show(p + "RECT_BACK", false);
  place(back);
  KV_STEP(r.Live());
  colours(39, 38);
  KV_STEP(r.Live());
  colours(41, 40);
  KV_STEP(r.Live());
  r.Show(p + "RECT_BASE.SHAPE0", true);
  r.Show(p + "RECT_BACK", true);
  colours(19, 18);
  place(bar);
  return r.Pack(4);
}

// XY and trend graphs: the whole frame without curves, then the plot area (even sides).
PictureStatus CurveGraph(Render& r) {
  const int curves = std::clamp(r.Line(55), 0, 64);
  for (int j = 1; j <= curves; ++j) r.Show(Numbered("L", j), false);
  PictureRect plot = r.AreaOf("er");
  plot.width += plot.width % 2 != 0 ? 1 : 0;
  plot.height += plot.height % 2 != 0 ? 1 : 0;
  r.SlotArea(plot);
  KV_STEP(r.Live());
  KV_STEP(r.Live(plot));
  if (r.Line(67) == 1 && r.Line(73) == 1) {
    const int labels = std::clamp(r.Line(71), -1, 255) + 1;
    for (int j = 1; j <= labels; ++j) r.Show(Numbered("xtxt", j), true);
  }
  for (int j = 1; j <= curves; ++j) r.Show(Numbered("L", j), true);
  return r.Pack(2);
}

// Slider: without its knob, then with it; the panel draws the first and puts the knob of
// the second at the place of the slider's value along the track.
PictureStatus Slider(Render& r) {
  r.Show("Slider_Rect", false);
  KV_STEP(r.Live());
  r.Show("Slider_Rect", true);
  KV_STEP(r.Live());
  const PictureRect knob = r.AreaOf("Slider_Rect"), track = r.AreaOf("Slider_Line");
  r.SlotValues(kSlotKnob, {knob.left, knob.top, knob.width, knob.height, track.left, track.top, track.width,
                           track.height});
  return r.Pack(2);
}

PictureStatus AlarmList(Render& r) {
  r.SlotArea(r.AreaOf("rect2"));
  KV_STEP(r.Live());
  return r.Pack(1);
}

PictureStatus AlarmBar(Render& r) {
  TwoState(r, 0);
  r.Show("SHAPE0.txt1", false);
  KV_STEP(r.Live());
  r.Show("SHAPE0.txt1", true);
  r.SlotValues(kSlotFillRect, {Truncate(r.Number("SHAPE0.rc2.left")), Truncate(r.Number("SHAPE0.rc2.top")),
                               Truncate(r.Number("SHAPE0.rc2.width")), Truncate(r.Number("SHAPE0.rc2.height"))});
  return r.Pack(1);
}

// History data display: the data area is the part below its title row.
PictureStatus HistoryData(Render& r) {
  const int title = Truncate(r.Number("Title.height") + 1.0);
  double left = 0, top = 0, width = 0, height = 0;
  vx::VxUnit& u = r.Unit();
  u.get_Left(left), u.get_Top(top), u.get_Width(width), u.get_Height(height);
  r.SlotArea({Truncate(left), Truncate(top + title), Truncate(width), Truncate(height - title)});
  KV_STEP(r.Live());
  return r.Pack(1);
}

PartRenderer With(PictureStatus (*render)(Render&)) {
  return [render](PartJob& job) {
    Render r(job);
    return render(r);
  };
}

template <size_t OnFill, size_t OffFill>
PictureStatus BitPartOf(Render& r) {
  return BitPart(r, OnFill, OffFill);
}
template <size_t FillLine>
PictureStatus ActionButtonOf(Render& r) {
  return ActionButton(r, FillLine);
}
PictureStatus GifDisplay(Render& r) { return Frames(r, 11, 0, true); }
PictureStatus PictureDisplay(Render& r) { return Frames(r, 12, 1, false); }

// ---- the screen-wide passes ----

// The parts of the pass's kinds, last in the drawing order first.
template <typename Kinds>
std::vector<vx::VxUnit*> PartsOf(const ScreenPassJob& job, Kinds inGroup) {
  std::vector<vx::VxUnit*> found;
  for (auto it = job.parts->rbegin(); it != job.parts->rend(); ++it)
    if (inGroup(PartKind(**it))) found.push_back(*it);
  return found;
}

Lines LinesOf(const vx::VxUnit& unit) {
  auto lines = ReadPartProperties(unit);
  return lines ? std::move(*lines) : Lines();
}

int32_t Line(const Lines& lines, size_t n) { return PropertyNumber(lines, n); }

// The parts of a pass with the number of its states each one's renderer cuts from the
// group's slots, and the rectangle it cuts them at.
struct PassPart {
  vx::VxUnit* unit = nullptr;
  int cuts = 0;
  PictureRect rect;
  // The part's property lines, read once for the looks of all its states.
  const Lines& PartLines() {
    if (!lines) lines = LinesOf(*unit);
    return *lines;
  }
  std::optional<Lines> lines;
};

template <typename Cuts>
std::vector<PassPart> PassPartsOf(const ScreenPassJob& job, const std::vector<vx::VxUnit*>& parts, Cuts cuts) {
  const project::ScreenTableEntry* screen = job.pictures->Project().Screen(job.screen);
  std::vector<PassPart> out;
  for (vx::VxUnit* unit : parts) {
    const int32_t kind = PartKind(*unit);
    PassPart p{unit, 0, screen != nullptr ? PartPictureRect(*unit, kind, screen->width, screen->height) : PictureRect{},
               std::nullopt};
    p.cuts = cuts(p);
    out.push_back(std::move(p));
  }
  return out;
}

int MostCuts(const std::vector<PassPart>& parts) {
  int most = 0;
  for (const PassPart& p : parts) most = std::max(most, p.cuts);
  return most;
}

// State k of the group as a painting of the whole screen would show it, kept for the parts
// that cut it: each one's rectangle, painted with the units there.
PictureStatus PaintGroupState(const ScreenPassJob& job, StateGroup group, int k, const std::vector<PassPart>& parts) {
  for (const PassPart& p : parts)
    if (p.cuts > k) KV_STEP(job.pictures->CaptureRectToSlot(group, k, job.screen, p.rect));
  return PictureStatus::Ok;
}

// S states of a group: the look of state k on every part of the group, then the state
// painted for the parts that cut it.
template <typename Kinds, typename Look, typename Cuts>
PictureStatus StatePass(const ScreenPassJob& job, StateGroup group, int states, Kinds inGroup, Look look, Cuts cuts) {
  const std::vector<vx::VxUnit*> units = PartsOf(job, inGroup);
  if (units.empty()) return PictureStatus::Ok;
  std::vector<PassPart> parts = PassPartsOf(job, units, cuts);
  for (int k = 0; k < states; ++k) {
    for (PassPart& p : parts) look(p, k);
    KV_STEP(PaintGroupState(job, group, k, parts));
  }
  return PictureStatus::Ok;
}

// Every part of the group cuts all S states.
auto CutsAll(int states) {
  return [states](PassPart&) { return states; };
}

// A state count line as the renderers read it: 0 reads as 1, and a part of more states
// than the slots hold cuts none (its renderer refuses it).
int CutsOfCountLine(PassPart& part, size_t n) {
  const int count = std::max(PropertyNumber(part.PartLines(), n), 1);
  return count > kMaxPartStates ? 0 : count;
}

bool Is(int32_t kind, std::initializer_list<int32_t> kinds) {
  return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

PictureStatus BitButtonPass(const ScreenPassJob& job) {
  return StatePass(job, StateGroup::BitButton, 4, [](int32_t k) { return k == 1; }, [](PassPart& p, int state) {
    vx::VxUnit& part = *p.unit;
    const Lines& lines = p.PartLines();
    switch (state) {
      case 0:
      case 2:
        part.put_Visible(1);
        Set(part, BuiltStatePathA, state == 2);
        Set(part, BuiltStatePathB, state == 0);
        break;
      case 1:
        Set(part, "SHAPE0.visible", false);
        Set(part, "SHAPE1.visible", true);
        Set(part, "SHAPE1.rc2.backcolor", Line(lines, 42));
        Set(part, "SHAPE1.txt1.fontcolor", Line(lines, 64));
        break;
      default:
        Set(part, "SHAPE0.visible", true);
        Set(part, "SHAPE1.visible", false);
        Set(part, "SHAPE0.rc2.backcolor", Line(lines, 28));
        Set(part, "SHAPE0.txt1.fontcolor", Line(lines, 60));
    }
  }, CutsAll(4));
}

PictureStatus ActionButtonPass(const ScreenPassJob& job) {
  return StatePass(job, StateGroup::ActionButton, 2, [](int32_t k) { return Is(k, {2, 3, 4}); },
                   [](PassPart& p, int state) {
                     vx::VxUnit& part = *p.unit;
                     const Lines& lines = p.PartLines();
                     const size_t fill = PartKind(part) == 2 ? 49 : 43;
                     Set(part, "SHAPE0.visible", true);
                     Set(part, "SHAPE1.visible", false);
                     Set(part, "SHAPE0.rc2.backcolor", Line(lines, state == 0 ? fill : 28));
                     Set(part, "SHAPE0.txt1.fontcolor", Line(lines, state == 0 ? 28 : fill));
                   },
                   // A screen button flagged invisible is painted by its renderer.
                   [](PassPart& p) { return PartKind(*p.unit) == 3 && Line(p.PartLines(), 54) == 1 ? 0 : 2; });
}

bool IsTextField(int32_t kind) { return StateGroupOfKind(kind) == StateGroup::TextField; }

void FieldWithoutText(vx::VxUnit& part) {
  Set(part, BuiltStatePathA, true);
  Set(part, BuiltStatePathB, false);
  Set(part, "SHAPE0.txt1.visible", false);
}

PictureStatus TextFieldPass(const ScreenPassJob& job) {
  // Numeric displays share the look but are painted by their renderer.
  KV_STEP(StatePass(job, StateGroup::TextField, 1, IsTextField, [](PassPart& p, int) { FieldWithoutText(*p.unit); },
                    [](PassPart& p) { return PartKind(*p.unit) == 16 ? 0 : 1; }));
  for (vx::VxUnit* part : PartsOf(job, IsTextField)) {
    FieldWithoutText(*part);
    Set(*part, "SHAPE0.txt1.visible", true);
  }
  return PictureStatus::Ok;
}

PictureStatus MessageDisplayPass(const ScreenPassJob& job) {
  return StatePass(job, StateGroup::MessageDisplay, 1, [](int32_t k) { return k == 7; },
                   [](PassPart& p, int) { Set(*p.unit, "SHAPE0.txt1.visible", false); }, CutsAll(1));
}

PictureStatus BitLampPass(const ScreenPassJob& job) {
  return StatePass(job, StateGroup::BitLamp, 4, [](int32_t k) { return k == 14; }, [](PassPart& p, int state) {
    vx::VxUnit& part = *p.unit;
    const Lines& lines = p.PartLines();
    switch (state) {
      case 0:
      case 1:
        Set(part, "SHAPE0.visible", false);
        Set(part, "SHAPE1.visible", true);
        if (state == 1) {
          Set(part, "SHAPE1.rc2.backcolor", Line(lines, 42));
          Set(part, "SHAPE1.txt1.fontcolor", Line(lines, 16));
        }
        break;
      case 2:
        Set(part, BuiltStatePathA, true);
        Set(part, BuiltStatePathB, false);
        break;
      default:
        Set(part, "SHAPE0.visible", true);
        Set(part, "SHAPE1.visible", false);
        Set(part, "SHAPE0.rc2.backcolor", Line(lines, 28));
        Set(part, "SHAPE0.txt1.fontcolor", Line(lines, 12));
    }
  }, CutsAll(4));
}

bool IsMultiState(int32_t kind) { return Is(kind, {6, 15, 27}); }

// The group steps through its 32 state shapes, every part showing shape k in state k; a
// part of n states cuts the first n. Only the states some part cuts are stepped through
// and painted: the looks after them end where all 32 steps would (shape 31 shown, every
// other hidden), which is what the parts not yet compiled keep for the live paintings.
PictureStatus MultiStatePass(const ScreenPassJob& job) {
  const std::vector<vx::VxUnit*> units = PartsOf(job, IsMultiState);
  if (units.empty()) return PictureStatus::Ok;
  const std::vector<PassPart> parts = PassPartsOf(job, units, [](PassPart& p) { return CutsOfCountLine(p, 522); });
  const int used = MostCuts(parts);
  auto shape = [](vx::VxUnit& part, int k, bool shown) { Set(part, Numbered("SHAPE", k, ".visible"), shown); };
  for (const PassPart& p : parts)
    for (int k = 0; k < kMaxPartStates; ++k) shape(*p.unit, k, false);
  for (int k = 0; k < used; ++k) {
    for (const PassPart& p : parts) {
      if (k > 0) shape(*p.unit, k - 1, false);
      shape(*p.unit, k, true);
    }
    KV_STEP(PaintGroupState(job, StateGroup::MultiState, k, parts));
  }
  for (const PassPart& p : parts) {
    if (used > 0) shape(*p.unit, used - 1, false);
    shape(*p.unit, kMaxPartStates - 1, true);
  }
  return PictureStatus::Ok;
}

// The meters lose needle and hub before the other groups are painted; no picture.
PictureStatus MeterPass(const ScreenPassJob& job) {
  for (vx::VxUnit* part : PartsOf(job, [](int32_t k) { return k == 19; })) {
    Set(*part, "Meter.L2.Visible", false);
    Set(*part, "Meter.circle1.Visible", false);
  }
  return PictureStatus::Ok;
}

// State k shows frame k + 1 of every GIF display; as for the multi-state parts only the
// states some display cuts are painted, and the looks end where all 32 steps would.
PictureStatus GifPass(const ScreenPassJob& job) {
  const std::vector<vx::VxUnit*> units = PartsOf(job, [](int32_t k) { return k == 25; });
  if (units.empty()) return PictureStatus::Ok;
  const std::vector<PassPart> parts = PassPartsOf(job, units, [](PassPart& p) { return CutsOfCountLine(p, 11); });
  auto look = [](vx::VxUnit& part, int k) {
    for (int f = 0; f < kMaxPartStates; ++f) Set(part, Numbered("rect", f, ".visible"), false);
    Set(part, Numbered("rect", k + 1, ".visible"), true);
  };
  const int used = MostCuts(parts);
  for (int k = 0; k < used; ++k) {
    for (const PassPart& p : parts) look(*p.unit, k);
    KV_STEP(PaintGroupState(job, StateGroup::Gif, k, parts));
  }
  for (const PassPart& p : parts) look(*p.unit, kMaxPartStates - 1);
  return PictureStatus::Ok;
}

PictureStatus MultiFunctionKeyPass(const ScreenPassJob& job) {
  return StatePass(job, StateGroup::MultiFunctionKey, 2, [](int32_t k) { return k == 78; },
                   [](PassPart& p, int state) {
                     vx::VxUnit& part = *p.unit;
                     Set(part, "SHAPE0.visible", true);
                     Set(part, "SHAPE1.visible", false);
                     if (state == 1) {
                       Set(part, "SHAPE0.rc2.backcolor", Line(p.PartLines(), 28));
                       Set(part, "SHAPE0.txt1.fontcolor", Line(p.PartLines(), 43));
                     }
                   },
                   CutsAll(2));
}

#undef KV_STEP

}  // namespace

PartRenderer StateRendererOf(int32_t kind) {
  switch (kind) {
    case 1: return With(BitPartOf<64, 60>);
    case 14: return With(BitPartOf<16, 12>);
    case 2: return With(ActionButtonOf<49>);
    case 3:
    case 4:
    case 78: return With(ActionButtonOf<43>);
    case 6:
    case 15:
    case 27: return With(MultiState);
    case 7: return With(MessageDisplay);
    case 12:
    case 13:
    case 17:
    case 20:
    case 21: return With(TextField);
    case 16: return With(NumericDisplay);
    case 19: return With(Meter);
    case 22: return With(Weekday);
    case 25: return With(GifDisplay);
    case 26: return With(PictureDisplay);
    case 28:
    case 29: return With(BarGraph);
    case 30:
    case 31: return With(CurveGraph);
    case 32:
    case 34: return With(AlarmList);
    case 33: return With(AlarmBar);
    case 77: return With(HistoryData);
    case 79: return With(FlowBlock);
    case 80: return With(HistoryTrend);
    case 82: return With(Slider);
    default: return {};
  }
}

void AddScreenPasses(PartKindTable& table) {
  for (ScreenPass pass : {BitButtonPass, ActionButtonPass, TextFieldPass, MessageDisplayPass, BitLampPass,
                          MultiStatePass, MeterPass, GifPass, MultiFunctionKeyPass})
    table.AddScreenPass(std::move(pass));
}

void ShowScreenUnits(vx::VxSheet& sheet) {
  for (int i = 0; i < sheet.UnitCount(); ++i) {
    vx::VxUnit& unit = *sheet.UnitAt(i);
    unit.put_Visible(1);
    if (PartKind(unit) == 29) Set(unit, "BG0000.visible", true);
  }
}

}  // namespace kv::compiler
