/*
 * Builds small password-protected archives in temporary folders, converts them to images and
 * checks the image bytes, the unpacked files and the refusals. One shared entry list feeds the
 * tests of the normal path, and CheckImage recomputes header, directory and data offsets from that
 * list. The refusal tests put links, FIFOs, folders or read-only files where the image or the
 * unpacked files should go, then check that what stood there before is unchanged. The last test
 * goes through the built module by symbol name, so it depends on the module file being in the
 * program folder.
 */
#include "flashdisk/flash_disk_image.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sys/stat.h>

#include "platform/settings.h"
#include "common/byte_order.h"
#include "common/crc16.h"
#include "common/md5.h"
#include "flashdisk_support.h"
#include "tests/support/test_files.h"
#include "tests/support/zero_archive.h"

namespace fs = std::filesystem;
using namespace kv::flashdisk;
using kv::test::ReadBytes;
using kv::test::TempDir;
using flashdisk_test::WriteArchive;

namespace {

// The module's convert function takes no password and asks kv::ArchivePassword() itself, so
// archives meant for it must be written with this same value.
const std::string kPassword = kv::ArchivePassword();

TEST(FlashDiskName, PanelFileNames) {
  struct Case { const char* entry; bool ok; const char* panel; };
  // The folder digit agrees with the page number divided by 30: 12 gives 0, 45 and 59 give 1, 60
  // gives 2. Results are lower case with backslashes, whatever the entry used. The last name has
  // 38 characters, 41 with "D:\", which is more than the 36-byte name field holds.
  const Case cases[] = {
      {"compile/12_page.ypg", true, "D:\\0\\12_page.ypg"},
      {"Compile\\45_Page.YPG", true, "D:\\1\\45_page.ypg"},
      {"compile/59_page.ypg", true, "D:\\1\\59_page.ypg"},
      {"compile/60_page.ypg", true, "D:\\2\\60_page.ypg"},
      {"compile/systempara.dat", true, "D:\\systempara.dat"},
      {"COMPILE/QVRam5A.dat", true, "D:\\qvram5a.dat"},
      {"compile/page.ypg", false, ""},
      {"compile/a-name-much-too-long-for-the-field.dat", false, ""},
  };
  for (const auto& c : cases) {
    std::string panel;
    EXPECT_EQ(PanelFileName(c.entry, panel), c.ok) << c.entry;
    if (c.ok) {
      EXPECT_EQ(panel, c.panel) << c.entry;
    }
  }
}

// Reads every field back the way the panel does, independently of the writer's code.
void CheckImage(const std::vector<uint8_t>& img, const flashdisk_test::Entries& entries, uint8_t connect, uint32_t sheets) {
  // An ASSERT here leaves only this helper, not the calling test; it is needed because the reads
  // below index into the header without further checks.
  ASSERT_GE(img.size(), kHeaderSize);
  EXPECT_EQ(0, std::memcmp(img.data(), "QVRQ", 4));
  EXPECT_EQ(kv::ReadBe32(img.data() + 4), 0u);
  const uint32_t n = kv::ReadBe32(img.data() + 12);
  // This one is fatal too, because n drives the directory walk and indexes entries.
  ASSERT_EQ(n, entries.size());
  size_t sum = 0;
  for (const auto& e : entries) sum += e.second.size();
  // For kEntries this is 64 * 5 + (700 + 0 + 12 + 3) = 1035 bytes. The stated total and the real
  // file length are compared separately, since LoadResource refuses an image where they differ.
  EXPECT_EQ(kv::ReadBe32(img.data() + 16), 64 * (n + 1) + sum);
  EXPECT_EQ(img.size(), 64 * (n + 1) + sum);
  EXPECT_EQ(img[20], 0);
  EXPECT_EQ(img[21], connect);
  EXPECT_EQ(kv::ReadBe32(img.data() + 24), sheets);
  // The header checksum is taken last, over a header that already holds the body checksum;
  // changing any of bytes 0..59 later would make it stale.
  EXPECT_EQ(kv::ReadBe32(img.data() + 60), kv::Crc16Modbus(img.data(), 60));
  // The body checksum was taken over the file as first written: body checksum 0 and the
  // header checksum of that header.
  std::vector<uint8_t> first(img);
  // The order matters: the header checksum must be taken over the zeroed field, because bytes
  // 60..63 themselves lie in the range the body checksum covers.
  kv::WriteBe32(first.data() + 36, 0);
  kv::WriteBe32(first.data() + 60, kv::Crc16Modbus(first.data(), 60));
  // With 1035 bytes the checksum covers bytes 0..970, so the last 64 bytes of data are covered
  // only by the CRC and MD5 in their records.
  EXPECT_EQ(kv::ReadBe32(img.data() + 36), kv::Crc16Modbus(first.data(), first.size() - 64));

  // The key depends on four random header bytes and must be worked out per image: 16, 16, 1, 1
  // would give (256 + 1) % 251 = 6.
  const uint8_t key = KeyByte(img.data() + 8);
  // Running position of the next data block. For kEntries the blocks start at 320, 1020 and 1032
  // and end at 1035, the file size; a gap or a changed order shows as a wrong offset.
  uint32_t offset = 64 * (n + 1);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = img.data() + 64 + 64 * i;
    const std::string& data = entries[i].second;
    if (data.empty()) {
      // The name field must be zero as well. Scrambling an empty name would fill it with the key
      // byte instead, and the record would no longer be blank.
      for (int j = 0; j < 64; ++j) EXPECT_EQ(r[j], 0) << entries[i].first;
      continue;
    }
    EXPECT_EQ(kv::ReadBe32(r), data.size());
    EXPECT_EQ(kv::ReadBe32(r + 4), kv::Crc16Modbus(data.data(), data.size()));
    EXPECT_EQ(kv::ReadBe32(r + 8), offset);
    EXPECT_EQ(0, std::memcmp(img.data() + offset, data.data(), data.size()));
    std::string expected;
    ASSERT_TRUE(PanelFileName(entries[i].first, expected));
    for (size_t j = 0; j < kNameField; ++j) {
      // Padding is scrambled along with the name, so it reads as the bare key byte.
      // "D:\systempara.dat" takes 17 bytes, which leaves 19 that must equal the key.
      const uint8_t plain = j < expected.size() ? uint8_t(expected[j]) : 0;
      EXPECT_EQ(r[12 + j], plain ^ key) << entries[i].first << " byte " << j;
    }
    uint8_t md5[16];
    MD5().DigestBuffer(reinterpret_cast<const uint8_t*>(data.data()), uint32_t(data.size()), md5);
    // The digest is of the plain data and fills bytes 48..63, straight after the name field (12 +
    // 36 = 48).
    EXPECT_EQ(0, std::memcmp(r + 48, md5, 16));
    offset += uint32_t(data.size());
  }
}

// Order and sizes are relied on below: tests expect 700 bytes for the first entry and read the
// third by index. The lengths 12 and 3 are given explicitly, and the last entry is all zero bytes,
// which a writer that stopped at a terminator would lose.
const flashdisk_test::Entries kEntries = {
    {"compile/systempara.dat", std::string(700, 's')},
    {"compile/empty.dat", ""},
    {"compile/31_page.ypg", std::string("\xAA\xBB\xCC\xDD picture", 12)},
    {"compile/writecontrolpara.dat", std::string(3, '\0')},
};

TEST(FlashDiskImage, EveryFieldAsThePanelReadsIt) {
  TempDir dir;
  WriteArchive(dir.path() / "Kestrun.hmi", kEntries, kPassword);
  const fs::path image = dir.path() / "Kestrun.disk";
  // The braces fill byte20, connectCode and sheetCount in that order. CheckImage expects 0 at byte
  // 20, so the first value has to stay 0.
  ASSERT_EQ(ConvertToFlashDisk((dir.path() / "Kestrun.hmi").string(), image.string(), {0, 0x2A, 12}, kPassword), 1);
  CheckImage(ReadBytes(image), kEntries, 0x2A, 12);
}

TEST(FlashDiskImage, TwoConversionsDifferOnlyInRandomBytes) {
  TempDir dir;
  WriteArchive(dir.path() / "a.hmi", kEntries, kPassword);
  ASSERT_EQ(ConvertToFlashDisk((dir.path() / "a.hmi").string(), (dir.path() / "1.disk").string(), {}, kPassword), 1);
  ASSERT_EQ(ConvertToFlashDisk((dir.path() / "a.hmi").string(), (dir.path() / "2.disk").string(), {}, kPassword), 1);
  const auto a = ReadBytes(dir.path() / "1.disk"), b = ReadBytes(dir.path() / "2.disk");
  // Has to be fatal, since std::equal below reads as many bytes from b as a holds.
  ASSERT_EQ(a.size(), b.size());
  // The two comparisons are joined with |, so a difference in either the key bytes or the 20
  // filler bytes is enough; the key bytes alone could coincide.
  EXPECT_NE(0, std::memcmp(a.data() + 8, b.data() + 8, 4) | std::memcmp(a.data() + 40, b.data() + 40, 20));
  const size_t dataStart = 64 * (kEntries.size() + 1);
  EXPECT_TRUE(std::equal(a.begin() + dataStart, a.end(), b.begin() + dataStart));
  // Only the digests are compared in the directory, because the names are scrambled with a key
  // that may differ between the two images.
  for (size_t i = 0; i < kEntries.size(); ++i)
    EXPECT_EQ(0, std::memcmp(a.data() + 64 + 64 * i + 48, b.data() + 64 + 64 * i + 48, 16));
}

TEST(FlashDiskImage, RefusalsWriteNothingAndReportZero) {
  TempDir dir;
  const fs::path archive = dir.path() / "Kestrun.hmi";
  WriteArchive(archive, kEntries, kPassword);
  { std::ofstream(dir.path() / "not-a-folder") << "x"; }
  // The folder inside makes the occupied place a non-empty directory, which neither a rename nor a
  // plain remove can clear for a file.
  fs::create_directories(dir.path() / "occupied" / "Kestrun.disk" / "inside");
  struct Case { const char* name; std::string archive; std::string image; std::string password; };
  const Case cases[] = {
      {"missing archive", (dir.path() / "none.hmi").string(), (dir.path() / "x.disk").string(), kPassword},
      {"empty archive path", "", (dir.path() / "x.disk").string(), kPassword},
      {"wrong archive password", archive.string(), (dir.path() / "x.disk").string(), "wrong"},
      {"target folder is a file", archive.string(), (dir.path() / "not-a-folder" / "Kestrun.disk").string(), kPassword},
      {"old image cannot be removed", archive.string(), (dir.path() / "occupied" / "Kestrun.disk").string(), kPassword},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertToFlashDisk(c.archive, c.image, {}, c.password), 0) << c.name;
  }
  // The first three cases share this target, so one check after the loop covers them all.
  EXPECT_FALSE(fs::exists(dir.path() / "x.disk"));

  // An image the user may not write stays as it is, whoever runs the conversion.
  const std::string old = "an older image";
  const fs::path readOnly = dir.path() / "read-only.disk";
  { std::ofstream(readOnly) << old; }
  // The read bits stay set because the loop below reads the contents back to compare them.
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path lockedFolder = dir.path() / "locked";
  fs::create_directories(lockedFolder);
  { std::ofstream(lockedFolder / "Kestrun.disk") << old; }
  fs::permissions(lockedFolder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  struct Locked { const char* name; fs::path image; } locked[] = {
      {"image of mode 0444", readOnly},
      {"image in a folder without write permission", lockedFolder / "Kestrun.disk"},
  };
  for (const auto& c : locked) {
    EXPECT_EQ(ConvertToFlashDisk(archive.string(), c.image.string(), {}, kPassword), 0) << c.name;
    const auto bytes = ReadBytes(c.image);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old) << c.name;
  }
  // Write permission comes back because without it an ordinary user cannot delete the file inside
  // the folder.
  fs::permissions(lockedFolder, fs::perms::owner_all, fs::perm_options::add);
  // A ".ypg" entry without "_" stops the conversion.
  WriteArchive(dir.path() / "bad.hmi", {{"compile/page.ypg", "p"}}, kPassword);
  // The archive opens and the entry extracts; the name is refused afterwards, still before
  // WriteImage, so no file appears.
  EXPECT_EQ(ConvertToFlashDisk((dir.path() / "bad.hmi").string(), (dir.path() / "y.disk").string(), {}, kPassword), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "y.disk"));
}

TEST(FlashDiskImage, ArchiveWithoutEntriesGivesTheHeaderAlone) {
  TempDir dir;
  WriteArchive(dir.path() / "empty.hmi", {}, kPassword);
  const fs::path image = dir.path() / "Kestrun.disk";
  // The result is 0 as for a failure, yet the file is written; a caller cannot tell from the
  // result that nothing was produced.
  EXPECT_EQ(ConvertToFlashDisk((dir.path() / "empty.hmi").string(), image.string(), {}, kPassword), 0);
  const auto img = ReadBytes(image);
  ASSERT_EQ(img.size(), 64u);
  EXPECT_EQ(kv::ReadBe32(img.data() + 16), 64u);
  // The body checksum stays 0 because WriteImage fills it only for an image longer than its
  // header.
  EXPECT_EQ(kv::ReadBe32(img.data() + 36), 0u);
}

TEST(FlashDiskImage, LoadResourceUnpacksAndRefusesBrokenImages) {
  TempDir dir;
  WriteArchive(dir.path() / "Kestrun.hmi", kEntries, kPassword);
  const fs::path image = dir.path() / "Kestrun.disk";
  ASSERT_EQ(ConvertToFlashDisk((dir.path() / "Kestrun.hmi").string(), image.string(), {}, kPassword), 1);
  const fs::path out = dir.path() / "QVDisk";
  ASSERT_TRUE(LoadResource(image.string(), out.string()));
  EXPECT_EQ(ReadBytes(out / "systempara.dat").size(), 700u);
  const auto page = ReadBytes(out / "31_page.ypg");
  EXPECT_EQ(std::string(page.begin(), page.end()), kEntries[2].second);
  // An empty entry leaves no trace on unpacking: its zero record has size and offset 0, and
  // LoadResource passes over it without failing.
  EXPECT_FALSE(fs::exists(out / "empty.dat"));

  const auto good = ReadBytes(image);
  auto write = [&](const std::vector<uint8_t>& bytes) {
    // The stream closes when the lambda returns, so the bytes are flushed before LoadResource
    // opens the file.
    std::ofstream f(dir.path() / "bad.disk", std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  };
  const fs::path other = dir.path() / "other";
  // Truncated lengths run 0, 7, ... 1029. Below 64 the header is incomplete; from 70 on, magic and
  // header checksum still hold and the stated total of 1035 against the shorter file is what
  // refuses it.
  for (size_t len = 0; len < good.size(); len += 7) {
    write(std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(len)));
    EXPECT_FALSE(LoadResource((dir.path() / "bad.disk").string(), other.string())) << "length " << len;
  }
  auto badMagic = good;
  badMagic[0] = 'X';
  write(badMagic);
  EXPECT_FALSE(LoadResource((dir.path() / "bad.disk").string(), other.string()));
  // The checks all come before the unpack folder is made, so a refused image must not even leave
  // an empty folder.
  EXPECT_FALSE(fs::exists(other));
  EXPECT_FALSE(LoadResource((dir.path() / "missing.disk").string(), other.string()));
}

// What may stand in the image's place when it is written: nothing but a regular file the
// user may write is replaced, and a failed conversion leaves the older image whole.
TEST(FlashDiskImage, ImageIsReplacedOnlyWhenCompleteAndNeverThroughALink) {
  TempDir dir;
  const fs::path archive = dir.path() / "Kestrun.hmi";
  WriteArchive(archive, kEntries, kPassword);
  // The first entry is good and the second is refused, so the conversion fails with part of the
  // image already built in memory.
  WriteArchive(dir.path() / "bad.hmi", {{"compile/systempara.dat", "p"}, {"compile/page.ypg", "p"}}, kPassword);
  const std::string old = "an older image";
  kv::test::WriteFile(dir.path() / "victim", old);
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> make;  // makes the layout, gives the image path
    const char* archive;
    int result;
  };
  const Case cases[] = {
      {"link in place of the image",
       [&](const fs::path& d) { fs::create_symlink(dir.path() / "victim", d / "Kestrun.disk"); return d / "Kestrun.disk"; },
       "Kestrun.hmi", 0},
      {"FIFO in place of the image",
       [](const fs::path& d) { ::mkfifo((d / "Kestrun.disk").c_str(), 0600); return d / "Kestrun.disk"; },
       "Kestrun.hmi", 0},
      {"conversion that fails keeps the older image",
       [&](const fs::path& d) { kv::test::WriteFile(d / "Kestrun.disk", old); return d / "Kestrun.disk"; },
       "bad.hmi", 0},
      {"older image of mode 0600 is replaced and keeps its mode",
       [&](const fs::path& d) {
         kv::test::WriteFile(d / "Kestrun.disk", old);
         fs::permissions(d / "Kestrun.disk", fs::perms::owner_read | fs::perms::owner_write);
         return d / "Kestrun.disk";
       },
       "Kestrun.hmi", 1},
      {"name with a newline", [](const fs::path& d) { return d / "two\nlines.disk"; }, "Kestrun.hmi", 1},
  };
  for (const auto& c : cases) {
    // The folder is emptied for each case so that the count of directory entries below speaks for
    // that case alone.
    const fs::path folder = dir.path() / "case";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path image = c.make(folder);
    // Taken before the conversion, and without following links: a link to the regular file
    // "victim" must count as a link here.
    const bool wasFile = fs::is_regular_file(fs::symlink_status(image));
    EXPECT_EQ(ConvertToFlashDisk((dir.path() / c.archive).string(), image.string(), {}, kPassword), c.result)
        << c.name;
    EXPECT_EQ(kv::test::ReadFile(dir.path() / "victim"), old) << c.name;
    // One name is right for every case: the link, the FIFO, the kept image or the new one.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << c.name << ": a temporary is left";
    if (c.result == 1) {
      EXPECT_EQ(kv::ReadBe32(ReadBytes(image).data() + 16), fs::file_size(image)) << c.name;
      if (wasFile) {
        EXPECT_EQ(fs::status(image).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
      }
    } else if (wasFile) {
      EXPECT_EQ(kv::test::ReadFile(image), old) << c.name;
    } else {
      // Together with the count of 1 above, this shows that the link or FIFO is still there and no
      // image took its place.
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(image))) << c.name;
    }
  }
}

// An archive that states more content than an image may hold is refused before any
// entry is unpacked into memory: 400 entries of 16 MiB zeros would take 6.4 GB.
TEST(FlashDiskImage, ArchiveOverTheImageLimitIsRefused) {
  TempDir dir;
  const fs::path archive = dir.path() / "Kestrun.hmi";
  // The stated sizes come to 400 * 16,777,216 = 6,710,886,400 bytes against a limit of
  // 536,870,912, so the sum alone decides before Extract is called.
  ASSERT_TRUE(kv::test::WriteZeroArchive(archive, 400, size_t(16) << 20,
                                         [](int i) { return "compile/" + std::to_string(i) + ".dat"; }));
  EXPECT_EQ(ConvertToFlashDisk(archive.string(), (dir.path() / "Kestrun.disk").string(), {}, kPassword), 0);
  EXPECT_FALSE(fs::exists(dir.path() / "Kestrun.disk"));
}

// What may stand in an image's place, or in the place of the folder it unpacks into and of
// the files there, when the image is unpacked.
TEST(FlashDiskImage, LoadResourceReadsOnlyAnImageFileAndWritesNoLinks) {
  TempDir dir;
  WriteArchive(dir.path() / "Kestrun.hmi", kEntries, kPassword);
  const fs::path image = dir.path() / "two\nlines.disk";
  ASSERT_EQ(ConvertToFlashDisk((dir.path() / "Kestrun.hmi").string(), image.string(), {}, kPassword), 1);
  fs::create_directories(dir.path() / "outside");
  // It bears the name of the first entry, so a write through either the folder link or the file
  // link would overwrite "old".
  kv::test::WriteFile(dir.path() / "outside/systempara.dat", "old");
  kv::test::WriteFile(dir.path() / "empty.disk", "");
  ::mkfifo((dir.path() / "pipe.disk").c_str(), 0600);
  ASSERT_TRUE(kv::test::MakeSparseFile(dir.path() / "huge.disk"));
  fs::create_directories(dir.path() / "folder.disk");
  struct Case {
    const char* name;
    fs::path image;
    std::function<void(const fs::path& desktop)> make;
    bool ok;
  };
  auto none = [](const fs::path&) {};
  const Case cases[] = {
      {"image name with a newline", image, none, true},
      {"folder in place of the image", dir.path() / "folder.disk", none, false},
      {"FIFO in place of the image", dir.path() / "pipe.disk", none, false},
      {"device in place of the image", "/dev/zero", none, false},
      {"1.5 GB sparse image", dir.path() / "huge.disk", none, false},
      {"0-byte image", dir.path() / "empty.disk", none, false},
      {"link in place of the unpack folder", image,
       [&](const fs::path& d) { fs::create_directory_symlink(dir.path() / "outside", d / "QVDisk"); }, false},
      {"link in place of an unpacked file", image,
       [&](const fs::path& d) {
         // Here the folder is real and only the file is a link. LoadResource goes on to the
         // remaining entries after the refused one, but the result stays false.
         fs::create_directories(d / "QVDisk");
         fs::create_symlink(dir.path() / "outside/systempara.dat", d / "QVDisk/systempara.dat");
       },
       false},
  };
  for (const auto& c : cases) {
    const fs::path desktop = dir.path() / "Desktop";
    // remove_all deletes a link itself, not what it points to, so "outside" survives from one case
    // to the next.
    fs::remove_all(desktop);
    fs::create_directories(desktop);
    c.make(desktop);
    // No one writes to the FIFO, so a reader that opened it in blocking mode would hang here
    // instead of returning false.
    EXPECT_EQ(LoadResource(c.image.string(), (desktop / "QVDisk").string()), c.ok) << c.name;
    EXPECT_EQ(kv::test::ReadFile(dir.path() / "outside/systempara.dat"), "old") << c.name;
    // The other entries have no counterpart in "outside"; a second name there would mean they were
    // unpacked through the folder link.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "outside"), fs::directory_iterator()), 1) << c.name;
    if (c.ok) {
      EXPECT_EQ(ReadBytes(desktop / "QVDisk/systempara.dat").size(), 700u) << c.name;
    }
  }
}

TEST(FlashDiskImage, PentrowModuleExportsByName) {
  TempDir dir;
  WriteArchive(dir.path() / "Kestrun.hmi", kEntries, kPassword);
  // RTLD_NOW resolves the module's undefined functions at load, so a missing one fails here and
  // not at the first call.
  void* module = ::dlopen((std::string(KV_PROGRAM_DIR) + "/Pentrow.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << ::dlerror();
  using Convert = int (*)(const char*, const char*, uint8_t, uint8_t, uint32_t);
  using Load = const void* (*)(const char*);
  using Select = int (*)(const char*);
  // The compiler cannot check these casts; the types above must be kept in step with the exported
  // signatures by hand.
  auto convert = reinterpret_cast<Convert>(::dlsym(module, "RQConvertToFlashDisk"));
  auto load = reinterpret_cast<Load>(::dlsym(module, "RQLoadResource"));
  auto select = reinterpret_cast<Select>(::dlsym(module, "RQSelectDirFile"));
  ASSERT_TRUE(convert && load && select);
  // Nothing else leaves the module: not the converter's own functions, not the archive
  // password of the libraries it links.
  for (const char* internal : {"_ZN2kv9flashdisk7KeyByteEPKh", "_ZN2kv23kDefaultArchivePasswordE",
                               "_ZN2kv11Crc16ModbusEPKvmt"})
    EXPECT_EQ(::dlsym(module, internal), nullptr) << internal;
  const std::string image = (dir.path() / "Kestrun.disk").string();
  EXPECT_EQ(convert((dir.path() / "Kestrun.hmi").string().c_str(), image.c_str(), 0, 7, 3), 1);
  ::setenv("XDG_DESKTOP_DIR", dir.path().c_str(), 1);
  // The module finds its unpack folder through XDG_DESKTOP_DIR, so the variable must be set before
  // this call, or files would go to the user's own desktop.
  EXPECT_NE(load(image.c_str()), nullptr);
  EXPECT_TRUE(fs::exists(dir.path() / "QVDisk" / "systempara.dat"));
  EXPECT_EQ(load((dir.path() / "nothing.disk").string().c_str()), nullptr);
  EXPECT_EQ(load(dir.path().c_str()), nullptr);  // a folder
  // A missing path returns 0 before any program is started; an existing one would launch a file
  // manager during the test run.
  EXPECT_EQ(select((dir.path() / "nothing.disk").string().c_str()), 0);
  ::unsetenv("XDG_DESKTOP_DIR");
  ::dlclose(module);
}

}  // namespace
