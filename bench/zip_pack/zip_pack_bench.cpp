// Packing a folder: kv::ZipWriter beside `zip -q -r`, and with a password beside
// `zip -P <password> -q -r` (both traditional PKWARE encryption). A tree of about 21 MB is
// generated once: a few hundred files, most of them compressible text and XML of several
// sizes, the rest random bytes that deflate cannot shrink (pictures and fonts already
// compressed). The writer packs it as the compiler does (fixed entry dates, deflate at
// zip's default level 6). In one run the two sides alternate, one run at a time; each
// keeps its fastest run. Printed per case: ms of each side, the ratio, the archive sizes,
// and the writer's peak resident memory beyond the tree's size.
//
// Files live in /dev/shm when it exists, so the disk does not decide the result; the
// output archive is removed before every run (zip would otherwise update it).
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/zip_archive.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Folder() {
  static fs::path dir = [] {
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path d = base / ("kv_zip_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Text that deflates the way screen records and part lists do: repeated structure,
// varying numbers and names.
std::string TextFile(std::mt19937& random, size_t size, bool xml) {
  static const char* const kWords[] = {"Screen", "Lamp", "Button", "Register", "Alarm", "Graph",
                                       "D100", "M20", "caption", "value", "colour", "layer"};
  std::string s;
  s.reserve(size + 128);
  if (xml) s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<document>\r\n";
  while (s.size() < size) {
    const char* word = kWords[random() % 12];
    const unsigned n = unsigned(random() % 100000);
    if (xml)
      s += "  <unit class=\"" + std::string(word) + "\" left=\"" + std::to_string(n % 800) + "\" top=\"" +
           std::to_string(n % 480) + "\" id=\"" + std::to_string(n) + "\"/>\r\n";
    else
      s += std::string(word) + "=" + std::to_string(n) + "," + std::to_string(n * 7 % 1000) + "\r\n";
  }
  s.resize(size);
  return s;
}

std::string RandomFile(std::mt19937& random, size_t size) {
  std::string s(size, '\0');
  for (char& c : s) c = char(random() & 0xFF);
  return s;
}

// About 21 MB in 320 files over 8 folders: two thirds of the bytes text, one third random.
uint64_t GenerateTree(const fs::path& root) {
  std::mt19937 random(24);
  uint64_t total = 0;
  for (int i = 0; i < 320; ++i) {
    const fs::path folder = root / ("folder" + std::to_string(i % 8));
    fs::create_directories(folder);
    std::string bytes;
    if (i % 4 == 3) {
      bytes = RandomFile(random, 20000 + random() % 60000);  // 80 files, ~4 MB
      kv::WriteFileAtomically((folder / ("picture" + std::to_string(i) + ".bin")).string(), bytes);
    } else {
      const bool xml = i % 2 == 0;
      const size_t size = i % 40 == 0 ? 700000 + random() % 400000 : 4000 + random() % 80000;
      bytes = TextFile(random, size, xml);
      kv::WriteFileAtomically((folder / ("record" + std::to_string(i) + (xml ? ".xml" : ".txt"))).string(), bytes);
    }
    total += bytes.size();
  }
  return total;
}

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double PackWithWriter(const fs::path& tree, const fs::path& out, const std::string& password) {
  fs::remove(out);
  auto t0 = Clock::now();
  kv::ZipWriter zip;
  bool ok = zip.Create(out.string(), password) == kv::ZipError::Ok;
  zip.UseFixedEntryDate();
  ok = ok && zip.AddFolder("", tree.string()) == kv::ZipError::Ok && zip.Close() == kv::ZipError::Ok;
  const double s = Seconds(t0);
  if (!ok) {
    std::fprintf(stderr, "zip_pack_bench: ZipWriter failed on %s\n", tree.c_str());
    std::exit(1);
  }
  return s;
}

double PackWithZip(const fs::path& tree, const fs::path& out, const std::string& password) {
  fs::remove(out);
  std::vector<std::string> argv = {"zip"};
  if (!password.empty()) argv.insert(argv.end(), {"-P", password});
  argv.insert(argv.end(), {"-q", "-r", out.string(), "."});
  // zip stores the names relative to where it runs: the bench runs it inside the tree.
  const fs::path here = fs::current_path();
  fs::current_path(tree);
  auto t0 = Clock::now();
  const int rc = kv::test::RunProgram(argv);
  const double s = Seconds(t0);
  fs::current_path(here);
  if (rc != 0) {
    std::fprintf(stderr, "zip_pack_bench: zip exited with %d (is it installed?)\n", rc);
    std::exit(1);
  }
  return s;
}

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  // "--quick" runs each side once (a check that the bench still works).
  const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
  const int rounds = quick ? 1 : 9;
  const fs::path tree = Folder() / "tree";
  const double treeBytes = double(GenerateTree(tree));
  const long residentBefore = PeakResidentKb();
  std::printf("tree: %.1f MB in 320 files, %d rounds per side, fastest kept\n", treeBytes / 1e6, rounds);
  std::printf("%-12s %12s %12s %8s %14s %14s\n", "case", "ZipWriter ms", "zip ms", "ratio", "writer bytes",
              "zip bytes");
  const std::string kPassword = "bench-password";
  for (const std::string& password : {std::string(), kPassword}) {
    const fs::path ours = Folder() / "writer.zip";
    const fs::path theirs = Folder() / "zip.zip";
    double writer = 1e9, zip = 1e9;
    for (int round = 0; round < rounds; ++round) {
      writer = std::min(writer, PackWithWriter(tree, ours, password));
      zip = std::min(zip, PackWithZip(tree, theirs, password));
    }
    std::printf("%-12s %12.1f %12.1f %8.2f %14ju %14ju\n", password.empty() ? "plain" : "password", writer * 1e3,
                zip * 1e3, writer / zip, uintmax_t(fs::file_size(ours)), uintmax_t(fs::file_size(theirs)));
  }
  std::printf("writer peak resident memory: %.1f MB beyond the %.1f MB held before packing\n",
              double(PeakResidentKb() - residentBefore) / 1024.0, double(residentBefore) / 1024.0);
  std::error_code ec;
  fs::remove_all(Folder(), ec);
  return 0;
}
