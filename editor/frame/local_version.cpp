// The installed suite's version texts.
#include "editor/frame/local_version.h"

#include <optional>
#include <string>

#include "platform/dynamic_module.h"

namespace kv {

namespace {

// Asks an outside module for the version number and text, then stores them in the shared update
// values and compares them with the manifest. A text whose export is missing stays unset and
// leaves the stored value alone.
constexpr int kVersionBuffer = 260;
using VersionExport = void (*)(char* text, int size);

std::string Call(const DynamicModule& module, const char* name, bool* called) {
  *called = false;
  auto fn = module.Function<VersionExport>(name);
  if (fn == nullptr) return {};
  char text[kVersionBuffer] = {};
  fn(text, kVersionBuffer);
  text[kVersionBuffer - 1] = 0;
  *called = true;
  return text;
}

}  // namespace

int GetLocalVersion() {
  std::optional<std::string> number, text;
  DynamicModule module;
  if (module.Load("RQGetVersion.dll")) {
    bool called = false;
    if (std::string v = Call(module, "RQGetVersion", &called); called) number = v;
    if (std::string v = Call(module, "RQGetVersionEx", &called); called) text = v;
    module.Unload();
  } else {
    number = "3.1.1500.618";
  }
  int newer = 0;
  // Storing and comparing happen in one ChangeUpdates call, so the result belongs to the values
  // just written.
  ChangeUpdates([&](UpdateInfo& info) {
    if (number) info.localVersion = *number;
    if (text) info.localVersionText = *text;
    newer = CompareManifestVersion(info);
  });
  return newer;
}

}  // namespace kv
