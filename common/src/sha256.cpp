// SHA-256, HMAC-SHA-256 and PBKDF2 over it, after FIPS 180-4, RFC 2104 and RFC 8018.
#include "common/sha256.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/byte_order.h"

namespace kv {
namespace {

constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

void Sha256::Transform(const uint8_t block[64]) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) w[i] = ReadBe32(block + 4 * i);
  // Each later word mixes four earlier ones, so the array must be filled in rising order.
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    // The order matters: each variable takes its neighbour's old value, so h is moved first, and e
    // is computed from d before d is overwritten.
    h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
  }
  state_[0] += a; state_[1] += b; state_[2] += c; state_[3] += d;
  state_[4] += e; state_[5] += f; state_[6] += g; state_[7] += h;
}

// Everything passes through buffer_, which is transformed and emptied as soon as it is full, so
// fewer than 64 bytes wait between calls and take is at least 1. A zero length never touches data.
void Sha256::Update(const void* data, size_t length) {
  const auto* p = static_cast<const uint8_t*>(data);
  bitCount_ += uint64_t(length) * 8;
  while (length > 0) {
    size_t take = std::min(length, sizeof buffer_ - buffered_);
    std::memcpy(buffer_ + buffered_, p, take);
    buffered_ += take;
    p += take;
    length -= take;
    if (buffered_ == sizeof buffer_) {
      Transform(buffer_);
      buffered_ = 0;
    }
  }
}

// Ends the object's use: the state is not reset, so a further Update or Final would continue from
// the padded message.
Sha256::Digest Sha256::Final() {
  // Saved first, because the padding goes through Update, which raises bitCount_ as well.
  uint64_t bits = bitCount_;
  uint8_t pad = 0x80;
  Update(&pad, 1);
  uint8_t zero = 0;
  while (buffered_ != 56) Update(&zero, 1);
  // For "abc" the 0x80 byte makes 4 bytes waiting, 52 zeros reach 56, and these 8 complete the
  // block. When more than 56 are waiting after the 0x80 byte, the zeros first fill that block and
  // then 56 bytes of the next.
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (56 - 8 * i));
  Update(length, 8);
  Digest out;
  for (int i = 0; i < 8; ++i) WriteBe32(out.data() + 4 * i, state_[i]);
  return out;
}

Sha256::Digest Sha256::Of(const void* data, size_t length) {
  Sha256 h;
  h.Update(data, length);
  return h.Final();
}

std::string Sha256::ToHex(const Digest& digest) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::optional<Sha256::Digest> Sha256::FromHex(std::string_view hex) {
  if (hex.size() != 2 * kDigestSize) return std::nullopt;
  Digest digest{};
  for (size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return std::nullopt;
    // The second digit of a pair shifts the first one up: "a3" gives 0x0a, then 0xa3.
    digest[i / 2] = uint8_t(digest[i / 2] << 4 | v);
  }
  return digest;
}

Sha256::Digest HmacSha256(const void* key, size_t keyLength, const void* data, size_t length) {
  uint8_t block[64] = {};
  // A key over 64 bytes is replaced by its 32-byte digest, and the rest of block stays zero, as
  // does the tail after a shorter key. A key of exactly 64 bytes is used as it is.
  if (keyLength > sizeof block) {
    Sha256::Digest k = Sha256::Of(key, keyLength);
    std::memcpy(block, k.data(), k.size());
  } else if (keyLength > 0) {
    std::memcpy(block, key, keyLength);
  }
  uint8_t inner[64], outer[64];
  for (int i = 0; i < 64; ++i) {
    inner[i] = block[i] ^ 0x36;
    outer[i] = block[i] ^ 0x5c;
  }
  Sha256 h1;
  h1.Update(inner, sizeof inner);
  h1.Update(data, length);
  Sha256::Digest innerDigest = h1.Final();
  Sha256 h2;
  h2.Update(outer, sizeof outer);
  h2.Update(innerDigest.data(), innerDigest.size());
  return h2.Final();
}

void Pbkdf2HmacSha256(std::string_view password, const void* salt, size_t saltLength,
                      uint32_t iterations, uint8_t* out, size_t outLength) {
  std::vector<uint8_t> saltBlock(static_cast<const uint8_t*>(salt), static_cast<const uint8_t*>(salt) + saltLength);
  saltBlock.resize(saltLength + 4);
  // Each pass yields up to 32 bytes from the salt followed by the pass number, counted from 1. For
  // 40 bytes the first pass gives 32 and the second 8; an outLength of 0 writes nothing.
  for (uint32_t blockIndex = 1; outLength > 0; ++blockIndex) {
    WriteBe32(saltBlock.data() + saltLength, blockIndex);
    Sha256::Digest u = HmacSha256(password.data(), password.size(), saltBlock.data(), saltBlock.size());
    Sha256::Digest t = u;
    // Starts at 1 because the HMAC over the salt block was the first iteration, so an iterations
    // value of 0 gives the same result as 1.
    for (uint32_t i = 1; i < iterations; ++i) {
      u = HmacSha256(password.data(), password.size(), u.data(), u.size());
      for (size_t j = 0; j < t.size(); ++j) t[j] ^= u[j];
    }
    size_t take = std::min(outLength, t.size());
    std::memcpy(out, t.data(), take);
    out += take;
    outLength -= take;
  }
}

}  // namespace kv
