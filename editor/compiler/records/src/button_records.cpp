// The records of the buttons: kinds 1 bit button, 2 word button, 3 screen button,
// 4 function button and 6 multi-state button. Each function writes its fields in the
// order the panel's format defines, at the places common/part_record_layout.h names.
#include "record_builder.h"

namespace kv::compiler {
namespace {

// The advanced page of kinds 1 to 4.
constexpr TouchLines kButtonTouch{10, 12, 13, 14, 15, 11, 16, 21};

}  // namespace

void EncodeBitButton(RecordBuilder& r) {
  namespace f = part_record::bit_button;
  r.Kind(part_kind_bit_button);
  r.Byte(f::action, 65);
  r.Byte(f::monitor_used, 66);
  r.Byte(f::monitor_is_write, 67);
  r.Address(f::write_address, 68);
  // Monitor address: the line's own value decides, then the byte already written.
  if (r.Value(66) == 1) {
    if (r.At(f::monitor_is_write) == 1)
      r.CopyBytes(f::monitor_address, f::write_address, part_record::address_size);
    else
      r.Address(f::monitor_address, 73);
  } else {
    r.NoAddress(f::monitor_address);
  }
  r.TouchControl(kButtonTouch);
  r.Visibility(part_record::visibility);
  r.Byte(f::off_blink, 29);  // blink of the OFF text
  r.Byte(f::on_blink, 43);   // blink of the ON text
  r.Macro(part_record::macro, 78);
}

void EncodeWordButton(RecordBuilder& r) {
  namespace f = part_record::word_button;
  r.Kind(part_kind_word_button);
  r.Byte(f::data_type, 42);
  r.Byte(f::digits, 46);    // total digits
  r.Byte(f::decimals, 47);  // decimal digits
  r.Byte(f::mode, 41);
  r.Decimal(43, f::constant, f::constant_sign, f::constant_decimals, 2);
  r.Decimal(44, f::minimum, f::minimum_sign, f::minimum_decimals, 2);  // floor of subtract
  r.Decimal(45, f::maximum, f::maximum_sign, f::maximum_decimals, 2);  // ceiling of add
  r.Address(f::write_address, 52);
  r.TouchControl(kButtonTouch);
  r.Visibility(part_record::visibility);
  r.Byte(f::text_blink, 29);
  r.Macro(part_record::macro, 57);
  r.KeypadTitle(f::keypad_title, 59);
}

void EncodeScreenButton(RecordBuilder& r) {
  namespace f = part_record::screen_button;
  r.Kind(part_kind_screen_button);
  r.Byte(f::function, 45);
  r.Byte(f::target_screen, 46);
  r.Byte(f::change_level, 48);  // change the user level on touch
  r.Byte(f::new_level, 49);
  r.Byte(f::ask_login, 50);     // ask for a login when the level is too low
  r.TouchControl(kButtonTouch);
  r.Visibility(part_record::visibility);
  r.Byte(f::text_blink, 29);
  r.Macro(part_record::macro, 51);
  r.Byte(f::press_delay, 53);
}

void EncodeFunctionButton(RecordBuilder& r) {
  namespace f = part_record::function_button;
  r.Kind(part_kind_function_button);
  r.Byte(f::function, 45);  // panel function
  r.TouchControl(kButtonTouch);
  r.Visibility(part_record::visibility);
  r.Byte(f::text_blink, 29);
  r.Macro(part_record::macro, 46);
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeMultiStateButton(RecordBuilder& r) {
  namespace f = part_record::multi_state_button;
  r.Kind(part_kind_multi_state_button);
  r.Byte(f::data_class, 523);
  r.Byte(f::states, 522);
  r.Byte(f::write_is_monitor, 530);  // write address is the monitor address (both are written)
  r.Byte(f::switch_mode, 554);
  r.Address(f::monitor_address, 525);
  r.Address(f::write_address, 531);
  r.TouchControl({536, 538, 539, 540, 541, 537, 542, 547});
  r.Visibility(part_record::visibility);
  r.Macro(part_record::macro, 552);
}

}  // namespace kv::compiler
