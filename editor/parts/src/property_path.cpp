// Dotted property paths on part units.
#include "parts/property_path.h"

#include <memory>

#include "common/gbk.h"
#include "engine/api/model.h"
#include "engine/api/script.h"
#include "engine/api/control.h"

namespace kv::parts {

// Finds units and reads or writes their properties by dotted paths such as "a.b.width". SplitText
// cuts the path at the dots, and Walk follows the segments down through named child units.
// FindUnitByPath walks all of them, while the getters and the setter stop one short and take the
// last segment as the property name. Paths arrive as GBK and are converted to UTF-16 for each
// lookup; values cross between PropertyValue and the engine's script value.
size_t SplitText(std::string_view text, std::string_view separator, std::vector<std::string>& pieces) {
  const size_t before = pieces.size();
  size_t start = 0;
  // An empty separator would be found at `start` again and again without advancing, so the text
  // then stays one piece.
  if (!separator.empty()) {
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
      pieces.emplace_back(text.substr(start, at - start));
      start = at + separator.size();
    }
  }
  // The rest is added even when empty, so there is always at least one piece. The callers'
  // segments.size() - 1 and segments.back() depend on that.
  pieces.emplace_back(text.substr(start));
  return pieces.size() - before;
}

namespace {

// A script name: a letter, "_", "#" or a character above 126 first, digits after that too;
// at most 32 characters.
bool IsScriptName(std::u16string_view name) {
  if (name.empty() || name.size() > size_t(vx::kVxMaxScriptName)) return false;
  auto start = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'#' || c > 126; };
  if (!start(name[0])) return false;
  for (char16_t c : name)
    if (!start(c) && !(c >= u'0' && c <= u'9')) return false;
  return true;
}

void Load(const PropertyValue& value, vx::VxScriptValue& out) {
  if (const bool* b = std::get_if<bool>(&value)) {
    out.type = vx::kVxBool;
    out.payload.b = *b;
  } else if (const int32_t* i = std::get_if<int32_t>(&value)) {
    out.type = vx::kVxInt;
    out.payload.i = *i;
  } else if (const double* d = std::get_if<double>(&value)) {
    out.type = vx::kVxDouble;
    out.payload.d = *d;
  } else {
    out.type = vx::kVxString;
    // The string is allocated for `out`, so `owned` is set with it; the other branches store plain
    // values and leave `owned` alone.
    out.payload.s = vx::VxAllocString(std::get<std::u16string>(value));
    out.owned = 1;
  }
}

// The unit the first `count` segments lead to from `unit`, or null.
vx::VxUnit* Walk(vx::VxUnit& unit, const std::vector<std::string>& segments, size_t count) {
  vx::VxUnit* current = &unit;
  for (size_t i = 0; i < count; ++i) {
    auto* element = dynamic_cast<vx::VxElement*>(current);
    // An empty segment, as in "a..b", or a unit that is no element ends the walk with null. Only
    // units that are descended from must be elements; the last one reached may be of another type.
    current = element != nullptr && !segments[i].empty() ? element->UnitByName(gbk::ToUtf16(segments[i])) : nullptr;
    if (current == nullptr) return nullptr;
  }
  return current;
}

}  // namespace

vx::VxUnit* FindUnitByPath(vx::VxUnit& unit, std::string_view path) {
  // Splitting an empty path would give one empty segment, which Walk refuses, so the unit itself
  // is returned first.
  if (path.empty()) return &unit;
  std::vector<std::string> segments;
  SplitText(path, ".", segments);
  return Walk(unit, segments, segments.size());
}

std::optional<PropertyValue> GetPropertyByPath(vx::VxUnit& unit, std::string_view path) {
  std::vector<std::string> segments;
  SplitText(path, ".", segments);
  // For "width" alone the count is 0 and the walk stays on `unit`; for "a.width" it is 1 and leads
  // to "a".
  vx::VxUnit* current = Walk(unit, segments, segments.size() - 1);
  const std::u16string member = gbk::ToUtf16(segments.back());
  if (current == nullptr || !IsScriptName(member)) return std::nullopt;
  // The geometry is read from the unit itself: the compiler reads it of sub-units that may
  // be missing their members, and an evaluation would report every name it does not know.
  using Getter = int (vx::VxUnit::*)(double&) const;
  const std::pair<const char16_t*, Getter> geometry[] = {{u"left", &vx::VxUnit::get_Left},
                                                          {u"top", &vx::VxUnit::get_Top},
                                                          {u"width", &vx::VxUnit::get_Width},
                                                          {u"height", &vx::VxUnit::get_Height}};
  for (const auto& [name, get] : geometry)
    if (vx::VxCompareNames(member.c_str(), name) == 0) {
      // The getter's return code is not looked at; `v` starts at 0 so that it has a defined value
      // even if the getter leaves it unset.
      double v = 0;
      (current->*get)(v);
      return PropertyValue(v);
    }
  // The returned value is owned here and freed on every path out, including the types that give no
  // result.
  std::unique_ptr<vx::VxScriptValue> value(current->GetPropertyValue(member));
  if (value == nullptr) return std::nullopt;
  switch (value->type) {
    case vx::kVxBool: return PropertyValue(value->payload.b);
    case vx::kVxInt: return PropertyValue(value->payload.i);
    case vx::kVxDouble: return PropertyValue(value->payload.d);
    case vx::kVxString: return PropertyValue(value->Text());
    default: return std::nullopt;
  }
}

double GetNumberByPath(vx::VxUnit& unit, std::string_view path) {
  const std::optional<PropertyValue> value = GetPropertyByPath(unit, path);
  if (!value) return 0;
  // Integers are widened to double; a bool or a text gives 0, the same as a property that is not
  // found.
  if (const int32_t* i = std::get_if<int32_t>(&*value)) return *i;
  if (const double* d = std::get_if<double>(&*value)) return *d;
  return 0;
}

PathSetResult SetPropertyByPath(vx::VxUnit& unit, std::string_view path, const PropertyValue& value) {
  std::vector<std::string> segments;
  SplitText(path, ".", segments);
  vx::VxUnit* current = Walk(unit, segments, segments.size() - 1);
  if (current == nullptr) return {};
  const std::u16string member = gbk::ToUtf16(segments.back());
  if (!IsScriptName(member)) return {false, vx::kErrUnitName};
  vx::VxScriptValue script;
  Load(value, script);
  current->SetPropertyValue(member, script);
  return {true, 0};
}

}  // namespace kv::parts
