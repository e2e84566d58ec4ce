// The clock request mailboxes and the clock stamp (see clock_requests.h).
#include "simulator/firmware/clock_requests.h"

#include <cstdio>
#include <cstring>

#include "simulator/firmware/host_services.h"

// Defines the two one-slot clock mailboxes and formats the panel clock as zero-filled date and
// time texts.
ClockRequest clock_write_request;
ClockRequest clock_read_request;

void clock_stamp_texts(char* date, char* time) {
  char text[16];
  std::memset(date, 0, clock_stamp_bytes);
  std::memset(time, 0, clock_stamp_bytes);
  // The remainder keeps a field to two digits: a year of 2024 prints as 24.
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", rtc_get(1) % 100, rtc_get(2) % 100, rtc_get(3) % 100);
  // At most 9 characters are copied, so the last zero always ends the text.
  std::memcpy(date, text, std::strlen(text) < clock_stamp_bytes ? std::strlen(text) : clock_stamp_bytes - 1);
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", rtc_get(4) % 100, rtc_get(5) % 100, rtc_get(6) % 100);
  std::memcpy(time, text, std::strlen(text) < clock_stamp_bytes ? std::strlen(text) : clock_stamp_bytes - 1);
}
