// The records of the ASCII display (kind 17), the meter (19), the slider (82), the time,
// date and weekday displays (20, 21, 22), the dynamic circle and rectangle (23, 24), the
// GIF display (25), the picture display (26) and the graphic move (27). Each function
// writes its fields in the order the panel's format defines, at the places
// common/part_record_layout.h names.
#include "record_builder.h"

#include <algorithm>

namespace kv::compiler {
namespace {

// The panel's loader marks a GIF display by these nine bytes.
constexpr std::string_view kGifMark = "IFCONTROL";
static_assert(kGifMark.size() == part_record::gif_display::mark_size);

void EncodeTimeOrDate(RecordBuilder& r, int32_t kind) {
  namespace f = part_record::clock_display;
  r.Kind(kind);
  r.Byte(f::format, 5);
  r.Byte(f::font_size, 6);
  r.Byte(f::alignment, 11);
  r.Colour(f::text_colour, 10);
  r.Byte(f::font, 12);  // normal or digital font
}

// Kinds 23 and 24 share their layout; only the rectangle has a fixed corner.
void EncodeDynamicShape(RecordBuilder& r, int32_t kind) {
  namespace f = part_record::dynamic_shape;
  r.Kind(kind);
  r.Byte(f::data_type, 12);
  r.Byte(f::moves, 10);  // the value moves the shape
  r.Byte(f::sizes, 11);  // the value sizes the shape
  r.Address(f::monitor_address, 13);
  if (kind == part_kind_dynamic_rectangle) r.Byte(f::fixed_corner, 22);
  r.Byte(f::filled, 18);
  r.Colour(f::fill_colour, 19);
  r.Byte(f::outlined, 20);
  r.Colour(f::outline_colour, 21);
  r.Visibility(part_record::visibility);
}

}  // namespace

void EncodeAsciiDisplay(RecordBuilder& r) {
  namespace f = part_record::ascii_display;
  r.Kind(part_kind_ascii_display);
  r.Byte(f::characters, 21);
  r.Byte(f::font_size, 22);
  r.Byte(f::alignment, 25);
  r.Address(f::monitor_address, 16);
  r.Visibility(part_record::visibility);
  r.Colour(f::text_colour, 13);
  r.Byte(f::byte_swap, 26);  // the two characters of each word swapped
}

// The needle's bytes stay free for the needle geometry of the page slot.
void EncodeMeter(RecordBuilder& r) {
  namespace f = part_record::meter;
  r.Kind(part_kind_meter);
  r.Colour(f::pointer_colour, 11);
  r.Colour(f::dial_colour, 13);
  r.Byte(f::direction, 14);
  r.Byte(f::data_type, 15);
  r.Decimal(16, f::minimum, f::minimum_sign, f::minimum_decimals, 2);
  r.Decimal(17, f::maximum, f::maximum_sign, f::maximum_decimals, 2);
  r.Address(f::monitor_address, 18);
  r.Byte(f::dial_style, 10);
  r.Byte(f::pointer_type, 34);
  r.Visibility(part_record::visibility);
}

// The range as the meter's; the panel turns a touch along the slider into a value of it,
// on the nearest division of the slider's scale while the scale is shown (its minor ticks,
// or its main ticks without minor ones). The knob's and the track's bytes stay free for
// their rectangles of the page slot.
void EncodeSlider(RecordBuilder& r) {
  namespace f = part_record::slider;
  r.Kind(part_kind_slider);
  r.Byte(f::direction, 10);  // up, down, left, right
  r.Byte(f::data_type, 15);
  if (r.Value(23) == 1) {
    const int main = std::clamp(r.Value(25), 2, 20), minor = std::clamp(r.Value(26), 1, 5);
    r.Set(f::divisions, uint8_t((main - 1) * minor));
  }
  r.Decimal(21, f::minimum, f::minimum_sign, f::minimum_decimals, 2);
  r.Decimal(22, f::maximum, f::maximum_sign, f::maximum_decimals, 2);
  r.Address(f::write_address, 16);
}

void EncodeTimeDisplay(RecordBuilder& r) { EncodeTimeOrDate(r, part_kind_time_display); }
void EncodeDateDisplay(RecordBuilder& r) { EncodeTimeOrDate(r, part_kind_date_display); }

// Day g (Sunday 0) keeps its seven lines from 13 + 7g; the fourth is its blink flag.
void EncodeWeekdayDisplay(RecordBuilder& r) {
  r.Kind(part_kind_weekday_display);
  for (int g = 0; g < 7; ++g) r.Byte(size_t(part_record::weekday_display::days + g), 16 + 7 * g);
}

void EncodeDynamicCircle(RecordBuilder& r) { EncodeDynamicShape(r, part_kind_dynamic_circle); }
void EncodeDynamicRectangle(RecordBuilder& r) { EncodeDynamicShape(r, part_kind_dynamic_rectangle); }

void EncodeGifDisplay(RecordBuilder& r) {
  namespace f = part_record::gif_display;
  r.Kind(part_kind_gif_display);
  r.Byte(f::frames, 11);
  for (size_t i = 0; i < kGifMark.size(); ++i) r.Set(f::mark + i, uint8_t(kGifMark[i]));
  r.Byte(f::control_on, 12);     // touch only while the control bit is valid
  r.Byte(f::control_state, 18);  // the valid state
  r.AddressIf(r.At(f::control_on) == 1, f::control_bit, 13);
  r.Visibility(part_record::visibility);
}

void EncodePictureDisplay(RecordBuilder& r) {
  namespace f = part_record::picture_display;
  r.Kind(part_kind_picture_display);
  r.Byte(f::state_source, 10);  // bit, value, automatic
  r.Byte(f::data_type, 11);
  r.Byte(f::states, 12);
  r.Byte(f::period, 13);  // switching period
  r.AddressIf(r.At(f::state_source) == 0 || r.At(f::state_source) == 1, f::monitor_address, 15);
  r.Visibility(part_record::visibility);
}

// Lines 10..521 hold the per-state looks; the settings start at line 522.
void EncodeGraphicMove(RecordBuilder& r) {
  namespace f = part_record::graphic_move;
  r.Kind(part_kind_graphic_move);
  r.Byte(f::data_type, 523);
  r.Byte(f::states, 522);
  r.Byte(f::mode, 530);  // movement mode
  r.Address(f::monitor_address, 525);
  // X lower, X upper, Y lower and Y upper limits.
  for (int k = 0; k < 4; ++k) r.Be32(size_t(f::limits + 4 * k), 531 + k);
  r.Visibility(part_record::visibility);
}

}  // namespace kv::compiler
