// The trend parameter file (see trend_file.h).
#include "simulator/firmware/trend_file.h"

#include <cstring>

#include "common/byte_order.h"
#include "simulator/firmware/data_transfer.h"
#include "simulator/firmware/flash_drive.h"
#include "simulator/firmware/host_services.h"

// Loads the trend groups and the timed data transfers from one file image into fixed tables.
// Lengths are checked before the parts they cover are read, and each count is set only after its
// records are filled, so a rejected section leaves a count of 0. Too many groups are cut to the
// table size, while too many transfers drop them all. The transfer loader also works on its own
// with an image from its caller.
TrendGroup trend_groups[trend_group_max];
int32_t trend_group_count;
DataTransferEntry data_transfers[data_transfer_max];
uint8_t data_transfer_count;

static const char trend_file_name[] = "D:\\trendparafile.dat";

enum {
  group_bytes = 24,
  at_group_count = 22,
  at_periods = 400,
  at_transfer_count = 500,
  at_transfers = 501,
  transfer_bytes = 24,
};

// Address a (0..2) of a group record: link, station and letter lie in columns of three.
static RegisterAddress group_address(const uint8_t* r, int a) {
  // For a = 1 the link is r[1], the station r[4], the letter r[7] and the register r[14] to r[16].
  return RegisterAddress{r[a], r[3 + a], r[6 + a], kv::ReadBe24(r + 11 + 3 * a)};
}

// Clears the sampling state of every table entry, not just those in use. Addresses and kinds keep
// their old contents, which the zero count puts out of use.
static void trend_groups_clear() {
  trend_group_count = 0;
  for (TrendGroup& g : trend_groups) {
    std::memset(g.samples, 0, sizeof g.samples);
    g.elapsed_ms = 0;
    g.valid_count = 0;
  }
}

void trend_file_load() {
  uint32_t length = 0;
  const uint8_t* file = file_read_shared(trend_file_name, &length);
  if (file == nullptr) return;
  // Runs only once the file has been read, so a missing file leaves the loaded groups and their
  // samples in place.
  trend_groups_clear();
  data_transfer_count = 0;
  if (length <= at_group_count) {
    host_log("%s: %u bytes, too short; no trend groups or data transfers", trend_file_name, length);
    return;
  }
  // Taken from the first record alone.
  uint32_t n = file[at_group_count];
  if (n > trend_group_max) {
    host_log("%s: %u trend groups, only %d are sampled", trend_file_name, n, int(trend_group_max));
    n = trend_group_max;
  }
  // Both the records and the period table must fit: ten groups need 240 and 420 bytes, so the
  // periods decide.
  if (length < group_bytes * n || length < at_periods + 2 * n) {
    host_log("%s: %u trend groups do not fit the file of %u bytes; no trend groups", trend_file_name, n, length);
    n = 0;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* r = file + group_bytes * i;
    TrendGroup& g = trend_groups[i];
    g.first_address = group_address(r, 0);
    g.data_address = group_address(r, 1);
    g.third_address = group_address(r, 2);
    g.channel_count = r[9];
    g.data_type = r[10];
    g.options[0] = r[20];
    g.options[1] = r[21];
    g.kind = r[23];
    // An XY group keeps an x and a y row per channel.
    const uint8_t room = g.kind == trend_kind_xy ? trend_channel_max / 2 : trend_channel_max;
    if (g.channel_count > room) {
      host_log("%s: trend group %u has %u channels, only %u are sampled", trend_file_name, i, g.channel_count, room);
      g.channel_count = room;
    }
    // Milliseconds in 32 bits, so a period above 65 s is kept as set.
    g.period_ms = uint32_t(kv::ReadBe16(file + at_periods + 2 * i)) * 1000u;
  }
  trend_group_count = int32_t(n);
  // Runs even when the groups were rejected; the transfers have their own length checks.
  data_transfer_load(file, length);
}

void data_transfer_load(const uint8_t* file, uint32_t length) {
  // Reset first, so each early return below leaves no transfers.
  data_transfer_count = 0;
  data_transfer_clock_reset();
  if (length <= at_transfer_count) {
    host_log("%s: %u bytes end before the data transfers; no data transfers", trend_file_name, length);
    return;
  }
  const uint32_t m = file[at_transfer_count];
  if (m > data_transfer_max) return;  // more than ten means none
  // Ten transfers need 501 + 240 = 741 bytes.
  if (length < at_transfers + transfer_bytes * m) {
    host_log("%s: %u data transfers do not fit the file of %u bytes; no data transfers", trend_file_name, m, length);
    return;
  }
  for (uint32_t i = 0; i < m; ++i) {
    const uint8_t* r = file + at_transfers + transfer_bytes * i;
    DataTransferEntry& e = data_transfers[i];
    // Also zeroes the trigger states and pass counter, which the file does not supply, so nothing
    // carries over from an earlier load.
    e = DataTransferEntry{};
    e.mode = r[0];
    e.period = kv::ReadBe16(r + 1);
    e.unit = r[3];
    e.count = kv::ReadBe16(r + 4);
    e.source = register_address_read(r + 6);
    e.destination = register_address_read(r + 12);
    e.trigger = register_address_read(r + 18);
  }
  data_transfer_count = uint8_t(m);
}
