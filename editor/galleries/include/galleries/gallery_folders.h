// The gallery folders below the program folder: "RQShapeA" holds category folders, each
// category group folders, each group gallery files, engine documents whose names end in
// ".dll". Categories whose name contains "自定义" are the user's own galleries, the only
// ones the gallery manager edits.
//
// The tree is read from the folders as the file system lists them. Only real folders and
// regular files count: folder and file links are not followed (a link cannot lead the tree
// out of the gallery folder, nor round in a loop), files at the category and group levels
// and folders at the gallery level are ignored, and a folder that cannot be read is left
// out without a word. A gallery keeps its file's full name ("my.icons.dll" opens
// my.icons.dll) and is shown by its title, the name up to its first dot ("my").
#pragma once
#include <string>
#include <vector>

namespace kv::galleries {

// The tree item data of the three levels.
inline constexpr int kItemCategory = 0;
inline constexpr int kItemGroup = 1;
inline constexpr int kItemGallery = 2;

inline constexpr const char* kCustomMark = "自定义";

struct GalleryFile {
  std::string title;     // shown in the tree
  std::string fileName;  // the file's own name, "my.icons.dll"
  std::string path;      // base/category/group/fileName
};

struct GalleryGroup {
  std::string name;
  std::vector<GalleryFile> files;
};

struct GalleryCategory {
  std::string name;
  std::vector<GalleryGroup> groups;
};

// "<program folder>/RQShapeA".
std::string GalleryBaseFolder();
// Whether a file name is one of a gallery: it ends in ".dll" (in any case) and has a title.
bool IsGalleryFileName(const std::string& name);
bool IsCustomCategory(const std::string& name);
// The tree below `base`; with `customOnly` only the user's own categories. Empty when
// `base` is missing or no folder.
std::vector<GalleryCategory> ReadGalleryTree(const std::string& base, bool customOnly);

}  // namespace kv::galleries
