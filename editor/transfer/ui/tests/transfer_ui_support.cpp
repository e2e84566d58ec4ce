/*
 * Gives each test a private program folder and fills it with built files, compiled archives and a
 * fake firmware library. The folder must be in place before the library is bound. A failed ASSERT
 * here leaves just the helper it stands in, so the calling test runs on.
 */
#include "transfer_ui_support.h"

#include <filesystem>

#include "common/zip_archive.h"
#include "platform/program_dir.h"
#include "platform/settings.h"

namespace kv::transfer::test {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder() : dir_("kv_xferui_program") { SetProgramDirForTesting(dir_.path().string()); }

ProgramFolder::~ProgramFolder() { SetProgramDirForTesting(""); }

void ProgramFolder::CopyBuilt(const std::string& built, const std::string& as) const {
  const fs::path from = fs::path(KV_PROGRAM_DIR) / built;
  // With an error code, copy_file reports a failure here instead of throwing.
  std::error_code ec;
  fs::copy_file(from, dir_.path() / (as.empty() ? built : as), fs::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << from << ": " << ec.message();
}

void WriteCompiledArchive(const std::string& path, const Entries& entries) {
  ZipWriter zip;
  ASSERT_EQ(zip.Create(path, ArchivePassword()), ZipError::Ok);
  zip.UseFixedEntryDate();
  for (const auto& [name, data] : entries) ASSERT_EQ(zip.AddBuffer(name, data.data(), data.size()), ZipError::Ok);
  ASSERT_EQ(zip.Close(), ZipError::Ok);
}

FakeFirmware::FakeFirmware(const FirmwareLibrary& library) {
  set = library.module.Function<decltype(set)>("FakeFirmware_Set");
  calls = library.module.Function<decltype(calls)>("FakeFirmware_Calls");
  reset = library.module.Function<decltype(reset)>("FakeFirmware_Reset");
  // EXPECT, since ASSERT's return does not compile in a constructor.
  EXPECT_TRUE(set && calls && reset) << "the fake firmware library is not loaded";
}

void BindFakeFirmware(const ProgramFolder& folder, FirmwareLibrary& library) {
  // The copy comes first: binding needs the library in the folder.
  folder.CopyBuilt("kv_fake_firmware.so", "Common.so");
  ASSERT_EQ(BindFirmwareLibrary(library), FirmwareBinding::Bound);
  FakeFirmware(library).Reset();
}

}  // namespace kv::transfer::test
