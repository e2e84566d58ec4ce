/*
 * Checks SHA-256, the HMAC and key derivation built on it, and the hex form of a digest, mostly
 * against published vectors. Results are compared as hex text, so a mismatch prints readably.
 */
#include "common/sha256.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "tests/support/test_files.h"

namespace {

using kv::test::Hex;

TEST(Sha256, KnownDigests) {
  struct Case { const char* name; std::string input; const char* digest; };
  // The 56-byte message needs a second block: with one padding byte and the eight-byte length it
  // comes to 65 bytes, one more than a block holds.
  const Case cases[] = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"a million a", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    auto d = kv::Sha256::Of(c.input.data(), c.input.size());
    EXPECT_EQ(Hex(d.data(), d.size()), c.digest) << c.name;
  }
}

TEST(Sha256, HmacAndPbkdf2Vectors) {
  // RFC 4231 test case 2.
  const std::string key = "Jefe", data = "what do ya want for nothing?";
  auto mac = kv::HmacSha256(key.data(), key.size(), data.data(), data.size());
  EXPECT_EQ(Hex(mac.data(), mac.size()), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // RFC 7914 section 11, PBKDF2-HMAC-SHA256 with one iteration, 64 bytes out.
  uint8_t out[64];
  // The 64 bytes asked for are two SHA-256 outputs long, so the derivation must produce a second
  // block with its own block number and join it to the first.
  kv::Pbkdf2HmacSha256("passwd", "salt", 4, 1, out, sizeof out);
  EXPECT_EQ(Hex(out, sizeof out),
            "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
            "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
}

}  // namespace

TEST(Sha256, HexDigestsBothWays) {
  const auto d = kv::Sha256::Of("abc", 3);
  const std::string hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(kv::Sha256::ToHex(d), hex);
  EXPECT_EQ(kv::Sha256::FromHex(hex), d);
  std::string upper = hex;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  // Parsing accepts upper-case digits although ToHex writes lower case.
  EXPECT_EQ(kv::Sha256::FromHex(upper), d);
  // The bad texts are empty, one digit short, one digit long, and of the right length but starting
  // with a character that is no hex digit. The leading space shows that blanks are not skipped.
  for (const std::string& bad : {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1), " " + hex.substr(1)})
    EXPECT_EQ(kv::Sha256::FromHex(bad), std::nullopt) << bad;
}
