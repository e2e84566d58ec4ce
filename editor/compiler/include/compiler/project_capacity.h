// Whether the compiled screens fit into the panel: the screen picture files of the compile
// folder, summed in 64 bits, against the panel model's room (22.65 MiB for models 5 to 8,
// 37.5 MiB for the others). The compile checks it after the page image file.
#pragma once
#include <cstdint>
#include <string>

namespace kv::compiler {

inline constexpr const char* kOverCapacityText = "该组态画面超容量";

// The room of a panel model, in bytes.
uint64_t PanelPictureRoom(int panelModel);
// The bytes of the picture files of screens 0 .. screens - 1 in `compileFolder` (a file
// that cannot be examined adds 0).
uint64_t CompiledPictureBytes(const std::string& compileFolder, int screens);

}  // namespace kv::compiler
