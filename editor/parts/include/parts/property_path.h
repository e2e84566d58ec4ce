// Setting one property of a part, or of a named sub-unit inside it, by a dotted path:
// "SHAPE0.rc1.BackColor" walks the sub-units SHAPE0 and rc1 and sets BackColor on rc1. The
// last segment is a member of the innermost unit: a property of its class (names without
// regard to case) or, for a name its class does not know, a script variable of that unit.
// Used by the pages' previews, the look builders, the view and the compiler alike.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vx {
class VxUnit;
}

namespace kv::parts {

// A value as the engine's script values hold it: boolean, integer, real or text (UTF-16).
using PropertyValue = std::variant<bool, int32_t, double, std::u16string>;

// Appends to `pieces` the texts between the separators (empty ones included) and returns
// how many it appended: "" gives 1 piece, "a..b" gives 3 with ".".
size_t SplitText(std::string_view text, std::string_view separator, std::vector<std::string>& pieces);

struct PathSetResult {
  bool set = false;  // the member was set
  int error = 0;     // the engine's error code when the member name is no script name
};

// Sets the member the path names, relative to `unit`. A sub-unit missing on the way (an
// empty segment included) sets nothing and is no error.
PathSetResult SetPropertyByPath(vx::VxUnit& unit, std::string_view path, const PropertyValue& value);

// The sub-unit the path's segments name, all of them ("SHAPE0.rc2" gives rc2 of SHAPE0),
// or null when one is missing; "" gives the unit itself.
vx::VxUnit* FindUnitByPath(vx::VxUnit& unit, std::string_view path);

// The value of the member the path names, as the engine reads it (the innermost unit's
// property or script variable); nothing when a sub-unit or the member is missing.
std::optional<PropertyValue> GetPropertyByPath(vx::VxUnit& unit, std::string_view path);

// The number the path names: an integer or real value; 0 for a missing sub-unit or
// member and for a value of another type, which is not converted.
double GetNumberByPath(vx::VxUnit& unit, std::string_view path);

}  // namespace kv::parts
