// Scaled numbers of the compiled files (see register_address.h).
#include "simulator/firmware/register_address.h"

#include <cmath>

double scaled_from_int(uint32_t value, uint32_t power, uint8_t sign) {
  double magnitude = value;
  if (sign == 1 && int32_t(value) < 0) magnitude = -double(int32_t(value));
  double scaled = magnitude / std::pow(10.0, double(power));
  return sign == 1 ? -scaled : scaled;
}
