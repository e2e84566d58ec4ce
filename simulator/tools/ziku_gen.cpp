// Builds the panel's 16 x 16 GBK font image from GNU Unifont.
//
// The image is a plain array of 32-byte glyphs, no header: glyph (lead - 0x81) * 190 +
// (trail - 0x40 for trail 0x40..0x7E, trail - 0x41 for 0x80..0xFE), 16 rows from the top,
// two bytes per row, bit 7 the leftmost pixel. Each GBK pair is converted to Unicode with
// iconv and takes Unifont's glyph of that code point; narrow (8-pixel) glyphs are centred,
// pairs without a character or without a glyph stay blank.
//
// usage: ziku_gen <unifont.hex> <output> [--trailer]
//   --trailer appends the 4-byte image trailer ("QV" and the CRC-16/MODBUS of the bytes
//   before it, low byte first) that the per-model image files carry.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/crc16.h"
#include "common/file_io.h"

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Code point -> 32 bytes of a 16 x 16 glyph.
static bool load_unifont(const char* path, std::unordered_map<uint32_t, std::vector<uint8_t>>* glyphs) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    uint32_t cp = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
    std::string bits = line.substr(colon + 1);
    while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.pop_back();
    std::vector<uint8_t> raw;
    for (size_t i = 0; i + 1 < bits.size(); i += 2) {
      int hi = hex_value(bits[i]), lo = hex_value(bits[i + 1]);
      if (hi < 0 || lo < 0) break;
      raw.push_back(uint8_t(hi << 4 | lo));
    }
    std::vector<uint8_t> glyph(32, 0);
    if (raw.size() == 32) {
      glyph = raw;
    } else if (raw.size() == 16) {
      for (int r = 0; r < 16; ++r) {
        uint16_t row = uint16_t(raw[r] << 4);  // centre the 8-pixel glyph in 16
        glyph[2 * r] = uint8_t(row >> 8);
        glyph[2 * r + 1] = uint8_t(row);
      }
    } else {
      continue;
    }
    (*glyphs)[cp] = glyph;
  }
  return true;
}

static uint32_t gbk_to_unicode(iconv_t cd, uint8_t lead, uint8_t trail) {
  char in[2] = {char(lead), char(trail)};
  uint32_t out[4] = {0, 0, 0, 0};
  char* ip = in;
  char* op = reinterpret_cast<char*>(out);
  size_t il = 2, ol = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &ip, &il, &op, &ol) == size_t(-1) || il != 0 || ol != sizeof out - 4) return 0;
  return out[0];
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: ziku_gen <unifont.hex> <output> [--trailer]\n");
    return 2;
  }
  bool trailer = argc > 3 && std::strcmp(argv[3], "--trailer") == 0;
  std::unordered_map<uint32_t, std::vector<uint8_t>> glyphs;
  if (!load_unifont(argv[1], &glyphs)) {
    std::fprintf(stderr, "ziku_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  iconv_t cd = iconv_open("UTF-32LE", "GBK");
  if (cd == iconv_t(-1)) {
    std::fprintf(stderr, "ziku_gen: iconv has no GBK\n");
    return 1;
  }
  const int leads = 0xFE - 0x81 + 1;
  std::vector<uint8_t> image(size_t(leads) * 190 * 32, 0);
  size_t filled = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      size_t glyph = size_t(lead - 0x81) * 190 + size_t(trail < 0x7F ? trail - 0x40 : trail - 0x41);
      uint32_t cp = gbk_to_unicode(cd, uint8_t(lead), uint8_t(trail));
      auto it = cp == 0 ? glyphs.end() : glyphs.find(cp);
      if (it == glyphs.end()) continue;
      std::memcpy(image.data() + glyph * 32, it->second.data(), 32);
      ++filled;
    }
  }
  iconv_close(cd);
  if (trailer) {
    uint16_t crc = kv::Crc16Modbus(image.data(), image.size());
    image.push_back('Q');
    image.push_back('V');
    uint8_t c[2];
    kv::PutCrcLowFirst(c, crc);
    image.push_back(c[0]);
    image.push_back(c[1]);
  }
  if (kv::FileStatus status = kv::WriteFileReplacing(argv[2], std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
      status != kv::FileStatus::kOk) {
    std::fprintf(stderr, "ziku_gen: cannot write %s: %s\n", argv[2], kv::FileStatusText(status));
    return 1;
  }
  std::printf("ziku_gen: %zu glyphs into %s\n", filled, argv[2]);
  return 0;
}
