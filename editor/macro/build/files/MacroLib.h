/* MacroLib.h: the built-in functions of the macros, as the function list offers them.
 * MacroInit.h includes this header and every macro image is linked with MacroLib.a, which
 * defines them. None of them needs the C library: texts are read and written by the
 * functions themselves, and the functions that need the panel (GETCHARS, PUTCHARS, DELAY)
 * reach it through the panel's macro service table.
 *
 * Texts are byte arrays of a given length, not zero-terminated strings: a conversion to
 * text writes its characters without a terminating zero and returns how many it wrote, so
 * that a result fits exactly the array the function list's examples give it. */
#ifndef MACROLIB_H
#define MACROLIB_H

#ifdef __cplusplus
extern "C" {
#endif

/* checksum = ADDSUM(data, sizeof(data)): the sum of the `length` bytes, modulo 65536. */
unsigned short ADDSUM(const void *data, int length);
/* checksum = XORSUM(source, sizeof(source)): the exclusive or of the `length` bytes. */
unsigned short XORSUM(const void *source, int length);
/* bit_CRC = CRC(source, sizeof(source)): the CRC-16 of the `length` bytes as a Modbus
 * frame carries it (start 0xFFFF, polynomial 0xA001 reflected); the frame sends its low
 * byte first. */
unsigned short CRC(const void *source, int length);

/* result = ASCII2DEC(source, sizeof(source)): the decimal number at the start of the text:
 * blanks skipped, an optional sign, then digits up to the first other character, a zero
 * byte or the end of the `length` bytes. No digit gives 0; a number beyond the range of
 * an int gives its nearest end. */
int ASCII2DEC(const char *source, int length);
/* result = ASCII2HEX(source, sizeof(source)): the hexadecimal number at the start of the
 * text: blanks skipped, an optional "0x", then the digits 0-9, a-f, A-F. More than eight
 * digits keep the last eight. */
unsigned int ASCII2HEX(const char *source, int length);
/* result = ASCII2FLOAT(source, sizeof(source)): the number at the start of the text: an
 * optional sign, digits, an optional point with digits, an optional exponent ("e" or "E",
 * a sign, digits). */
float ASCII2FLOAT(const char *source, int length);
/* DEC2ASCII(source, result): the decimal digits of `source`, a minus sign first for a
 * negative value; returns their count (at most 11). */
int DEC2ASCII(int source, char *result);
/* FLOAT2ASCII(source, result): `source` with seven significant digits and at most six
 * decimals, trailing zeros dropped ("1.25", "-0.5", "123456.7"); from 1e15 on in the
 * exponent form "1.5e+20"; "nan", "inf" and "-inf". Returns the count of characters (at
 * most 16). */
int FLOAT2ASCII(float source, char *result);
/* HEX2ASCII(source, result[start]): the hexadecimal digits of `source` (upper case, no
 * leading zeros, "0" for 0) from the character `result[start]` on; returns their count
 * (at most 8). */
int HEX2ASCII(unsigned int source, char *result);
#define HEX2ASCII(source, first) (HEX2ASCII)((source), &(first))

/* result = BCD2BIN(source): the value of the eight BCD digits of `source` (a nibble above
 * 9 counts with its own value). */
unsigned int BCD2BIN(unsigned int source);
/* result = BIN2BCD(source): the BCD form of `source`, its last eight decimal digits. */
unsigned int BIN2BCD(unsigned int source);

/* result = GETBIT(source, bit_pos): bit `bit_pos` (0 to 31) of `source`, 0 or 1; 0 for a
 * position outside 0 to 31. */
int GETBIT(unsigned int source, int bit_pos);
/* result = SETBIT(source, bit_pos, 1): `source` with bit `bit_pos` set (1) or cleared (0);
 * `source` unchanged for a position outside 0 to 31. */
unsigned int SETBIT(unsigned int source, int bit_pos, int on);
/* INVBIT(source, bit_pos): inverts bit `bit_pos` of the variable `source` itself (named
 * twice, so give it a variable, not an expression with side effects); the function returns
 * the inverted value. */
unsigned int INVBIT(unsigned int source, int bit_pos);
#define INVBIT(source, bit_pos) ((source) = (INVBIT)((source), (bit_pos)))

/* The bytes and words of a value: HIBYTE the high byte of its low word, LOBYTE its low
 * byte, HIWORD and LOWORD its high and low word, SWAPB its low word with the two bytes
 * swapped, SWAPW the value with its two words swapped. */
unsigned char HIBYTE(unsigned int source);
unsigned char LOBYTE(unsigned int source);
unsigned short HIWORD(unsigned int source);
unsigned short LOWORD(unsigned int source);
unsigned short SWAPB(unsigned int source);
unsigned int SWAPW(unsigned int source);

/* GETCHARS(PortID, Data): one received byte of the serial port (COM1 = 0, COM2 = 1) into
 * `Data[0]`; 1 when a byte was there, 0 when none was or the port is not served. */
int GETCHARS(int port, char *data);
/* PUTCHARS(PortID, Data, Length): sends the `length` bytes on the serial port (COM1 = 0,
 * COM2 = 1); 1 when they were handed to the port, 0 when not. */
int PUTCHARS(int port, const void *data, int length);
/* DELAY(source): the macro sleeps for `milliseconds`. */
void DELAY(int milliseconds);

#ifdef __cplusplus
}
#endif

#endif
