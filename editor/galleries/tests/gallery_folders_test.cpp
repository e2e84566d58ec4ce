// Reading the gallery folders: what is listed, what is left out, and that nothing outside
// the gallery folder is reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "galleries/gallery_folders.h"
#include "platform/program_dir.h"
#include "tests/support/test_files.h"

namespace kv::galleries {
namespace {

namespace fs = std::filesystem;

// "category/group/title=fileName" of every gallery, sorted.
std::vector<std::string> Listing(const std::vector<GalleryCategory>& tree) {
  std::vector<std::string> lines;
  for (const GalleryCategory& c : tree) {
    // Categories and groups get lines of their own, so that empty ones show in the result too.
    lines.push_back(c.name);
    for (const GalleryGroup& g : c.groups) {
      lines.push_back(c.name + "/" + g.name);
      for (const GalleryFile& f : g.files) lines.push_back(c.name + "/" + g.name + "/" + f.title + "=" + f.fileName);
    }
  }
  // Folders are read in no fixed order, so the lines are sorted to compare the same each time.
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(GalleryFolders, ListsFoldersAndGalleryFilesOnlyAndFollowsNoLink) {
  test::TempDir outside("kv_gallery_outside");
  // Lies outside the base and is reachable only through the links made below, so its name in a
  // listing would mean that a link was followed.
  test::WriteFile(outside.path() / "secret" / "g" / "stolen.dll", "x");
  test::TempDir dir("kv_gallery");
  const fs::path base = dir.path() / "RQShapeA";
  test::WriteFile(base / "常用图形" / "按钮" / "my.icons.dll", "x");
  test::WriteFile(base / "常用图形" / "按钮" / "x.dll.bak", "x");
  test::WriteFile(base / "常用图形" / "按钮" / "UPPER.DLL", "x");
  test::WriteFile(base / "常用图形" / "按钮" / ".dll", "x");
  fs::create_directories(base / "常用图形" / "按钮" / "a.dll");            // a folder at file level
  test::WriteFile(base / "常用图形" / "loose.dll", "x");                   // a file at group level
  test::WriteFile(base / "top.dll", "x");                                  // a file at category level
  fs::create_directories(base / "我的自定义" / "空组");
  // Points back to the base itself, so a reader that followed it would find the same folders again
  // below this group level.
  fs::create_symlink(base, base / "我的自定义" / "loop");                   // a folder link loop
  fs::create_symlink(outside.path() / "secret", base / "linked");          // a category link out
  fs::create_symlink(outside.path() / "secret" / "g" / "stolen.dll", base / "常用图形" / "按钮" / "link.dll");
  // The title ends at the first dot, so my.icons.dll is listed as my while its file name stays
  // whole. UPPER.DLL shows that the extension matches in either case.
  EXPECT_EQ(Listing(ReadGalleryTree(base.string(), false)),
            (std::vector<std::string>{"常用图形", "常用图形/按钮", "常用图形/按钮/UPPER=UPPER.DLL",
                                      "常用图形/按钮/my=my.icons.dll", "我的自定义", "我的自定义/空组"}));
  // With true only custom categories are kept, and their empty groups are still listed.
  EXPECT_EQ(Listing(ReadGalleryTree(base.string(), true)), (std::vector<std::string>{"我的自定义", "我的自定义/空组"}));
  const std::vector<GalleryCategory> tree = ReadGalleryTree(base.string(), false);
  for (const GalleryCategory& c : tree)
    for (const GalleryGroup& g : c.groups)
      for (const GalleryFile& f : g.files) EXPECT_EQ(fs::path(f.path), base / c.name / g.name / f.fileName);
}

TEST(GalleryFolders, AMissingBaseOrAFileInItsPlaceGivesAnEmptyTree) {
  test::TempDir dir("kv_gallery");
  EXPECT_TRUE(ReadGalleryTree((dir.path() / "RQShapeA").string(), false).empty());
  // A plain file with the folder's name has to give the same empty result as no folder at all.
  test::WriteFile(dir.path() / "RQShapeA", "not a folder");
  EXPECT_TRUE(ReadGalleryTree((dir.path() / "RQShapeA").string(), false).empty());
}

TEST(GalleryFolders, TheBaseMayItselfBeALink) {
  test::TempDir dir("kv_gallery");
  test::WriteFile(dir.path() / "real" / "c" / "g" / "a.dll", "x");
  // Links are left out only below the base; the base folder itself is followed when it is one.
  fs::create_symlink(dir.path() / "real", dir.path() / "RQShapeA");
  EXPECT_EQ(Listing(ReadGalleryTree((dir.path() / "RQShapeA").string(), false)),
            (std::vector<std::string>{"c", "c/g", "c/g/a=a.dll"}));
}

TEST(GalleryFolders, NamesOfGalleriesAndCustomCategories) {
  struct Case {
    const char* name;
    bool gallery;
  };
  // Only a final .dll counts, in either case. Names that begin with a dot are refused, and since
  // titles end at the first dot, theirs would be empty.
  for (const Case& c : {Case{"a.dll", true}, Case{"a.DLL", true}, Case{"my.icons.dll", true}, Case{"x.dll.bak", false},
                        Case{".dll", false}, Case{"dll", false}, Case{"a.dl", false}, Case{".hidden.dll", false}})
    EXPECT_EQ(IsGalleryFileName(c.name), c.gallery) << c.name;
  EXPECT_TRUE(IsCustomCategory("我的自定义"));
  EXPECT_TRUE(IsCustomCategory("自定义"));
  EXPECT_FALSE(IsCustomCategory("常用图形"));
  SetProgramDirForTesting("/opt/kestrun");
  EXPECT_EQ(GalleryBaseFolder(), "/opt/kestrun/RQShapeA");
  // Resets the process-wide setting, so later tests do not inherit this folder.
  SetProgramDirForTesting("");
}

}  // namespace
}  // namespace kv::galleries
