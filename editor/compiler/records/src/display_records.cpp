// The records of the message display (kind 7), numeric input (12), ASCII input (13), bit
// lamp (14), multi-state lamp (15) and numeric display (16). Each function writes its
// fields in the order the panel's format defines; the comments give the record bytes.
#include "record_builder.h"

namespace kv::compiler {

void EncodeMessageDisplay(RecordBuilder& r) {
  r.Kind(7);
  r.Byte(1, 16);       // data class
  r.Byte(2, 15);       // number of states
  r.Address(10, 17);   // monitor address
  r.Visibility(34);
}

void EncodeNumericInput(RecordBuilder& r) {
  r.Kind(12);
  r.Byte(1, 15);       // data class
  r.Byte(2, 16);       // display class
  r.Byte(3, 24);       // monitor address is the write address (both are written)
  r.Address(4, 19);    // write address
  r.Address(10, 25);   // monitor address
  r.Byte(83, 30);      // font size
  r.Byte(84, 31);      // total digits
  r.Byte(85, 32);      // decimal digits
  r.Byte(86, 33);      // alignment
  r.Byte(87, 68);      // leading zeros
  r.Colour(88, 11);    // text colour
  r.Byte(95, 69);      // font
  r.TouchControl({52, 58, 59, 60, 61, 67, 53, 62});
  r.Byte(44, 35);               // scaling on
  r.Decimal(36, 45, 91, 49, 2);  // gain
  r.Decimal(37, 51, 92, 55, 2);  // offset
  r.Byte(57, 40);      // range check on
  r.Byte(58, 41);      // limits from registers (1) or constants (0)
  // The limits follow the line's own value: 0 constants, 1 registers, anything else none.
  switch (r.Value(41)) {
    case 0:
      r.Decimal(38, 59, 93, 63, 2);  // minimum
      r.Decimal(39, 65, 94, 69, 2);  // maximum
      r.NoAddress(71);
      r.NoAddress(77);
      break;
    case 1:
      // The registers count only with the range check on, as for every reader of the lines.
      r.AddressIf(r.Value(40) == 1, 71, 42);  // minimum register
      r.AddressIf(r.Value(40) == 1, 77, 47);  // maximum register
      break;
    default:
      break;
  }
  r.Visibility(34);
  r.Macro(100, 70);     // macro switch and number
  r.Byte(102, 72);     // password input
  r.Text(103, r.Line(73));  // keypad title, as stored
}

void EncodeAsciiInput(RecordBuilder& r) {
  r.Kind(13);
  r.Byte(1, 44);       // total words
  r.Byte(2, 46);       // monitor address is the write address
  r.Byte(3, 45);       // monitor address in use
  r.Byte(51, 51);      // bytes of each word swapped
  r.Address(4, 34);    // write address
  r.AddressIf(r.At(3) == 1, 10, 39);  // monitor address
  r.Colour(46, 29);    // text colour
  r.Byte(49, 47);      // font size
  r.Byte(50, 48);      // alignment
  r.TouchControl({10, 12, 13, 14, 15, 11, 16, 21});
  r.Visibility(34);
  r.Macro(100, 49);     // macro switch and number
  r.KeypadTitle(102, 52);
}

void EncodeBitLamp(RecordBuilder& r) {
  r.Kind(14);
  r.Byte(1, 18);       // data class: bit, bit of a word, bit of a double word
  r.Byte(2, 19);       // bit number, 255 when none is chosen
  r.Address(10, 20);   // monitor address
  r.Visibility(34);
  r.Byte(44, 29);      // blink of the OFF text
  r.Byte(45, 43);      // blink of the ON text
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeMultiStateLamp(RecordBuilder& r) {
  r.Kind(15);
  r.Byte(1, 523);      // data class
  r.Byte(2, 522);      // number of states
  r.Address(10, 525);  // monitor address
  r.Visibility(34);
}

// The visibility block lies at 78..87 here and the decimals take 3 bytes.
void EncodeNumericDisplay(RecordBuilder& r) {
  r.Kind(16);
  r.Byte(1, 14);       // data class
  r.Byte(2, 15);       // display class
  r.Byte(3, 21);       // font size
  r.Byte(4, 22);       // total digits
  r.Byte(5, 23);       // decimal digits
  r.Byte(6, 49);       // alignment
  r.Byte(7, 50);       // leading zeros
  r.Byte(95, 51);      // font
  r.Address(10, 16);   // monitor address
  r.Colour(16, 48);    // text colour
  r.Byte(19, 24);      // scaling on
  r.Byte(20, 25);      // range display on
  r.Byte(21, 26);      // limits from registers (1) or constants (0)
  r.Decimal(29, 22, 30, 31, 3);  // low limit, written in either case
  r.Decimal(30, 26, 34, 35, 3);  // high limit
  r.Colour(38, 31);    // text above the high limit
  r.Colour(41, 32);    // background above the high limit
  r.Colour(44, 33);    // text below the low limit
  r.Colour(47, 34);    // background below the low limit
  r.Decimal(27, 50, 58, 59, 3);  // gain
  r.Decimal(28, 54, 62, 63, 3);  // offset
  const bool registers = r.At(20) == 1 && r.At(21) == 1;
  r.AddressIf(registers, 66, 35);  // low-limit register
  r.AddressIf(registers, 72, 40);  // high-limit register
  r.Visibility(78);
}

}  // namespace kv::compiler
