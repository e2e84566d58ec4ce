// Feeds arbitrary answers to the Modbus RTU driver's answer check. The first bytes choose
// the request (its register letter, first register, count and frame), the rest is the
// answer as it stands in the receive buffer.
#include <cstdint>
#include <cstring>

#include "simulator/drivers/modbus_rtu.h"

static LinkRecord link;
static uint8_t transmit[link_buffer_size];
static uint8_t receive[link_buffer_size];
static uint8_t recipe[recipe_transfer_buffer_size];

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t letters[] = {'D', 'R', 'N', 'c', 'Y', 'X', 'K', 'L'};
  static const uint8_t kinds[] = {request_read, request_write, request_recipe_read, request_clock_write};
  if (size < 6) return 0;
  std::memset(&link, 0, sizeof link);
  link.request_kind = kinds[data[0] % sizeof kinds];
  link.register_letter = letters[data[1] % sizeof letters];
  link.station = data[2];
  link.address = uint32_t(data[3]) << 4;
  link.count = uint16_t(data[4] % 200);
  link.write_value = data[5];
  modbus_request(&link, transmit, recipe);
  const size_t n = size - 6;
  std::memset(receive, 0, sizeof receive);
  std::memcpy(receive, data + 6, n < sizeof receive ? n : sizeof receive);
  link.rx_count = uint16_t(n);
  link.frame_index = uint8_t(link.frame_count == 0 ? data[0] >> 4 : 1 + data[1] % link.frame_count);
  link.request_kind = request_answer_check;
  modbus_driver_call(transmit, &link, receive, recipe);
  return 0;
}
