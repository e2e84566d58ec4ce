// Writes the part templates of the program folder from the template list
// (templates/templates.txt):
//   part_template_gen <template list> <Default folder>
// Each line names a kind, the part's size and the layout of its named sub-units; the
// template "<kind>.dll" holds one sheet, named "Part<kind>", whose unit 0 is the part: an
// element of that size with the sub-units the pages and look builders address.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "common/file_io.h"
#include "engine/api/document.h"
#include "engine/api/model.h"

namespace {

bool Fail(const std::string& text) {
  std::fprintf(stderr, "part_template_gen: %s\n", text.c_str());
  return false;
}

vx::VxUnit* Add(vx::VxDocument& doc, vx::VxElement& parent, const char16_t* cls, const char16_t* name, double l,
                double t, double w, double h) {
  vx::VxUnit* unit = vx::VxNewUnitOfClass(&doc, cls);
  unit->StoreName(name);
  unit->SetRect(l, t, l + w, t + h);
  parent.AppendUnit(unit);
  return unit;
}

vx::VxElement* AddElement(vx::VxDocument& doc, vx::VxElement& parent, const char16_t* name, double w, double h) {
  return static_cast<vx::VxElement*>(Add(doc, parent, u"element", name, 0, 0, w, h));
}

bool WriteTemplate(int kind, double w, double h, const std::string& layout, const std::filesystem::path& folder) {
  vx::VxDocument doc(true);
  const std::string digits = std::to_string(kind);
  const std::u16string sheetName = u"Part" + std::u16string(digits.begin(), digits.end());
  vx::VxSheet* sheet = doc.AddSheet(sheetName.c_str());
  doc.SetActiveSheetIndex(0);
  vx::VxElement* part = AddElement(doc, *sheet, u"part", w, h);
  if (layout == "states") {
    for (const char16_t* state : {u"SHAPE0", u"SHAPE1"}) {
      vx::VxElement* shape = AddElement(doc, *part, state, w, h);
      Add(doc, *shape, u"shape", u"rc1", 0, 0, w, h);
      Add(doc, *shape, u"shape", u"rc2", 2, 2, w - 4, h - 4);
      Add(doc, *shape, u"shape", u"PICTURE", 0, 0, w, h);
      Add(doc, *shape, u"text", u"txt1", 0, 0, w, h);
    }
  } else if (layout == "picture") {
    Add(doc, *part, u"shape", u"rect1", 0, 0, w, h);
    Add(doc, *part, u"shape", u"rect2", 0, 0, w, h);
  } else if (layout == "plain") {
    Add(doc, *part, u"shape", u"rc1", 0, 0, w, h);
    Add(doc, *part, u"text", u"txt1", 0, 0, w, h);
  } else {
    return Fail("kind " + std::to_string(kind) + ": unknown layout " + layout);
  }
  part->SetRect(0, 0, w, h);
  const std::filesystem::path file = folder / (std::to_string(kind) + ".dll");
  if (!vx::VxSaveDocumentFile(doc, file.u16string())) return Fail("cannot write " + file.string());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: part_template_gen <template list> <Default folder>") ? 0 : 2;
  std::string text;
  if (!kv::ReadWholeFile(argv[1], text)) return Fail(std::string("cannot read ") + argv[1]) ? 0 : 1;
  std::error_code ec;
  std::filesystem::create_directories(argv[2], ec);
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int kind = 0;
    double w = 0, h = 0;
    std::string layout;
    if (!(fields >> kind >> w >> h >> layout)) return Fail("line " + std::to_string(number) + " is no template") ? 0 : 1;
    if (!WriteTemplate(kind, w, h, layout, argv[2])) return 1;
  }
  return 0;
}
