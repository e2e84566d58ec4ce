// The engine-wide settings record and the font-name table its default font refers to.
#include "engine/model/vx_system_params.h"

#include <algorithm>
#include <cmath>

#include "engine/control/vx_errors.h"
#include "engine/model/vx_list.h"

namespace vx {

bool VxSystemParams::SetGridMode(int32_t mode) {
    if (mode != 0 && mode != 1) return false;
    gridMode = static_cast<int16_t>(mode);
    return true;
}

bool VxSystemParams::SetScrollBarMode(int32_t mode) {
    if (mode != 0 && mode != 1) return false;
    scrollBarMode = mode;
    return true;
}

// Bits above the low four are dropped, not refused: 0x13 is stored as 3 and -1 as 15.
void VxSystemParams::SetSelectionLineType(int32_t type) {
    selectionLineType = static_cast<uint8_t>(type & 0x0F);
}

void VxSystemParams::SetSelectionPattern(int32_t pattern) {
    selectionPattern = static_cast<uint8_t>(pattern & 0xFF);
}

// The flag follows the full value, and a value other than 0 or 1 leaves it alone: 2 set after 1 is
// stored as 2 while graphDriverLoaded stays true.
void VxSystemParams::SetGraphDriver(int32_t driver) {
    graphDriver = static_cast<int16_t>(driver);
    if (driver == 1) graphDriverLoaded = true;
    else if (driver == 0) graphDriverLoaded = false;
}

// The size comes in as 64 bits so that a value too large for the member is refused before the
// narrowing cast.
bool VxSystemParams::SetUndoBufferSize(int64_t size) {
    if (size < 0 || size > kMaxUndoBufferSize) return false;
    undoBufferSize = static_cast<int32_t>(size);
    return true;
}

bool VxSystemParams::SetShowHintDelay(int32_t ms) {
    if (ms < 0) return false;
    showHintDelay = ms;
    return true;
}

bool VxSystemParams::SetDefaultFontName(std::u16string_view name) {
    int index = FindFontName(name);
    // An unknown name returns before either member is written, so name and index change together
    // or not at all.
    if (index < 0) return false;
    defaultFontName = FontNames()[static_cast<std::size_t>(index)];
    defaultFontIndex = static_cast<int16_t>(index);
    return true;
}

int32_t VxSystemParams::SetDefaultFontSize(int64_t size) {
    if (size < kMinFontSize || size > kMaxFontSize) return kErrParamMismatch;
    defaultFontSize = static_cast<int32_t>(size);
    return 0;
}

// NaN fails the comparison and is refused with the other non-positive values.
bool VxSystemParams::SetZoomMin(double zoom) {
    // Infinity would pass the first test, so it needs the second.
    if (!(zoom > 0) || !std::isfinite(zoom)) return false;
    zoomMin = zoom;
    return true;
}

bool VxSystemParams::SetZoomMax(double zoom) {
    if (!(zoom > 0) || !std::isfinite(zoom)) return false;
    zoomMax = zoom;
    return true;
}

void VxSystemParams::ResetToDefaults(std::u16string_view libraryFolder) {
    *this = VxSystemParams{};
    // The fresh record holds an empty path and index -1, so both are filled in from the running
    // process.
    defaultPath = std::u16string(libraryFolder);
    int index = FindFontName(defaultFontName);
    defaultFontIndex = static_cast<int16_t>(index);
}

VxSystemParams& SystemParams() {
    static VxSystemParams params;
    return params;
}

std::vector<std::u16string>& FontNames() {
    static std::vector<std::u16string> names;
    return names;
}

void SetFontNames(std::vector<std::u16string> names) {
    auto less = [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) < 0; };
    auto same = [](const std::u16string& a, const std::u16string& b) { return CompareNoCase(a, b) == 0; };
    // std::unique removes neighbours only, hence the sort first. Being stable, it keeps the
    // spelling given first: "arial" before "Arial" leaves "arial".
    std::stable_sort(names.begin(), names.end(), less);
    names.erase(std::unique(names.begin(), names.end(), same), names.end());
    names.erase(std::remove(names.begin(), names.end(), std::u16string()), names.end());
    FontNames() = std::move(names);
    VxSystemParams& params = SystemParams();
    // A default font missing from the new table keeps its name and gets index -1.
    params.defaultFontIndex = static_cast<int16_t>(FindFontName(params.defaultFontName));
}

int FindFontName(std::u16string_view name) {
    const std::vector<std::u16string>& names = FontNames();
    // This binary search relies on the order SetFontNames sorts by. It stops at the first name not
    // less than the one sought, so equality is tested afterwards.
    auto it = std::lower_bound(names.begin(), names.end(), name, [](const std::u16string& a, std::u16string_view b) {
        return CompareNoCase(a, b) < 0;
    });
    if (it == names.end() || CompareNoCase(*it, name) != 0) return -1;
    return static_cast<int>(it - names.begin());
}

}  // namespace vx
