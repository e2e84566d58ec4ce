// Dynamic modules: the helper libraries the suite binds at run time by file name and
// export name. A system file name such as "Corvane.dll" maps to "Corvane.so" in the program
// folder. Every failure names the file or the export, for the numbered "missing file" texts.
#pragma once
#include <string>
#include <string_view>

namespace kv {

class DynamicModule {
 public:
  DynamicModule() = default;
  ~DynamicModule();  // unloads
  DynamicModule(const DynamicModule&) = delete;
  DynamicModule& operator=(const DynamicModule&) = delete;
  DynamicModule(DynamicModule&& other) noexcept;
  DynamicModule& operator=(DynamicModule&& other) noexcept;

  // Loads `fileName` from the program folder ("X.dll" and "X" both mean "X.so").
  // On failure returns false and sets `error` to a text naming the file.
  bool Load(std::string_view fileName, std::string* error = nullptr);
  // Loads a module by full path (tests, and libraries named in a setting).
  bool LoadPath(const std::string& path, std::string* error = nullptr);
  // The address of an export, or null with `error` naming the export and the file.
  void* Symbol(const char* exportName, std::string* error = nullptr) const;
  template <typename Fn>
  Fn Function(const char* exportName, std::string* error = nullptr) const {
    return reinterpret_cast<Fn>(Symbol(exportName, error));
  }
  void Unload();
  bool IsLoaded() const { return handle_ != nullptr; }
  const std::string& Path() const { return path_; }

 private:
  void* handle_ = nullptr;
  std::string path_;
};

// The file name a system module name has here: "Corvane.dll" -> "Corvane.so".
std::string ModuleFileName(std::string_view systemName);

}  // namespace kv
