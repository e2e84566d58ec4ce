// Storage of the local memory and the system registers' change shadows (see local_memory.h).
#include "simulator/firmware/local_memory.h"

LocalMemory local_memory;
uint16_t sysreg_word_shadow[sysreg_shadow_count];
uint8_t sysreg_bit_shadow[sysreg_shadow_count];
