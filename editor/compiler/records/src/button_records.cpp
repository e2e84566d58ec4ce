// The records of the buttons: kinds 1 bit button, 2 word button, 3 screen button,
// 4 function button and 6 multi-state button. Each function writes its fields in the
// order the panel's format defines; the comments give the record bytes.
#include "record_builder.h"

namespace kv::compiler {
namespace {

// The advanced page of kinds 1 to 4.
constexpr TouchLines kButtonTouch{10, 12, 13, 14, 15, 11, 16, 21};

}  // namespace

void EncodeBitButton(RecordBuilder& r) {
  r.Kind(1);
  r.Byte(1, 65);   // action: set, reset, momentary, alternate
  r.Byte(2, 66);   // monitor address in use
  r.Byte(3, 67);   // monitor address is the write address
  r.Address(4, 68);  // write address
  // Monitor address: the line's own value decides, then the byte already written.
  if (r.Value(66) == 1) {
    if (r.At(3) == 1)
      r.CopyBytes(10, 4, 6);
    else
      r.Address(10, 73);
  } else {
    r.NoAddress(10);
  }
  r.TouchControl(kButtonTouch);
  r.Visibility(34);
  r.Byte(44, 29);   // blink of the OFF text
  r.Byte(45, 43);   // blink of the ON text
  r.Macro(100, 78);  // macro switch and number
}

void EncodeWordButton(RecordBuilder& r) {
  r.Kind(2);
  r.Byte(1, 42);  // function: constant, keypad value, keypad password, add, subtract
  r.Byte(2, 46);  // total digits
  r.Byte(3, 47);  // decimal digits
  r.Byte(4, 41);  // data class
  r.Decimal(43, 45, 49, 50, 2);  // constant
  r.Decimal(44, 52, 56, 57, 2);  // minimum: floor of subtract
  r.Decimal(45, 59, 63, 64, 2);  // maximum: ceiling of add
  r.Address(66, 52);             // write address
  r.TouchControl(kButtonTouch);
  r.Visibility(34);
  r.Byte(44, 29);   // text blink
  r.Macro(100, 57);  // macro switch and number
  r.KeypadTitle(102, 59);
}

void EncodeScreenButton(RecordBuilder& r) {
  r.Kind(3);
  r.Byte(1, 45);  // function: open, previous, close and open, close
  r.Byte(2, 46);  // target screen
  r.Byte(3, 48);  // change the user level on touch
  r.Byte(4, 49);  // new user level
  r.Byte(5, 50);  // ask for a login when the level is too low
  r.TouchControl(kButtonTouch);
  r.Visibility(34);
  r.Byte(44, 29);   // text blink
  r.Macro(100, 51);  // macro switch and number
  r.Byte(102, 53);  // press delay
}

void EncodeFunctionButton(RecordBuilder& r) {
  r.Kind(4);
  r.Byte(1, 45);  // panel function
  r.TouchControl(kButtonTouch);
  r.Visibility(34);
  r.Byte(44, 29);   // text blink
  r.Macro(100, 46);  // macro switch and number
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeMultiStateButton(RecordBuilder& r) {
  r.Kind(6);
  r.Byte(1, 523);  // data class
  r.Byte(2, 522);  // number of states
  r.Byte(3, 530);  // write address is the monitor address (both are written)
  r.Byte(4, 554);  // switch mode: keypad, add 1, subtract 1
  r.Address(10, 525);  // monitor address
  r.Address(50, 531);  // write address
  r.TouchControl({536, 538, 539, 540, 541, 537, 542, 547});
  r.Visibility(34);
  r.Macro(100, 552);  // macro switch and number
}

}  // namespace kv::compiler
