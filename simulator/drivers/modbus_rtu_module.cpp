// The Modbus RTU driver module "ModbusRtu.so": its one entry, SerialPort_main, as the
// simulator's link driver call expects it (transmit buffer, link record, receive buffer,
// recipe transfer buffer).
#include "simulator/drivers/modbus_rtu.h"

extern "C" __attribute__((visibility("default"))) int SerialPort_main(void* transmit, void* link_record,
                                                                       void* receive, void* recipe_transfer) {
  if (transmit == nullptr || link_record == nullptr || receive == nullptr || recipe_transfer == nullptr) return 0;
  modbus_driver_call(static_cast<uint8_t*>(transmit), static_cast<LinkRecord*>(link_record),
                     static_cast<uint8_t*>(receive), static_cast<const uint8_t*>(recipe_transfer));
  return 0;
}
