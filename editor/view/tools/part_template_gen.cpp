// Writes the part templates of the program folder from the template list
// (templates/templates.txt), and the sample picture new picture parts show ("log.jpg"):
//   part_template_gen <template list> <Default folder> <sample picture>
// Each line names a kind, the part's size, the layout of its named sub-units and options
// of their looks; the
// template "<kind>.dll" holds one sheet, named "Part<kind>", whose unit 0 is the part: an
// element of that size with the sub-units the pages and look builders address.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/gbk.h"
#include "platform/imaging/image_codec.h"
#include "parts/property_path.h"
#include "engine/api/document.h"
#include "engine/api/model.h"
#include "engine/api/script.h"

namespace {

using kv::parts::PropertyValue;

bool Fail(const std::string& text) {
  std::fprintf(stderr, "part_template_gen: %s\n", text.c_str());
  return false;
}

// The options of a template line after its layout ("text=OFF,ON fill=9211020"): texts
// split at commas, numbers as written.
struct Options {
  std::map<std::string, std::string> values;
  std::string Text(const std::string& key, size_t index, const std::string& fallback = {}) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    std::vector<std::string> pieces;
    kv::parts::SplitText(it->second, ",", pieces);
    return index < pieces.size() ? pieces[index] : pieces.back();
  }
  int32_t Number(const std::string& key, size_t index, int32_t fallback) const {
    const std::string text = Text(key, index);
    return text.empty() ? fallback : int32_t(std::atol(text.c_str()));
  }
};

class Builder {
 public:
  explicit Builder(vx::VxDocument& doc) : doc_(doc) {}

  vx::VxUnit* Add(vx::VxElement& parent, const char16_t* cls, const std::string& name, double l, double t, double w,
                  double h) {
    vx::VxUnit* unit = vx::VxNewUnitOfClass(&doc_, cls);
    unit->StoreName(kv::Utf8ToUtf16(name));
    unit->SetRect(l, t, l + w, t + h);
    parent.AppendUnit(unit);
    return unit;
  }
  vx::VxElement* Element(vx::VxElement& parent, const std::string& name, double l, double t, double w, double h) {
    return static_cast<vx::VxElement*>(Add(parent, u"element", name, l, t, w, h));
  }
  vx::VxUnit* Rect(vx::VxElement& parent, const std::string& name, double l, double t, double w, double h,
                   int32_t back) {
    vx::VxUnit* unit = Add(parent, u"shape", name, l, t, w, h);
    unit->SetType(u"rect");  // a shape is written under the name of its figure
    Set(*unit, "pattern", int32_t{1});  // solid
    Set(*unit, "backcolor", back);
    return unit;
  }
  vx::VxUnit* Text(vx::VxElement& parent, const std::string& name, double l, double t, double w, double h,
                   const std::string& text, int32_t colour) {
    vx::VxUnit* unit = Add(parent, u"text", name, l, t, w, h);
    Set(*unit, "text", kv::Utf8ToUtf16(text));
    Set(*unit, "fontcolor", colour);
    Set(*unit, "fontsize", int32_t{16});
    Set(*unit, "textalign", int32_t{5});
    return unit;
  }
  static void Set(vx::VxUnit& unit, const char* member, const PropertyValue& value) {
    kv::parts::SetPropertyByPath(unit, member, value);
  }
  static void Hide(vx::VxUnit* unit) { unit->put_Visible(0); }

  // A state shape: border rc1, fill rc2, the picture PICTURE (hidden until a page gives it
  // a picture) and the label txt1.
  vx::VxElement* StateShape(vx::VxElement& part, int state, double w, double h, const Options& o, bool picture) {
    const std::string name = "SHAPE" + std::to_string(state);
    vx::VxElement* shape = Element(part, name, 0, 0, w, h);
    Rect(*shape, "rc1", 0, 0, w, h, o.Number("border", size_t(state), 15263976));
    Rect(*shape, "rc2", 2, 2, w - 4, h - 4, o.Number("fill", size_t(state), 9211020));
    if (picture) Hide(Rect(*shape, "PICTURE", 0, 0, w, h, 16777215));
    Text(*shape, "txt1", 0, 0, w, h, o.Text("text", size_t(state), std::to_string(state)),
         o.Number("textcolor", size_t(state), 0));
    return shape;
  }

 private:
  vx::VxDocument& doc_;
};

// The sub-units of each layout; `part` is unit 0 of the template, w x h its size.
bool Lay(Builder& b, vx::VxElement& part, const std::string& layout, double w, double h, const Options& o) {
  if (layout == "states") {
    // Two looks, state 0 shown: the bit parts' OFF and ON, the buttons' one look.
    b.StateShape(part, 0, w, h, o, true);
    Builder::Hide(b.StateShape(part, 1, w, h, o, true));
  } else if (layout == "multistate") {
    for (int k = 0; k < 32; ++k) {
      vx::VxElement* shape = b.StateShape(part, k, w, h, o, true);
      if (k > 0) Builder::Hide(shape);
    }
  } else if (layout == "field") {
    // Fields whose text the panel draws over the picture of their frame.
    b.StateShape(part, 0, w, h, o, false);
    Builder::Hide(b.StateShape(part, 1, w, h, o, false));
  } else if (layout == "frames") {
    for (int k = 1; k <= 32; ++k) {
      // Frames of their own shade until a page gives them pictures.
      const int32_t shade = int32_t(0xE0E0E0 - (k - 1) * 0x060606);
      vx::VxUnit* frame = b.Rect(part, "rect" + std::to_string(k), 0, 0, w, h, o.Number("fill", size_t(k - 1), shade));
      if (k > 1) Builder::Hide(frame);
    }
  } else if (layout == "picture") {
    // Frames that show their picture stretched over the part, without border or fill.
    for (int k = 1; k <= 32; ++k) {
      vx::VxUnit* frame = b.Rect(part, "rect" + std::to_string(k), 0, 0, w, h, 16777215);
      Builder::Set(*frame, "pattern", int32_t{254});
      Builder::Set(*frame, "linetype", int32_t{0});
      if (k > 1) Builder::Hide(frame);
    }
  } else if (layout == "meter") {
    vx::VxElement* meter = b.Element(part, "Meter", 0, 0, w, h);
    b.Rect(*meter, "face", 0, 0, w, h, 16777215)->SetType(u"circle");
    const double hub = 10;
    b.Rect(*meter, "L2", w / 2 - 1, h / 2 - (h / 2 - hub), 2, h / 2 - hub, 255);
    vx::VxUnit* circle = b.Rect(*meter, "circle1", (w - hub) / 2, (h - hub) / 2, hub, hub, 0);
    circle->SetType(u"circle");
  } else if (layout == "slider") {
    // Pointing up: the frame, the track down its middle, the knob across it and the mark.
    b.Rect(part, "Slider_Shape", 0, 0, w, h, 15263976);
    b.Rect(part, "Slider_Line", w / 2 - 1, 6, 2, h - 12, 0);
    vx::VxElement* knob = b.Element(part, "Slider_Rect", w / 4, h / 2 - 8, w / 2, 16);
    b.Rect(*knob, "Slider", w / 4, h / 2 - 8, w / 2, 16, 160);
    b.Rect(*knob, "L_line1", w / 4 + 2, h / 2 - 3, w / 2 - 4, 1, 0);
    b.Rect(*knob, "L_line2", w / 4 + 2, h / 2 + 2, w / 2 - 4, 1, 160);
    b.Rect(part, "Slider_Mark", w / 2, 2, 1, 2, 0);
  } else if (layout == "bar" || layout == "tank") {
    vx::VxElement* bar = layout == "tank" ? b.Element(part, "BG0000", w / 4, 0, w / 2, h) : &part;
    const double l = layout == "tank" ? w / 4 : 0, bw = layout == "tank" ? w / 2 : w;
    vx::VxElement* base = b.Element(*bar, "RECT_BASE", l, 0, bw, h);
    vx::VxElement* shape = b.Element(*base, "SHAPE0", l, 0, bw, h);
    b.Rect(*shape, "rc1", l, 0, bw, h, 12632256);
    b.Rect(*bar, "RECT_BACK", l + 4, 4, bw - 8, h - 8, 16777215);
    b.Rect(*bar, "RECT_BANG", l + 4, h / 2, bw - 8, h / 2 - 4, o.Number("fill", 0, 65280));
  } else if (layout == "graph") {
    b.Rect(part, "rect1", 0, 0, w, h, 12632256);
    b.Rect(part, "er", 30, 10, w - 40, h - 40, 16777215);
    for (int k = 1; k <= 8; ++k) b.Rect(part, "L" + std::to_string(k), 30, 10 + (h - 40) * k / 9, w - 40, 3, 255 << (k % 3 * 8));
    // The axes' sub-units, hidden until the look builder places them: main ticks (6 long),
    // grid lines and labels at up to 20 main positions, minor ticks and grid lines at up to
    // 40 minor ones.
    auto hidden = [&](const char* prefix, int count, double tw, double th) {
      for (int k = 1; k <= count; ++k) Builder::Hide(b.Rect(part, prefix + std::to_string(k), 0, 0, tw, th, 0));
    };
    hidden("yline_L", 20, 6, 1);
    hidden("yline_K", 40, 3, 1);
    hidden("yline_M", 20, w - 40, 1);
    hidden("yline_N", 40, w - 40, 1);
    hidden("xline_L", 20, 1, 6);
    hidden("xline_K", 40, 1, 3);
    hidden("xline_M", 20, 1, h - 40);
    hidden("xline_N", 40, 1, h - 40);
    for (int k = 1; k <= 20; ++k) Builder::Hide(b.Text(part, "ytxt" + std::to_string(k), 0, 0, 24, 12, "0", 0));
    for (int k = 1; k <= 20; ++k)
      Builder::Hide(b.Text(part, "xtxt" + std::to_string(k), 30 + (w - 60) * (k - 1) / 10, h - 28, 30, 12, std::to_string(k - 1), 0));
  } else if (layout == "list") {
    // Alarm tables: the heading band rect1 with the date, time and message headings text1
    // to text3 over the body rect2, the column lines LL1 and LL4 and the row lines L1 to
    // L25, which the look builder places.
    b.Rect(part, "rect1", 0, 0, w, 20, 12632256);
    b.Rect(part, "rect2", 0, 20, w, h - 20, 16777215);
    b.Text(part, "text1", 0, 0, w * 2 / 9, 20, "日期", 0);
    b.Text(part, "text2", w * 2 / 9, 0, w * 2 / 9, 20, "时间", 0);
    b.Text(part, "text3", w * 4 / 9, 0, w * 5 / 9, 20, o.Text("text", 0), 0);
    b.Rect(part, "LL1", w * 2 / 9, 0, 1, h, 0);
    b.Rect(part, "LL4", w * 4 / 9, 0, 1, h, 0);
    for (int k = 1; k <= 25; ++k) {
      vx::VxUnit* row = b.Rect(part, "L" + std::to_string(k), 0, 20 * k, w, 1, 0);
      if (20 * k > h) Builder::Hide(row);
    }
  } else if (layout == "history") {
    b.Rect(part, "rc1", 0, 0, w, h, 16777215);
    b.Rect(part, "Title", 0, 0, w, 20, 12632256);
  } else if (layout == "flow") {
    // The pipe and its 3 x 3 segments pipe2 .. pipe10, one flow block per three.
    b.Rect(part, "pipe1", 0, 0, w, h, 16777215);
    for (int j = 2; j <= 10; ++j) b.Rect(part, "pipe" + std::to_string(j), (j - 2) * w / 9, 2, w / 9, h - 4, 16777215);
  } else if (layout == "trend") {
    b.Rect(part, "rc1", 0, 0, w, h, 12632256);
    b.Rect(part, "HisBackRect1", 40, 10, w - 50, h - 40, 16777215);
    for (int k = 1; k <= 8; ++k)
      b.Rect(part, "Line_" + std::to_string(k), 40, 10 + (h - 40) * k / 9, w - 50, 3, 255 << (k % 3 * 8));
    for (int k = 0; k <= 10; ++k)
      b.Text(part, "YText" + std::to_string(k), 0, 10 + (h - 56) * (10 - k) / 10, 38, 16, std::to_string(k * 10), 0);
  } else if (layout == "plain") {
    b.Rect(part, "rc1", 0, 0, w, h, o.Number("fill", 0, 14737632));
    b.Text(part, "txt1", 0, 0, w, h, o.Text("text", 0), 0);
  } else {
    return false;
  }
  return true;
}

bool WriteTemplate(int kind, double w, double h, const std::string& layout, const Options& options,
                   const std::filesystem::path& folder) {
  vx::VxDocument doc(true);
  Builder b(doc);
  const std::string digits = std::to_string(kind);
  const std::u16string sheetName = u"Part" + std::u16string(digits.begin(), digits.end());
  vx::VxSheet* sheet = doc.AddSheet(sheetName.c_str());
  doc.SetActiveSheetIndex(0);
  vx::VxElement* part = b.Element(*sheet, "part", 0, 0, w, h);
  if (!Lay(b, *part, layout, w, h, options)) return Fail("kind " + std::to_string(kind) + ": unknown layout " + layout);
  part->SetRect(0, 0, w, h);
  // The part is of its kind wherever it is pasted from the template.
  part->put_Id(kind);
  const std::filesystem::path file = folder / (std::to_string(kind) + ".dll");
  if (!vx::VxSaveDocumentFile(doc, file.u16string())) return Fail("cannot write " + file.string());
  return true;
}

// The sample picture: a sky over a meadow with the sun, 100 x 100.
bool WriteSamplePicture(const std::string& file) {
  kv::imaging::RgbImage image;
  image.width = image.height = 100;
  image.frameCount = 1;
  image.rgb.resize(size_t(image.width) * size_t(image.height) * 3);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const int dx = x - 70, dy = y - 28;
      uint8_t rgb[3] = {uint8_t(120 + y), uint8_t(170 + y / 2), 235};
      if (dx * dx + dy * dy < 14 * 14) {
        rgb[0] = 250, rgb[1] = 210, rgb[2] = 40;
      } else if (y >= 64) {
        rgb[0] = 60, rgb[1] = uint8_t(150 + (y - 64)), rgb[2] = 60;
      }
      std::copy(rgb, rgb + 3, image.rgb.begin() + (ptrdiff_t(y) * image.width + x) * 3);
    }
  std::vector<uint8_t> bytes;
  if (!kv::imaging::EncodeJpeg(image, 90, bytes)) return Fail("cannot encode the sample picture");
  if (!kv::WriteFileAtomically(file, bytes.data(), bytes.size())) return Fail("cannot write " + file);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: part_template_gen <template list> <Default folder> <sample picture>") ? 0 : 2;
  std::string text;
  if (!kv::ReadWholeFile(argv[1], text)) return Fail(std::string("cannot read ") + argv[1]) ? 0 : 1;
  std::error_code ec;
  std::filesystem::create_directories(argv[2], ec);
  // The script classes know the units' properties: the looks below are set through them.
  vx::VxStartUp();
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int kind = 0;
    double w = 0, h = 0;
    std::string layout, option;
    if (!(fields >> kind >> w >> h >> layout)) return Fail("line " + std::to_string(number) + " is no template") ? 0 : 1;
    Options options;
    while (fields >> option) {
      const size_t eq = option.find('=');
      if (eq == std::string::npos) return Fail("line " + std::to_string(number) + ": option " + option) ? 0 : 1;
      options.values[option.substr(0, eq)] = option.substr(eq + 1);
    }
    if (!WriteTemplate(kind, w, h, layout, options, argv[2])) return 1;
  }
  vx::VxTearDown();
  return WriteSamplePicture(argv[3]) ? 0 : 1;
}
