// Setting one property of a part, or of a named sub-unit inside it, by a dotted path:
// "SHAPE0.rc1.BackColor" walks the sub-units SHAPE0 and rc1 and sets BackColor on rc1. The
// last segment is a member of the innermost unit: a property of its class (names without
// regard to case) or, for a name its class does not know, a script variable of that unit.
// Used by the pages' previews, the look builders, the view and the compiler alike.
#pragma once
#include <cstdint>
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

}  // namespace kv::parts
