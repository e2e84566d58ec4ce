// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2-HMAC-SHA-256 (RFC 8018).
// Used where a password must be kept as a salted hash instead of its text, and to check a
// downloaded file against the digest its source announced.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kv {

class Sha256 {
 public:
  static constexpr size_t kDigestSize = 32;
  using Digest = std::array<uint8_t, kDigestSize>;

  Sha256();
  void Update(const void* data, size_t length);
  Digest Final();  // the object must not be updated afterwards

  static Digest Of(const void* data, size_t length);
  // The digest as 64 lower-case hex digits, and back (either case; none for any other text).
  static std::string ToHex(const Digest& digest);
  static std::optional<Digest> FromHex(std::string_view hex);

 private:
  void Transform(const uint8_t block[64]);
  uint32_t state_[8];
  uint64_t bitCount_ = 0;
  uint8_t buffer_[64];
  size_t buffered_ = 0;
};

Sha256::Digest HmacSha256(const void* key, size_t keyLength, const void* data, size_t length);

// Derives `outLength` bytes from a password and salt with `iterations` rounds.
void Pbkdf2HmacSha256(std::string_view password, const void* salt, size_t saltLength,
                      uint32_t iterations, uint8_t* out, size_t outLength);

}  // namespace kv
