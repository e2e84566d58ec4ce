// The records of the message display (kind 7), numeric input (12), ASCII input (13), bit
// lamp (14), multi-state lamp (15) and numeric display (16). Each function writes its
// fields in the order the panel's format defines, at the places common/part_record_layout.h
// names.
#include "record_builder.h"

namespace kv::compiler {

void EncodeMessageDisplay(RecordBuilder& r) {
  namespace f = part_record::message_display;
  r.Kind(part_kind_message_display);
  r.Byte(f::data_class, 16);
  r.Byte(f::states, 15);
  r.Address(f::monitor_address, 17);
  r.Visibility(part_record::visibility);
}

void EncodeNumericInput(RecordBuilder& r) {
  namespace f = part_record::numeric_entry;
  r.Kind(part_kind_numeric_entry);
  r.Byte(f::data_class, 15);
  r.Byte(f::display_class, 16);
  r.Byte(f::monitor_is_write, 24);  // monitor address is the write address (both are written)
  r.Address(f::write_address, 19);
  r.Address(f::monitor_address, 25);
  r.Byte(f::font_size, 30);
  r.Byte(f::digits, 31);    // total digits
  r.Byte(f::decimals, 32);  // decimal digits
  r.Byte(f::alignment, 33);
  r.Byte(f::leading_zeros, 68);
  r.Colour(f::text_colour, 11);
  r.Byte(f::font, 69);
  r.TouchControl({52, 58, 59, 60, 61, 67, 53, 62});
  r.Byte(f::scaling, 35);
  r.Decimal(36, f::gain, f::gain_sign, f::gain_decimals, 2);
  r.Decimal(37, f::offset, f::offset_sign, f::offset_decimals, 2);
  r.Byte(f::range_check, 40);
  r.Byte(f::limits_from_registers, 41);  // registers (1) or constants (0)
  // The limits follow the line's own value: 0 constants, 1 registers, anything else none.
  switch (r.Value(41)) {
    case 0:
      r.Decimal(38, f::minimum, f::minimum_sign, f::minimum_decimals, 2);
      r.Decimal(39, f::maximum, f::maximum_sign, f::maximum_decimals, 2);
      r.NoAddress(f::minimum_register);
      r.NoAddress(f::maximum_register);
      break;
    case 1:
      // The registers count only with the range check on, as for every reader of the lines.
      r.AddressIf(r.Value(40) == 1, f::minimum_register, 42);
      r.AddressIf(r.Value(40) == 1, f::maximum_register, 47);
      break;
    default:
      break;
  }
  r.Visibility(part_record::visibility);
  r.Macro(part_record::macro, 70);
  r.Byte(f::password_input, 72);
  r.Text(f::keypad_title, r.Line(73));  // as stored
}

void EncodeAsciiInput(RecordBuilder& r) {
  namespace f = part_record::ascii_entry;
  r.Kind(part_kind_ascii_entry);
  r.Byte(f::words, 44);  // total words
  r.Byte(f::monitor_is_write, 46);
  r.Byte(f::monitor_used, 45);
  r.Byte(f::byte_swap, 51);  // bytes of each word swapped
  r.Address(f::write_address, 34);
  r.AddressIf(r.At(f::monitor_used) == 1, f::monitor_address, 39);
  r.Colour(f::text_colour, 29);
  r.Byte(f::font_size, 47);
  r.Byte(f::alignment, 48);
  r.TouchControl({10, 12, 13, 14, 15, 11, 16, 21});
  r.Visibility(part_record::visibility);
  r.Macro(part_record::macro, 49);
  r.KeypadTitle(f::keypad_title, 52);
}

void EncodeBitLamp(RecordBuilder& r) {
  namespace f = part_record::bit_lamp;
  r.Kind(part_kind_bit_lamp);
  r.Byte(f::data_class, 18);
  r.Byte(f::bit_number, 19);
  r.Address(f::monitor_address, 20);
  r.Visibility(part_record::visibility);
  r.Byte(f::off_blink, 29);  // blink of the OFF text
  r.Byte(f::on_blink, 43);   // blink of the ON text
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeMultiStateLamp(RecordBuilder& r) {
  namespace f = part_record::multi_state_lamp;
  r.Kind(part_kind_multi_state_lamp);
  r.Byte(f::data_class, 523);
  r.Byte(f::states, 522);
  r.Address(f::monitor_address, 525);
  r.Visibility(part_record::visibility);
}

// The visibility block lies at 78 here and the decimals take 3 bytes.
void EncodeNumericDisplay(RecordBuilder& r) {
  namespace f = part_record::numeric_display;
  r.Kind(part_kind_numeric_display);
  r.Byte(f::data_class, 14);
  r.Byte(f::display_class, 15);
  r.Byte(f::font_size, 21);
  r.Byte(f::digits, 22);    // total digits
  r.Byte(f::decimals, 23);  // decimal digits
  r.Byte(f::alignment, 49);
  r.Byte(f::leading_zeros, 50);
  r.Byte(f::font, 51);
  r.Address(f::monitor_address, 16);
  r.Colour(f::text_colour, 48);
  r.Byte(f::scaling, 24);
  r.Byte(f::range_display, 25);
  r.Byte(f::limits_from_registers, 26);  // registers (1) or constants (0)
  r.Decimal(29, f::low_limit, f::low_limit_sign, f::low_limit_decimals, 3);  // written in either case
  r.Decimal(30, f::high_limit, f::high_limit_sign, f::high_limit_decimals, 3);
  r.Colour(f::high_text_colour, 31);  // text above the high limit
  r.Colour(f::high_background, 32);   // background above the high limit
  r.Colour(f::low_text_colour, 33);   // text below the low limit
  r.Colour(f::low_background, 34);    // background below the low limit
  r.Decimal(27, f::gain, f::gain_sign, f::gain_decimals, 3);
  r.Decimal(28, f::offset, f::offset_sign, f::offset_decimals, 3);
  const bool registers = r.At(f::range_display) == 1 && r.At(f::limits_from_registers) == 1;
  r.AddressIf(registers, f::low_limit_register, 35);
  r.AddressIf(registers, f::high_limit_register, 40);
  r.Visibility(f::visibility);
}

}  // namespace kv::compiler
