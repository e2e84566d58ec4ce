// The compile's macro step and the two macro files of the compile folder.
//
// The step builds every compiled macro with the macro build driver (editor/macro/build) in
// the program folder's macro folder, each linked behind the one before it: code from
// 0x719200, each macro's 0x800 bytes of data from 0x799000; it keeps the code images for
// the file stage.
//
// "macroProgFile.dat": byte 0 the macro count, at 1 + 2j macro j's image size (16-bit, high
// byte first), zeros up to 511, from 512 the images one behind the other.
// "macroVarFile.dat": a block of 1001 bytes per macro: byte 0 its variable count, then 50
// entries of 20 bytes: link, station, register letter, data type, word length, access,
// the register number (32-bit, high byte first), the name (10 bytes, zero-padded). Entries
// behind the count are zeros.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/project_view.h"
#include "files/parameter_files.h"
#include "records/plc_address.h"

namespace kv::compiler {

class CompileRun;

inline constexpr const char* kMacroProgFileName = "macroProgFile.dat";
inline constexpr const char* kMacroVarFileName = "macroVarFile.dat";
inline constexpr size_t kMacroProgHeaderSize = 512;
inline constexpr size_t kMacroVarBlockSize = 1001;
inline constexpr size_t kMacroVarEntrySize = 20;
// What the two files can carry: the variable file's 99 blocks, a 16-bit size per image and
// the panel's 1000000-byte code area behind the header.
inline constexpr size_t kMaxCompiledMacros = 99;
inline constexpr size_t kMaxMacroImageBytes = 65535;
inline constexpr size_t kMaxMacroImagesBytes = 999488;

// The step: 1 when every macro was built (or there is none, or a cancel stopped the build,
// which the compile then ends), 0 when one failed or the limits refuse the project; its
// lines and the toolchain's diagnostics are in the output pane. The images stay in the run
// (CompileRun::MacroImages) in list order.
int BuildProjectMacros(CompileRun& run);

ParameterFile BuildMacroProgFile(const std::vector<std::vector<uint8_t>>& images);
// Fails on an address the converters refuse and on a variable field beyond its byte.
ParameterFile BuildMacroVarFile(const ProjectView& project, AddressEncoder& addresses);

// Both files into the compile folder; "" when written, else the message of the one that
// failed.
std::string WriteMacroFiles(const ProjectView& project, const std::vector<std::vector<uint8_t>>& images,
                            AddressConverters& converters);

}  // namespace kv::compiler
