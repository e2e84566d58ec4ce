// The beeper's sound: the tone's samples, a beep handed to the output without holding the
// caller, and an output that is missing or fails.
#include "simulator/firmware/host_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Checks the beeper from the computed samples up to the output they are handed to. The tone is
// examined as plain data; the beep tests install fake_ops, whose functions record opens, plays and
// closes in the FakeOutput that the fixture publishes through `fake`. host_sound_beep only hands a
// beep over, so the tests call host_sound_stop before they read the results. The count of beeps
// played runs on from test to test and is compared with its value at the start.
TEST(HostSound, TheToneHasItsFrequencyLengthAndSoftEdges) {
  // samples is rate * ms / 1000 and cycles is frequency * ms / 1000: 440 Hz for 100 ms at 8000
  // gives 800 samples and 44 cycles. A frequency of half the rate already yields no tone.
  struct Case {
    const char* name;
    uint32_t frequency, ms, rate;
    size_t samples;  // 0: no tone
    int cycles;
  } cases[] = {
      {"the beeper: 1000 Hz for 200 ms", 1000, 200, 48000, 9600, 200},
      {"another rate", 1000, 200, 44100, 8820, 200},
      {"another tone", 440, 100, 8000, 800, 44},
      {"no rate", 1000, 200, 0, 0, 0},
      {"no frequency", 0, 200, 48000, 0, 0},
      {"a frequency the rate cannot carry", 24000, 200, 48000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int16_t> tone = host_tone_samples(c.frequency, c.ms, c.rate);
    ASSERT_EQ(tone.size(), c.samples);
    // An empty tone has no front or back to look at.
    if (tone.empty()) continue;
    int rising = 0;
    int peak = 0;
    for (size_t i = 1; i < tone.size(); ++i) {
      // Counts steps from negative to zero or above. The tone starts at 0 with no negative sample
      // before it, so its first rise is not counted, which the tolerance of one allows for.
      rising += tone[i - 1] < 0 && tone[i] >= 0;
      peak = std::max(peak, std::abs(int(tone[i])));
    }
    EXPECT_NEAR(rising, c.cycles, 1) << "one rising crossing per period";
    EXPECT_NEAR(peak, 32767 / 3, 2) << "a third of full scale";
    EXPECT_EQ(tone.front(), 0) << "the tone fades in";
    EXPECT_LT(std::abs(int(tone.back())), 32767 / 3 / 10) << "and out";
  }
}

// An output for the tests: records what it is handed; `open_error` makes the open fail;
// while `held` is set, play waits (a sound system that is slow to take the samples).
struct FakeOutput {
  std::mutex mutex;
  std::condition_variable changed;
  std::string open_error;
  bool held = false;
  bool in_play = false;
  int opens = 0, closes = 0;
  std::vector<size_t> played;
};
// The output's operations are plain functions without a context argument, so they reach the
// current test's record through this pointer.
FakeOutput* fake = nullptr;

int fake_open(uint32_t rate, std::string* why) {
  std::lock_guard lk(fake->mutex);
  ++fake->opens;
  EXPECT_EQ(rate, uint32_t(sound_sample_rate));
  if (fake->open_error.empty()) return 0;
  *why = fake->open_error;
  return -1;
}
int fake_play(const int16_t*, size_t count, std::string*) {
  std::unique_lock lk(fake->mutex);
  fake->in_play = true;
  fake->changed.notify_all();
  // Waiting releases the mutex, so the test can take it to clear `held` while play is still
  // blocked.
  fake->changed.wait(lk, [] { return !fake->held; });
  fake->in_play = false;
  fake->played.push_back(count);
  return 0;
}
void fake_close() {
  std::lock_guard lk(fake->mutex);
  ++fake->closes;
}
const host_sound_ops fake_ops = {fake_open, fake_play, fake_close};

class HostSoundOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &output;
    host_sound_set_output(&fake_ops);
  }
  void TearDown() override {
    // The output is withdrawn before the pointer is cleared, because the fake operations use
    // `fake` without a null check.
    host_sound_set_output(nullptr);
    fake = nullptr;
  }
  FakeOutput output;
};

TEST_F(HostSoundOutput, ABeepIsPlayedWithoutHoldingTheCallerAndBeepsDoNotPileUp) {
  const uint32_t before = host_sound_beeps_played();
  {
    std::lock_guard lk(output.mutex);
    output.held = true;
  }
  host_sound_beep();  // returns although the output does not take the samples yet
  {
    std::unique_lock lk(output.mutex);
    // The first beep must be in play before the next is sent; if it were still waiting, the second
    // would be dropped in its place and only one would be played.
    ASSERT_TRUE(output.changed.wait_for(lk, std::chrono::seconds(60), [&] { return output.in_play; }));
  }
  host_sound_beep();  // waits behind the one playing
  host_sound_beep();  // dropped: one waits already
  {
    std::lock_guard lk(output.mutex);
    output.held = false;
  }
  output.changed.notify_all();
  // Lets the playing and the waiting beep finish and closes the output, so the record can be read
  // below without the lock.
  host_sound_stop();
  EXPECT_EQ(host_sound_beeps_played(), before + 2);
  EXPECT_EQ(output.played, (std::vector<size_t>{9600, 9600})) << "200 ms at 48000 samples a second";
  EXPECT_EQ(output.opens, 1);
  EXPECT_EQ(output.closes, 1);
}

TEST_F(HostSoundOutput, WithoutASoundDeviceTheBeeperStaysSilentAndSaysSoOnce) {
  output.open_error = "default: No such file or directory";
  const uint32_t before = host_sound_beeps_played();
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) {
    host_sound_beep();
    // Stopping after each beep lets it be dealt with before the next, and shows that the failed
    // open is remembered across a stop.
    host_sound_stop();
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "QVHMI: no sound device, the beeper stays silent: default: No such file or directory\n");
  EXPECT_EQ(output.opens, 1) << "no new try at every beep";
  EXPECT_EQ(output.closes, 0);
  EXPECT_EQ(host_sound_beeps_played(), before);
}

TEST(HostSound, NoOutputIsSilent) {
  host_sound_set_output(nullptr);
  const uint32_t before = host_sound_beeps_played();
  host_sound_beep();
  host_sound_stop();
  EXPECT_EQ(host_sound_beeps_played(), before);
}

}  // namespace
