// Our digest against the system's md5sum on random files of random lengths.
#include "common/md5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

TEST(Md5Peer, MatchesMd5sumOnRandomFiles) {
  kv::test::TempDir dir("kv_md5");
  // The fixed seed gives the same lengths and bytes on each run, so a mismatch can be reproduced.
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<size_t> lengthOf(0, 200000);
  for (int round = 0; round < 12; ++round) {
    // Round 0 forces the empty message, which a random length up to 200000 would hardly ever
    // produce.
    std::vector<uint8_t> data(round == 0 ? 0 : lengthOf(rng));
    for (auto& b : data) b = uint8_t(rng());
    const std::string file = dir / ("f" + std::to_string(round));
    kv::test::WriteFile(file, data.data(), data.size());
    uint8_t digest[16];
    MD5().DigestBuffer(data.data(), uint32_t(data.size()), digest);
    // md5sum prints the digest, a space and then the file name, so the text before the first space
    // is the digest to compare.
    const std::string line = kv::test::RunCommand("md5sum " + kv::test::Quote(file));
    EXPECT_EQ(kv::test::Hex(digest, 16), line.substr(0, line.find(' '))) << data.size() << " bytes";
  }
}

}  // namespace
