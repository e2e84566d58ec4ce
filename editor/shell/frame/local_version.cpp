// The installed suite's version texts.
#include "editor/shell/frame/local_version.h"

#include <cstdlib>

#include "platform/dynamic_module.h"

namespace kv {

namespace {

// Reads the installed version through a module loaded at run time and compares it with the offered
// one. GetLocalVersion fills the shared UpdateInfo from two exports, then returns
// CompareManifestVersion's result on the same object. The values in `ver` and `type` must be set
// beforehand for that result to be 1.
constexpr int kVersionBuffer = 260;
using VersionExport = void (*)(char* text, int size);

// Digits of a version with its full stops removed, as a number (0 without digits).
long long VersionNumber(std::string text) {
  std::erase(text, '.');
  const long long n = std::strtoll(text.c_str(), nullptr, 10);
  return n > 0 ? n : 0;
}

std::string Call(const DynamicModule& module, const char* name, bool* called) {
  *called = false;
  auto fn = module.Function<VersionExport>(name);
  if (fn == nullptr) return {};
  char text[kVersionBuffer] = {};
  fn(text, kVersionBuffer);
  // Keeps the text terminated even when the export fills the whole buffer.
  text[kVersionBuffer - 1] = 0;
  *called = true;
  return text;
}

}  // namespace

UpdateInfo& Updates() {
  static UpdateInfo info;
  return info;
}

int CompareManifestVersion(const UpdateInfo& info) {
  if (info.type == 0) return 0;
  const long long offered = VersionNumber(info.ver);
  // "3.1.1500.618" is compared as 311500618; an offer without digits gives 0 and never counts as
  // newer.
  return offered != 0 && VersionNumber(info.localVersion) < offered ? 1 : 0;
}

int GetLocalVersion() {
  UpdateInfo& info = Updates();
  DynamicModule module;
  if (module.Load("RQGetVersion.dll")) {
    bool called = false;
    // `called` tells an empty answer from a missing export, which leaves the earlier text in
    // place.
    if (std::string v = Call(module, "RQGetVersion", &called); called) info.localVersion = v;
    if (std::string v = Call(module, "RQGetVersionEx", &called); called) info.localVersionText = v;
    module.Unload();
  } else {
    info.localVersion = "3.1.1500.618";
  }
  return CompareManifestVersion(info);
}

}  // namespace kv
