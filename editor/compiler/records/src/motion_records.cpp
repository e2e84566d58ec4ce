// The records of the ASCII display (kind 17), the meter (19), the slider (82), the time, date and weekday
// displays (20, 21, 22), the dynamic circle and rectangle (23, 24), the GIF display (25),
// the picture display (26) and the graphic move (27). Each function writes its fields in
// the order the panel's format defines; the comments give the record bytes.
#include "record_builder.h"

#include <algorithm>

namespace kv::compiler {
namespace {

// The panel's loader marks a GIF display by these nine bytes at 5..13.
constexpr std::string_view kGifMark = "IFCONTROL";

void EncodeTimeOrDate(RecordBuilder& r, int32_t kind) {
  r.Kind(kind);
  r.Byte(1, 5);     // format
  r.Byte(2, 6);     // font size
  r.Byte(3, 11);    // alignment
  r.Colour(4, 10);  // text colour
  r.Byte(7, 12);    // normal or digital font
}

// Kinds 23 and 24 share their layout; only the rectangle has a fixed corner.
void EncodeDynamicShape(RecordBuilder& r, int32_t kind) {
  r.Kind(kind);
  r.Byte(1, 12);      // data type
  r.Byte(2, 10);      // the value moves the shape
  r.Byte(3, 11);      // the value sizes the shape
  r.Address(4, 13);   // monitor address
  if (kind == 24) r.Byte(10, 22);  // fixed corner
  r.Byte(11, 18);     // filled
  r.Colour(12, 19);   // fill colour
  r.Byte(15, 20);     // outlined
  r.Colour(16, 21);   // outline colour
  r.Visibility(34);
}

}  // namespace

void EncodeAsciiDisplay(RecordBuilder& r) {
  r.Kind(17);
  r.Byte(1, 21);      // characters
  r.Byte(2, 22);      // font size
  r.Byte(3, 25);      // alignment
  r.Address(10, 16);  // monitor address
  r.Visibility(34);
  r.Colour(46, 13);   // text colour
  r.Byte(51, 26);     // the two characters of each word swapped
}

// Bytes 70..75 stay free for the needle geometry of the page slot.
void EncodeMeter(RecordBuilder& r) {
  r.Kind(19);
  r.Colour(1, 11);  // pointer colour
  r.Colour(4, 13);  // dial colour
  r.Byte(7, 14);    // direction
  r.Byte(8, 15);    // data type
  r.Decimal(16, 9, 13, 14, 2);   // minimum
  r.Decimal(17, 16, 20, 21, 2);  // maximum
  r.Address(23, 18);  // monitor address
  r.Byte(30, 10);     // dial style
  r.Byte(31, 34);     // pointer type
  r.Visibility(34);
}

// The range as the meter's; the panel turns a touch along the slider into a value of it,
// on the nearest division of the slider's scale while the scale is shown (its minor ticks,
// or its main ticks without minor ones). Bytes 70..85 stay free for the knob's and the
// track's rectangles of the page slot.
void EncodeSlider(RecordBuilder& r) {
  r.Kind(82);
  r.Byte(1, 10);  // direction: up, down, left, right
  r.Byte(2, 15);  // data type
  if (r.Value(23) == 1) {
    const int main = std::clamp(r.Value(25), 2, 20), minor = std::clamp(r.Value(26), 1, 5);
    r.Set(3, uint8_t((main - 1) * minor));  // divisions
  }
  r.Decimal(21, 9, 13, 14, 2);   // minimum
  r.Decimal(22, 16, 20, 21, 2);  // maximum
  r.Address(23, 16);  // write address
}

void EncodeTimeDisplay(RecordBuilder& r) { EncodeTimeOrDate(r, 20); }
void EncodeDateDisplay(RecordBuilder& r) { EncodeTimeOrDate(r, 21); }

// Day g (Sunday 0) keeps its seven lines from 13 + 7g; the fourth is its blink flag.
void EncodeWeekdayDisplay(RecordBuilder& r) {
  r.Kind(22);
  for (int g = 0; g < 7; ++g) r.Byte(size_t(1 + g), 16 + 7 * g);
}

void EncodeDynamicCircle(RecordBuilder& r) { EncodeDynamicShape(r, 23); }
void EncodeDynamicRectangle(RecordBuilder& r) { EncodeDynamicShape(r, 24); }

void EncodeGifDisplay(RecordBuilder& r) {
  r.Kind(25);
  r.Byte(1, 11);  // frames
  for (size_t i = 0; i < kGifMark.size(); ++i) r.Set(5 + i, uint8_t(kGifMark[i]));
  r.Byte(16, 12);  // touch only while the control bit is valid
  r.Byte(17, 18);  // the valid state
  r.AddressIf(r.At(16) == 1, 22, 13);  // control bit
  r.Visibility(34);
}

void EncodePictureDisplay(RecordBuilder& r) {
  r.Kind(26);
  r.Byte(1, 10);  // state source: bit, value, automatic
  r.Byte(2, 11);  // data type
  r.Byte(3, 12);  // states
  r.Byte(4, 13);  // switching period
  r.AddressIf(r.At(1) == 0 || r.At(1) == 1, 10, 15);  // monitor address
  r.Visibility(34);
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeGraphicMove(RecordBuilder& r) {
  r.Kind(27);
  r.Byte(1, 523);      // data type
  r.Byte(2, 522);      // states
  r.Byte(3, 530);      // movement mode
  r.Address(10, 525);  // monitor address
  r.Be32(16, 531);     // X lower limit
  r.Be32(20, 532);     // X upper limit
  r.Be32(24, 533);     // Y lower limit
  r.Be32(28, 534);     // Y upper limit
  r.Visibility(34);
}

}  // namespace kv::compiler
