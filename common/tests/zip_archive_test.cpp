/*
 * Packs entries with ZipWriter, reads them back with ZipReader, and checks both the contents and
 * the exact ZipError for bad input. Most tests build an archive in memory with MakeArchive, change
 * some of its bytes or open it with another password, and then expect Extract to fail with an
 * empty output. Names that the writer refuses come from RawArchive, which uses libzip directly.
 * Others cover what lies on disk: links and FIFOs below the target folder, replacement of an
 * existing archive, and the cache of deflated streams. Byte offsets into archives follow the ZIP
 * header layout and assume the first local header at offset 0.
 */
#include "common/zip_archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using kv::ZipError;
using kv::ZipReader;
using kv::ZipWriter;

namespace {

// About one byte in seven is arbitrary and the others are 'a', 'b' or 'c', so deflate shrinks the
// result clearly but not to nothing. The same size and seed give the same bytes each time.
std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng() % 7 == 0 ? rng() : 'a' + rng() % 3);  // compressible
  return v;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// An archive in memory holding the named entries, written by our writer.
std::vector<uint8_t> MakeArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                                 const std::string& password = {}) {
  // The archive is complete only after Close, so TakeMemory comes last. Failures are recorded with
  // EXPECT, as the function returns a value.
  ZipWriter writer;
  EXPECT_EQ(writer.CreateInMemory(password), ZipError::Ok);
  for (const auto& [name, data] : files) EXPECT_EQ(writer.AddBuffer(name, data.data(), data.size()), ZipError::Ok);
  EXPECT_EQ(writer.Close(), ZipError::Ok);
  return writer.TakeMemory();
}

// An archive written by libzip itself, for names our writer refuses to write.
std::vector<uint8_t> RawArchive(const std::vector<std::string>& names) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close drops the archive's reference to the source. The extra reference taken here keeps
  // the buffer alive for reading it back, and zip_source_free below releases it.
  zip_source_keep(buffer);
  // ZIP_TRUNCATE starts a new archive and does not try to read one from the empty buffer.
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  // Every entry holds the single byte "x". libzip reads it only in zip_close and is told not to
  // free it (the last 0), which suits a string literal because it lives as long as the program.
  for (const auto& name : names)
    zip_file_add(archive, name.c_str(), zip_source_buffer(archive, "x", 1, 0), ZIP_FL_ENC_RAW);
  // This writes the archive into the source, so the size and the bytes can be fetched only after
  // it.
  zip_close(archive);
  zip_stat_t st;
  zip_source_stat(buffer, &st);
  std::vector<uint8_t> bytes(st.size);
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), st.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Runs the same adds with and without a password, in memory and to a file, then compares names,
// order, flags and contents through Extract and ExtractAll.
TEST(Zip, RoundTripOfBuffersFilesAndFolders) {
  struct Case { const char* name; std::string password; bool toFile; };
  const Case cases[] = {
      {"plain in memory", "", false},
      {"encrypted in memory", "s3cret", false},
      {"plain to a file", "", true},
      {"encrypted to a file", "s3cret", true},
  };
  kv::test::TempDir dir("kv_zip");
  const auto big = RandomBytes(300000, 7);
  kv::test::WriteFile(dir.path() / "in" / "one.bin", big.data(), big.size());
  kv::test::WriteFile(dir.path() / "tree" / "sub" / "two.txt", "two");
  kv::test::WriteFile(dir.path() / "tree" / "a.txt", "a");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = dir / (std::string(c.name) + ".zip");
    ZipWriter writer;
    ASSERT_EQ(c.toFile ? writer.Create(target, c.password) : writer.CreateInMemory(c.password), ZipError::Ok);
    // A null pointer is accepted together with size 0.
    EXPECT_EQ(writer.AddBuffer("empty.dat", nullptr, 0), ZipError::Ok);
    EXPECT_EQ(writer.AddBuffer("pics\\screen1.bmp", "BM", 2), ZipError::Ok);  // stored with '/'
    EXPECT_EQ(writer.AddFile("one.bin", dir / "in/one.bin"), ZipError::Ok);
    // Given without a slash, stored as "Flash/"; the trailing slash is what marks a directory
    // entry.
    EXPECT_EQ(writer.AddDirectory("Flash"), ZipError::Ok);
    EXPECT_EQ(writer.AddFolder("tree", dir / "tree"), ZipError::Ok);
    ASSERT_EQ(writer.Close(), ZipError::Ok);

    ZipReader reader;
    if (c.toFile) {
      ASSERT_EQ(reader.OpenFile(target, c.password), ZipError::Ok);
    } else {
      const auto bytes = writer.TakeMemory();
      ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size(), c.password), ZipError::Ok);
    }
    std::vector<std::string> names;
    for (const auto& e : reader.Entries()) {
      names.push_back(e.name);
      // Directory entries hold no data and stay unencrypted, even in an archive with a password.
      EXPECT_EQ(e.encrypted, !c.password.empty() && !e.isDirectory) << e.name;
    }
    // Entries stand in the order of the adds. AddFolder puts the folder itself first and each
    // subfolder ahead of what it holds.
    EXPECT_EQ(names, (std::vector<std::string>{"empty.dat", "pics/screen1.bmp", "one.bin", "Flash/", "tree/",
                                               "tree/a.txt", "tree/sub/", "tree/sub/two.txt"}));
    std::vector<uint8_t> out;
    EXPECT_EQ(reader.Extract("one.bin", out), ZipError::Ok);
    EXPECT_EQ(out, big);
    // Shows that the file was deflated and not just stored, which works because RandomBytes yields
    // compressible data.
    EXPECT_LT(reader.Entries()[reader.Find("one.bin")].compressedSize, big.size());
    // The vector still holds the 300000 bytes of one.bin, so an empty result shows that Extract
    // clears it.
    EXPECT_EQ(reader.Extract("empty.dat", out), ZipError::Ok);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(reader.Extract("tree/sub/two.txt", out), ZipError::Ok);
    EXPECT_EQ(out, Bytes("two"));
    EXPECT_TRUE(reader.Entries()[reader.Find("Flash/")].isDirectory);

    // Each case unpacks into a folder of its own, so it cannot pass on files left by the case
    // before.
    const std::string unpacked = dir / (std::string(c.name) + ".out");
    ASSERT_EQ(reader.ExtractAll(unpacked), ZipError::Ok);
    EXPECT_EQ(kv::test::ReadFile(unpacked + "/pics/screen1.bmp"), "BM");
    EXPECT_EQ(kv::test::ReadFile(unpacked + "/tree/sub/two.txt"), "two");
    EXPECT_TRUE(fs::is_directory(unpacked + "/Flash"));
    EXPECT_EQ(fs::file_size(unpacked + "/one.bin"), big.size());
  }
}

TEST(Zip, PasswordErrors) {
  const auto archive = MakeArchive({{"a.txt", Bytes("secret text")}}, "right");
  struct Case { const char* name; std::string password; ZipError expected; };
  const Case cases[] = {
      {"right password", "right", ZipError::Ok},
      {"wrong password", "wrong", ZipError::WrongPassword},
      {"no password", "", ZipError::WrongPassword},
      {"prefix of the password", "righ", ZipError::WrongPassword},
  };
  for (const auto& c : cases) {
    ZipReader reader;
    // Opening takes any password; whether it fits shows only when an entry is extracted.
    ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), c.password), ZipError::Ok) << c.name;
    std::vector<uint8_t> out;
    // The cast makes it plain that the overload by index is meant, since a literal 0 is also a
    // null pointer constant.
    EXPECT_EQ(reader.Extract(size_t(0), out), c.expected) << c.name;
    if (c.expected != ZipError::Ok) {
      EXPECT_TRUE(out.empty()) << c.name;
    }
  }
  // Many wrong passwords: the ones that pass the one-byte check still fail on the data.
  ZipReader reader;
  for (int i = 0; i < 600; ++i) {
    // One reader is opened again and again without a close between; each opening starts over with
    // the new password.
    ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), "guess" + std::to_string(i)), ZipError::Ok);
    std::vector<uint8_t> out;
    ASSERT_EQ(reader.Extract(size_t(0), out), ZipError::WrongPassword) << i;
  }
}

// An entry whose stated size is false is damaged, with the right password too: the data
// itself, read to its end, has the entry's CRC. With a wrong password it stays a wrong one.
TEST(Zip, FalseStatedSizesAreDamagedEntries) {
  // The delta is the change to the stated size: -4000 makes the 5000-byte entry claim 1000 bytes,
  // and 0 leaves the size true. The last two cases show that a wrong password is reported ahead of
  // a false size.
  struct Case { const char* name; std::string password; int32_t delta; ZipError expected; };
  const Case cases[] = {
      {"plain, one byte more", "", 1, ZipError::Corrupt},
      {"plain, one byte less", "", -1, ZipError::Corrupt},
      {"encrypted, one byte more", "right", 1, ZipError::Corrupt},
      {"encrypted, one byte less", "right", -1, ZipError::Corrupt},
      {"encrypted, far less", "right", -4000, ZipError::Corrupt},
      {"encrypted, true size, wrong password", "wrong", 0, ZipError::WrongPassword},
      {"encrypted, one byte more, wrong password", "wrong", 1, ZipError::WrongPassword},
  };
  for (const auto& c : cases) {
    // Any case with a password is packed with "right", so "wrong" is used only for opening.
    const std::string writtenWith = c.password.empty() ? "" : "right";
    const auto good = MakeArchive({{"a.bin", RandomBytes(5000, 4)}}, writtenWith);
    std::string bytes(good.begin(), good.end());
    ASSERT_TRUE(kv::test::FalsifyStatedSizes(bytes, c.delta)) << c.name;
    ZipReader reader;
    // A false size does not stop the archive from opening; it comes to light when the data is
    // inflated.
    ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size(), c.password), ZipError::Ok) << c.name;
    std::vector<uint8_t> out;
    EXPECT_EQ(reader.Extract(size_t(0), out), c.expected) << c.name;
    // A failed Extract leaves the output empty, so a caller cannot take part of an entry for the
    // whole.
    EXPECT_TRUE(out.empty()) << c.name;
  }
}

// A wrong password passes the check byte about once in a hundred tries; the garbage it
// decrypts then sometimes inflates past the entry's size. Enough guesses meet that case
// every run: it is a wrong password, never a corrupt entry.
TEST(Zip, WrongPasswordWhoseGarbageInflatesPastTheSize) {
  const auto archive = MakeArchive({{"a.txt", Bytes("secret text")}}, "right");
  ZipReader reader;
  // If one try in a hundred passes the check byte, 30000 guesses bring about 300 to the inflater.
  // The entry is only 11 bytes long, so garbage soon runs past its size.
  for (int i = 0; i < 30000; ++i) {
    ASSERT_EQ(reader.OpenMemory(archive.data(), archive.size(), "try" + std::to_string(i)), ZipError::Ok);
    std::vector<uint8_t> out;
    // ASSERT stops at the first failure, which could otherwise repeat for thousands of guesses,
    // and i tells which password it was.
    ASSERT_EQ(reader.Extract(size_t(0), out), ZipError::WrongPassword) << i;
    ASSERT_TRUE(out.empty()) << i;
  }
}

TEST(Zip, DamagedArchivesAreErrors) {
  const auto good = MakeArchive({{"a.bin", RandomBytes(5000, 1)}, {"b.txt", Bytes("bee")}});
  auto flipped = good;
  // 30 bytes of local header and 5 of the name "a.bin" come first, so this is byte 100 of the
  // deflate stream.
  flipped[30 + 5 + 100] ^= 0x55;  // inside the compressed data of the first entry
  std::vector<uint8_t> garbage = RandomBytes(4096, 3);
  struct Case { const char* name; std::vector<uint8_t> bytes; };
  // A directory end takes at least 22 bytes; the second case has only its four-byte signature.
  const Case cases[] = {
      {"empty", {}},
      {"shorter than a directory end", {'P', 'K', 5, 6}},
      {"garbage", garbage},
      {"truncated to half", {good.begin(), good.begin() + good.size() / 2}},
      {"last byte missing", {good.begin(), good.end() - 1}},
      {"data byte changed", flipped},
  };
  for (const auto& c : cases) {
    ZipReader reader;
    ZipError open = reader.OpenMemory(c.bytes.data(), c.bytes.size());
    // Damage may be noticed on opening or on extraction, and both are accepted. If opening fails,
    // the reader must be closed and list no entries.
    if (open != ZipError::Ok) {
      EXPECT_FALSE(reader.IsOpen()) << c.name;
      EXPECT_TRUE(reader.Entries().empty()) << c.name;
      continue;
    }
    // Starts as true, so a damaged archive that opened with no entries at all would fail the test
    // as well.
    bool allGood = true;
    for (size_t i = 0; i < reader.Entries().size(); ++i) {
      std::vector<uint8_t> out;
      allGood = allGood && reader.Extract(i, out) == ZipError::Ok;
    }
    EXPECT_FALSE(allGood) << c.name << " was read as if intact";
  }
  ZipReader reader;
  EXPECT_EQ(reader.OpenFile("/nonexistent/kv.zip"), ZipError::OpenFailed);
  EXPECT_EQ(reader.OpenMemory(garbage.data(), garbage.size()), ZipError::NotAnArchive);
}

// Encrypted entries are decrypted, inflated and checked here: any byte of their data
// changed (in the encryption header, the deflate stream or its last byte) is never read as
// the entry, with the right password too; the entries around it stay readable.
TEST(Zip, DamagedEncryptedEntriesAreErrors) {
  const std::vector<uint8_t> a = RandomBytes(20000, 5);
  const auto good = MakeArchive({{"a.bin", a}, {"b.txt", Bytes("bee")}}, "pw");
  const size_t data = 30 + 5;  // the first entry's data follows its local header and name
  ZipReader probe;
  ASSERT_EQ(probe.OpenMemory(good.data(), good.size(), "pw"), ZipError::Ok);
  // The stored size counts the 12-byte encryption header too, so data + stored - 1 is the last
  // byte of the entry.
  const size_t stored = size_t(probe.Entries()[0].compressedSize);
  // Offsets 3 and 11 lie in the 12-byte encryption header, 12 is the first byte of the deflate
  // stream, and the others are further inside it, at its middle and at its end. The cipher's state
  // depends on the bytes before, so a change in the header garbles the data too.
  for (const size_t at : {data + 3, data + 11, data + 12, data + 40, data + stored / 2, data + stored - 1}) {
    auto bytes = good;
    bytes[at] ^= 0x24;
    ZipReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size(), "pw"), ZipError::Ok) << at;
    std::vector<uint8_t> out;
    // No particular error is asked for: a changed header can look like a wrong password, a changed
    // stream like damage.
    EXPECT_NE(reader.Extract("a.bin", out), ZipError::Ok) << at;
    EXPECT_TRUE(out.empty()) << at;
    EXPECT_EQ(reader.Extract("b.txt", out), ZipError::Ok) << at;
  }
  std::vector<uint8_t> out;
  // The untouched copy still extracts, so the failures above come from the changed bytes alone.
  ASSERT_EQ(probe.Extract("a.bin", out), ZipError::Ok);
  EXPECT_TRUE(out == a);
}

// The central directory states each entry's size; a lie must not make us allocate it or
// accept fewer bytes.
TEST(Zip, AbsurdStatedSizes) {
  auto bytes = MakeArchive({{"a.txt", Bytes("hello hello hello")}});
  std::vector<uint8_t> out;
  {
    ZipReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), ZipError::Ok);
    // The limit of 5 is below the 17 bytes of the entry.
    EXPECT_EQ(reader.Extract("a.txt", out, 5), ZipError::TooLarge);
    EXPECT_EQ(reader.Extract("missing", out), ZipError::NotFound);
    // The archive has a single entry, so index 9 is past the end; that is reported as NotFound,
    // like an unknown name.
    EXPECT_EQ(reader.Extract(size_t(9), out), ZipError::NotFound);
  }
  // Patch the uncompressed size in the central directory to almost 4 GiB.
  size_t central = 0;
  // Looks for the signature of a central directory entry and keeps the last match, since the
  // directory follows the data and chance matches would come earlier.
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) central = i;
  // 0 can stand for "not found" because the archive begins with a local header.
  ASSERT_NE(central, 0u);
  // The uncompressed size is the four bytes at offset 24 of the directory entry. All ones read as
  // 4294967295, which ZIP64 also uses to say that the size is kept elsewhere, so the archive may
  // already be refused on opening.
  for (int k = 0; k < 4; ++k) bytes[central + 24 + k] = 0xFF;
  ZipReader reader;
  if (reader.OpenMemory(bytes.data(), bytes.size()) == ZipError::Ok) {
    // The limit of 8 GiB lies above the stated size, so the refusal cannot come from the limit.
    EXPECT_NE(reader.Extract(size_t(0), out, uint64_t(1) << 33), ZipError::Ok);
  }
}

// Found by fuzzing: libzip lost memory refusing an entry whose flags ask for strong
// encryption; such entries are refused as unsupported before libzip opens them.
TEST(Zip, UnknownMethodsAreUnsupported) {
  auto bytes = MakeArchive({{"a.txt", Bytes("hello")}}, "pw");
  size_t central = 0;
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (bytes[i] == 'P' && bytes[i + 1] == 'K' && bytes[i + 2] == 1 && bytes[i + 3] == 2) central = i;
  ASSERT_NE(central, 0u);
  // Offsets of the field in the local header and in the central directory entry.
  struct Case { const char* name; size_t local, central; uint8_t value; };
  // The flags stand at offset 6 of the local header and 8 of the directory entry, the method at 8
  // and 10. The first local header starts at 0, so its offsets are used as they are. 0x41 sets bit
  // 0, encrypted, and bit 6, strong encryption.
  const Case cases[] = {
      {"strong encryption flag", 6, central + 8, 0x41},
      {"compression method 77", 8, central + 10, 77},
  };
  for (const auto& c : cases) {
    auto patched = bytes;
    // Both copies get the same value, so the two headers agree and only the value itself can be
    // the reason for the refusal. The fields are little-endian, which makes this the low byte.
    patched[c.local] = patched[c.central] = c.value;
    ZipReader reader;
    // The archive still opens; only extracting the entry is refused.
    ASSERT_EQ(reader.OpenMemory(patched.data(), patched.size(), "pw"), ZipError::Ok) << c.name;
    std::vector<uint8_t> out;
    EXPECT_EQ(reader.Extract(size_t(0), out), ZipError::Unsupported) << c.name;
  }
}

TEST(ZipNames, SafeEntryNames) {
  // The entry is a string_view so that a name with a zero inside arrives whole; as a C string
  // "a\0b" would end after the "a".
  struct Case { const char* name; std::string_view entry; bool safe; };
  // ".." is refused only as a whole component, so "a..b/c.." passes while "a/.." does not. A
  // backslash counts as a separator and a drive letter as absolute, on this platform too.
  const Case cases[] = {
      {"plain", "systemPara.dat", true},
      {"nested", "pics/1.bmp", true},
      {"folder", "Flash/", true},
      {"dots inside a name", "a..b/c..", true},
      {"dot component", "./a", true},
      {"empty", "", false},
      {"absolute", "/etc/passwd", false},
      {"parent", "../x", false},
      {"parent in the middle", "a/../../x", false},
      {"only parent", "..", false},
      {"trailing parent", "a/..", false},
      {"backslash parent", "a\\..\\..\\x", false},
      {"backslash absolute", "\\x", false},
      {"drive letter", "C:\\Windows\\x", false},
      {"drive relative", "c:x", false},
      {"embedded zero", std::string_view("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::ZipIsSafeEntryName(c.entry), c.safe) << c.name;
}

TEST(ZipNames, ExtractAllRefusesUnsafeNamesBeforeWritingAnything) {
  kv::test::TempDir dir("kv_zip_unsafe");
  const char* unsafe[] = {"../escape.txt", "/tmp/kv_abs.txt", "a\\..\\..\\escape.txt", "C:\\x.txt"};
  for (const char* name : unsafe) {
    // The harmless entry stands first, so its absence afterwards shows that all names are checked
    // before anything is written. RawArchive is needed because ZipWriter refuses such names.
    const auto bytes = RawArchive({"first.txt", name});
    ZipReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), ZipError::Ok) << name;
    const std::string target = dir / "out";
    EXPECT_EQ(reader.ExtractAll(target), ZipError::UnsafeName) << name;
    EXPECT_FALSE(fs::exists(target + "/first.txt")) << name;
  }
  // From "out", both "../escape.txt" and the backslash form would land here if they were followed.
  EXPECT_FALSE(fs::exists(dir / "escape.txt"));
}

// What ExtractAll finds below its folder, left there by an earlier run or by someone else:
// nothing outside the folder may change.
TEST(ZipNames, ExtractAllWritesNothingThroughALink) {
  struct Case {
    const char* name;
    const char* entry;  // the archive's entry, "first.txt" before it
    ZipError result;
  };
  // A link anywhere on the path gives UnsafeName, while something else that stands where the file
  // should go gives WriteFailed. The last two cases are odd but harmless names that must still be
  // unpacked.
  const Case cases[] = {
      {"link in place of the file", "victim.txt", ZipError::UnsafeName},
      {"link in place of its folder", "linkdir/victim.txt", ZipError::UnsafeName},
      {"link in place of a parent", "linkdir/deeper/a.txt", ZipError::UnsafeName},
      {"link in place of a folder entry", "linkdir/", ZipError::UnsafeName},
      {"FIFO in place of the file", "pipe", ZipError::WriteFailed},
      {"folder in place of the file", "sub", ZipError::WriteFailed},
      {"name with a newline", "two\nlines.txt", ZipError::Ok},
      {"doubled slash and dot", "./sub//c.txt", ZipError::Ok},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh tree, because a successful run adds files to it.
    kv::test::TempDir dir("kv_zip_links");
    fs::create_directories(dir.path() / "outside/deeper");
    kv::test::WriteFile(dir.path() / "outside/victim.txt", "old");
    fs::create_directories(dir.path() / "out/sub");
    fs::create_symlink(dir.path() / "outside/victim.txt", dir.path() / "out/victim.txt");
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "out/linkdir");
    // Opening a FIFO for writing normally blocks until someone reads it, so ExtractAll must fail
    // here without waiting.
    ASSERT_EQ(::mkfifo((dir.path() / "out/pipe").c_str(), 0600), 0);
    std::string entry = c.entry;
    const auto bytes = RawArchive({"first.txt", entry});
    ZipReader reader;
    ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), ZipError::Ok) << c.name;
    EXPECT_EQ(reader.ExtractAll(dir / "out"), c.result) << c.name;
    EXPECT_EQ(kv::test::ReadFile(dir.path() / "outside/victim.txt"), "old") << c.name;
    // The entry "linkdir/deeper/a.txt" would end up here if only the last folder of the path were
    // checked for a link.
    EXPECT_TRUE(fs::is_empty(dir.path() / "outside/deeper")) << c.name;
    // The link itself must remain as well; replacing it with a regular file would also count as a
    // change.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "out/victim.txt")) << c.name;
    if (c.result == ZipError::Ok) {
      // Normalising turns "./sub//c.txt" into "sub/c.txt", the place where the file is expected.
      EXPECT_TRUE(fs::is_regular_file(fs::path(dir / "out") / fs::path(entry).lexically_normal())) << c.name;
    }
  }
}

// What the path of an archive may name instead of an archive file.
TEST(ZipReader, OpenFileRefusesWhatIsNoArchiveFile) {
  kv::test::TempDir dir("kv_zip_open");
  const auto archive = MakeArchive({{"a.txt", Bytes("x")}});
  kv::test::WriteFile(dir / "two\nlines.hmi", archive.data(), archive.size());
  kv::test::WriteFile(dir / "empty.hmi", "");
  // Nobody writes to this FIFO, so an ordinary open for reading would wait forever.
  ASSERT_EQ(::mkfifo((dir / "pipe.hmi").c_str(), 0600), 0);
  ASSERT_TRUE(kv::test::MakeSparseFile(dir / "huge.hmi"));
  fs::create_directories(dir / "folder.hmi");
  // An empty regular file can be opened but holds no archive, hence NotAnArchive. Whatever is no
  // regular file, is missing or is too big gives OpenFailed; /dev/zero, for one, would never come
  // to an end.
  struct Case { const char* name; std::string path; ZipError result; } cases[] = {
      {"name with a newline", dir / "two\nlines.hmi", ZipError::Ok},
      {"0-byte file", dir / "empty.hmi", ZipError::NotAnArchive},
      {"FIFO", dir / "pipe.hmi", ZipError::OpenFailed},
      {"folder", dir / "folder.hmi", ZipError::OpenFailed},
      {"device", "/dev/zero", ZipError::OpenFailed},
      {"1.5 GB sparse file", dir / "huge.hmi", ZipError::OpenFailed},
      {"missing", dir / "none.hmi", ZipError::OpenFailed},
  };
  for (const auto& c : cases) {
    ZipReader reader;
    EXPECT_EQ(reader.OpenFile(c.path), c.result) << c.name;
    EXPECT_EQ(reader.IsOpen(), c.result == ZipError::Ok) << c.name;
  }
  // The entries come from the file as they are extracted.
  ZipReader reader;
  ASSERT_EQ(reader.OpenFile(dir / "two\nlines.hmi"), ZipError::Ok);
  std::vector<uint8_t> out;
  EXPECT_EQ(reader.Extract("a.txt", out), ZipError::Ok);
  EXPECT_EQ(out, Bytes("x"));
}

// Each refused add must leave the writer usable and the earlier entries unchanged, which the
// archive read back at the end confirms.
TEST(ZipWriter, RefusesBadAdds) {
  ZipWriter writer;
  EXPECT_EQ(writer.AddBuffer("a", "x", 1), ZipError::NotOpen);
  EXPECT_EQ(writer.Close(), ZipError::NotOpen);
  ASSERT_EQ(writer.CreateInMemory(), ZipError::Ok);
  EXPECT_EQ(writer.AddBuffer("a.txt", "x", 1), ZipError::Ok);
  EXPECT_EQ(writer.AddBuffer("a.txt", "y", 1), ZipError::DuplicateName);
  EXPECT_EQ(writer.AddDirectory("d"), ZipError::Ok);
  // A directory is stored with a trailing slash, so "d" and "d/" are the same entry.
  EXPECT_EQ(writer.AddDirectory("d/"), ZipError::DuplicateName);
  EXPECT_EQ(writer.AddBuffer("../a.txt", "x", 1), ZipError::UnsafeName);
  EXPECT_EQ(writer.AddBuffer("", "x", 1), ZipError::UnsafeName);
  EXPECT_EQ(writer.AddFile("b.txt", "/nonexistent/file"), ZipError::OpenFailed);
  EXPECT_EQ(writer.AddFolder("f", "/nonexistent/folder"), ZipError::OpenFailed);
  EXPECT_EQ(writer.Close(), ZipError::Ok);
  const auto bytes = writer.TakeMemory();
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), ZipError::Ok);
  // Only "a.txt" and "d/" went in; the refused adds left no entry behind.
  ASSERT_EQ(reader.Entries().size(), 2u);
  std::vector<uint8_t> out;
  EXPECT_EQ(reader.Extract("a.txt", out), ZipError::Ok);
  // The first content stays: the duplicate add with "y" did not replace it.
  EXPECT_EQ(out, Bytes("x"));
}

TEST(ZipWriter, EmptyArchiveIsValid) {
  // By default libzip leaves no file at all when it closes an archive without entries, so the
  // empty archive is a case of its own.
  const auto bytes = MakeArchive({});
  ZipReader reader;
  ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), ZipError::Ok);
  EXPECT_TRUE(reader.Entries().empty());
  // The temporary TempDir lives to the end of the full expression, so it still exists while
  // ExtractAll runs.
  EXPECT_EQ(reader.ExtractAll(kv::test::TempDir("kv_zip_e") / "x"), ZipError::Ok);
}

TEST(ZipWriter, FileTargetIsReplacedOnlyByACompleteArchive) {
  kv::test::TempDir dir("kv_zip_file");
  const std::string target = dir / "Kestrun.hmi";
  kv::test::WriteFile(target, "old archive");
  {
    ZipWriter writer;
    ASSERT_EQ(writer.Create(target), ZipError::Ok);
    // Left without Close on purpose: the destructor must drop the unfinished archive and leave the
    // old file as it was.
    writer.AddBuffer("a.txt", "new", 3);
  }  // destroyed without Close: discarded
  EXPECT_EQ(kv::test::ReadFile(target), "old archive");
  {
    ZipWriter writer;
    ASSERT_EQ(writer.Create(target), ZipError::Ok);
    writer.AddBuffer("a.txt", "new", 3);
    ASSERT_EQ(writer.Close(), ZipError::Ok);
  }
  ZipReader reader;
  ASSERT_EQ(reader.OpenFile(target), ZipError::Ok);
  EXPECT_EQ(reader.Entries().size(), 1u);
  // Counts what is in the folder; the target must be the only thing left after one discarded and
  // one finished archive.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "a temporary file was left behind";
  ZipWriter writer;
  // Create does not make missing folders, and it reports the failure at once and not first at
  // Close.
  EXPECT_EQ(writer.Create(dir / "no/such/folder/x.zip"), ZipError::WriteFailed);
}

TEST(ZipErrors, EveryCodeHasItsOwnText) {
  std::vector<std::string> texts;
  // Goes through the codes by number from Ok to Unsupported, so a new code is covered only if it
  // stands between these two.
  for (int e = int(ZipError::Ok); e <= int(ZipError::Unsupported); ++e)
    texts.push_back(kv::ZipErrorText(ZipError(e)));
  // std::unique finds only equal neighbours, so the texts must be sorted first.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(std::unique(texts.begin(), texts.end()), texts.end());
}

}  // namespace

namespace {

// The raw deflate stream of the bytes at a level.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data, int level) {
  z_stream z{};
  // Negative window bits give a raw stream without zlib's header and checksum, the form in which a
  // ZIP entry holds it.
  deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL, Z_DEFAULT_STRATEGY);
  // The bound depends on the parameters, so it is asked for after deflateInit2. With that much
  // room a single call with Z_FINISH completes the stream.
  std::vector<uint8_t> out(deflateBound(&z, uLong(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  // avail_out is the room left unused; cutting it off leaves just the stream.
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  return out;
}

}  // namespace

// Constant bytes are deflated once into the cache folder and taken from it afterwards; a
// cache file that is cut off, damaged, of other bytes or no file at all, and a folder that
// cannot be written, cost only the deflate: the entry holds the bytes, deflated as any
// entry is, and a damaged file is written anew.
TEST(ZipWriter, ConstantBuffersAreDeflatedOnceThroughTheCache) {
  kv::test::TempDir dir("kv_zip_cache");
  const std::vector<uint8_t> a = RandomBytes(300000, 1), b = RandomBytes(200000, 2);
  // Packs a as constant bytes and b as ordinary ones, so only a may go through the cache. The
  // cache folder is named before the first add.
  const auto pack = [&](const std::string& cache) {
    ZipWriter writer;
    EXPECT_EQ(writer.CreateInMemory("pw"), ZipError::Ok);
    writer.UseDeflateCache(cache);
    EXPECT_EQ(writer.AddConstantBuffer("a", a.data(), a.size()), ZipError::Ok);
    EXPECT_EQ(writer.AddBuffer("b", b.data(), b.size()), ZipError::Ok);
    EXPECT_EQ(writer.Close(), ZipError::Ok);
    return writer.TakeMemory();
  };
  // What the entry of a must hold: its bytes, at the size of its plain deflate.
  const auto entrySize = [&](const std::vector<uint8_t>& archive) {
    ZipReader reader;
    EXPECT_EQ(reader.OpenMemory(archive.data(), archive.size(), "pw"), ZipError::Ok);
    std::vector<uint8_t> out;
    EXPECT_EQ(reader.Extract("a", out), ZipError::Ok);
    EXPECT_TRUE(out == a);
    EXPECT_EQ(reader.Extract("b", out), ZipError::Ok);
    EXPECT_TRUE(out == b);
    return reader.Entries()[size_t(reader.Find("a"))].compressedSize;
  };
  // Packed with an empty cache path, this gives the size that the later runs are measured against.
  const uint64_t plain = entrySize(pack(""));
  const std::string cache = dir / "cache";
  // The cache folder does not exist yet, so this run has to make it and fill it.
  EXPECT_EQ(entrySize(pack(cache)), plain) << "cold";
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(cache)) files.push_back(e.path().string());
  ASSERT_EQ(files.size(), 1u) << "only the constant bytes are kept";
  const std::string file = files[0];
  std::vector<uint8_t> good;
  ASSERT_TRUE(kv::ReadWholeFile(file, good));
  // The first 16 bytes of a cache file come before the stream. The cases below change the marker
  // at offset 0 and the stated size at offset 8.
  const std::vector<uint8_t> header(good.begin(), good.begin() + 16);
  // The entry's compressed size includes the 12 bytes of the encryption header, which the cache
  // file does not hold.
  EXPECT_EQ(good.size() - header.size(), plain - 12) << "the stream, without the encryption header";

  // A stream of the same bytes that the writer would not make shows the file is taken.
  std::vector<uint8_t> other = header;
  const std::vector<uint8_t> fast = RawDeflate(a, 1);
  other.insert(other.end(), fast.begin(), fast.end());
  // The level 1 stream must differ in length from the usual one, or the next check could not tell
  // which of them was used.
  ASSERT_NE(fast.size() + 12, plain);
  ASSERT_TRUE(kv::WriteFileAtomically(file, other.data(), other.size()));
  EXPECT_EQ(entrySize(pack(cache)), fast.size() + 12) << "warm";

  struct Case {
    const char* name;
    std::function<void()> spoil;
  };
  const auto write = [&](std::vector<uint8_t> bytes) { ASSERT_TRUE(kv::WriteFileAtomically(file, bytes.data(), bytes.size())); };
  // Each case starts from the good file and spoils it in one way.
  const Case cases[] = {
      {"cut off", [&] { write(std::vector<uint8_t>(good.begin(), good.end() - 100)); }},
      {"a byte of the stream changed", [&] { auto g = good; g[g.size() / 2] ^= 0x20; write(g); }},
      {"a longer stream", [&] { auto g = good; g.push_back(0); write(g); }},
      {"another size stated", [&] { auto g = good; g[8] ^= 1; write(g); }},
      {"another marker", [&] { auto g = good; g[0] = 'X'; write(g); }},
      {"the stream of other bytes", [&] {
         // A valid header is put before a valid stream of b, so the mismatch shows only when the
         // stream is compared with the bytes of a.
         std::vector<uint8_t> g = header;
         const std::vector<uint8_t> s = RawDeflate(b, 6);
         g.insert(g.end(), s.begin(), s.end());
         write(g);
       }},
      {"empty", [&] { write({}); }},
      {"a folder in its place", [&] { fs::remove(file); fs::create_directory(file); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    EXPECT_EQ(entrySize(pack(cache)), plain);
    std::vector<uint8_t> now;
    // In the case with a folder in its place there may be no file to read, and then only the
    // entry's size and contents count.
    if (fs::is_regular_file(file)) {
      ASSERT_TRUE(kv::ReadWholeFile(file, now));
      EXPECT_TRUE(now == good) << "written anew";
    }
    // remove_all clears a file as well as a folder, so the good file can be put back for the next
    // case.
    fs::remove_all(file);
    write(good);
  }
  // A cache folder that cannot be made.
  ASSERT_TRUE(kv::WriteFileAtomically(dir / "plain", "x", 1));
  // "/" binds tighter than "+", so the path is "plain/cache" below a regular file, where no folder
  // can be made.
  EXPECT_EQ(entrySize(pack(dir / "plain" + "/cache")), plain);
}
