// The engine-wide settings that documents, units and the document window read, one record
// for the process. Hosts and scripts set them through the SystemParams script object; the
// setters below carry the rule each member applies to a new value, so every caller treats
// out-of-range values alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/api/export.h"

VX_PUBLIC_BEGIN
namespace vx {

struct VxSystemParams {
    static constexpr int32_t kMaxUndoBufferSize = 10485760;  // 0xA00000
    static constexpr int32_t kMinFontSize = 1;
    static constexpr int32_t kMaxFontSize = 255;

    int32_t defaultBackColor = 0xFFFFFF;
    int32_t defaultFrontColor = 0;
    int32_t defaultLineColor = 0;
    int32_t defaultFontColor = 0;
    bool showGrid = true;
    int16_t gridMode = 0;             // 0 or 1
    bool showInVisible = true;
    int32_t scrollBarMode = 1;        // 0 or 1
    uint8_t selectionLineType = 3;    // low 4 bits of the value set
    int32_t selectionLineColor = 0xFF0000;
    uint8_t selectionPattern = 3;
    bool printColor = false;
    bool elementEmbed = true;
    bool centerLink = true;
    bool snap = true;
    int16_t graphDriver = 0;
    // Size limit of each undo stack in size units; 0 disables recording.
    int32_t undoBufferSize = kMaxUndoBufferSize;
    bool showRotateHandle = false;
    bool ctrlDup = true;
    int32_t selectionTool = 0;
    int32_t showHintDelay = 1500;     // ms
    int32_t hideHintDelay = 2500;     // ms
    std::u16string defaultPath;       // the library folder, set at start-up
    std::u16string defaultFontName = u"Times New Roman";
    // Position of defaultFontName in FontNames(), or -1 when the table lacks it.
    int16_t defaultFontIndex = -1;
    int32_t defaultFontSize = 16;
    double zoomMin = 0.000001;
    double zoomMax = 1000000;
    bool mouseHover = false;
    // Whether the smooth second drawing driver is bound (GraphDriver 1 binds it, 0 unbinds).
    bool graphDriverLoaded = false;

    // Each setter returns whether the value was taken; a refused value leaves the member.
    bool SetGridMode(int32_t mode);                 // 0 or 1
    bool SetScrollBarMode(int32_t mode);            // 0 or 1
    void SetSelectionLineType(int32_t type);        // keeps the low 4 bits
    void SetSelectionPattern(int32_t pattern);      // keeps the low byte
    void SetGraphDriver(int32_t driver);            // stored; 1 binds, 0 unbinds the driver
    bool SetUndoBufferSize(int64_t size);           // 0..10,485,760
    bool SetShowHintDelay(int32_t ms);              // negative values refused
    // Taken only when FontNames() holds the name (matched without regard to case); the
    // table's spelling and position become the name and the default font index.
    bool SetDefaultFontName(std::u16string_view name);
    // 0, or kErrParamMismatch for sizes outside 1..255 (the size is kept).
    int32_t SetDefaultFontSize(int64_t size);
    bool SetZoomMin(double zoom);                   // values of 0 or less refused
    bool SetZoomMax(double zoom);                   // values of 0 or less refused

    // Every member back to its default; defaultPath and the font index are kept in step
    // with the library folder and the font-name table given.
    void ResetToDefaults(std::u16string_view libraryFolder);
};

VxSystemParams& SystemParams();

// The font-name table: face names of the installed scalable font families, sorted without
// regard to case, no duplicates. Filled at start-up; empty before.
std::vector<std::u16string>& FontNames();
// Replaces the table with the names given (sorted and de-duplicated here) and moves the
// default font index to the default font name's new position.
void SetFontNames(std::vector<std::u16string> names);
// Position of the name in FontNames() (without regard to case), or -1.
int FindFontName(std::u16string_view name);

}  // namespace vx
VX_PUBLIC_END
