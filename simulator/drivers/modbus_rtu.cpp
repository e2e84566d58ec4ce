// The Modbus RTU master driver (see modbus_rtu.h).
#include "simulator/drivers/modbus_rtu.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "address/register_letters.h"
#include "common/byte_order.h"
#include "common/crc16.h"

// Turns the request in a link record into Modbus RTU frames, and later checks each answer and
// reduces it to a plain data image. modbus_driver_call chooses between the two by the request
// kind. On the way out, modbus_request empties the frame tables, and its helpers take room with
// frame_slot, build a frame there and enter it with frame_commit. On the way back, modbus_answer
// finds the request through frame_index and reads it again from the transmit buffer. The driver
// keeps no state of its own, so the record's tables and the transmit buffer must stay unchanged
// until the last answer is checked.
enum : uint8_t {
  fc_read_coils = 1,
  fc_read_inputs = 2,
  fc_read_holding = 3,
  fc_read_input_registers = 4,
  fc_write_coil = 5,
  fc_write_register = 6,
  fc_write_coils = 15,
  fc_write_registers = 16,
  fc_mask_write = 22,
  fc_exception = 0x80,
};

// address_space is one past the highest 16-bit address, so a block may end exactly on it. The word
// limit is the frame limit times a full recipe frame, which keeps the index k in recipe_read below
// link_max_recipe_frames.
enum { address_space = 65536, recipe_read_max_words = int(link_max_recipe_frames) * int(modbus_recipe_frame_words) };

const char* modbus_error_text(int code) {
  switch (code) {
    case modbus_ok: return "good answer";
    case modbus_err_request: return "no frame for this request";
    case modbus_err_no_frame: return "no frame waits for an answer";
    case modbus_err_length: return "answer of the wrong length";
    case modbus_err_crc: return "bad CRC";
    case modbus_err_station: return "answer from another station";
    case modbus_err_function: return "answer to another function";
    case modbus_err_exception: return "exception answer";
    case modbus_err_count: return "byte count or echo does not match the request";
    default: return "unknown result";
  }
}

// Looks the letter up in the register-letter table for this family and maps the row's kind text to
// a class. A pair kind such as 4x_D shares the class of its single register, since counts are in
// registers either way. An unknown letter or kind gives modbus_class_none, which the request
// builders refuse.
modbus_class modbus_letter_class(uint8_t letter) {
  const kv::address::RegisterLetter* row = kv::address::FindRegisterKind(modbus_family, 0, char(letter));
  if (row == nullptr) return modbus_class_none;
  const std::string_view kind = row->kind;
  if (kind == "0x") return modbus_class_coil;
  if (kind == "1x") return modbus_class_input;
  if (kind == "3x_Bit") return modbus_class_input_bit;
  if (kind == "4x_Bit") return modbus_class_holding_bit;
  if (kind == "3x" || kind == "3x_D") return modbus_class_input_register;
  if (kind == "4x" || kind == "4x_D") return modbus_class_holding;
  return modbus_class_none;
}

// ---- frames ----

static size_t frame_end(uint8_t* out, size_t length) {
  kv::PutCrcLowFirst(out + length, kv::Crc16Modbus(out, length));
  return length + 2;
}

static void frame_head(uint8_t* out, uint8_t station, uint8_t function, uint16_t address, uint16_t value) {
  out[0] = station;
  out[1] = function;
  kv::WriteBe16(out + 2, address);
  kv::WriteBe16(out + 4, value);
}

size_t modbus_frame_read(uint8_t* out, uint8_t station, uint8_t function, uint16_t address, uint16_t quantity) {
  frame_head(out, station, function, address, quantity);
  return frame_end(out, 6);
}

size_t modbus_frame_write_single(uint8_t* out, uint8_t station, uint8_t function, uint16_t address, uint16_t value) {
  frame_head(out, station, function, address, value);
  return frame_end(out, 6);
}

size_t modbus_frame_write_coils(uint8_t* out, uint8_t station, uint16_t address, uint16_t quantity,
                                const uint8_t* bits) {
  // Rounds up to whole bytes: 10 coils give 17 / 8 = 2 bytes, and the mask below then keeps the
  // low 10 % 8 = 2 bits of the second.
  const size_t bytes = (quantity + 7u) / 8u;
  frame_head(out, station, fc_write_coils, address, quantity);
  out[6] = uint8_t(bytes);
  std::memcpy(out + 7, bits, bytes);
  // Bits beyond the quantity go out as 0.
  if (quantity % 8 != 0) out[7 + bytes - 1] &= uint8_t((1u << (quantity % 8)) - 1);
  return frame_end(out, 7 + bytes);
}

size_t modbus_frame_write_registers(uint8_t* out, uint8_t station, uint16_t address, uint16_t quantity,
                                    const uint8_t* data) {
  frame_head(out, station, fc_write_registers, address, quantity);
  out[6] = uint8_t(2 * quantity);
  std::memcpy(out + 7, data, 2u * quantity);
  return frame_end(out, 7 + 2u * quantity);
}

size_t modbus_frame_mask_write(uint8_t* out, uint8_t station, uint16_t address, uint16_t and_mask,
                               uint16_t or_mask) {
  frame_head(out, station, fc_mask_write, address, and_mask);
  kv::WriteBe16(out + 6, or_mask);
  return frame_end(out, 8);
}

// Works from the request's function and quantity alone. The 5 is station, function, byte count and
// two CRC bytes, so a read of 3 registers expects 11 bytes and one of 10 coils expects 7. For a
// single write, bytes 4 and 5 hold a value, but that branch does not use the quantity.
size_t modbus_answer_size(const uint8_t* request) {
  const uint16_t quantity = kv::ReadBe16(request + 4);
  switch (request[1]) {
    case fc_read_coils:
    case fc_read_inputs: return 5 + (quantity + 7u) / 8u;
    case fc_read_holding:
    case fc_read_input_registers: return 5 + 2u * quantity;
    case fc_mask_write: return 10;
    default: return 8;
  }
}

int modbus_answer_check(const uint8_t* request, const uint8_t* answer, size_t n, const uint8_t** data,
                        size_t* data_length) {
  *data = nullptr;
  *data_length = 0;
  // An exception answer, the shortest one, has 5 bytes. The lower limit also keeps n - 2 from
  // wrapping below zero.
  if (n < 5 || n > link_answer_max) return modbus_err_length;
  if (kv::Crc16Modbus(answer, n - 2) != kv::GetCrcLowFirst(answer + n - 2)) return modbus_err_crc;
  const uint8_t function = request[1];
  if (answer[0] != request[0]) return modbus_err_station;
  // Must come before the function and length tests: an exception to function 3 carries 0x83 and 5
  // bytes, and would otherwise be reported as an answer to another function.
  if (answer[1] == (function | fc_exception)) return modbus_err_exception;
  if (answer[1] != function) return modbus_err_function;
  const size_t expected = modbus_answer_size(request);
  switch (function) {
    case fc_read_coils:
    case fc_read_inputs:
    case fc_read_holding:
    case fc_read_input_registers:
      // A read of one register expects 7 bytes, so the byte count must be 2. Together with the
      // length test this guarantees that data_length bytes really lie behind data.
      if (answer[2] != expected - 5) return modbus_err_count;
      if (n != expected) return modbus_err_length;
      *data = answer + 3;
      *data_length = answer[2];
      return modbus_ok;
    case fc_write_coil:
    case fc_write_register:
    case fc_mask_write:
      if (n != expected) return modbus_err_length;
      return std::memcmp(answer, request, expected - 2) == 0 ? modbus_ok : modbus_err_count;
    default:  // write several: address and quantity come back
      if (n != expected) return modbus_err_length;
      return std::memcmp(answer + 2, request + 2, 4) == 0 ? modbus_ok : modbus_err_count;
  }
}

// ---- requests on the link record ----

// The place of the next frame of at most `room` bytes, or null when the transmit buffer or
// the frame tables are full.
static uint8_t* frame_slot(LinkRecord* link, uint8_t* transmit, size_t room) {
  const size_t used = link->frame_count == 0
                          ? 0
                          : size_t(link->frame_offset[link->frame_count - 1]) + link->frame_length[link->frame_count - 1];
  if (link->frame_count >= link_max_frames || used + room > link_buffer_size) return nullptr;
  return transmit + used;
}

// The frame must be complete by now, because the expected answer length is worked out from its
// function and quantity bytes.
static void frame_commit(LinkRecord* link, const uint8_t* transmit, const uint8_t* frame, size_t length) {
  const uint16_t k = link->frame_count;
  link->frame_offset[k] = uint16_t(frame - transmit);
  link->frame_length[k] = uint16_t(length);
  link->answer_length[k] = uint16_t(modbus_answer_size(frame));
  link->frame_count = uint16_t(k + 1);
}

static bool fits(uint32_t address, uint32_t quantity, uint32_t max) {
  // The address is bounded before the sum is formed, so a huge address cannot wrap round into
  // range. Address 65535 with quantity 1 passes, with quantity 2 it fails.
  return quantity >= 1 && quantity <= max && address < address_space && address + quantity <= address_space;
}

// A read of `count` registers, or of `count` groups of 8 bits, from `address`.
static int read_block(LinkRecord* link, uint8_t* transmit, uint8_t letter, uint32_t address, uint32_t count) {
  uint8_t function = 0;
  uint32_t first = address, quantity = count;
  switch (modbus_letter_class(letter)) {
    case modbus_class_coil:
    case modbus_class_input:
      function = modbus_letter_class(letter) == modbus_class_coil ? fc_read_coils : fc_read_inputs;
      quantity = 8 * count;
      if (!fits(first, quantity, modbus_max_read_bits)) return modbus_err_request;
      break;
    case modbus_class_input_bit:
    case modbus_class_holding_bit: {
      function = modbus_letter_class(letter) == modbus_class_holding_bit ? fc_read_holding : fc_read_input_registers;
      // Without this, address 5 and count 0 would give first 0 and last 4 / 16 = 0, and one
      // register would be read for nothing.
      if (count == 0) return modbus_err_request;
      first = address / 16;
      // The bits may straddle registers, so the last bit decides the last register: address 95
      // with count 1 ends at bit 102, which gives registers 5 to 6 and quantity 2. The 64-bit sum
      // keeps an address near the top of 32 bits from wrapping.
      const uint64_t last = (uint64_t(address) + 8ull * count - 1) / 16;
      quantity = uint32_t(last - first + 1);
      if (!fits(first, quantity, modbus_max_read_registers)) return modbus_err_request;
      break;
    }
    case modbus_class_input_register:
    case modbus_class_holding:
      function = modbus_letter_class(letter) == modbus_class_holding ? fc_read_holding : fc_read_input_registers;
      if (!fits(first, quantity, modbus_max_read_registers)) return modbus_err_request;
      break;
    case modbus_class_none: return modbus_err_request;
  }
  uint8_t* frame = frame_slot(link, transmit, modbus_read_frame_bytes);
  if (frame == nullptr) return modbus_err_request;
  frame_commit(link, transmit, frame, modbus_frame_read(frame, link->station, function, uint16_t(first), uint16_t(quantity)));
  return modbus_ok;
}

// Splits the block into frames of 120 words, so 130 words become 120 and 10. Each answer lands at
// the start of the receive buffer, so frame_address and frame_words tell the caller where that
// piece belongs; it must be taken before the next answer arrives.
static int recipe_read(LinkRecord* link, uint8_t* transmit) {
  const modbus_class c = modbus_letter_class(link->register_letter);
  if (c != modbus_class_holding && c != modbus_class_input_register) return modbus_err_request;
  const uint32_t count = link->count;
  if (count == 0 || count > recipe_read_max_words || !fits(link->address, count, address_space)) {
    return modbus_err_request;
  }
  for (uint32_t done = 0, k = 0; done < count; done += modbus_recipe_frame_words, ++k) {
    const uint32_t words = count - done < modbus_recipe_frame_words ? count - done : uint32_t(modbus_recipe_frame_words);
    const int r = read_block(link, transmit, link->register_letter, link->address + done, words);
    if (r != modbus_ok) return r;
    link->frame_address[k] = link->address + done;
    link->frame_words[k] = uint8_t(words);
  }
  return modbus_ok;
}

// A value for a register: rounded, limited to the 16-bit range (negative values two's
// complement), 0 for a value that is no number.
static uint16_t register_value(double value) {
  // Infinity also gives 0 and is not limited to an end of the range.
  if (!std::isfinite(value)) return 0;
  if (value < -32768.0) value = -32768.0;
  if (value > 65535.0) value = 65535.0;
  // The mask turns -2 into 0xFFFE and leaves 65535 as it is; a half rounds away from zero, so 2.5
  // becomes 3.
  return uint16_t(int32_t(std::lround(value)) & 0xFFFF);
}

// `words` registers from `data`, each low byte first, in frames of at most 120 words.
static int write_low_first_words(LinkRecord* link, uint8_t* transmit, uint8_t station, uint32_t address,
                                 const uint8_t* data, uint32_t words) {
  if (words == 0 || !fits(address, words, address_space)) return modbus_err_request;
  for (uint32_t done = 0; done < words; done += modbus_recipe_frame_words) {
    const uint32_t n = words - done < modbus_recipe_frame_words ? words - done : uint32_t(modbus_recipe_frame_words);
    uint8_t* frame = frame_slot(link, transmit, 9 + 2 * n);
    if (frame == nullptr) return modbus_err_request;
    uint8_t high_first[2 * modbus_recipe_frame_words];
    for (uint32_t i = 0; i < n; ++i) {
      // The source holds the low byte first and the frame builder copies its data unchanged, so
      // the bytes are swapped here.
      high_first[2 * i] = data[2 * (done + i) + 1];
      high_first[2 * i + 1] = data[2 * (done + i)];
    }
    frame_commit(link, transmit, frame,
                 modbus_frame_write_registers(frame, station, uint16_t(address + done), uint16_t(n), high_first));
  }
  return modbus_ok;
}

static int write_request(LinkRecord* link, uint8_t* transmit) {
  const uint32_t address = link->address;
  const uint32_t count = link->count;
  const bool on = link->write_value != 0;
  // Room for the largest write is asked for before the kind is known. An early return below leaves
  // the tables untouched, as nothing is entered before frame_commit.
  uint8_t* frame = frame_slot(link, transmit, 9 + link_write_bytes);
  if (frame == nullptr) return modbus_err_request;
  size_t length = 0;
  switch (modbus_letter_class(link->register_letter)) {
    case modbus_class_coil:
      if (!fits(address, count, 8 * link_write_bytes)) return modbus_err_request;
      // One coil takes its state from write_value, where 0xFF00 means on; several take theirs from
      // write_bytes and ignore write_value.
      length = count == 1 ? modbus_frame_write_single(frame, link->station, fc_write_coil, uint16_t(address),
                                                      on ? 0xFF00 : 0x0000)
                          : modbus_frame_write_coils(frame, link->station, uint16_t(address), uint16_t(count),
                                                     link->write_bytes);
      break;
    case modbus_class_holding_bit: {
      if (count != 1 || address / 16 >= address_space) return modbus_err_request;
      const uint16_t bit = uint16_t(1u << (address % 16));
      // The slave changes the one bit itself, so no read is needed first. Address 116 is register
      // 7 bit 4: the AND mask is 0xFFEF, and the OR mask is 0x0010 to set or 0 to clear.
      length = modbus_frame_mask_write(frame, link->station, uint16_t(address / 16), uint16_t(~bit), on ? bit : 0);
      break;
    }
    case modbus_class_holding:
      if (!fits(address, count, link_write_bytes / 2)) return modbus_err_request;
      length = count == 1 ? modbus_frame_write_single(frame, link->station, fc_write_register, uint16_t(address),
                                                      register_value(link->write_value))
                          : modbus_frame_write_registers(frame, link->station, uint16_t(address), uint16_t(count),
                                                         link->write_bytes);
      break;
    default: return modbus_err_request;  // inputs are read-only
  }
  frame_commit(link, transmit, frame, length);
  return modbus_ok;
}

static int clock_write(LinkRecord* link, uint8_t* transmit) {
  if (modbus_letter_class(link->register_letter) != modbus_class_holding) return modbus_err_request;
  return write_low_first_words(link, transmit, link->station, link->address, link->write_bytes, modbus_clock_words);
}

// The recipe transfer buffer: word count (2, high byte first), link, letter, station,
// address (4, high byte first), then the words, each low byte first.
static int recipe_write(LinkRecord* link, uint8_t* transmit, const uint8_t* recipe) {
  const uint32_t words = kv::ReadBe16(recipe);
  const uint8_t letter = recipe[3];
  if (modbus_letter_class(letter) != modbus_class_holding) return modbus_err_request;
  // Tested before the words are read: 130 words need 9 + 260 = 269 bytes of the buffer.
  if (9 + 2 * words > recipe_transfer_buffer_size) return modbus_err_request;
  return write_low_first_words(link, transmit, recipe[4], kv::ReadBe32(recipe + 5), recipe + 9, words);
}

int modbus_request(LinkRecord* link, uint8_t* transmit, const uint8_t* recipe_transfer) {
  link->frame_count = 0;
  int result = modbus_err_request;
  switch (link->request_kind) {
    case request_read:
    case request_clock_read:
    case request_bit_alarms:
    case request_trend_group:
    case request_analog_alarms:
    case request_control_input:
      result = read_block(link, transmit, link->register_letter, link->address, link->count);
      break;
    case request_recipe_read: result = recipe_read(link, transmit); break;
    case request_write: result = write_request(link, transmit); break;
    case request_clock_write: result = clock_write(link, transmit); break;
    case request_recipe_write: result = recipe_write(link, transmit, recipe_transfer); break;
    case request_link_init: return modbus_ok;  // Modbus has no handshake
    default: break;
  }
  // A long recipe may fail after some frames were entered; clearing the count withdraws them all,
  // so no part of the request is left to send.
  if (result != modbus_ok) link->frame_count = 0;
  return result;
}

// `bytes` bytes of the bits from the head's first bit, out of the registers of the answer.
static void register_bits_image(const LinkRecord* link, uint16_t first_register, const uint8_t* data,
                                size_t data_length, uint8_t* out, size_t bytes) {
  const uint32_t bits = uint32_t(8 * bytes);
  std::memset(out, 0, bytes);
  for (uint32_t n = 0; n < bits; ++n) {
    // For address 95 and first register 5, n = 0 is bit 15 of the first word and n = 1 is bit 0 of
    // the second; they become bits 0 and 1 of the image.
    const uint32_t bit = link->address + n;
    const uint32_t r = bit / 16 - first_register;
    // 2 * r + 1 is the low byte of the word; where the data ends, the remaining bits keep the 0
    // from memset.
    if (2 * r + 1 >= data_length) break;
    const uint16_t word = kv::ReadBe16(data + 2 * r);
    if (word >> (bit % 16) & 1) out[n / 8] = uint8_t(out[n / 8] | 1u << (n % 8));
  }
}

int modbus_answer(LinkRecord* link, const uint8_t* transmit, uint8_t* receive) {
  // Cleared first, so every early return below leaves the answer marked as not used.
  link->answer_status = 0;
  if (link->frame_index == 0 || link->frame_index > link->frame_count || link->frame_index > link_max_frames) {
    return modbus_err_no_frame;
  }
  const unsigned k = link->frame_index - 1u;
  const size_t offset = link->frame_offset[k], length = link->frame_length[k];
  if (length < modbus_read_frame_bytes || offset + length > link_buffer_size) return modbus_err_no_frame;
  const uint8_t* request = transmit + offset;
  const size_t n = link->rx_count;
  if (n == 0 || n > link_answer_max) return modbus_err_length;

  const uint8_t* data = nullptr;
  size_t data_length = 0;
  const int result = modbus_answer_check(request, receive, n, &data, &data_length);
  if (result != modbus_ok) return result;
  const modbus_class c = modbus_letter_class(link->register_letter);
  const bool register_bits = (c == modbus_class_input_bit || c == modbus_class_holding_bit) &&
                             (request[1] == fc_read_holding || request[1] == fc_read_input_registers);
  if (register_bits) {
    // data points into receive, so the image is built apart; building it in place would clear
    // registers before they are unpacked.
    uint8_t image[link_answer_max];
    const size_t bytes = link->count < sizeof image ? link->count : sizeof image;
    register_bits_image(link, kv::ReadBe16(request + 2), data, data_length, image, bytes);
    std::memcpy(receive, image, bytes);
  } else if (data_length > 0) {
    // Source and target overlap, the data being three bytes into the same buffer, so memcpy will
    // not do.
    std::memmove(receive, data, data_length);
  }
  link->answer_status = answer_good;
  return modbus_ok;
}

int modbus_driver_call(uint8_t* transmit, LinkRecord* link, uint8_t* receive, const uint8_t* recipe_transfer) {
  if (link->request_kind == request_answer_check) return modbus_answer(link, transmit, receive);
  return modbus_request(link, transmit, recipe_transfer);
}
