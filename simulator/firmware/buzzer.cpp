// The key click (see buzzer.h).
#include "simulator/firmware/buzzer.h"

#include "simulator/firmware/host_services.h"

uint32_t buzzer_beep_count = 0;

void buzzer_beep(int32_t /*value*/) {
  ++buzzer_beep_count;
  host_beep();
}
