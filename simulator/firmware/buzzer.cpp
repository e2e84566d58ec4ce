// The key click (see buzzer.h).
#include "simulator/firmware/buzzer.h"

#include "simulator/firmware/host_services.h"

void buzzer_beep(int32_t /*value*/) { host_beep(); }
