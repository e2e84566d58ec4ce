// The clock request mailboxes (see clock_requests.h).
#include "simulator/firmware/clock_requests.h"

ClockRequest clock_write_request;
ClockRequest clock_read_request;
