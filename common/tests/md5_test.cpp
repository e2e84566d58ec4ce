#include "common/md5.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using kv::test::Hex;

std::string DigestOf(const std::string& s) {
  uint8_t out[16];
  MD5().DigestBuffer(reinterpret_cast<const uint8_t*>(s.data()), uint32_t(s.size()), out);
  return Hex(out, 16);
}

TEST(Md5, Rfc1321TestSuite) {
  struct Case { const char* input; const char* digest; };
  const Case cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestOf(c.input), c.digest) << '"' << c.input << '"';
}

TEST(Md5, EmptyInputWithNullPointerAndOutputIsOverwritten) {
  uint8_t out[16];
  std::fill(std::begin(out), std::end(out), 0xAA);
  MD5().DigestBuffer(nullptr, 0, out);
  EXPECT_EQ(Hex(out, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

// Lengths around the padding limits: under 56 bytes left in the last block the length
// fits in it, from 56 to 63 one more block is needed.
TEST(Md5, PaddingBoundaries) {
  struct Case { size_t length; const char* digest; };
  const Case cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {57, "652b906d60af96844ebd21b674f35e93"},  {63, "b06521f39153d618550606be297466d5"},
      {64, "014842d480b571495a4a0363793f7367"},  {65, "c743a45e0d2e6a95cb859adae0248435"},
      {119, "8a7bd0732ed6a28ce75f6dabc90e1613"}, {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
      {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestOf(std::string(c.length, 'a')), c.digest) << c.length;
}

// Digesting in pieces, with cuts on and around every block and padding boundary, gives the
// digest of one call over the whole message.
TEST(Md5, SplitUpdatesMatchOneCall) {
  std::mt19937 rng(1321);
  std::vector<uint8_t> message(300);
  for (auto& b : message) b = uint8_t(rng());
  const size_t lengths[] = {55, 56, 63, 64, 119, 120, 300};
  const size_t cuts[] = {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128};
  for (size_t length : lengths) {
    uint8_t whole[16];
    MD5().DigestBuffer(message.data(), uint32_t(length), whole);
    for (size_t cut : cuts) {
      if (cut > length) continue;
      for (size_t second : cuts) {
        if (cut + second > length) continue;
        MD5Context context;
        MD5::Init(&context);
        MD5::Update(&context, message.data(), uint32_t(cut));
        MD5::Update(&context, message.data() + cut, uint32_t(second));
        MD5::Update(&context, message.data() + cut + second, uint32_t(length - cut - second));
        uint8_t pieces[16];
        MD5::Final(pieces, &context);
        EXPECT_EQ(Hex(pieces, 16), Hex(whole, 16)) << length << " cut " << cut << "+" << second;
      }
    }
  }
}

TEST(Md5, FinalClearsTheContext) {
  MD5Context context;
  MD5::Init(&context);
  MD5::Update(&context, reinterpret_cast<const uint8_t*>("secret"), 6);
  uint8_t out[16];
  MD5::Final(out, &context);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&context);
  EXPECT_EQ(std::count(bytes, bytes + sizeof context, 0), long(sizeof context));
}

// The bit count is two words; the low one wraps after 2^29 bytes. Start a context just
// below the wrap (at a block boundary) rather than digesting half a gigabyte.
TEST(Md5, BitCountCarriesIntoTheHighWord) {
  MD5Context context;
  MD5::Init(&context);
  context.count[0] = 0xFFFFFE00;  // 2^29 - 64 bytes digested
  const uint8_t block[64] = {};
  MD5::Update(&context, block, 64);
  EXPECT_EQ(context.count[0], 0u);
  EXPECT_EQ(context.count[1], 1u);
  MD5::Update(&context, block, 8);
  EXPECT_EQ(context.count[0], 64u);
  EXPECT_EQ(context.count[1], 1u);
}

TEST(Md5, MillionAs) {
  EXPECT_EQ(DigestOf(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
