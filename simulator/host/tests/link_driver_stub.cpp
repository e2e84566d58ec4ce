// A COM1 link driver for tests: marks each of the four buffers it is handed, so a test
// sees that every pointer arrived in its place.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) int SerialPort_main(void* transmit, void* link, void* receive,
                                                                      void* recipe) {
  static_cast<uint8_t*>(transmit)[0] = 'T';
  static_cast<uint8_t*>(link)[0] = 'L';
  static_cast<uint8_t*>(receive)[0] = 'R';
  static_cast<uint8_t*>(recipe)[0] = 'P';
  return 0;
}
