// Dynamic modules through dlopen and dlsym. Modules are bound with RTLD_NOW so a missing
// dependency shows at load time, where the error can name the file, not at the first call.
#include "platform/dynamic_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

#include "platform/program_dir.h"

namespace kv {

namespace {

bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
  if (s.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = s[s.size() - suffix.size() + i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

std::string ModuleFileName(std::string_view systemName) {
  std::string name = ToNativePath(systemName);
  if (EndsWithNoCase(name, ".dll")) name.resize(name.size() - 4);
  if (!EndsWithNoCase(name, ".so")) name += ".so";
  return name;
}

DynamicModule::~DynamicModule() { Unload(); }

DynamicModule::DynamicModule(DynamicModule&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

DynamicModule& DynamicModule::operator=(DynamicModule&& other) noexcept {
  if (this != &other) {
    Unload();
    handle_ = std::exchange(other.handle_, nullptr);
    path_ = std::move(other.path_);
  }
  return *this;
}

bool DynamicModule::Load(std::string_view fileName, std::string* error) {
  const std::string file = ModuleFileName(fileName);
  // Only a plain name in the program folder: a name that climbs out or is absolute is not
  // one of our modules.
  if (file.empty() || file.front() == '/' || file.find("..") != std::string::npos) {
    Unload();
    SetError(error, "module \"" + std::string(fileName) + "\" is not a file name in the program folder");
    return false;
  }
  return LoadPath(ProgramPath(file), error);
}

bool DynamicModule::LoadPath(const std::string& path, std::string* error) {
  Unload();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetError(error, "module file \"" + path + "\" not found");
    return false;
  }
  // dlopen looks a name without '/' up on the library path; ours are always paths.
  const std::string target = path.find('/') == std::string::npos ? "./" + path : path;
  ::dlerror();
  handle_ = ::dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    SetError(error, "module file \"" + path + "\" cannot be loaded: " + (why ? why : "unknown reason"));
    return false;
  }
  path_ = path;
  return true;
}

void* DynamicModule::Symbol(const char* exportName, std::string* error) const {
  const std::string name = exportName ? exportName : "";
  if (!handle_) {
    SetError(error, "export \"" + name + "\" asked of a module that is not loaded");
    return nullptr;
  }
  ::dlerror();
  void* address = name.empty() ? nullptr : ::dlsym(handle_, name.c_str());
  if (!address) SetError(error, "export \"" + name + "\" not found in module file \"" + path_ + "\"");
  return address;
}

void DynamicModule::Unload() {
  if (handle_) ::dlclose(handle_);
  handle_ = nullptr;
  path_.clear();
}

}  // namespace kv
