// CRC-16/MODBUS: reflected polynomial 0xA001, initial value 0xFFFF, no final XOR.
// USB frames and the flash-disk image store it high byte first; the panel's serial
// PLC frames store it low byte first. Both helpers are here so no caller swaps by hand.
#pragma once
#include <cstddef>
#include <cstdint>

namespace kv {

// CRC of `length` bytes, continuing from `crc` (pass 0xFFFF to start a new one).
uint16_t Crc16Modbus(const void* data, size_t length, uint16_t crc = 0xFFFF);

// Writes the CRC into two bytes, high byte first (USB frames, flash-disk entries).
inline void PutCrcHighFirst(uint8_t* out, uint16_t crc) {
  out[0] = static_cast<uint8_t>(crc >> 8);
  out[1] = static_cast<uint8_t>(crc & 0xFF);
}
// Writes the CRC into two bytes, low byte first (serial PLC frames).
inline void PutCrcLowFirst(uint8_t* out, uint16_t crc) {
  out[0] = static_cast<uint8_t>(crc & 0xFF);
  out[1] = static_cast<uint8_t>(crc >> 8);
}
inline uint16_t GetCrcHighFirst(const uint8_t* in) { return static_cast<uint16_t>(in[0] << 8 | in[1]); }
inline uint16_t GetCrcLowFirst(const uint8_t* in) { return static_cast<uint16_t>(in[1] << 8 | in[0]); }

}  // namespace kv
