// The macros' built-in functions, compiled for the host: tables of cases for the checksums,
// the conversions between numbers and text, the bits, bytes and words, and the panel
// services reached through the macro pointer slots.
#include "MacroLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// Set by the start-up module on the panel; the tests set it themselves.
extern "C" const unsigned char* MacroSlots;

namespace {

struct BytesCase {
  const char* name;
  std::vector<unsigned char> bytes;
  unsigned addSum;
  unsigned xorSum;
  unsigned crc;
};

TEST(MacroLib, ChecksumsOfByteRuns) {
  std::vector<unsigned char> many(300, 0xFF);
  const BytesCase cases[] = {
      {"empty", {}, 0, 0, 0xFFFF},
      {"help example", {1, 2, 3}, 6, 0, 0x6161},
      {"xor example", {1, 2, 4}, 7, 7, 0xA320},
      // A Modbus request (station 1, read 1 holding register from 0) and its known CRC.
      {"modbus read request", {0x01, 0x03, 0x00, 0x00, 0x00, 0x01}, 5, 3, 0x0A84},
      {"modbus write request", {0x11, 0x06, 0x00, 0x01, 0x00, 0x03}, 0x1B, 0x15, 0x9B9A},
      {"high bytes sum unsigned", {0x80, 0xFF}, 0x17F, 0x7F, 0x3020},
      {"sum wraps at 16 bits", many, (300 * 0xFF) & 0xFFFF, 0, 0xDB30},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = int(c.bytes.size());
    EXPECT_EQ(ADDSUM(c.bytes.data(), n), c.addSum);
    EXPECT_EQ(XORSUM(c.bytes.data(), n), c.xorSum);
    EXPECT_EQ(CRC(c.bytes.data(), n), c.crc);
  }
  // A frame followed by its CRC, low byte first, checks to 0.
  unsigned char frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
  const unsigned short crc = CRC(frame, 6);
  frame[6] = LOBYTE(crc);
  frame[7] = HIBYTE(crc);
  EXPECT_EQ(frame[6], 0x84);
  EXPECT_EQ(frame[7], 0x0A);
  EXPECT_EQ(CRC(frame, 8), 0);
  EXPECT_EQ(ADDSUM(frame, -1), 0) << "a negative length reads nothing";
}

TEST(MacroLib, BcdAndBack) {
  struct Case {
    unsigned bin;
    unsigned bcd;
  };
  const Case cases[] = {{0, 0}, {9, 0x9}, {10, 0x10}, {123, 0x123}, {9999, 0x9999}, {65535, 0x65535},
                        {12345678, 0x12345678}, {99999999, 0x99999999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bin);
    EXPECT_EQ(BIN2BCD(c.bin), c.bcd);
    EXPECT_EQ(BCD2BIN(c.bcd), c.bin);
  }
  EXPECT_EQ(BIN2BCD(100000000u), 0u) << "the last eight digits";
  EXPECT_EQ(BIN2BCD(4294967295u), 0x94967295u);
  EXPECT_EQ(BCD2BIN(0x1A), 20u) << "a nibble above 9 counts with its value";
}

TEST(MacroLib, BitsBytesAndWords) {
  struct BitCase {
    unsigned source;
    int pos;
    int get;
    unsigned set;
    unsigned cleared;
    unsigned inverted;
  };
  const BitCase bits[] = {
      {5, 0, 1, 5, 4, 4},           {5, 1, 0, 7, 5, 7},
      {4, 2, 1, 4, 0, 0},           {0, 31, 0, 0x80000000u, 0, 0x80000000u},
      {0xFFFFFFFFu, 31, 1, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x7FFFFFFFu},
      {5, 32, 0, 5, 5, 5},          {5, -1, 0, 5, 5, 5},
  };
  for (const BitCase& c : bits) {
    SCOPED_TRACE(std::to_string(c.source) + " bit " + std::to_string(c.pos));
    EXPECT_EQ(GETBIT(c.source, c.pos), c.get);
    EXPECT_EQ(SETBIT(c.source, c.pos, 1), c.set);
    EXPECT_EQ(SETBIT(c.source, c.pos, 0), c.cleared);
    EXPECT_EQ((INVBIT)(c.source, c.pos), c.inverted);
  }
  // INVBIT as the function list writes it: on the variable itself, also a 16-bit one.
  short word = 5;
  INVBIT(word, 0);
  EXPECT_EQ(word, 4);
  INVBIT(word, 15);
  EXPECT_EQ(word, short(0x8004));

  EXPECT_EQ(HIBYTE(0x12345678u), 0x56);
  EXPECT_EQ(LOBYTE(0x12345678u), 0x78);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(SWAPB(0x1234u), 0x3412);
  EXPECT_EQ(SWAPB(0xABCD1234u), 0x3412) << "the low word's bytes";
  EXPECT_EQ(SWAPW(0x12345678u), 0x56781234u);
  EXPECT_EQ(SWAPW(SWAPW(0xDEADBEEFu)), 0xDEADBEEFu);
}

TEST(MacroLib, TextToNumbers) {
  struct Case {
    const char* name;
    std::string text;
    int length;  // -1: the text's own length
    int dec;
    unsigned hex;
    float flt;
  };
  const Case cases[] = {
      {"digits", "123", -1, 123, 0x123, 123.0f},
      {"help example", "1A", -1, 1, 0x1A, 1.0f},
      {"negative", "-42", -1, -42, 0, -42.0f},
      {"plus sign", "+7", -1, 7, 0, 7.0f},
      {"leading blanks", "  12x", -1, 12, 0x12, 12.0f},
      {"length cuts the text", "12345", 3, 123, 0x123, 123.0f},
      {"stops at a zero byte", std::string("12\0" "34", 5), -1, 12, 0x12, 12.0f},
      {"nothing", "", -1, 0, 0, 0.0f},
      {"no digit", "abc", -1, 0, 0xABC, 0.0f},
      {"zero length", "99", 0, 0, 0, 0.0f},
      {"hex prefix", "0x1f", -1, 0, 0x1F, 0.0f},
      {"hex keeps the last eight digits", "123456789", -1, 123456789, 0x23456789, 123456789.0f},
      {"int max", "2147483647", -1, 2147483647, 0x47483647, 2147483647.0f},
      {"above int max", "2147483648", -1, 2147483647, 0x47483648, 2147483648.0f},
      {"int min", "-2147483648", -1, std::numeric_limits<int>::min(), 0, -2147483648.0f},
      {"far below int min", "-99999999999", -1, std::numeric_limits<int>::min(), 0, -99999999999.0f},
      {"decimals", "1.25", -1, 1, 0x1, 1.25f},
      {"exponent", "-2.5e3", -1, -2, 0, -2500.0f},
      {"negative exponent", "125E-2", -1, 125, 0x125E, 1.25f},
      {"point first", ".5", -1, 0, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = c.length < 0 ? int(c.text.size()) : c.length;
    EXPECT_EQ(ASCII2DEC(c.text.data(), n), c.dec);
    EXPECT_EQ(ASCII2HEX(c.text.data(), n), c.hex);
    EXPECT_FLOAT_EQ(ASCII2FLOAT(c.text.data(), n), c.flt);
  }
  EXPECT_TRUE(std::isinf(ASCII2FLOAT("1e99", 4)));
  EXPECT_EQ(ASCII2FLOAT("1e-99", 5), 0.0f);
}

TEST(MacroLib, NumbersToText) {
  struct IntCase {
    int value;
    const char* text;
  };
  const IntCase ints[] = {{0, "0"}, {123, "123"}, {-5, "-5"}, {2147483647, "2147483647"},
                          {std::numeric_limits<int>::min(), "-2147483648"}};
  for (const IntCase& c : ints) {
    char out[16];
    std::memset(out, '#', sizeof out);
    const int n = DEC2ASCII(c.value, out);
    EXPECT_EQ(std::string(out, size_t(n)), c.text);
    EXPECT_EQ(out[n], '#') << "nothing written behind the digits";
  }

  struct HexCase {
    unsigned value;
    const char* text;
  };
  const HexCase hexes[] = {{0, "0"}, {0x1A, "1A"}, {0xABCDEF, "ABCDEF"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x10, "10"}};
  for (const HexCase& c : hexes) {
    char out[12];
    std::memset(out, '#', sizeof out);
    // As the function list writes it: from result[start] on.
    const int n = HEX2ASCII(c.value, out[2]);
    EXPECT_EQ(std::string(out + 2, size_t(n)), c.text);
    EXPECT_EQ(out[1], '#');
    EXPECT_EQ(out[2 + n], '#');
  }

  struct FloatCase {
    float value;
    const char* text;
  };
  const FloatCase floats[] = {
      {1.25f, "1.25"},         {0.0f, "0"},          {-0.0f, "0"},
      {-0.5f, "-0.5"},         {0.1f, "0.1"},        {3.0f, "3"},
      {123456.7f, "123456.7"}, {1234567.8f, "1234568"}, {0.000123f, "0.000123"},
      {1e-7f, "0"},            {-1e-7f, "0"},        {99.9999999f, "100"},
      {16777216.0f, "16777216"}, {1.5e20f, "1.5e+20"}, {-3.4e38f, "-3.4e+38"},
      {9.9999999e20f, "1e+21"}, {std::numeric_limits<float>::infinity(), "inf"},
      {-std::numeric_limits<float>::infinity(), "-inf"}, {std::numeric_limits<float>::quiet_NaN(), "nan"},
  };
  for (const FloatCase& c : floats) {
    SCOPED_TRACE(c.text);
    char out[24];
    std::memset(out, '#', sizeof out);
    const int n = FLOAT2ASCII(c.value, out);
    EXPECT_LE(n, 16);
    EXPECT_EQ(std::string(out, size_t(n)), c.text);
    EXPECT_EQ(out[n], '#');
  }
  // The text reads back as the value.
  for (float v : {1.25f, -0.5f, 123456.7f, 0.000123f}) {
    char out[24];
    EXPECT_FLOAT_EQ(ASCII2FLOAT(out, FLOAT2ASCII(v, out)), v);
  }
}

// The panel side of the services: what the macro asked for.
struct Panel {
  static inline std::vector<int> delays;
  static inline std::string sent;
  static inline int sentPort = -1;
  static inline std::string received = "AB";
  static int GetChar(int port, char* byte) {
    if (port != 1 || received.empty()) return 0;
    *byte = received.front();
    received.erase(0, 1);
    return 1;
  }
  static int PutChars(int port, const void* data, int length) {
    sentPort = port;
    sent.assign(static_cast<const char*>(data), size_t(length));
    return 7;  // any non-zero success
  }
  static void Delay(int ms) { delays.push_back(ms); }
};

struct Services {
  unsigned version;
  int (*get_char)(int, char*);
  int (*put_chars)(int, const void*, int);
  void (*delay_ms)(int);
};

TEST(MacroLib, PortsAndClockGoThroughTheServiceSlot) {
  // Without the slots, or with slot 6 empty, nothing happens.
  MacroSlots = nullptr;
  char c = 0;
  EXPECT_EQ(GETCHARS(1, &c), 0);
  EXPECT_EQ(PUTCHARS(0, "x", 1), 0);
  DELAY(5);
  std::vector<unsigned char> slots(7 * 1024, 0);
  MacroSlots = slots.data();
  EXPECT_EQ(GETCHARS(1, &c), 0);

  Services table{1, &Panel::GetChar, &Panel::PutChars, &Panel::Delay};
  const Services* pointer = &table;
  std::memcpy(&slots[6 * 1024], &pointer, sizeof pointer);
  EXPECT_EQ(GETCHARS(1, &c), 1);
  EXPECT_EQ(c, 'A');
  EXPECT_EQ(GETCHARS(0, &c), 0) << "COM1 has nothing";
  EXPECT_EQ(GETCHARS(2, &c), 0) << "no third port";
  EXPECT_EQ(PUTCHARS(1, "hello", 5), 1);
  EXPECT_EQ(Panel::sent, "hello");
  EXPECT_EQ(Panel::sentPort, 1);
  EXPECT_EQ(PUTCHARS(0, "x", -1), 0);
  DELAY(100);
  DELAY(0);
  DELAY(-3);
  EXPECT_EQ(Panel::delays, std::vector<int>{100}) << "only a positive time sleeps";
  table.version = 0;
  EXPECT_EQ(PUTCHARS(1, "x", 1), 0) << "a table the library does not know";
  MacroSlots = nullptr;
}

}  // namespace
