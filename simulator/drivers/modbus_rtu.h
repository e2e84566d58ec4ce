// The Modbus RTU master driver of the simulator's COM1 link (PLC family 19, sub-type 0).
//
// The firmware calls the driver's entry SerialPort_main with the link's transmit buffer,
// its LinkRecord, its receive buffer and the recipe transfer buffer (link_record.h): with a
// request in the record's head it writes the request's frames and describes them in the
// frame tables; with request kind 2, after the answer to frame frame_index - 1 arrived
// (rx_count bytes in the receive buffer), it checks the answer and leaves the data image
// at the start of the receive buffer with answer_status 1.
//
// Register letters are those of the register-letter table (address/register_letters.h):
//   Y "0x" coils           read FC01, write FC05 (one) or FC15 (several)
//   X "1x" inputs          read FC02
//   K "3x_Bit" bit of an input register     read FC04
//   L "4x_Bit" bit of a holding register    read FC03, write FC22 (mask write)
//   R "3x", N "3x_D" input registers        read FC04
//   D "4x", c "4x_D" holding registers      read FC03, write FC06 (one) or FC16 (several)
// A register's address is its number as typed; a register bit is register x 16 + bit
// (register 5 bit 15 is 95). Bit counts are groups of 8 bits, word counts words.
//
// Frames (the CRC-16/MODBUS low byte first on the wire):
//   read              station, function, address (2), quantity (2), CRC      8 bytes
//   its answer        station, function, byte count, data, CRC               5 + count
//   write one         station, 5 or 6, address (2), value (2), CRC           8, echoed
//   write several     station, 15 or 16, address, quantity, byte count, data, CRC;
//                     answered by station, function, address, quantity, CRC (8)
//   mask write        station, 22, address, AND mask, OR mask, CRC          10, echoed
//   exception         station, function + 0x80, code, CRC                    5
// Reads carry at most 125 registers or 2000 bits, writes 123 registers or 1968 bits.
//
// Request kinds: 0, 4 and 10 to 13 read the head's block; 6 reads a recipe in frames of at
// most 120 words (frame_address, frame_words; at most 20 frames); 1 writes the head's
// value: one bit or word from write_value, several words from write_bytes as they stand
// (the PLC's order: each register high byte first), several coils from write_bytes (bit 0
// of byte 0 first); 3 writes the seven clock words of write_bytes, each low byte first;
// 5 writes the recipe of the recipe transfer buffer (words low byte first) in frames of
// at most 120 words; 7 has no frame. A request the driver cannot make leaves frame_count
// 0, so the firmware ends it without an answer.
//
// Data image of a good read: coils and inputs packed from bit 0 of byte 0, register bits
// the same from the head's first bit, registers two bytes each, high byte first.
#pragma once
#include <cstddef>
#include <cstdint>

#include "simulator/firmware/link_record.h"

enum : uint8_t { modbus_family = 19 };

enum {
  modbus_read_frame_bytes = 8,
  modbus_max_read_registers = 125,
  modbus_max_read_bits = 2000,
  modbus_max_write_registers = 123,
  modbus_max_write_bits = 1968,
  modbus_recipe_frame_words = 120,
  modbus_clock_words = 7,
};

// Results of the request builder and the answer check.
enum {
  modbus_ok = 0,
  modbus_err_request = -1,    // the head asks for nothing this driver can send
  modbus_err_no_frame = -2,   // no frame of the request waits for this answer
  modbus_err_length = -3,     // rx_count 0, over 1024, or not the answer's length
  modbus_err_crc = -4,
  modbus_err_station = -5,
  modbus_err_function = -6,
  modbus_err_exception = -7,  // the slave answered with an exception
  modbus_err_count = -8,      // the byte count or the echo does not match the request
};
const char* modbus_error_text(int code);

// The register class of a letter.
enum modbus_class {
  modbus_class_none,
  modbus_class_coil,           // Y
  modbus_class_input,          // X
  modbus_class_input_bit,      // K
  modbus_class_holding_bit,    // L
  modbus_class_input_register, // R, N
  modbus_class_holding,        // D, c
};
modbus_class modbus_letter_class(uint8_t letter);

// Frame builders: write the frame with its CRC at `out` and return its length.
size_t modbus_frame_read(uint8_t* out, uint8_t station, uint8_t function, uint16_t address, uint16_t quantity);
size_t modbus_frame_write_single(uint8_t* out, uint8_t station, uint8_t function, uint16_t address, uint16_t value);
// `bits` packed from bit 0 of byte 0; quantity 1..1968.
size_t modbus_frame_write_coils(uint8_t* out, uint8_t station, uint16_t address, uint16_t quantity,
                                const uint8_t* bits);
// `data` holds the quantity registers high byte first; quantity 1..123.
size_t modbus_frame_write_registers(uint8_t* out, uint8_t station, uint16_t address, uint16_t quantity,
                                    const uint8_t* data);
size_t modbus_frame_mask_write(uint8_t* out, uint8_t station, uint16_t address, uint16_t and_mask,
                               uint16_t or_mask);
// The answer's length that `request` (a frame of this driver) asks for.
size_t modbus_answer_size(const uint8_t* request);

// Checks `answer` (n bytes) against `request`; on modbus_ok *data points at the answer's
// data bytes (reads) and *data_length holds their count (0 for writes).
int modbus_answer_check(const uint8_t* request, const uint8_t* answer, size_t n, const uint8_t** data,
                        size_t* data_length);

// The driver's two calls on a link record. modbus_request writes the frames of the head's
// request (frame_count 0 when it returns an error); modbus_answer checks the answer to
// frame frame_index - 1 and sets answer_status (1 good, 0 not used).
int modbus_request(LinkRecord* link, uint8_t* transmit, const uint8_t* recipe_transfer);
int modbus_answer(LinkRecord* link, const uint8_t* transmit, uint8_t* receive);
// The entry's work: modbus_answer for request kind 2, else modbus_request.
int modbus_driver_call(uint8_t* transmit, LinkRecord* link, uint8_t* receive, const uint8_t* recipe_transfer);
