// The history data table: which records and channels it shows and how a channel's bytes
// are decoded by the collector's data link.
#include <cstring>
#include <string>
#include <vector>

#include "platform/rt_kernel.h"
#include "simulator/firmware/history_file.h"
#include "simulator/firmware/lcd.h"
#include "simulator/firmware/lcd_number.h"
#include "simulator/firmware/link_params.h"
#include "simulator/firmware/part_renderers.h"
#include "simulator/firmware/part_table.h"
#include "simulator/firmware/tests/runtime_support.h"

namespace {

class HistoryTable : public PartTableTest {
 protected:
  void SetUp() override {
    PartTableTest::SetUp();
    // Collector and ring are globals. A leftover scaling or old record bytes would change what the
    // next test decodes or draws.
    history_collector = {};
    std::memset(history_ring, 0, sizeof history_ring);
  }
  // A collector of `channels` items of `type`, the data link `link`.
  static void collector(int channels, uint8_t type, uint8_t link) {
    // The item count also sets the record size, so it must be set before records are placed in the
    // ring by hand: 22 bytes for one one-word channel, 24 for two, 28 for four.
    history_collector.item_count = uint8_t(channels);
    for (int k = 0; k < channels; ++k) history_collector.items[k].data_type = type;
    history_collector.data_address.link = link;
  }
  // Whether anything but the frame colour shows in x0 .. x1, y0 .. y1 (exclusive).
  static bool ink(int x0, int x1, int y0, int y1) {
    // The upper bounds are left out so that neighbouring columns and rows can be tested without
    // sharing a pixel.
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (lcd_get_pixel(uint32_t(x), uint32_t(y)) != 0x100) return true;
      }
    }
    return false;
  }
};

TEST_F(HistoryTable, AChannelIsDecodedByItsDataLink) {
  struct Case {
    const char* name;
    uint8_t link, protocol, type;
    uint8_t bytes[4];
    double value;
  };
  // On the COM links the protocol type decides the byte order: type 1 reads 0x34, 0x12 as 0x1234,
  // while type 0 takes the first byte as the high one. In 32-bit values the low word comes first,
  // and type 2 reads 0xFFFF as -1, not 65535.
  const Case cases[] = {
      {"local, low byte first", 0, 1, 0, {0x34, 0x12}, 0x1234},
      {"local 32-bit", 0, 1, 1, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"COM1, a word-wise PLC", 1, 1, 0, {0x34, 0x12}, 0x1234},
      {"COM1 32-bit, low word first", 1, 1, 1, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
      {"COM2, a low-byte-first PLC", 2, 0, 0, {0x12, 0x34}, 0x1234},
      {"signed", 0, 1, 2, {0xFF, 0xFF}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    collector(1, c.type, c.link);
    // Both ports get the same protocol, so the row's link picks the port and no setting is left
    // over from the row before.
    com1_settings.protocol_type = com2_settings.protocol_type = c.protocol;
    // The value starts at byte 20 of record 0, after the stamp. Bytes a case leaves out are zero.
    std::memcpy(history_ring + 20, c.bytes, 4);
    double v = 0;
    ASSERT_TRUE(history_channel_value(0, 0, &v));
    EXPECT_EQ(v, c.value);
  }

  collector(2, 0, 0);
  double v = 0;
  EXPECT_FALSE(history_channel_value(0, 2, &v)) << "a channel beyond the collector's";
  EXPECT_FALSE(history_channel_value(0, -1, &v));
  // Two one-word channels make records of 24 bytes, so this quotient is the first index whose
  // record no longer fits whole.
  EXPECT_FALSE(history_channel_value(history_ring_size / 24, 0, &v)) << "a record outside the ring";
  // The bad type goes to channel 1 so that channel 0 stays usable for the scaling check below.
  history_collector.items[1].data_type = 5;
  EXPECT_FALSE(history_channel_value(0, 1, &v)) << "a type above 4";

  history_collector.items[0].scaling = 1;
  // Gain comes before offset and the decimals divide last. Adding the offset first would give (10
  // + 1) x 2 / 10 = 2.2.
  history_collector.items[0].gain = 2;
  history_collector.items[0].offset = 1;
  history_collector.items[0].decimals = 1;
  history_ring[20] = 10;
  history_ring[21] = 0;
  ASSERT_TRUE(history_channel_value(0, 0, &v));
  EXPECT_DOUBLE_EQ(v, 2.1) << "(10 x 2 + 1) / 10";
}

TEST_F(HistoryTable, TheTableShowsTheLastRecordsAndThreeChannels) {
  collector(4, 0, 0);
  history_collector.record_count = 60000;
  EXPECT_EQ(history_records_shown(), 32914u) << "read as 50000, then what the ring holds";
  // The call changes the stored count as well: 60000 is cut to 50000 in the collector, while the
  // returned 32914 is what fits at 28 bytes a record.
  EXPECT_EQ(history_collector.record_count, 50000u);
  history_collector.record_count = 8;
  // The stamps are written by hand at offsets 0 and 10. The words stay 0, which still draws a
  // digit and so counts as ink.
  for (int r = 0; r < 8; ++r) {
    std::memcpy(history_ring + 28 * r, "24/05/06", 8);
    std::memcpy(history_ring + 28 * r + 10, "14:05:09", 8);
  }

  // 5 columns, date and time: cw = 60, the data columns at 123, 183 and 243.
  PartEntry& p = test_part_add(0, 77, 0, 10, 300, 100, 1);
  p.cfg_byte[0] = p.cfg_byte[1] = 1;
  p.cfg_byte[7] = 5;
  p.cfg_int[0] = 0xFFFF;
  p.cfg_int[10] = 0, p.cfg_int[11] = 10, p.cfg_int[12] = 300, p.cfg_int[13] = 100;
  // Five columns over 300 pixels give the width of 60. Date and time take two of them, so three
  // remain for the four channels listed next.
  p.cfg_int[18] = 5;
  for (int b = 0; b < 4; ++b) p.cfg_int[20 + b] = b;
  history_ring[28 * 3 + 20 + 2 * 3] = 7;  // channel 3 of record 3, the first row
  // Five rows show the last five of the eight records, so the first row is record 8 - 5 = 3. A row
  // is 100 / 5 = 20 pixels high, and the fifth runs from 90 to 110.
  render_history_table(0);
  EXPECT_EQ(p.redraw, 0);
  EXPECT_TRUE(ink(3, 63, 10, 30)) << "the date of the first row";
  EXPECT_TRUE(ink(243, 300, 10, 30)) << "the third channel";
  EXPECT_TRUE(ink(123, 183, 90, 110)) << "the fifth row";

  // No columns: nothing to divide by, the frame alone.
  p.cfg_int[18] = 0;
  lcd_reset();
  // The drawing before cleared redraw, so it is set again to ask for a new one.
  p.redraw = 1;
  render_history_table(0);
  EXPECT_FALSE(ink(3, 300, 10, 110));
}

TEST_F(HistoryTable, TheTrendSpansTheLastRecords) {
  struct Case {
    const char* name;
    uint32_t span, period, count, first, points;
    bool plotted;
  };
  // The points are the span over the period, 600 / 5 = 120, and the first record is the count less
  // the points, 1000 - 120 = 880, or 0 when there are fewer records. 3 / 5 gives 0 points, and
  // then nothing is plotted.
  const Case cases[] = {{"10 min over 5 s, 1000 records", 600, 5, 1000, 880, 120, true},
                        {"fewer records than points", 600, 5, 50, 0, 120, true},
                        {"a period of 0 counts as 1 s", 60, 0, 100, 40, 60, true},
                        {"a span shorter than one period", 3, 5, 100, 99, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting both at 7 shows whether they were written: points must become 0 even when the
    // window is refused.
    uint32_t first = 7, points = 7;
    EXPECT_EQ(history_trend_window(c.span, c.period, c.count, &first, &points), c.plotted);
    EXPECT_EQ(points, c.points);
    if (c.plotted) {
      EXPECT_EQ(first, c.first);
    }
  }

  // One curve of channel 0 rising over 200 records, 1 minute at 1 s a record.
  collector(1, 0, 0);
  history_collector.period = 1;
  history_collector.record_count = 200;
  // One channel makes 22-byte records. Values up to 199 fit the low byte, so the high byte can
  // stay 0.
  for (int r = 0; r < 200; ++r) history_ring[22 * r + 20] = uint8_t(r);
  PartEntry& p = test_part_add(0, 80, 0, 10, 300, 200, 1);
  p.cfg_byte[1] = 1;
  p.cfg_byte[8] = 1;
  p.cfg_int[5] = 255;  // maximum 255, minimum 0
  p.cfg_int[9] = 0xFFFF;
  p.cfg_int[66] = 10, p.cfg_int[67] = 20, p.cfg_int[68] = 240, p.cfg_int[69] = 160;
  render_history_trend(0);
  EXPECT_EQ(p.redraw, 0);
  EXPECT_TRUE(ink(14, 250, 20, 180)) << "the curve inside the plot";

  // With minimum and maximum equal there is no range to scale by, so the plot must stay empty
  // instead of dividing by zero.
  p.cfg_int[5] = 0;  // minimum = maximum
  lcd_reset();
  p.redraw = 1;
  render_history_trend(0);
  EXPECT_FALSE(ink(10, 250, 20, 180));
}

// The axis ends at the clock's time; labels that would read alike get their seconds where
// they fit, else the axis takes fewer divisions.
TEST(HistoryTrendAxis, EndsNowAndNoTwoLabelsReadTheSame) {
  struct Case {
    const char* name;
    int32_t now;
    uint32_t span;
    int32_t divisions;
    bool seconds;
    int32_t width, size;
    std::vector<std::string> labels;
  };
  const int32_t t022950 = 2 * 3600 + 29 * 60 + 50;
  // Two minutes in four steps of 30 s would read 02:27, 02:28, 02:28, 02:29, 02:29. With seconds a
  // label is 8 characters of 8 pixels, 64 wide: it fits steps of 100 pixels but not of 50. Three
  // divisions still repeat 02:29, so the narrow plot takes two.
  const Case cases[] = {
      {"ten minutes in five divisions end now", 12 * 3600, 600, 5, false, 400, 16,
       {"11:50", "11:52", "11:54", "11:56", "11:58", "12:00"}},
      {"two minutes in four: HH:MM gains its seconds", t022950, 120, 4, false, 400, 16,
       {"02:27:50", "02:28:20", "02:28:50", "02:29:20", "02:29:50"}},
      {"two minutes in four on a narrow plot: fewer labels", t022950, 120, 4, false, 200, 16,
       {"02:27", "02:28", "02:29"}},
      {"seconds asked for stay", t022950, 120, 4, true, 100, 16,
       {"02:27:50", "02:28:20", "02:28:50", "02:29:20", "02:29:50"}},
      {"across midnight", 30, 60, 2, true, 400, 16, {"23:59:30", "00:00:00", "00:00:30"}},
      {"a span shorter than its divisions", 100, 3, 4, true, 400, 16,
       {"00:01:37", "00:01:38", "00:01:39", "00:01:40"}},
      {"whole days: one label", 6 * 3600, 48 * 3600, 2, false, 400, 16, {"06:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HistoryTrendAxis axis = history_trend_axis(c.now, c.span, c.divisions, c.seconds, c.width, c.size);
    std::vector<std::string> labels;
    // The end is included because n divisions have n + 1 labels. Whole days come out as 0
    // divisions and one label, since steps of 24 hours would all read 06:00.
    for (int32_t n = 0; n <= axis.divisions; ++n) {
      // Room for HH:MM:SS and its terminator.
      char label[9];
      history_trend_label(axis, n, label);
      labels.push_back(label);
    }
    EXPECT_EQ(labels, c.labels);
  }
}

// A screen opened at 02:29:50 over records that stopped at 02:26 draws the axis of the last
// two minutes, not of the records.
TEST_F(HistoryTable, TheFirstDrawingOfATrendShowsTheRangeEndingNow) {
  setenv("TZ", "UTC", 1);
  tzset();
  rt_kernel_configure(rt_clock_virtual, 1715048990);  // 2024-05-07 02:29:50 UTC
  collector(1, 0, 0);
  history_collector.period = 1;
  history_collector.record_count = 200;
  for (int r = 0; r < 200; ++r) {
    char* time = reinterpret_cast<char*>(history_ring + 22 * r + 10);  // after the date's 10 bytes
    // The records run from 02:22:40 to 02:25:59, so an axis taken from their stamps would show
    // other minutes than the clock's 02:27 to 02:29.
    std::snprintf(time, 10, "02:%02d:%02d", 22 + (r + 40) / 60, (r + 40) % 60);
  }
  PartEntry& p = test_part_add(0, 80, 0, 10, 300, 200, 1);
  p.cfg_byte[1] = 1;
  p.cfg_byte[8] = 2;   // two minutes
  p.cfg_byte[20] = 2;  // two divisions
  p.cfg_byte[21] = 1;  // time labels, HH:MM
  p.cfg_byte[23] = 0;  // 8 pixels
  p.cfg_int[5] = 255;
  p.cfg_int[66] = 20, p.cfg_int[67] = 20, p.cfg_int[68] = 240, p.cfg_int[69] = 150;
  render_history_trend(0);
  // The labels begin 15 pixels below the plot's bottom edge, which lies at 20 + 150 = 170.
  const int y = 20 + 150 + 15;
  std::vector<uint16_t> drawn;
  for (int yy = y; yy < y + 8; ++yy)
    for (int x = 0; x < 300; ++x) drawn.push_back(lcd_get_pixel(uint32_t(x), uint32_t(yy)));

  // The labels drawn again by hand where the renderer puts them change no pixel.
  const char* expected[] = {"02:27", "02:28", "02:29"};
  // A label is 5 characters of 4 pixels, so it starts 10 pixels left of its division. Two
  // divisions over 240 pixels put the centres at 20, 140 and 260.
  for (int n = 0; n < 3; ++n)
    for (int k = 0; k < 5; ++k)
      lcd_draw_big_digit(20 - (4 * 5) / 2 + 120 * n + 4 * k, y, uint8_t(expected[n][k]), 0, 255, 8, 0, 0);
  std::vector<uint16_t> want;
  for (int yy = y; yy < y + 8; ++yy)
    for (int x = 0; x < 300; ++x) want.push_back(lcd_get_pixel(uint32_t(x), uint32_t(yy)));
  EXPECT_EQ(drawn, want);
  // The virtual clock is process-wide, so the real one is put back for the tests that run later.
  rt_kernel_configure(rt_clock_real, 0);
}

}  // namespace
