// The ageing of the trend groups' samples in the history control task's 300 ms cycle.
#include <gtest/gtest.h>

#include "simulator/firmware/history_control.h"
#include "simulator/firmware/trend_file.h"

namespace {

class TrendBuffers : public ::testing::Test {
 protected:
  void SetUp() override {
    for (TrendGroup& g : trend_groups) g = {};
  }
  void TearDown() override { SetUp(); }
};

TEST_F(TrendBuffers, AGroupShiftsOnceItsPeriodHasPassed) {
  TrendGroup& g = trend_groups[0];
  g.period_ms = 2000;
  g.samples[0][0] = 5;
  g.samples[15][254] = 7;
  g.samples[15][255] = 9;
  // 2 s in 300 ms cycles: shifts after cycles 7, 14 (2100, 4200 ms with 100, 200 carried),
  // 20 (6000 ms) and 27.
  int shifts = 0;
  for (int cycle = 1; cycle <= 20; ++cycle) {
    trend_buffers_shift();
    if (g.valid_count != shifts) {
      shifts = g.valid_count;
      EXPECT_TRUE(cycle == 7 || cycle == 14 || cycle == 20) << "shift at cycle " << cycle;
    }
  }
  EXPECT_EQ(shifts, 3);
  EXPECT_EQ(g.samples[0][0], 5) << "the newest is kept until the next sample";
  EXPECT_EQ(g.samples[0][3], 5);
  EXPECT_EQ(g.samples[15][255], 0) << "the oldest dropped";

  EXPECT_EQ(trend_groups[1].valid_count, 20) << "a group without a period shifts every cycle";
}

TEST_F(TrendBuffers, TheSampleCountStopsAt254) {
  TrendGroup& g = trend_groups[0];
  g.period_ms = 300;
  for (int cycle = 0; cycle < 300; ++cycle) trend_buffers_shift();
  EXPECT_EQ(g.valid_count, 254);
}

}  // namespace
