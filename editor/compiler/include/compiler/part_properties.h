// A part on a sheet: a unit whose Id is its kind and whose Description holds its property
// lines, each ended by CR LF. The compile reads the lines through the editor's one reader
// (parts/property_list.h) as GBK byte strings, line n as element n.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {
class VxUnit;
}

namespace kv::compiler {

// The message of a part without property lines.
inline constexpr const char* kDamagedPartText = "该控件已损坏,请删掉重建!";

// Kinds of the parts the screen stage compiles: 1 to 4, 6 to 34 and 77 to 82.
bool IsCompiledKind(int32_t kind);

int32_t PartKind(const vx::VxUnit& unit);

// A helper unit whose name holds "lock" in any case: the compile never moves or resizes it.
bool IsLockHelper(const vx::VxUnit& unit);

// The property lines of a part, as many as its kind has; nothing for a damaged part (an
// empty list, or fewer CR LF-ended lines than its kind has).
std::optional<std::vector<std::string>> ReadPartProperties(const vx::VxUnit& unit);

// Line n as a plain decimal number (leading blanks, a sign, the digits that follow; 0
// without digits, clamped to the 32-bit range); 0 for a missing line.
int32_t PropertyNumber(const std::vector<std::string>& lines, size_t n);

}  // namespace kv::compiler
