// The gallery folders.
#include "galleries/gallery_folders.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "editor/shell/app_paths.h"

namespace kv::galleries {

namespace fs = std::filesystem;

namespace {

// The entries of a folder of one kind, as the file system lists them; links are none.
template <class Take>
void EachEntry(const fs::path& folder, bool folders, Take take) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code kindError;
    const fs::file_status status = it->symlink_status(kindError);
    if (kindError) continue;
    if (folders ? status.type() != fs::file_type::directory : status.type() != fs::file_type::regular) continue;
    take(it->path().filename().string());
  }
}

}  // namespace

std::string GalleryBaseFolder() { return GetAppDirectory() + "/RQShapeA"; }

bool IsGalleryFileName(const std::string& name) {
  constexpr std::string_view kEnd = ".dll";
  if (name.size() <= kEnd.size() || name.front() == '.') return false;
  for (size_t i = 0; i < kEnd.size(); ++i) {
    const char c = name[name.size() - kEnd.size() + i];
    if ((c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) != kEnd[i]) return false;
  }
  return true;
}

bool IsCustomCategory(const std::string& name) { return name.find(kCustomMark) != std::string::npos; }

std::vector<GalleryCategory> ReadGalleryTree(const std::string& base, bool customOnly) {
  std::vector<GalleryCategory> tree;
  const fs::path root(base);
  // The base itself may be a link (an installation may place the folder elsewhere); below
  // it no link is followed.
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return tree;
  EachEntry(root, true, [&](const std::string& category) {
    if (customOnly && !IsCustomCategory(category)) return;
    GalleryCategory& c = tree.emplace_back(GalleryCategory{category, {}});
    EachEntry(root / category, true, [&](const std::string& group) {
      GalleryGroup& g = c.groups.emplace_back(GalleryGroup{group, {}});
      EachEntry(root / category / group, false, [&](const std::string& file) {
        if (!IsGalleryFileName(file)) return;
        g.files.push_back({GetFileTitleFromPath(file), file, (root / category / group / file).string()});
      });
    });
  });
  return tree;
}

}  // namespace kv::galleries
