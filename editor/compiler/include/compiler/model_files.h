// The ready-made files a compile puts beside what it generates: the panel font
// "ziku.xbin", the firmware images of the project's panel model (each checked by its
// trailer first) and the link programs of the devices of both links. Sources are the
// program folder's "dat", "dat2019", "Driver" and "DriverF"; every copy lands whole in
// the compile folder or not at all.
#pragma once
#include <string>

namespace kv::compiler {

class CompileRun;

inline constexpr const char* kFontImageName = "ziku.xbin";

// True when the file ends in the trailer "QV" and the CRC-16/MODBUS of the bytes before
// it, low byte first; false for a missing, unreadable, empty or shorter file.
bool VerifyImageTrailer(const std::string& path);

// The font, then the model's first- and second-generation images. False after the first
// failure, which it has reported in the output pane and the debug log.
bool CopyModelImages(CompileRun& run);

// "com1Prog.bin" and "com2Prog.bin" from the links' devices ("DriverF" for panel model
// rows 32 and 33, else "Driver"). False after the first failure, reported as above; a
// device the table lacks fails with the family and model in the debug log.
bool CopyLinkPrograms(CompileRun& run);

}  // namespace kv::compiler
