// The two clock requests to the PLC: one-slot mailboxes between the clock helpers, which
// fill them when the clock words lie on a PLC link, and the COM task of that link, which
// sends the write of the seven clock words or reads them back and then clears the
// request. A new request overwrites one not yet taken.
#pragma once
#include <cstdint>

enum { clock_word_count = 7, clock_request_bytes = 14 };

struct ClockRequest {
  uint8_t letter;
  uint8_t station;
  uint32_t address;
  uint16_t count;                       // 7 words
  uint8_t link;                         // 1 COM1, 2 COM2
  uint8_t bytes[clock_request_bytes];   // write: each field's low byte, then 0
  uint8_t requested;                    // 1 while the request waits
  uint8_t pending;                      // pending count, 1 when filled
};

// Year (two digits), month, day, hour, minute, second, day of week to the PLC words.
extern ClockRequest clock_write_request;
// The same words read back into the panel clock.
extern ClockRequest clock_read_request;

// The panel clock as the stamp of alarm entries and history records: the date made with
// "%02d/%02d/%02d" (two-digit year, month, day) and the time with "%02d:%02d:%02d", each
// into 10 bytes filled up with zeros.
enum { clock_stamp_bytes = 10 };
void clock_stamp_texts(char* date, char* time);
