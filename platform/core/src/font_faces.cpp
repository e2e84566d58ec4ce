// The suite's font configuration and the face names it offers.
#include "platform/font_faces.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "platform/program_dir.h"

namespace kv {

// Works out which font faces the suite can offer and points fontconfig at the suite's own
// configuration. UseSuiteFontConfiguration sets the environment that fontconfig reads when it
// loads a configuration, so it has to run before InstalledFaceNames for the suite's fonts to be
// the ones listed. That list joins the families fontconfig reports with the table names whose
// mapped face is installed.
const std::vector<MappedFace>& MappedFaces() {
  static const std::vector<MappedFace> faces = {
#include "font_faces_table.inc"
  };
  return faces;
}

std::string FontConfigurationPath(std::string_view programDir) { return std::string(programDir) + "/fontconfig/fonts.conf"; }

bool UseSuiteFontConfiguration() {
  const std::string path = FontConfigurationPath(ProgramDir());
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // The 1 overwrites a FONTCONFIG_FILE already set; without the suite's file the environment stays
  // as it was.
  setenv("FONTCONFIG_FILE", path.c_str(), 1);
  return true;
}

namespace {

// The families of the configuration's scalable TrueType and OpenType fonts, each name
// once, sorted.
std::vector<std::string> InstalledFamilies() {
  std::set<std::string> names;
  // A configuration of its own, so that nothing is left in fontconfig's process state.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return {};
  // An empty pattern matches every font; the object set names the properties that the listed fonts
  // carry for the loop to read.
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
  FcFontSet* fonts = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* format = nullptr;
    FcBool scalable = FcFalse;
    // A font that does not state the property is kept; a stated false drops it.
    if (FcPatternGetBool(fonts->fonts[i], FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch) {
      const std::string_view kind(reinterpret_cast<const char*>(format));
      if (kind != "TrueType" && kind != "CFF") continue;
    }
    FcChar8* family = nullptr;
    // The string belongs to the font set, so it is copied into names before the set is destroyed.
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      names.insert(reinterpret_cast<const char*>(family));
  }
  if (fonts) FcFontSetDestroy(fonts);
  if (objects) FcObjectSetDestroy(objects);
  if (pattern) FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return {names.begin(), names.end()};
}

}  // namespace

std::vector<std::string> InstalledFaceNames() {
  const std::vector<std::string> families = InstalledFamilies();
  const auto installed = [&](std::string_view name) { return std::find(families.begin(), families.end(), name) != families.end(); };
  std::vector<std::string> names;
  // A mapped name is skipped when a family of that very name is installed, as the families
  // appended below already bring it.
  for (const MappedFace& m : MappedFaces())
    if (installed(m.face) && !installed(m.name)) names.emplace_back(m.name);
  names.insert(names.end(), families.begin(), families.end());
  return names;
}

}  // namespace kv
