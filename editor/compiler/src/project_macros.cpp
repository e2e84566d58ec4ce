// The compile's macro step and the macro files.
#include "compiler/project_macros.h"

#include <span>

#include "common/byte_order.h"
#include "common/file_io.h"
#include "common/format.h"
#include "compiler/compile_run.h"
#include "files/file_fields.h"
#include "macrobuild/macro_builder.h"

namespace kv::compiler {

namespace {

// Ends the step: its lines, the message, and the pane shown.
int MacroStepFailed(CompileRun& run, const std::vector<std::string>& lines, const std::string& message) {
  for (const std::string& line : lines) run.Output(line);
  if (!message.empty()) run.Output(message);
  run.Output("宏指令编译失败，编译已停止!");
  run.ShowOutputPane();
  // Images built before the failure are dropped, so a stopped step leaves no partial set behind.
  run.MacroImages().clear();
  return 0;
}

}  // namespace

// Returns 0 after a failure and 1 otherwise. A cancelled step and a project without macros also
// return 1 with no images, so 1 alone does not mean that something was built.
int BuildProjectMacros(CompileRun& run) {
  const ProjectView& project = run.Project();
  std::vector<std::vector<uint8_t>>& images = run.MacroImages();
  images.clear();
  const std::span<const project::MacroRecord> macros = project.CompiledMacros();
  if (macros.empty()) return 1;
  if (macros.size() > kMaxCompiledMacros)
    return MacroStepFailed(run, {}, Format("工程有%zu条已编译的宏指令，最多只能有%zu条!", macros.size(), kMaxCompiledMacros));

  macro::MacroBuilder builder(project.folders.programDir, project.folders.workFolder);
  run.Output(".........正在编译宏指令........");
  uint32_t code = macro::kProjectCodeBase;
  uint32_t data = macro::kProjectDataBase;
  size_t total = 0;
  for (size_t j = 0; j < macros.size(); ++j) {
    const project::MacroRecord& m = macros[j];
    macro::MacroBuildInput input{m.name, m.source, {}};
    for (const project::MacroVariable& v : project.MacroVariables(j)) input.variables.push_back({v.name, v.dataType});
    run.Output("正在编译" + m.name + "宏指令...");
    run.Output("正在连接" + m.name + "宏指令...");
    // Each macro is linked at the addresses left by the ones before it, so the build order fixes
    // the layout and must match the order of the images.
    const macro::MacroBuildResult r =
        builder.Build(input, {code, data, true}, [&run] { return run.CancelRequested(); });
    // Cancelling discards the finished images too, but prints no failure lines and does not return
    // the failure code.
    if (r.status == macro::MacroBuildStatus::kCancelled) {
      images.clear();
      return 1;
    }
    if (r.status != macro::MacroBuildStatus::kBuilt) {
      const std::string what = EscapeControlBytes(m.name.substr(0, macro::kMaxMacroNameBytes));
      return MacroStepFailed(run, r.lines, r.message.empty() ? "" : "宏指令" + what + ": " + r.message);
    }
    run.Output("正在输出" + m.name + "宏指令可执行文件...");
    // BuildMacroProgFile stores each image size in 16 bits, so a larger image could not be
    // described in the header.
    if (r.image.size() > kMaxMacroImageBytes)
      return MacroStepFailed(
          run, {}, Format("宏指令%s的代码有%zu字节，超过65535字节，无法编译!", m.name.c_str(), r.image.size()));
    total += r.image.size();
    // The total already includes this image. Later macros are not built, which is why the message
    // says "at least" this many bytes.
    if (total > kMaxMacroImagesBytes)
      return MacroStepFailed(run, {}, Format("宏指令的代码共有%zu字节以上，超过999488字节，无法编译!", total));
    // Code is packed without gaps: after images of 100 and 40 bytes the third macro starts at the
    // base plus 140. Data moves by a fixed step whatever the macro uses.
    code += uint32_t(r.image.size());
    data += macro::kProjectDataStep;
    images.push_back(r.image);
  }
  return 1;
}

// The file is a fixed-size header followed by the images back to back. No offsets are stored, so
// an image's start follows from the sizes before it.
ParameterFile BuildMacroProgFile(const std::vector<std::vector<uint8_t>>& images) {
  ParameterFile file;
  file.bytes.assign(kMacroProgHeaderSize, 0);
  FileFields header(kMacroProgFileName, file.bytes);
  header.Byte(0, int64_t(images.size()), "宏指令数目");
  // Sizes are big-endian pairs after the count byte, so the third macro's size is at offset 5.
  for (size_t j = 0; j < images.size(); ++j) WriteBe16(header.At(1 + 2 * j), uint16_t(images[j].size()));
  file.error = header.Error();
  // Appending can reallocate the bytes, so the header is filled and its error taken first.
  for (const std::vector<uint8_t>& image : images) file.bytes.insert(file.bytes.end(), image.begin(), image.end());
  return file;
}

ParameterFile BuildMacroVarFile(const ProjectView& project, AddressEncoder& addresses) {
  ParameterFile file;
  const std::span<const project::MacroRecord> macros = project.CompiledMacros();
  // The blocks start zeroed, so unused entries and the tail of a short name stay zero.
  file.bytes.assign(kMacroVarBlockSize * macros.size(), 0);
  FileFields fields(kMacroVarFileName, file.bytes);
  for (size_t j = 0; j < macros.size(); ++j) {
    const size_t block = kMacroVarBlockSize * j;
    const std::span<const project::MacroVariable> vars = project.MacroVariables(j);
    fields.Byte(block, int64_t(vars.size()), "宏指令" + macros[j].name + "-变量数目");
    for (size_t k = 0; k < vars.size() && k < macro::kMaxVariables; ++k) {
      const project::MacroVariable& v = vars[k];
      // Entries follow the block's count byte, so entry 0 begins at block + 1.
      const size_t at = block + 1 + kMacroVarEntrySize * k;
      uint8_t* e = fields.At(at);
      const std::string entry = "宏指令" + macros[j].name + "-变量" + v.name;
      std::string letter;
      int32_t number = 0;
      std::string failed = addresses.ConvertRegisterName(v.type, v.link, &letter);
      if (failed.empty()) failed = addresses.ConvertAddressNumber(v.number, v.link, v.type, &number);
      // The first address that cannot be converted ends the file. A field error recorded earlier
      // takes precedence over it, so the message names the first problem met.
      if (!failed.empty()) {
        file.error =
            fields.Failed()
                ? fields.Error()
                : Format("%s: 宏指令%s-变量%s: ", kMacroVarFileName, macros[j].name.c_str(), v.name.c_str()) + failed;
        return file;
      }
      fields.Byte(at, v.link, entry + "-连接");
      fields.Byte(at + 1, v.station, entry + "-站号");
      e[2] = letter.empty() ? 0 : uint8_t(letter[0]);
      fields.Byte(at + 3, v.dataType, entry + "-数据类型");
      fields.Byte(at + 4, v.wordLength, entry + "-字长");
      fields.Byte(at + 5, v.access, entry + "-读写");
      WriteBe32(e + 6, uint32_t(number));
      // Only bytes up to the name limit are copied, which keeps a long name out of the next entry.
      for (size_t c = 0; c < v.name.size() && c < macro::kMaxVariableNameBytes; ++c) e[10 + c] = uint8_t(v.name[c]);
    }
  }
  file.error = fields.Error();
  return file;
}

std::string WriteMacroFiles(const ProjectView& project, const std::vector<std::vector<uint8_t>>& images,
                            AddressConverters& converters) {
  // The encoder is given a pointer into this array, so the array is a local that outlives it.
  const LinkRecords links = project.Links();
  AddressEncoder addresses(links.data(), converters);
  const ParameterFile prog = BuildMacroProgFile(images);
  if (!prog.error.empty()) return prog.error;
  const std::string progPath = project.folders.CompileFolder() + "/" + kMacroProgFileName;
  if (!WriteFileAtomically(progPath, prog.bytes.data(), prog.bytes.size(), FileSync::kCached))
    return "创建宏文件失败! (" + progPath + ")";
  // The program file is already on disk at this point; an address error found here is returned
  // after that write.
  const ParameterFile vars = BuildMacroVarFile(project, addresses);
  if (!vars.error.empty()) return vars.error;
  const std::string varPath = project.folders.CompileFolder() + "/" + kMacroVarFileName;
  if (!WriteFileAtomically(varPath, vars.bytes.data(), vars.bytes.size(), FileSync::kCached))
    return "创建宏变量文件失败! (" + varPath + ")";
  return {};
}

}  // namespace kv::compiler
