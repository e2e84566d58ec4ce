// The flash-disk update image "Kestrun.disk": a panel reads it from the root of a USB
// flash disk instead of a download over the cable. Layout (numbers big-endian):
//   header (64): "QVRQ", 0, key bytes k0..k3, entry count n, total size, argument bytes at
//                20 and 21, 0, sheet count at 24, 0, body checksum at 36 (CRC-16/MODBUS
//                in the low 16 bits), 20 random bytes, header checksum at 60 (CRC of
//                header bytes 0..59)
//   n directory records (64): data size, data CRC, data offset, panel file name (36 bytes,
//                zero-padded, every byte XORed with the key byte), MD5 of the data (16);
//                an empty entry has a record of 64 zero bytes and no data
//   the data of every non-empty entry, in archive order
// The body checksum covers the first (total size - 64) bytes of the file as first written
// (header with body checksum 0, directory, data), which is what the panel checks.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kv::flashdisk {

inline constexpr size_t kHeaderSize = 64;
inline constexpr size_t kRecordSize = 64;
inline constexpr size_t kNameField = 36;
// The largest image the converter writes and the unpacker reads: far more than a panel's
// flash holds, and little enough to be built in memory. An archive whose entries add up
// to more (as the sizes it states say) is refused before any entry is extracted.
inline constexpr uint64_t kMaxImageSize = uint64_t(512) << 20;

// The key byte the names are scrambled with, derived from the four header key bytes.
uint8_t KeyByte(const uint8_t k[4]);

// The panel's file name of an archive entry by the panel file-name rule
// (common/panel_file_name.h): "compile/12_page.ypg" -> "D:\0\12_page.ypg",
// "compile/systempara.dat" -> "D:\systempara.dat". False for every name the rule refuses.
bool PanelFileName(std::string_view entryName, std::string& out);

struct ConvertOptions {
  uint8_t byte20 = 0;       // the editor passes 0
  uint8_t connectCode = 0;  // the panel model's connect code
  uint32_t sheetCount = 0;
};

// Builds the image from the compiled archive. 1 when the image was written with its
// entries, 0 otherwise (missing or unreadable archive, a name that cannot be formed, an
// image over kMaxImageSize, an image file that cannot be replaced). The image replaces an
// older one only once it is complete; an image the user may not write, or a link, folder
// or FIFO in its place, stays as it is. An archive of no entries writes the header alone
// and gives 0.
int ConvertToFlashDisk(const std::string& archivePath, const std::string& imagePath,
                       const ConvertOptions& options, const std::string& archivePassword);

// Checks an image and writes the files it holds into `folder` (created when missing),
// each under the part of its panel name after the last '\' or '/'. False when the image
// is missing, no regular file (a folder, FIFO or device), larger than kMaxImageSize,
// empty or fails its magic, header checksum or total size, and when a file could not be
// written. Nothing is written through a link: `folder` itself, or a file's name in it,
// being a link is refused (the folder above `folder` is the caller's).
bool LoadResource(const std::string& imagePath, const std::string& folder, std::vector<uint8_t>* bytes = nullptr);

// The folder the unpacked files go to: "QVDisk" in the user's desktop folder
// ($XDG_DESKTOP_DIR, else $HOME/Desktop).
std::string UnpackFolder();

}  // namespace kv::flashdisk
