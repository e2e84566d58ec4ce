// The suite's font configuration: the faces it maps the projects' face names onto, the
// fonts it reads (only its own folders, none of the machine's configuration) and the
// names the font lists offer.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/font_faces.h"
#include "platform/program_dir.h"

namespace kv {
namespace {

// The build's configuration, loaded on its own.
struct SuiteConfig {
  FcConfig* config = FcConfigCreate();
  SuiteConfig() {
    loaded = FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(FontConfigurationPath(KV_PROGRAM_DIR).c_str()), FcTrue) &&
             FcConfigBuildFonts(config);
  }
  ~SuiteConfig() { FcConfigDestroy(config); }
  bool loaded = false;

  // The family of the face that draws `text` in the face named `name`.
  std::string FaceOf(const std::string& name, const std::u32string& text = U"A") {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcCharSet* chars = FcCharSetCreate();
    for (char32_t c : text) FcCharSetAddChar(chars, c);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // As a text layout picks its faces: the first in the sorted list that has the characters.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    std::string family;
    for (int i = 0; sorted && i < sorted->nfont && family.empty(); ++i) {
      FcCharSet* has = nullptr;
      FcChar8* value = nullptr;
      if (FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch) continue;
      if (FcCharSetSubtractCount(chars, has) == 0 && FcPatternGetString(sorted->fonts[i], FC_FAMILY, 0, &value) == FcResultMatch)
        family = reinterpret_cast<const char*>(value);
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcCharSetDestroy(chars);
    FcPatternDestroy(pattern);
    return family;
  }
};

TEST(SuiteFonts, EveryMappedNameIsDrawnWithItsFaceAndChineseWithTheChineseFace) {
  SuiteConfig fc;
  ASSERT_TRUE(fc.loaded) << FontConfigurationPath(KV_PROGRAM_DIR);
  ASSERT_FALSE(MappedFaces().empty());
  for (const MappedFace& m : MappedFaces()) {
    const std::string name(m.name);
    EXPECT_EQ(fc.FaceOf(name), m.face) << name;
    const bool fixedChinese = m.face == "WenQuanYi Micro Hei Mono";
    EXPECT_EQ(fc.FaceOf(name, U"中文"), fixedChinese ? "WenQuanYi Micro Hei Mono" : "WenQuanYi Micro Hei") << name;
  }
  const struct {
    const char* name;
    const char* face;
  } others[] = {
      {"NoSuchFace", "WenQuanYi Micro Hei"},  // neither installed nor mapped
      {"sans-serif", "WenQuanYi Micro Hei"},  // the windows' own text
      {"serif", "Liberation Serif"},
      {"monospace", "WenQuanYi Micro Hei Mono"},
      {"Liberation Sans", "Liberation Sans"},  // an installed face stays itself
  };
  for (const auto& o : others) EXPECT_EQ(fc.FaceOf(o.name), o.face) << o.name;
  // What none of the mapped faces has comes from GNU Unifont.
  EXPECT_EQ(fc.FaceOf("Tahoma", U"\u0D05"), "Unifont") << "a Malayalam letter";
}

TEST(SuiteFonts, OnlyTheConfigurationsOwnFileAndFoldersAreRead) {
  SuiteConfig fc;
  ASSERT_TRUE(fc.loaded);
  // None of the machine's configuration files (they let its other fonts in).
  std::vector<std::string> files;
  FcStrList* configFiles = FcConfigGetConfigFiles(fc.config);
  for (FcChar8* f; (f = FcStrListNext(configFiles)) != nullptr;) files.emplace_back(reinterpret_cast<const char*>(f));
  FcStrListDone(configFiles);
  EXPECT_EQ(files, std::vector<std::string>{FontConfigurationPath(KV_PROGRAM_DIR)});

  std::vector<std::string> dirs;
  FcStrList* fontDirs = FcConfigGetFontDirs(fc.config);
  for (FcChar8* d; (d = FcStrListNext(fontDirs)) != nullptr;) dirs.emplace_back(reinterpret_cast<const char*>(d));
  FcStrListDone(fontDirs);
  ASSERT_FALSE(dirs.empty());
  for (const std::string& d : dirs) {
    EXPECT_NE(d, "/usr/share/fonts") << "all of the machine's fonts";
    EXPECT_EQ(d.find("/.fonts"), std::string::npos) << d;
    EXPECT_EQ(d.find("/.local/share/fonts"), std::string::npos) << d;
  }
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(fc.config, all, objects);
  ASSERT_NE(fonts, nullptr);
  EXPECT_GT(fonts->nfont, 0);
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    ASSERT_EQ(FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file), FcResultMatch);
    const std::string path(reinterpret_cast<const char*>(file));
    EXPECT_TRUE(std::any_of(dirs.begin(), dirs.end(), [&](const std::string& d) { return path.starts_with(d + "/"); })) << path;
  }
  FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
}

TEST(SuiteFonts, FontListsOfferTheMappedNamesFirstThenTheInstalledFamilies) {
  const std::vector<std::string> names = InstalledFaceNames();
  ASSERT_GT(names.size(), MappedFaces().size());
  for (size_t i = 0; i < MappedFaces().size(); ++i) EXPECT_EQ(names[i], MappedFaces()[i].name) << i;
  const std::vector<std::string> families(names.begin() + std::ptrdiff_t(MappedFaces().size()), names.end());
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end()) << "each once";
  for (const char* face : {"WenQuanYi Micro Hei", "WenQuanYi Micro Hei Mono", "Liberation Sans", "Liberation Serif", "Liberation Mono"})
    EXPECT_NE(std::find(families.begin(), families.end(), face), families.end()) << face;
  EXPECT_EQ(names.front(), "宋体");
}

TEST(SuiteFonts, AProgramPointsFontconfigAtItsFolder) {
  const char* before = std::getenv("FONTCONFIG_FILE");
  const std::string kept = before ? before : "";
  setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
  SetProgramDirForTesting(KV_PROGRAM_DIR);
  EXPECT_TRUE(UseSuiteFontConfiguration());
  EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), FontConfigurationPath(KV_PROGRAM_DIR).c_str());
  // A folder without the configuration leaves fontconfig as it was.
  setenv("FONTCONFIG_FILE", "/etc/fonts/fonts.conf", 1);
  SetProgramDirForTesting(KV_SOURCE_DIR);
  EXPECT_FALSE(UseSuiteFontConfiguration());
  EXPECT_STREQ(std::getenv("FONTCONFIG_FILE"), "/etc/fonts/fonts.conf");
  SetProgramDirForTesting("");
  if (before) setenv("FONTCONFIG_FILE", kept.c_str(), 1);
  else unsetenv("FONTCONFIG_FILE");
}

}  // namespace
}  // namespace kv
