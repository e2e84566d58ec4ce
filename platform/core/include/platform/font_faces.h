// The faces text is drawn with. The suite carries a font configuration of its own in the
// program folder ("fontconfig/fonts.conf", made from platform/core/fonts/faces.txt): it reads
// only the font folders it names and maps the face names projects use (宋体, Tahoma, ...)
// onto faces installed there, so a project looks and compiles the same on every machine.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// A face name projects use and the installed face that draws it.
struct MappedFace {
  std::string_view name;
  std::string_view face;
};

// The mapped names, in the order the font lists offer them.
const std::vector<MappedFace>& MappedFaces();

// "<program folder>/fontconfig/fonts.conf".
std::string FontConfigurationPath(std::string_view programDir);

// Makes fontconfig read the program folder's configuration and nothing else
// (FONTCONFIG_FILE, which programs started from here inherit). Call it first thing in a
// program's main, before anything loads fonts. False, and nothing changed, when the
// program folder has no configuration.
bool UseSuiteFontConfiguration();

// The face names a font list offers: the mapped names whose face is installed, then the
// families of the installed scalable TrueType and OpenType fonts, sorted; each name once.
std::vector<std::string> InstalledFaceNames();

}  // namespace kv
