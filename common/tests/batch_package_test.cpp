/*
 * Builds packages with PackageBlock, reads the finished files back as raw bytes and feeds them,
 * intact or damaged, to fresh PackageBlock readers. The offsets used follow one layout: a program
 * image of L bytes, a package of 171 + n + t bytes scrambled by XOR with kPackageKey, and a
 * 38-byte trailer, where n and t are the archive and title lengths. The fixture supplies a folder
 * for each test, sample data and the Build and Reseal helpers. Damage to checksummed bytes is
 * either expected to fail the checksum or resealed first, so that the checks on single fields are
 * reached.
 */
#include "common/batch_package.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/byte_order.h"
#include "common/crc16.h"
#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using kv::PackageBlock;

namespace {

// A literal passed here first becomes a std::string, which would end at a zero byte; the sample
// archive avoids zeros and ends in 1, 2, 3.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

using kv::test::ReadBytes;

class BatchPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep folders apart when tests run in parallel processes.
    dir_ = fs::temp_directory_path() / ("kv_package_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // Deleting entries needs write permission on the folder that holds them, so the owner's rights
    // are restored before the tree is removed.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }

  // A package written the way the batch generator writes it.
  std::vector<uint8_t> Build(const std::vector<uint8_t>& image, const std::vector<uint8_t>& archive,
                             const std::string& title, const char* password = nullptr) {
    PackageBlock block;
    block.SetTitle(reinterpret_cast<const uint8_t*>(title.data()), static_cast<uint32_t>(title.size()));
    block.SetHeaderA(nullptr);
    block.SetCreationTime(nullptr);
    block.SetHeaderB(nullptr);
    block.SetModelAndScreens(7, 513);
    block.FillRandomBlock();
    block.SetArchive(archive.data(), static_cast<uint32_t>(archive.size()));
    EXPECT_TRUE(block.SetProgramImage(image.data(), static_cast<uint32_t>(image.size())));
    // The package starts right behind the image, so its offset equals the image size, 107 for the
    // sample.
    EXPECT_TRUE(block.SetPackageOffset(static_cast<uint32_t>(image.size())));
    block.SetLoginPassword(0, nullptr);
    // Without a password the block keeps the no-login state set just above, which the layout test
    // reads as flag 0.
    if (password) {
      EXPECT_TRUE(block.SetLoginPassword(1, password));
    }
    const fs::path out = dir_ / "batch.bin";
    EXPECT_TRUE(block.Write(out.string()));
    return ReadBytes(out);
  }

  // Recomputes the trailer checksum after a test changed the scrambled package.
  static void Reseal(std::vector<uint8_t>& file) {
    // The checksum is the first field of the trailer and covers all bytes before it, in their
    // scrambled form. Changes must therefore be made to the scrambled bytes before this runs;
    // trailer fields behind the checksum are not covered by it.
    const size_t at = file.size() - kv::kPackageTrailerSize;
    kv::PutCrcHighFirst(file.data() + at, kv::Crc16Modbus(file.data(), at));
  }

  fs::path dir_;
  // The samples have L = 107, n = 20 and t = 15, so a package built from all three makes a file of
  // 107 + 20 + 15 + 209 = 351 bytes.
  const std::vector<uint8_t> image_ = Bytes(std::string(100, 'P') + "program");
  const std::vector<uint8_t> archive_ = Bytes("PK archive bytes \x01\x02\x03");
  const std::string title_ = "Line 3 download";
};

TEST_F(BatchPackage, LayoutScrambleAndTrailer) {
  const auto file = Build(image_, archive_, title_);
  const size_t L = image_.size(), n = archive_.size(), t = title_.size(), N = file.size();
  // 209 is the 171 fixed bytes of the package plus the 38 of the trailer.
  ASSERT_EQ(N, L + n + t + 209);
  // The program image and the trailer are not scrambled.
  EXPECT_TRUE(std::equal(image_.begin(), image_.end(), file.begin()));
  EXPECT_EQ(kv::ReadBe32(file.data() + N - 4), L);
  // The trailer holds the checksum at N - 38, 27 bytes of check text from N - 36, five zero bytes
  // from N - 9 and the offset at N - 4: 2 + 27 + 5 + 4 = 38.
  EXPECT_EQ(0, std::memcmp(file.data() + N - 36, kv::kPackageCheckText, 27));
  for (size_t i = N - 9; i < N - 4; ++i) EXPECT_EQ(file[i], 0) << i;
  EXPECT_EQ(kv::GetCrcHighFirst(file.data() + N - 38), kv::Crc16Modbus(file.data(), N - 38));
  // Unscrambling the package gives its tags and fields in place.
  std::vector<uint8_t> pkg(file.begin() + L, file.end() - 38);
  // XOR with the same key undoes itself, so one pass over this copy restores the plain fields.
  for (auto& b : pkg) b ^= kv::kPackageKey;
  EXPECT_EQ(pkg[0], 'Q'); EXPECT_EQ(pkg[1], 'V');
  EXPECT_EQ(pkg[2], 1); EXPECT_EQ(pkg[3], 0);          // header A
  EXPECT_EQ(pkg[41], 7);                               // model
  // 513 is 0x0201, so swapped bytes would read as 258 and fail.
  EXPECT_EQ(kv::ReadBe16(&pkg[42]), 513);              // screens
  EXPECT_EQ(kv::ReadBe32(&pkg[108]), n);
  // A filled random block holds values up to 127, while an unfilled one stays at 0xFF, so this
  // also shows that FillRandomBlock took effect.
  for (int i = 76; i < 108; ++i) EXPECT_LE(pkg[i], 127) << i;
  // The title length follows the 4-byte archive length at 108 and the n archive bytes. With n = 20
  // it sits at 132, and with t = 15 the login flag sits at 187, its 16-byte field at 188 to 203
  // and the end tag at 204 and 205.
  EXPECT_EQ(kv::ReadBe16(&pkg[112 + n]), t);
  EXPECT_EQ(pkg[pkg.size() - 2], 'R'); EXPECT_EQ(pkg[pkg.size() - 1], 'Q');
  EXPECT_EQ(pkg[152 + n + t], 0);                      // no login
  for (size_t i = 153 + n + t; i < 169 + n + t; ++i) EXPECT_LE(pkg[i], 254);
}

TEST_F(BatchPackage, ReaderTakesWhatTheWriterWrote) {
  const auto file = Build(image_, archive_, title_, "line3-secret");
  PackageBlock reader;
  ASSERT_EQ(reader.ParsePackageBlock(file.data(), file.size()), 1);
  EXPECT_EQ(reader.Model(), 7);
  EXPECT_EQ(reader.ScreenCount(), 513);
  EXPECT_EQ(reader.Archive(), archive_);
  EXPECT_EQ(std::string(reader.Title().begin(), reader.Title().end()), title_);
  EXPECT_EQ(reader.PackageOffset(), image_.size());
  EXPECT_EQ(reader.PasswordFlag(), 1);
  EXPECT_TRUE(reader.CheckLoginPassword("line3-secret"));
  EXPECT_FALSE(reader.CheckLoginPassword("line3-secreT"));
  EXPECT_FALSE(reader.CheckLoginPassword(""));
  EXPECT_EQ(reader.LoadPackage(), 1);  // already holds one: only reports it
}

TEST_F(BatchPackage, LoginPasswordIsNeverStoredInClear) {
  struct Case { const char* name; const char* password; bool accepted; };
  const Case cases[] = {
      {"one byte", "x", true},
      {"exactly sixteen bytes", "0123456789abcdef", true},
      {"seventeen bytes refused", "0123456789abcdefg", false},
  };
  for (const auto& c : cases) {
    PackageBlock block;
    EXPECT_EQ(block.SetLoginPassword(1, c.password), c.accepted) << c.name;
    if (!c.accepted) {
      // A refused password must leave the flag at 0, so the block does not claim a login it has no
      // field for.
      EXPECT_EQ(block.PasswordFlag(), 0) << c.name;
      continue;
    }
    const std::string field(reinterpret_cast<const char*>(block.PasswordField()), 16);
    // A one-byte password shows up in 16 random-looking bytes by chance (about one run in
    // sixteen), so only passwords long enough to mean something are looked for.
    if (std::strlen(c.password) >= 4) {
      EXPECT_EQ(field.find(c.password), std::string::npos) << c.name;
    }
    EXPECT_TRUE(block.CheckLoginPassword(c.password)) << c.name;
  }
  // The same password twice gets different salts, so equal passwords do not show.
  PackageBlock a, b;
  a.SetLoginPassword(1, "same");
  b.SetLoginPassword(1, "same");
  EXPECT_NE(0, std::memcmp(a.PasswordField(), b.PasswordField(), 16));
  // Without a login every text passes.
  PackageBlock open;
  open.SetLoginPassword(0, nullptr);
  EXPECT_TRUE(open.CheckLoginPassword("anything"));
}

TEST_F(BatchPackage, EveryChangedByteBeforeTheTrailerIsRefused) {
  const auto good = Build(image_, archive_, "t");
  const size_t N = good.size();
  // The loop stops at the checksum, so each flipped byte lies in the image or the package, and the
  // image is protected as much as the package is.
  for (size_t i = 0; i < N - 38; ++i) {
    auto bad = good;
    bad[i] ^= 0x40;
    PackageBlock reader;
    EXPECT_EQ(reader.ParsePackageBlock(bad.data(), bad.size()), 0) << "byte " << i;
    // A refused package must leave nothing behind in the reader for a caller to pick up.
    EXPECT_TRUE(reader.Archive().empty());
    EXPECT_TRUE(reader.Title().empty());
  }
  // A changed check text byte is refused; the five zero bytes behind it are not checked.
  auto badText = good;
  // The check text lies behind the checksummed range, so only the comparison of the text itself
  // can catch this change.
  badText[N - 36 + 5] ^= 1;
  PackageBlock r1;
  EXPECT_EQ(r1.ParsePackageBlock(badText.data(), badText.size()), 0);
  auto padding = good;
  padding[N - 6] = 0x55;
  PackageBlock r2;
  EXPECT_EQ(r2.ParsePackageBlock(padding.data(), padding.size()), 1);
}

TEST_F(BatchPackage, TruncatedAtEveryLengthIsRefused) {
  const auto good = Build(image_, archive_, title_);
  // Each shorter length moves the place where the trailer is looked for; length 0 and lengths
  // below the 38 trailer bytes must be refused as well.
  for (size_t len = 0; len < good.size(); ++len) {
    PackageBlock reader;
    EXPECT_EQ(reader.ParsePackageBlock(good.data(), len), 0) << "length " << len;
  }
}

TEST_F(BatchPackage, BrokenFieldsWithAValidChecksumAreRefused) {
  const auto good = Build(image_, archive_, title_);
  const size_t L = image_.size(), n = archive_.size();
  struct Case {
    const char* name;
    // Plain function pointers accept only lambdas without captures, so L and n are passed as
    // arguments.
    void (*mutate)(std::vector<uint8_t>&, size_t L, size_t n);
  };
  const Case cases[] = {
      {"offset at the end", [](std::vector<uint8_t>& f, size_t, size_t) { kv::WriteBe32(f.data() + f.size() - 4, uint32_t(f.size())); }},
      {"offset into the trailer", [](std::vector<uint8_t>& f, size_t, size_t) { kv::WriteBe32(f.data() + f.size() - 4, uint32_t(f.size() - 38)); }},
      {"offset past the start tag", [](std::vector<uint8_t>& f, size_t L, size_t) { kv::WriteBe32(f.data() + f.size() - 4, uint32_t(L + 1)); }},
      {"archive length 0", [](std::vector<uint8_t>& f, size_t L, size_t) {
         // Storing the key itself gives zero after unscrambling, since a value XORed with itself
         // is 0.
         for (int i = 0; i < 4; ++i) f[L + 108 + i] = kv::kPackageKey; }},
      {"archive length past the end", [](std::vector<uint8_t>& f, size_t L, size_t) {
         // Only the high byte changes, so the length 20 becomes 0x7F000014, far beyond the file.
         f[L + 108] = 0x7F ^ kv::kPackageKey; }},
      {"title length 0", [](std::vector<uint8_t>& f, size_t L, size_t n) {
         f[L + 112 + n] = kv::kPackageKey; f[L + 113 + n] = kv::kPackageKey; }},
      {"title length past the end", [](std::vector<uint8_t>& f, size_t L, size_t n) {
         // The high byte turns title length 15 into 0xFF0F, or 65295, more than the file holds.
         f[L + 112 + n] = 0xFF ^ kv::kPackageKey; }},
      {"wrong end tag", [](std::vector<uint8_t>& f, size_t, size_t) { f[f.size() - 39] ^= 1; }},
  };
  for (const auto& c : cases) {
    auto bad = good;
    c.mutate(bad, L, n);
    // Without a fresh checksum the changes inside the package would be refused for the checksum
    // alone, and the field checks would go untested.
    Reseal(bad);
    PackageBlock reader;
    EXPECT_EQ(reader.ParsePackageBlock(bad.data(), bad.size()), 0) << c.name;
    EXPECT_TRUE(reader.Archive().empty()) << c.name;
  }
}

TEST_F(BatchPackage, PackageAppendedTwiceReadsTheOuterOne) {
  const auto first = Build(image_, archive_, title_);
  const auto outerArchive = Bytes("second archive");
  // The whole first file serves as the program image of the second, so its old trailer ends up in
  // the middle. The reader goes by the trailer at the very end, whose offset is the size of the
  // first file, 351.
  const auto twice = Build(first, outerArchive, "outer");
  PackageBlock reader;
  ASSERT_EQ(reader.ParsePackageBlock(twice.data(), twice.size()), 1);
  EXPECT_EQ(reader.Archive(), outerArchive);
  EXPECT_EQ(reader.PackageOffset(), first.size());
}

TEST_F(BatchPackage, WriteRefusesMissingPartsAndReplacesOldFiles) {
  const fs::path out = dir_ / "batch.bin";
  {
    PackageBlock noArchive;
    noArchive.SetTitle(reinterpret_cast<const uint8_t*>("t"), 1);
    noArchive.SetProgramImage(image_.data(), uint32_t(image_.size()));
    // The refusal must come before the output is opened, or an empty file would be left at the
    // path.
    EXPECT_FALSE(noArchive.Write(out.string()));
    EXPECT_FALSE(fs::exists(out));
    PackageBlock noImage;
    noImage.SetTitle(reinterpret_cast<const uint8_t*>("t"), 1);
    noImage.SetArchive(archive_.data(), uint32_t(archive_.size()));
    EXPECT_FALSE(noImage.SetProgramImage(nullptr, 0));
    EXPECT_FALSE(noImage.Write(out.string()));
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(noImage.SetPackageOffset(0));
  }
  { std::ofstream(out) << "old file that is longer than nothing"; }
  // Build writes to the same batch.bin. Appending to the 36 old bytes would give 387 instead of
  // 351, so the size shows that they were replaced.
  const auto file = Build(image_, archive_, title_);
  EXPECT_EQ(file.size(), image_.size() + archive_.size() + title_.size() + 209);
  // A folder that cannot be written is a failure, not a success.
  const fs::path locked = dir_ / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  PackageBlock block;
  block.SetTitle(reinterpret_cast<const uint8_t*>("t"), 1);
  block.SetArchive(archive_.data(), uint32_t(archive_.size()));
  block.SetProgramImage(image_.data(), uint32_t(image_.size()));
  // Root ignores folder permissions, so the write would succeed there and the check is skipped.
  if (::geteuid() != 0) {
    EXPECT_FALSE(block.Write((locked / "x.bin").string()));
  }
  EXPECT_FALSE(block.Write((dir_ / "missing" / "x.bin").string()));
}

TEST_F(BatchPackage, WithoutATitleTheBlockIsWrittenAndTheReaderRefusesIt) {
  const fs::path out = dir_ / "untitled.bin";
  PackageBlock block;
  block.SetArchive(archive_.data(), uint32_t(archive_.size()));
  ASSERT_TRUE(block.SetProgramImage(image_.data(), uint32_t(image_.size())));
  ASSERT_TRUE(block.Write(out.string()));
  const auto file = ReadBytes(out);
  const size_t L = image_.size(), n = archive_.size();
  ASSERT_EQ(file.size(), L + n + 209);
  std::vector<uint8_t> pkg(file.begin() + L, file.end() - 38);
  for (auto& b : pkg) b ^= kv::kPackageKey;
  // Writer and reader differ on purpose in this test: Write accepts a title length of 0 and still
  // places the end tag correctly, while the parser refuses it, as in the table of broken fields.
  EXPECT_EQ(kv::ReadBe16(&pkg[112 + n]), 0) << "title length";
  EXPECT_EQ(pkg[pkg.size() - 2], 'R');
  EXPECT_EQ(pkg[pkg.size() - 1], 'Q');
  PackageBlock reader;
  EXPECT_EQ(reader.ParsePackageBlock(file.data(), file.size()), 0);
}

TEST_F(BatchPackage, ResetValues) {
  PackageBlock block;
  for (int i = 0; i < 32; ++i) EXPECT_EQ(block.RandomBlock()[i], 0xFF);
  EXPECT_EQ(block.PasswordFlag(), 0);
  EXPECT_EQ(block.PackageOffset(), 0u);
  // An empty block already counts its fixed parts: 171 bytes of package and 38 of trailer.
  EXPECT_EQ(block.ComputeFileSize(), 209u);
  EXPECT_EQ(block.PackageLength(), 171u);
  PackageBlock reader;
  EXPECT_EQ(reader.MapPackageFile((dir_ / "does-not-exist").string()), 0);
  // The test program carries no package of its own.
  EXPECT_EQ(reader.LoadPackage(), 0);
}

}  // namespace
