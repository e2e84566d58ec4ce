/* The built-in functions of the macros that need the panel: the serial ports and the
 * clock. The panel calls a macro's entry with the address of its macro pointer slots,
 * which MacroInit.c keeps in MacroSlots when the macro links this file; the first word of
 * slot 6 points at the panel's service table below. Without the table, or with a port
 * other than COM1 and COM2, the functions do nothing and GETCHARS and PUTCHARS return 0. */
#include "MacroLib.h"

/* The table's layout, as the panel fills it (version 1). */
struct MacroServices {
  unsigned int version;
  int (*get_char)(int port, char *byte);
  int (*put_chars)(int port, const void *data, int length);
  void (*delay_ms)(int milliseconds);
};

enum { kServicesSlot = 6, kSlotBytes = 1024, kServicesVersion = 1 };

const unsigned char *MacroSlots;

static const struct MacroServices *services(void) {
  if (MacroSlots == 0) return 0;
  const struct MacroServices *table = *(const struct MacroServices *const *)(MacroSlots + kServicesSlot * kSlotBytes);
  return table != 0 && table->version >= kServicesVersion ? table : 0;
}

int GETCHARS(int port, char *data) {
  const struct MacroServices *s = services();
  if (s == 0 || s->get_char == 0 || (port != 0 && port != 1) || data == 0) return 0;
  return s->get_char(port, data) ? 1 : 0;
}

int PUTCHARS(int port, const void *data, int length) {
  const struct MacroServices *s = services();
  if (s == 0 || s->put_chars == 0 || (port != 0 && port != 1) || length < 0 || (data == 0 && length > 0)) return 0;
  return s->put_chars(port, data, length) ? 1 : 0;
}

void DELAY(int milliseconds) {
  const struct MacroServices *s = services();
  if (s != 0 && s->delay_ms != 0 && milliseconds > 0) s->delay_ms(milliseconds);
}
