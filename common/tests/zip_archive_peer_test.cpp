// Our archives against the outside tools: unzip and python3 zipfile read what we write,
// and we read what zip and python3 write.
#include "common/zip_archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace fs = std::filesystem;
using kv::test::Quote;
using kv::test::ReadFile;
using kv::test::RunCommand;
using kv::ZipError;

namespace {

// One entry as a test expects to find it: the name inside the archive and the uncompressed bytes.
// std::string keeps its length, so the data may hold zeros.
struct Entry { std::string name; std::string data; };

// The seed is constant, so every call returns the same entries. The tests rely on that when they
// call it again after WriteOurs to get the expected contents. The order counts too, because the
// listing and the Python output are compared with it.
std::vector<Entry> SampleEntries() {
  std::mt19937 rng(42);
  // 70000 bytes of noise do not shrink, and they are more than the 65535 bytes that one stored
  // deflate block can hold.
  std::string random(70000, '\0');
  for (auto& c : random) c = char(rng());
  return {{"systemPara.dat", std::string(1000, 'S')}, {"pics/1.bmp", random}, {"empty.dat", ""}};
}

// Packs SampleEntries into ours.zip and returns its path. The checks are EXPECT because the bare
// return inside ASSERT does not compile in a function that returns a value, so a failure is
// recorded and the caller goes on.
std::string WriteOurs(const kv::test::TempDir& dir, const std::string& password) {
  const std::string path = dir / "ours.zip";
  kv::ZipWriter writer;
  EXPECT_EQ(writer.Create(path, password), ZipError::Ok);
  for (const auto& e : SampleEntries()) EXPECT_EQ(writer.AddBuffer(e.name, e.data.data(), e.data.size()), ZipError::Ok);
  // The target file gets its archive at Close, so this must come before an outside tool is given
  // the path.
  EXPECT_EQ(writer.Close(), ZipError::Ok);
  return path;
}

TEST(ZipPeer, UnzipListsAndExtractsOurArchive) {
  // The empty password gives plain entries. The other one holds a space and a single quote, so it
  // must also pass through Quote and the shell as one argument.
  for (std::string password : {"", "pa ss'word"}) {
    SCOPED_TRACE("password \"" + password + "\"");
    kv::test::TempDir dir("kv_zip_peer");
    const std::string archive = WriteOurs(dir, password);
    int status = 0;
    // -Z1 prints bare names, one to a line in archive order, so the comparison also checks that
    // the order of the adds is kept.
    const std::string listing = RunCommand("unzip -Z1 " + Quote(archive), &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing, "systemPara.dat\npics/1.bmp\nempty.dat\n");
    RunCommand("unzip -q -P " + Quote(password) + " " + Quote(archive) + " -d " + Quote(dir / "out"), &status);
    EXPECT_EQ(status, 0);
    for (const auto& e : SampleEntries()) EXPECT_EQ(ReadFile(dir / ("out/" + e.name)), e.data) << e.name;
    if (!password.empty()) {
      // This runs for encrypted entries only, since unzip has no use for a password on plain ones.
      // The separate folder keeps the good files of the run before out of the way.
      RunCommand("unzip -q -o -P wrong " + Quote(archive) + " -d " + Quote(dir / "bad") + " 2>/dev/null", &status);
      EXPECT_NE(status, 0) << "unzip accepted a wrong password";
    }
  }
}

// Python's zipfile decrypts only the traditional ZIP encryption and raises an error on a wrong
// CRC, so this test also holds the writer to that method.
TEST(ZipPeer, PythonZipfileReadsOurArchive) {
  kv::test::TempDir dir("kv_zip_py");
  const std::string archive = WriteOurs(dir, "pw");
  // Prints name, encryption bit, length and MD5 for each entry, the same layout that expected is
  // built in below.
  const std::string script =
      "import sys, zipfile, hashlib\n"
      "z = zipfile.ZipFile(sys.argv[1])\n"
      "for i in z.infolist():\n"
      "    d = z.read(i.filename, pwd=b'pw')\n"
      "    print(i.filename, i.flag_bits & 1, len(d), hashlib.md5(d).hexdigest())\n";
  kv::test::WriteFile(dir / "read.py", script);
  int status = 0;
  const std::string out = RunCommand("python3 " + Quote(dir / "read.py") + " " + Quote(archive), &status);
  EXPECT_EQ(status, 0);
  std::string expected;
  for (const auto& e : SampleEntries()) {
    // The 1 is the encryption bit, expected of the empty entry as well: its line begins "empty.dat
    // 1 0 ".
    expected += e.name + " 1 " + std::to_string(e.data.size()) + " ";
    // md5 of the data through the outside tool, to keep this test independent of our MD5
    kv::test::WriteFile(dir / "tmp", e.data);
    const std::string sum = RunCommand("md5sum " + Quote(dir / "tmp"));
    // md5sum prints the 32 hex digits first and the file name after them, so only the digits are
    // taken.
    expected += sum.substr(0, 32) + "\n";
  }
  EXPECT_EQ(out, expected);
}

// Entries packed with a password, from nothing to many of libzip's 8 KB copies and zlib's
// blocks, and noise that deflate cannot shrink: unzip and our own reader take the password
// and give back every byte; a wrong password, or none, is refused.
TEST(ZipPeer, EncryptedEntriesOfEverySize) {
  std::mt19937 rng(7);
  std::string text;
  while (text.size() < 1500000) text += "Lamp" + std::to_string(rng() % 100000) + "=on\r\n";
  std::string noise(200000, '\0');
  for (auto& c : noise) c = char(rng());
  // Uncompressed sizes of 0, 1 and 5 bytes, then about 1.5 MB that deflates well and 200000 bytes
  // that do not.
  const std::vector<Entry> entries = {
      {"empty.dat", ""},
      {"one.dat", "\xff"},
      {"small.txt", "hello"},
      {"screens/records.txt", text},
      {"pics/noise.bin", noise},
  };
  const std::string password = "pa ss'word";
  kv::test::TempDir dir("kv_zip_crypt");
  const std::string archive = dir / "sealed.zip";
  kv::ZipWriter writer;
  ASSERT_EQ(writer.Create(archive, password), ZipError::Ok);
  for (const auto& e : entries) ASSERT_EQ(writer.AddBuffer(e.name, e.data.data(), e.data.size()), ZipError::Ok);
  ASSERT_EQ(writer.Close(), ZipError::Ok);

  int status = 0;
  // -t decrypts, inflates and checks the CRC of each entry without writing files; the next command
  // extracts them for the comparison of contents.
  RunCommand("unzip -t -qq -P " + Quote(password) + " " + Quote(archive), &status);
  EXPECT_EQ(status, 0) << "unzip -t found a fault";
  RunCommand("unzip -q -P " + Quote(password) + " " + Quote(archive) + " -d " + Quote(dir / "out"), &status);
  EXPECT_EQ(status, 0);
  for (const auto& e : entries) EXPECT_EQ(ReadFile(dir / ("out/" + e.name)), e.data) << "unzip: " << e.name;
  RunCommand("unzip -t -qq -P wrong " + Quote(archive) + " >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0) << "unzip accepted a wrong password";

  kv::ZipReader reader;
  ASSERT_EQ(reader.OpenFile(archive, password), ZipError::Ok);
  ASSERT_EQ(reader.Entries().size(), entries.size());
  // The reader lists entries in the order they were added, so one index serves both lists.
  for (size_t i = 0; i < entries.size(); ++i) {
    const auto& info = reader.Entries()[i];
    SCOPED_TRACE(info.name);
    EXPECT_EQ(info.name, entries[i].name);
    EXPECT_TRUE(info.encrypted);
    EXPECT_EQ(info.size, entries[i].data.size());
    std::vector<uint8_t> out;
    ASSERT_EQ(reader.Extract(i, out), ZipError::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), entries[i].data);
  }
  for (const std::string other : {"wrong", ""}) {
    kv::ZipReader refused;
    // Opening succeeds with any password, because the directory with names and sizes is not
    // encrypted. The password is first put to use in Extract.
    ASSERT_EQ(refused.OpenFile(archive, other), ZipError::Ok);
    for (size_t i = 0; i < entries.size(); ++i) {
      std::vector<uint8_t> out;
      EXPECT_EQ(refused.Extract(i, out), ZipError::WrongPassword) << "password \"" << other << "\" " << entries[i].name;
    }
  }
}

// With KeepFileModes a program stays executable through unzip and a plain file keeps its
// mode; without it nothing unpacked is executable.
TEST(ZipPeer, KeptFileModesReachUnzip) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "modes kept" : "modes not kept");
    kv::test::TempDir dir("kv_zip_mode");
    kv::test::WriteFile(dir / "in/tool/run", "#!/bin/sh\n");
    kv::test::WriteFile(dir / "in/tool/readme.txt", "text");
    // Set explicitly, so that the umask of the test run has no say in the modes that are packed.
    fs::permissions(dir / "in/tool/run", fs::perms(0755));
    fs::permissions(dir / "in/tool/readme.txt", fs::perms(0640));
    kv::ZipWriter writer;
    ASSERT_EQ(writer.Create(dir / "modes.zip"), ZipError::Ok);
    if (keep) writer.KeepFileModes();
    // The empty prefix puts the contents of "in" at the root of the archive: the entry is
    // "tool/run", which unzip writes to out/tool/run.
    ASSERT_EQ(writer.AddFolder("", (dir.path() / "in").string()), ZipError::Ok);
    ASSERT_EQ(writer.Close(), ZipError::Ok);
    int status = 0;
    // A umask of 022 takes nothing away from 0755 or 0640, so the expected modes do not depend on
    // the caller's umask.
    RunCommand("umask 022; unzip -q " + Quote(dir / "modes.zip") + " -d " + Quote(dir / "out"), &status);
    ASSERT_EQ(status, 0);
    const auto mode = [&](const char* name) { return int(fs::status(dir / name).permissions()) & 0777; };
    if (keep) {
      EXPECT_EQ(mode("out/tool/run"), 0755);
      EXPECT_EQ(mode("out/tool/readme.txt"), 0640);
    } else {
      // Without kept modes only the execute bits are checked; the read and write bits are left
      // open.
      EXPECT_EQ(mode("out/tool/run") & 0111, 0);
    }
  }
}

// Dated 1980-01-01 00:00 whatever zone the writer runs in, and unzip and python3 take the
// password of entries so dated; non-ASCII names carry the UTF-8 flag.
TEST(ZipPeer, FixedEntryDatesInEveryTimeZone) {
  // Copied into a string at once, because a later setenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
  // Zones whose clocks differ from UTC. Midnight UTC on 1980-01-01 was still 1979 in Anchorage,
  // earlier than a ZIP date can state, so a date converted between zones would show.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Anchorage"}) {
    for (const std::string password : {"", "pw"}) {
      SCOPED_TRACE(std::string(zone) + " password \"" + password + "\"");
      kv::test::TempDir dir("kv_zip_date");
      setenv("TZ", zone, 1);
      // Makes the C library take up the changed TZ before the writer deals with any date.
      tzset();
      kv::ZipWriter writer;
      ASSERT_EQ(writer.Create(dir / "dated.zip", password), ZipError::Ok);
      writer.UseFixedEntryDate();
      const std::string data(3000, 'd');
      ASSERT_EQ(writer.AddBuffer("compile/a.dat", data.data(), data.size()), ZipError::Ok);
      // The name is two non-ASCII characters in UTF-8. Only 10 of the 3000 bytes are added, so the
      // two entries print different lengths.
      ASSERT_EQ(writer.AddBuffer("\u5de5\u7a0b.qvhmi", data.data(), 10), ZipError::Ok);
      ASSERT_EQ(writer.Close(), ZipError::Ok);
      setenv("TZ", "Asia/Tokyo", 1);  // the readers run in yet another zone
      tzset();
      const std::string script =
          "import sys, zipfile\n"
          "z = zipfile.ZipFile(sys.argv[1])\n"
          "for i in z.infolist():\n"
          "    d = z.read(i.filename, pwd=sys.argv[2].encode())\n"
          "    print(i.date_time, i.flag_bits & 0x800, len(d))\n";
      kv::test::WriteFile(dir / "read.py", script);
      int status = 0;
      const std::string out =
          RunCommand("python3 " + Quote(dir / "read.py") + " " + Quote(dir / "dated.zip") + " " + Quote(password), &status);
      EXPECT_EQ(status, 0);
      // The middle number is flag bit 0x800, which marks a UTF-8 name: 0 for the ASCII name, 2048
      // for the other.
      EXPECT_EQ(out, "(1980, 1, 1, 0, 0, 0) 0 3000\n(1980, 1, 1, 0, 0, 0) 2048 10\n");
      // In the traditional encryption the byte that checks the password can be taken from the
      // entry's time, so a date that did not match it would make unzip refuse the right password.
      RunCommand("unzip -q -P " + Quote(password) + " " + Quote(dir / "dated.zip") + " -d " + Quote(dir / "out"), &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(ReadFile(dir / "out/compile/a.dat"), data);
    }
  }
  // The tests share one process, so the zone is put back for those that run later.
  if (saved.empty()) unsetenv("TZ");
  else setenv("TZ", saved.c_str(), 1);
  tzset();
}

TEST(ZipPeer, WeReadAnArchiveOfZipWithPassword) {
  kv::test::TempDir dir("kv_zip_zip");
  kv::test::WriteFile(dir / "src/a.txt", "alpha\n");
  kv::test::WriteFile(dir / "src/sub/b.bin", std::string(50000, 'b'));
  int status = 0;
  // Run from inside src so that the names are relative to it; the archive goes beside src, where
  // it cannot be packed into itself.
  RunCommand("cd " + Quote(dir / "src") + " && zip -q -r -P topsecret ../z.zip a.txt sub", &status);
  ASSERT_EQ(status, 0);
  kv::ZipReader reader;
  ASSERT_EQ(reader.OpenFile(dir / "z.zip", "topsecret"), ZipError::Ok);
  std::vector<uint8_t> out;
  ASSERT_EQ(reader.Extract("a.txt", out), ZipError::Ok);
  EXPECT_EQ(std::string(out.begin(), out.end()), "alpha\n");
  ASSERT_EQ(reader.Extract("sub/b.bin", out), ZipError::Ok);
  // The vector still held "alpha\n" from the call before; exactly 50000 bytes shows that Extract
  // replaces the contents and does not append.
  EXPECT_EQ(out.size(), 50000u);
  EXPECT_TRUE(reader.Entries()[reader.Find("sub/b.bin")].encrypted);
  ASSERT_EQ(reader.ExtractAll(dir / "back"), ZipError::Ok);
  EXPECT_EQ(ReadFile(dir / "back/sub/b.bin"), std::string(50000, 'b'));

  kv::ZipReader wrong;
  ASSERT_EQ(wrong.OpenFile(dir / "z.zip", "nope"), ZipError::Ok);
  EXPECT_EQ(wrong.Extract("a.txt", out), ZipError::WrongPassword);
}

// Python writes what our writer refuses: duplicate names and names that climb out.
TEST(ZipPeer, DuplicateAndClimbingNamesFromPython) {
  kv::test::TempDir dir("kv_zip_dup");
  // The first archive holds one name twice, the second a harmless entry ahead of a climbing one.
  // The filter silences the warning zipfile gives for the repeated name.
  const std::string script =
      "import sys, zipfile, warnings\n"
      "warnings.simplefilter('ignore')\n"
      "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    z.writestr('same.txt', 'first')\n"
      "    z.writestr('same.txt', 'second')\n"
      "with zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
      "    z.writestr('ok.txt', 'ok')\n"
      "    z.writestr('../../climb.txt', 'bad')\n";
  kv::test::WriteFile(dir / "make.py", script);
  int status = 0;
  RunCommand("python3 " + Quote(dir / "make.py") + " " + Quote(dir / "dup.zip") + " " + Quote(dir / "climb.zip"), &status);
  ASSERT_EQ(status, 0);

  kv::ZipReader dup;
  // Duplicates are refused on opening, whereas an unsafe name is refused only when ExtractAll
  // would turn it into a path.
  EXPECT_EQ(dup.OpenFile(dir / "dup.zip"), ZipError::DuplicateName);
  EXPECT_FALSE(dup.IsOpen());
  kv::ZipReader climb;
  ASSERT_EQ(climb.OpenFile(dir / "climb.zip"), ZipError::Ok);
  // From deep/er/out the name "../../climb.txt" leads to deep/climb.txt, still inside the
  // temporary folder, where the last check looks for it. The absent ok.txt shows that all names
  // are checked before the first write.
  EXPECT_EQ(climb.ExtractAll(dir / "deep/er/out"), ZipError::UnsafeName);
  EXPECT_FALSE(fs::exists(dir / "deep/er/out/ok.txt"));
  EXPECT_FALSE(fs::exists(dir / "deep/climb.txt"));
}

}  // namespace
