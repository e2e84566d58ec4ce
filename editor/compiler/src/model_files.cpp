// The font, firmware images and link programs of the compile folder.
#include "compiler/model_files.h"

#include <cerrno>
#include <filesystem>
#include <vector>

#include "common/crc16.h"
#include "common/file_io.h"
#include "common/format.h"
#include "compiler/compile_run.h"
#include "transfer/panel_models.h"

namespace kv::compiler {

namespace fs = std::filesystem;

namespace {

// An image ends in four trailer bytes: the two marker characters, then a CRC-16 stored low byte
// first. The CRC covers everything before the trailer and not the marker itself.
constexpr char kTrailerMarker[2] = {'Q', 'V'};
constexpr size_t kTrailerSize = 4;

// What a copy found: the error code (0 on success) and whether it was the write of the
// target that failed, rather than the source that was missing or unreadable.
struct ModelCopyResult {
  int code = 0;
  bool writing = false;
};

// Copies the file whole into place.
ModelCopyResult CopyWhole(const std::string& source, const std::string& target) {
  std::error_code ec;
  // With the error code overload a failed check does not throw. Whatever the reason, a source that
  // does not show up as a regular file is reported as ENOENT.
  if (!fs::is_regular_file(source, ec)) return {ENOENT, false};
  std::vector<uint8_t> bytes;
  // Cleared so that a stale value from an earlier call is not taken for the cause of this failure.
  // EIO stands in when the read fails without setting errno, because callers take code 0 as
  // success.
  errno = 0;
  if (!ReadWholeFile(source, bytes)) return {errno ? errno : EIO, false};
  errno = 0;
  if (!WriteFileAtomically(target, bytes.data(), bytes.size(), FileSync::kCached)) return {errno ? errno : EIO, true};
  return {};
}

// A target that could not be written is no damaged installation: the output pane says which
// file and why (a full disk, a read-only one), and the debug log has the code.
bool ReportUnwritten(CompileRun& run, const std::string& target, int code) {
  // The result is false in every case, so callers can return this call directly as their own
  // failure.
  run.DebugLog(Format("写入编译文件失败，错误代码：%d", code));
  run.DebugLog(target);
  run.Output("写入编译文件失败：" + target + "（" + WriteErrorText(code) + "）");
  return false;
}

// One firmware image: missing, damaged or not copied ends the step with its numbers.
struct ImageNumbers {
  // The order matters where the numbers are given in braces: {30, 32, 31} means 30 for missing, 32
  // for damaged and 31 for not copied.
  int missing, damaged, notCopied;
};

// The source is checked for presence, then for its trailer, and only then copied, so an image that
// fails the check does not replace the target. The file is read twice, once by VerifyImageTrailer
// and again by CopyWhole.
bool CopyImage(CompileRun& run, const std::string& source, const std::string& target, ImageNumbers n) {
  const std::string warning = "警告：固件驱动文件已损坏，请重新安装软件或联系工程师！ (请双击系统参数检查型号是否正确.)";
  const auto fail = [&](int number, int code) {
    run.DebugLog(Format("[%d] 加载固件驱动出错，错误代码：%d, 请重新安装软件或联系技术支持！", number, code));
    run.DebugLog(source);
    run.DebugLog(target);
    run.Output(Format("[%d] ", number) + warning);
    return false;
  };
  if (run.Project().debugMode) {
    run.DebugLog(source);
    run.DebugLog(target);
    run.DebugLog("");
  }
  std::error_code ec;
  if (!fs::is_regular_file(source, ec)) return fail(n.missing, ENOENT);
  // The check also returns false for a file it cannot read, so such a file gets the damaged
  // number. The notCopied number is left for a source that fails only at the second read.
  if (!VerifyImageTrailer(source)) {
    run.DebugLog("check hmi loader failed.");
    run.Output(Format("[%d] ", n.damaged) + warning);
    return false;
  }
  // Only a failure on the source side carries an image number and the advice to reinstall; a
  // failed write of the target goes to ReportUnwritten.
  if (const ModelCopyResult copied = CopyWhole(source, target); copied.code != 0)
    return copied.writing ? ReportUnwritten(run, target, copied.code) : fail(n.notCopied, copied.code);
  return true;
}

// Links count from 1 while the device and settings arrays count from 0, so link must be at least
// 1. Link 1 uses element 0, reads the driver file ending in _1.bin and writes com1Prog.bin.
bool CopyLinkProgram(CompileRun& run, int link, const std::string& folder) {
  const ProjectView& p = run.Project();
  const LinkDevice& device = p.linkDevices[size_t(link - 1)];
  const project::LinkSettings& serial = p.Tables().links[size_t(link - 1)];
  const std::string failed = Format("生成COM%d驱动程序失败，请联系技术支持！", link);
  const std::string source = folder + "/" + device.driverName + Format("_%d.bin", link);
  const std::string target = p.folders.CompileFolder() + Format("/com%dProg.bin", link);
  // Tested before the copy because the source path is built from the driver name; an unknown
  // device is logged with its maker and model numbers, not as a missing file.
  if (!device.found || device.driverName.empty()) {
    run.Output(failed);
    run.DebugLog(Format("生成COM%d驱动程序失败！设备表中没有此设备 (设备服务 %d, 型号 %d)", link, serial.deviceMaker,
                        serial.deviceModel));
    return false;
  }
  if (const ModelCopyResult copied = CopyWhole(source, target); copied.code != 0) {
    if (copied.writing) return ReportUnwritten(run, target, copied.code);
    const int code = copied.code;
    run.Output(failed);
    run.Output(source);
    run.DebugLog(Format("生成COM%d驱动程序失败！错误代码:%d\r\n%s\r\n%s", link, code, source.c_str(), target.c_str()));
    return false;
  }
  return true;
}

}  // namespace

bool VerifyImageTrailer(const std::string& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  std::vector<uint8_t> bytes;
  // The size test must come before the trailer pointer is formed, since the unsigned subtraction
  // would wrap for a file shorter than four bytes.
  if (!ReadWholeFile(path, bytes) || bytes.size() < kTrailerSize) return false;
  const uint8_t* trailer = bytes.data() + bytes.size() - kTrailerSize;
  if (trailer[0] != uint8_t(kTrailerMarker[0]) || trailer[1] != uint8_t(kTrailerMarker[1])) return false;
  // In a file of 1000 bytes the CRC runs over the first 996, the marker sits at 996 and 997, and
  // the expected value is read from 998 and 999.
  return Crc16Modbus(bytes.data(), bytes.size() - kTrailerSize) == GetCrcLowFirst(trailer + 2);
}

// Copies the font, then the images the panel model calls for, and stops at the first failure;
// files already copied stay in the compile folder. The font goes through CopyWhole alone, without
// a trailer check.
bool CopyModelImages(CompileRun& run) {
  const ProjectView& p = run.Project();
  const std::string app = p.folders.programDir;
  const std::string compile = p.folders.CompileFolder();
  const std::string fontSource = app + "/dat/" + kFontImageName;
  const std::string fontTarget = compile + "/" + kFontImageName;
  if (const ModelCopyResult copied = CopyWhole(fontSource, fontTarget); copied.code != 0) {
    if (copied.writing) return ReportUnwritten(run, fontTarget, copied.code);
    const int code = copied.code;
    run.DebugLog(Format("[2] 加载字库出错，错误代码：%d, 请重新安装软件或联系技术支持！", code));
    run.DebugLog(fontSource);
    run.DebugLog(fontTarget);
    run.Output("警告：系统字库文件已损坏，请重新安装软件或联系工程师！");
    return false;
  }
  const int row = p.Tables().system.panelModel;
  // An empty name means there is no such image for this model: the step is skipped and is not an
  // error.
  if (const std::string name = transfer::Source3AName(row); !name.empty()) {
    if (!CopyImage(run, app + "/dat/" + name, compile + "/" + transfer::Archive3AName(row), {30, 32, 31})) return false;
  }
  if (transfer::HardwareCode5A(row) != 0) {
    if (!CopyImage(run, app + "/dat2019/" + transfer::Source5AName(row), compile + "/" + transfer::Archive5AName(row),
                   {33, 35, 34}))
      return false;
  }
  return true;
}

bool CopyLinkPrograms(CompileRun& run) {
  const ProjectView& p = run.Project();
  const int row = p.Tables().system.panelModel;
  const std::string folder = p.folders.programDir + (row == 32 || row == 33 ? "/DriverF" : "/Driver");
  // The second link is not tried when the first fails, so the output pane reports one failure at a
  // time.
  return CopyLinkProgram(run, 1, folder) && CopyLinkProgram(run, 2, folder);
}

}  // namespace kv::compiler
