// MD5 message digest (RFC 1321) over bytes in memory, with a raw 16-byte result.
// The download compares it with the panel's copy to skip unchanged files.
#pragma once
#include <cstdint>

struct MD5Context {
  uint32_t state[4];   // chaining words A, B, C, D
  uint32_t count[2];   // bits digested, modulo 2^64, low word first
  uint8_t buffer[64];  // input not yet transformed
};

class MD5 {
 public:
  // Digests `length` bytes and writes the 16 digest bytes to `out` (cleared first).
  void DigestBuffer(const uint8_t* data, uint32_t length, uint8_t out[16]);

  // The RFC's steps, for callers that digest a message in pieces.
  static void Init(MD5Context* context);
  static void Update(MD5Context* context, const uint8_t* data, uint32_t length);
  static void Final(uint8_t digest[16], MD5Context* context);

 private:
  static void Transform(MD5Context* context, const uint8_t block[64]);
  static void Encode(uint8_t* out, const uint32_t* words, uint32_t length);
  static void Decode(uint32_t* out, const uint8_t* bytes, uint32_t length);
};
