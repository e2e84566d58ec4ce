// The polling storage of the open page (see poll_list.h).
#include "simulator/firmware/poll_list.h"

#include <cstring>

// Holds the fixed tables that the poll builder fills and the COM tasks read; a letter's position
// in poll_letters picks its list, COM1's 13 lists first.
PollRequest poll_list[poll_list_max];
int32_t poll_list_count = 0;
const char poll_letters[poll_letter_count + 1] = "XYMHKLTCDRNtc";
PollKindList poll_kind_lists[poll_kind_list_count];
uint8_t comm_error_active = 0;

int32_t poll_kind_list_index(uint8_t letter, uint8_t link) {
  if (letter == 0 || (link != 1 && link != 2)) return -1;
  const char* at = static_cast<const char*>(std::memchr(poll_letters, letter, poll_letter_count));
  if (at == nullptr) return -1;
  // Case matters: 'T' is at position 6 and 't' at 11. 'D' (8) on COM2 gives 13 + 8 = 21.
  return (link - 1) * poll_letter_count + int32_t(at - poll_letters);
}

void poll_lists_reset() {
  for (PollKindList& list : poll_kind_lists) {
    for (PollBlock& b : list.blocks) b = PollBlock{0, 0};
    list.count = 0;
  }
  for (PollRequest& r : poll_list) r = PollRequest{0, poll_no_link, 0, 0, poll_request_block};
  poll_list_count = 0;
}
