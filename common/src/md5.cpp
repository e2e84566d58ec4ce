// MD5 message digest, organised as the reference structure of RFC 1321: Init, Update,
// Final over a context, with Transform doing one 64-byte block.
#include "common/md5.h"

#include <cstring>

namespace {

// Rotation counts of the four rounds.
constexpr uint32_t S11 = 7, S12 = 12, S13 = 17, S14 = 22;
constexpr uint32_t S21 = 5, S22 = 9, S23 = 14, S24 = 20;
constexpr uint32_t S31 = 4, S32 = 11, S33 = 16, S34 = 23;
constexpr uint32_t S41 = 6, S42 = 10, S43 = 15, S44 = 21;

// 0x80 followed by zeros: the padding that ends every message. Read only.
constexpr uint8_t kPadding[64] = {0x80};

// Bitwise choice: where a bit of x is 1 the result takes y's bit, elsewhere z's.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & z) | (y & ~z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }
// n must stay between 1 and 31, since shifting a 32-bit value by 32 is undefined; the counts above
// run from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// One step of round 1. Only a is changed, so Transform rotates the argument order to feed each
// result into the next step. The sums wrap modulo 2^32, which the algorithm relies on.
inline void FF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s, uint32_t ac) {
  a = RotateLeft(a + F(b, c, d) + x + ac, s) + b;
}
inline void GG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s, uint32_t ac) {
  a = RotateLeft(a + G(b, c, d) + x + ac, s) + b;
}
inline void HH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s, uint32_t ac) {
  a = RotateLeft(a + H(b, c, d) + x + ac, s) + b;
}
inline void II(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t x, uint32_t s, uint32_t ac) {
  a = RotateLeft(a + I(b, c, d) + x + ac, s) + b;
}

}  // namespace

void MD5::DigestBuffer(const uint8_t* data, uint32_t length, uint8_t out[16]) {
  std::memset(out, 0, 16);
  MD5Context context;
  Init(&context);
  Update(&context, data, length);
  Final(out, &context);
}

// Must run before the first Update, and again before a context is reused, because Final leaves it
// all zero rather than at these starting values.
void MD5::Init(MD5Context* context) {
  context->count[0] = context->count[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void MD5::Update(MD5Context* context, const uint8_t* data, uint32_t length) {
  // count holds the message length in bits, low word first, so shifting by 3 gives bytes and the
  // mask leaves those already waiting in buffer, 0 to 63.
  uint32_t index = (context->count[0] >> 3) & 0x3F;
  uint32_t low = context->count[0] + (length << 3);
  // An unsigned sum smaller than one of its terms has wrapped, so the carry goes to the high word.
  if (low < context->count[0]) context->count[1]++;
  context->count[0] = low;
  // The three bits that length << 3 pushed out. For 0x20000000 bytes low gains 0 and the high word
  // gains 1, together 2^32 bits.
  context->count[1] += length >> 29;

  uint32_t partLength = 64 - index;
  uint32_t i = 0;
  // With 60 bytes waiting and 10 arriving, 4 complete the buffer and are transformed, the loop
  // finds no full block, and the last 6 go to the start of buffer.
  if (length >= partLength) {
    std::memcpy(&context->buffer[index], data, partLength);
    Transform(context, context->buffer);
    for (i = partLength; i + 63 < length; i += 64) Transform(context, &data[i]);
    index = 0;
  }
  if (length > i) std::memcpy(&context->buffer[index], &data[i], length - i);
}

void MD5::Final(uint8_t digest[16], MD5Context* context) {
  uint8_t bits[8];
  // The length must be taken before the padding, because the Update calls below add to count.
  Encode(bits, context->count, 8);
  uint32_t index = (context->count[0] >> 3) & 0x3F;
  // Pads to 56 bytes modulo 64, leaving 8 for the length. With 3 bytes waiting it adds 53; with 60
  // there is no room, so 60 more run into the next block. The result is 1 to 64, so the 0x80 byte
  // is always added and kPadding is never overrun.
  uint32_t padLength = index < 56 ? 56 - index : 120 - index;
  Update(context, kPadding, padLength);
  Update(context, bits, 8);
  Encode(digest, context->state, 16);
  std::memset(context, 0, sizeof(*context));
}

void MD5::Transform(MD5Context* context, const uint8_t block[64]) {
  uint32_t a = context->state[0], b = context->state[1], c = context->state[2], d = context->state[3];
  uint32_t x[16];
  Decode(x, block, 64);

  // Round 1
  FF(a, b, c, d, x[0], S11, 0xd76aa478);
  FF(d, a, b, c, x[1], S12, 0xe8c7b756);
  FF(c, d, a, b, x[2], S13, 0x242070db);
  FF(b, c, d, a, x[3], S14, 0xc1bdceee);
  FF(a, b, c, d, x[4], S11, 0xf57c0faf);
  FF(d, a, b, c, x[5], S12, 0x4787c62a);
  FF(c, d, a, b, x[6], S13, 0xa8304613);
  FF(b, c, d, a, x[7], S14, 0xfd469501);
  FF(a, b, c, d, x[8], S11, 0x698098d8);
  FF(d, a, b, c, x[9], S12, 0x8b44f7af);
  FF(c, d, a, b, x[10], S13, 0xffff5bb1);
  FF(b, c, d, a, x[11], S14, 0x895cd7be);
  FF(a, b, c, d, x[12], S11, 0x6b901122);
  FF(d, a, b, c, x[13], S12, 0xfd987193);
  FF(c, d, a, b, x[14], S13, 0xa679438e);
  FF(b, c, d, a, x[15], S14, 0x49b40821);

  // Round 2
  GG(a, b, c, d, x[1], S21, 0xf61e2562);
  // Round 2 takes the words in steps of 5 modulo 16: 1, 6, 11, then 16, which is word 0.
  GG(d, a, b, c, x[6], S22, 0xc040b340);
  GG(c, d, a, b, x[11], S23, 0x265e5a51);
  GG(b, c, d, a, x[0], S24, 0xe9b6c7aa);
  GG(a, b, c, d, x[5], S21, 0xd62f105d);
  GG(d, a, b, c, x[10], S22, 0x02441453);
  GG(c, d, a, b, x[15], S23, 0xd8a1e681);
  GG(b, c, d, a, x[4], S24, 0xe7d3fbc8);
  GG(a, b, c, d, x[9], S21, 0x21e1cde6);
  GG(d, a, b, c, x[14], S22, 0xc33707d6);
  GG(c, d, a, b, x[3], S23, 0xf4d50d87);
  GG(b, c, d, a, x[8], S24, 0x455a14ed);
  GG(a, b, c, d, x[13], S21, 0xa9e3e905);
  GG(d, a, b, c, x[2], S22, 0xfcefa3f8);
  GG(c, d, a, b, x[7], S23, 0x676f02d9);
  GG(b, c, d, a, x[12], S24, 0x8d2a4c8a);

  // Round 3
  HH(a, b, c, d, x[5], S31, 0xfffa3942);
  // From word 5 in steps of 3: 5, 8, 11, 14, then 17 modulo 16, word 1.
  HH(d, a, b, c, x[8], S32, 0x8771f681);
  HH(c, d, a, b, x[11], S33, 0x6d9d6122);
  HH(b, c, d, a, x[14], S34, 0xfde5380c);
  HH(a, b, c, d, x[1], S31, 0xa4beea44);
  HH(d, a, b, c, x[4], S32, 0x4bdecfa9);
  HH(c, d, a, b, x[7], S33, 0xf6bb4b60);
  HH(b, c, d, a, x[10], S34, 0xbebfbc70);
  HH(a, b, c, d, x[13], S31, 0x289b7ec6);
  HH(d, a, b, c, x[0], S32, 0xeaa127fa);
  HH(c, d, a, b, x[3], S33, 0xd4ef3085);
  HH(b, c, d, a, x[6], S34, 0x04881d05);
  HH(a, b, c, d, x[9], S31, 0xd9d4d039);
  HH(d, a, b, c, x[12], S32, 0xe6db99e5);
  HH(c, d, a, b, x[15], S33, 0x1fa27cf8);
  HH(b, c, d, a, x[2], S34, 0xc4ac5665);

  // Round 4
  II(a, b, c, d, x[0], S41, 0xf4292244);
  // From word 0 in steps of 7: 0, 7, 14, then 21 modulo 16, word 5.
  II(d, a, b, c, x[7], S42, 0x432aff97);
  II(c, d, a, b, x[14], S43, 0xab9423a7);
  II(b, c, d, a, x[5], S44, 0xfc93a039);
  II(a, b, c, d, x[12], S41, 0x655b59c3);
  II(d, a, b, c, x[3], S42, 0x8f0ccc92);
  II(c, d, a, b, x[10], S43, 0xffeff47d);
  II(b, c, d, a, x[1], S44, 0x85845dd1);
  II(a, b, c, d, x[8], S41, 0x6fa87e4f);
  II(d, a, b, c, x[15], S42, 0xfe2ce6e0);
  II(c, d, a, b, x[6], S43, 0xa3014314);
  II(b, c, d, a, x[13], S44, 0x4e0811a1);
  II(a, b, c, d, x[4], S41, 0xf7537e82);
  II(d, a, b, c, x[11], S42, 0xbd3af235);
  II(c, d, a, b, x[2], S43, 0x2ad7d2bb);
  II(b, c, d, a, x[9], S44, 0xeb86d391);

  // Adding to the old state instead of replacing it chains the blocks, so the digest depends on
  // all of them and on their order.
  context->state[0] += a;
  context->state[1] += b;
  context->state[2] += c;
  context->state[3] += d;
  std::memset(x, 0, sizeof(x));  // the decoded words held message data
}

// Writes the low byte first whatever the machine's byte order: 0x67452301 becomes 01 23 45 67.
// length counts bytes and must be a multiple of 4.
void MD5::Encode(uint8_t* out, const uint32_t* words, uint32_t length) {
  for (uint32_t i = 0, j = 0; j < length; i++, j += 4) {
    out[j] = uint8_t(words[i]);
    out[j + 1] = uint8_t(words[i] >> 8);
    out[j + 2] = uint8_t(words[i] >> 16);
    out[j + 3] = uint8_t(words[i] >> 24);
  }
}

// The inverse of Encode, with length again in bytes.
void MD5::Decode(uint32_t* out, const uint8_t* bytes, uint32_t length) {
  for (uint32_t i = 0, j = 0; j < length; i++, j += 4)
    out[i] = uint32_t(bytes[j]) | uint32_t(bytes[j + 1]) << 8 | uint32_t(bytes[j + 2]) << 16 |
             uint32_t(bytes[j + 3]) << 24;
}
