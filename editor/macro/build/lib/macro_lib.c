/* The built-in functions of the macros that need nothing of the panel: checksums, number
 * and text conversions, bits, bytes and words (MacroLib.h says what each does). Compiled
 * freestanding for the panel into MacroLib.a, and for the host, where the unit tests call
 * them. No C library call: soft-float arithmetic comes from libgcc. */
#include "MacroLib.h"

#define INT_MAX_VALUE 2147483647
#define DIGITS "0123456789ABCDEF"

unsigned short ADDSUM(const void *data, int length) {
  const unsigned char *p = (const unsigned char *)data;
  unsigned int sum = 0;
  for (int i = 0; i < length; ++i) sum += p[i];
  return (unsigned short)sum;
}

unsigned short XORSUM(const void *source, int length) {
  const unsigned char *p = (const unsigned char *)source;
  unsigned int sum = 0;
  for (int i = 0; i < length; ++i) sum ^= p[i];
  return (unsigned short)sum;
}

unsigned short CRC(const void *source, int length) {
  const unsigned char *p = (const unsigned char *)source;
  unsigned int crc = 0xFFFF;
  for (int i = 0; i < length; ++i) {
    crc ^= p[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return (unsigned short)crc;
}

/* The position of the first character behind the leading blanks. */
static int skip_blanks(const char *text, int length, int at) {
  while (at < length && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

static int is_digit(char c) { return c >= '0' && c <= '9'; }

int ASCII2DEC(const char *source, int length) {
  int at = skip_blanks(source, length, 0);
  int negative = 0;
  if (at < length && (source[at] == '-' || source[at] == '+')) negative = source[at++] == '-';
  /* Counted as a magnitude up to one past INT_MAX, the most a negative int holds. */
  const unsigned int limit = negative ? (unsigned int)INT_MAX_VALUE + 1u : (unsigned int)INT_MAX_VALUE;
  unsigned int value = 0;
  for (; at < length && is_digit(source[at]); ++at) {
    const unsigned int digit = (unsigned int)(source[at] - '0');
    value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
  }
  if (!negative) return (int)value;
  return value > (unsigned int)INT_MAX_VALUE ? -INT_MAX_VALUE - 1 : -(int)value;
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

unsigned int ASCII2HEX(const char *source, int length) {
  int at = skip_blanks(source, length, 0);
  if (at + 1 < length && source[at] == '0' && (source[at + 1] == 'x' || source[at + 1] == 'X')) at += 2;
  unsigned int value = 0;
  for (; at < length && hex_digit(source[at]) >= 0; ++at) value = value << 4 | (unsigned int)hex_digit(source[at]);
  return value;
}

float ASCII2FLOAT(const char *source, int length) {
  int at = skip_blanks(source, length, 0);
  int negative = 0;
  if (at < length && (source[at] == '-' || source[at] == '+')) negative = source[at++] == '-';
  double value = 0;
  for (; at < length && is_digit(source[at]); ++at) value = value * 10 + (source[at] - '0');
  if (at < length && source[at] == '.') {
    double scale = 1;
    for (++at; at < length && is_digit(source[at]); ++at) {
      scale /= 10;
      value += scale * (source[at] - '0');
    }
  }
  if (at < length && (source[at] == 'e' || source[at] == 'E')) {
    int e = at + 1;
    int down = 0;
    if (e < length && (source[e] == '-' || source[e] == '+')) down = source[e++] == '-';
    if (e < length && is_digit(source[e])) {
      int exponent = 0;
      for (; e < length && is_digit(source[e]); ++e)
        if (exponent < 1000) exponent = exponent * 10 + (source[e] - '0');
      for (; exponent > 0 && value != 0; --exponent) {
        value = down ? value / 10 : value * 10;
        if (value > 1e39) break; /* beyond any float: infinity */
      }
    }
  }
  return (float)(negative ? -value : value);
}

/* The decimal digits of `value` into `out`, their count. */
static int put_unsigned(unsigned long long value, char *out) {
  char digits[20];
  int n = 0;
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

int DEC2ASCII(int source, char *result) {
  if (source >= 0) return put_unsigned((unsigned int)source, result);
  result[0] = '-';
  return 1 + put_unsigned(0u - (unsigned int)source, result + 1);
}

/* `value` (0 <= value < 1e15) with `decimals` decimals, rounded, trailing zeros dropped. */
static int put_fixed(double value, int decimals, char *out) {
  unsigned long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const unsigned long long scaled = (unsigned long long)(value * (double)scale + 0.5);
  int n = put_unsigned(scaled / scale, out);
  unsigned long long fraction = scaled % scale;
  while (decimals > 0 && fraction % 10 == 0) {
    fraction /= 10;
    --decimals;
  }
  if (decimals == 0) return n;
  out[n++] = '.';
  for (int i = decimals - 1; i >= 0; --i) {
    out[n + i] = (char)('0' + fraction % 10);
    fraction /= 10;
  }
  return n + decimals;
}

/* FLOAT2ASCII into a scratch of its own, so that nothing lands behind the characters it
 * returns. */
static int float_text(double value, char *out) {
  static const char kNan[] = "nan";
  static const char kInf[] = "inf";
  int n = 0;
  if (value != value) {
    for (; n < 3; ++n) out[n] = kNan[n];
    return n;
  }
  if (value < 0) {
    out[n++] = '-';
    value = -value;
  }
  if (value > 3.5e38) {
    for (int i = 0; i < 3; ++i) out[n++] = kInf[i];
    return n;
  }
  if (value < 1e15) {
    /* Seven significant digits: as many decimals as the integer part leaves, at most 6. */
    int decimals = 6;
    for (double bound = 10; bound <= value && decimals > 0; bound *= 10) --decimals;
    n += put_fixed(value, decimals, out + n);
    /* A value that rounds to zero has no sign. */
    if (n == 2 && out[0] == '-' && out[1] == '0') {
      out[0] = '0';
      n = 1;
    }
    return n;
  }
  int exponent = 0;
  while (value >= 10) {
    value /= 10;
    ++exponent;
  }
  int digits = put_fixed(value, 6, out + n);
  if (digits == 2 && out[n] == '1' && out[n + 1] == '0') {
    /* 9.9999999 rounded up to 10: one more in the exponent. */
    digits = 1;
    ++exponent;
  }
  n += digits;
  out[n++] = 'e';
  out[n++] = '+';
  return n + put_unsigned((unsigned int)exponent, out + n);
}

int FLOAT2ASCII(float source, char *result) {
  char text[24];
  const int n = float_text(source, text);
  for (int i = 0; i < n; ++i) result[i] = text[i];
  return n;
}

int(HEX2ASCII)(unsigned int source, char *result) {
  int count = 1;
  while (count < 8 && (source >> (4 * count)) != 0) ++count;
  for (int i = 0; i < count; ++i) result[i] = DIGITS[(source >> (4 * (count - 1 - i))) & 0xF];
  return count;
}

unsigned int BCD2BIN(unsigned int source) {
  unsigned int value = 0;
  for (int shift = 28; shift >= 0; shift -= 4) value = value * 10 + ((source >> shift) & 0xF);
  return value;
}

unsigned int BIN2BCD(unsigned int source) {
  unsigned int bcd = 0;
  for (int shift = 0; shift < 32; shift += 4) {
    bcd |= (source % 10) << shift;
    source /= 10;
  }
  return bcd;
}

int GETBIT(unsigned int source, int bit_pos) {
  return bit_pos >= 0 && bit_pos < 32 ? (int)((source >> bit_pos) & 1u) : 0;
}

unsigned int SETBIT(unsigned int source, int bit_pos, int on) {
  if (bit_pos < 0 || bit_pos >= 32) return source;
  return on ? source | (1u << bit_pos) : source & ~(1u << bit_pos);
}

unsigned int(INVBIT)(unsigned int source, int bit_pos) {
  return bit_pos >= 0 && bit_pos < 32 ? source ^ (1u << bit_pos) : source;
}

unsigned char HIBYTE(unsigned int source) { return (unsigned char)(source >> 8); }
unsigned char LOBYTE(unsigned int source) { return (unsigned char)source; }
unsigned short HIWORD(unsigned int source) { return (unsigned short)(source >> 16); }
unsigned short LOWORD(unsigned int source) { return (unsigned short)source; }
unsigned short SWAPB(unsigned int source) { return (unsigned short)((source & 0xFF) << 8 | (source >> 8 & 0xFF)); }
unsigned int SWAPW(unsigned int source) { return source << 16 | source >> 16; }
