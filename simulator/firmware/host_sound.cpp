// The beeper's sound (see host_sound.h). One sound thread plays the beeps; its state is
// made once and never destroyed, so a beep late in the program's exit finds it intact.
#include "simulator/firmware/host_sound.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>

#include "simulator/firmware/host_services.h"

namespace {

// Plays beeps on a worker thread that the first beep starts, so the caller only sets a flag under
// the mutex and returns. The worker takes that flag, then releases the mutex while it opens the
// output or plays, because both may block. One condition variable carries both directions, new
// work to the worker and finished work to a stopping caller, hence notify_all. After a failure
// beeps are ignored until host_sound_set_output is called again.
struct SoundState {
  std::mutex mutex;
  std::condition_variable changed;
  const host_sound_ops* ops = nullptr;
  std::thread thread;
  bool running = false;  // the thread exists
  bool stopping = false;
  bool pending = false;  // a beep waits for the thread
  bool playing = false;
  bool silent = false;   // the output failed and said so: no more tries
  uint32_t played = 0;
};

SoundState& sound_state() {
  static SoundState* state = new SoundState;
  return *state;
}

void sound_thread_run() {
  SoundState& s = sound_state();
  const std::vector<int16_t> tone = host_tone_samples(beep_frequency_hz, beep_duration_ms, sound_sample_rate);
  bool opened = false;
  std::unique_lock lk(s.mutex);
  // Read once and then used without the lock; host_sound_set_output joins this thread before it
  // changes the field.
  const host_sound_ops* ops = s.ops;
  for (;;) {
    s.changed.wait(lk, [&] { return s.stopping || s.pending; });
    // A waiting beep wins over a stop request: the loop ends only when nothing is pending.
    if (!s.pending) break;
    s.pending = false;
    s.playing = true;
    lk.unlock();
    std::string why;
    bool failed = false;
    if (!opened) {
      if (ops->open(sound_sample_rate, &why) == 0) {
        opened = true;
      } else {
        host_log("no sound device, the beeper stays silent: %s", why.c_str());
        failed = true;
      }
    }
    if (opened && ops->play(tone.data(), tone.size(), &why) != 0) {
      host_log("the sound device failed, the beeper stays silent: %s", why.c_str());
      failed = true;
    }
    lk.lock();
    s.playing = false;
    if (failed) {
      s.silent = true;
    } else {
      ++s.played;
    }
    s.changed.notify_all();
    if (failed) break;
  }
  lk.unlock();
  if (opened) ops->close();
}

}  // namespace

std::vector<int16_t> host_tone_samples(uint32_t frequency_hz, uint32_t duration_ms, uint32_t sample_rate) {
  // The 64-bit product cannot overflow; at 48000 samples per second, 24000 Hz and above give no
  // tone.
  if (sample_rate == 0 || frequency_hz == 0 || uint64_t(frequency_hz) * 2 >= sample_rate) return {};
  // 48000 * 200 / 1000 = 9600 samples for the standard beep, with ramps of 96.
  const size_t count = size_t(uint64_t(sample_rate) * duration_ms / 1000);
  const size_t ramp = std::max<size_t>(1, size_t(sample_rate) * 2 / 1000);
  const double amplitude = 32767.0 / 3.0;
  const double step = 2.0 * std::numbers::pi * double(frequency_hz) / double(sample_rate);
  std::vector<int16_t> samples(count);
  for (size_t i = 0; i < count; ++i) {
    // Distance to the nearer end: samples 0 and 9599 get envelope 0, sample 48 gets 0.5.
    const size_t edge = std::min(i, count - 1 - i);
    const double envelope = edge < ramp ? double(edge) / double(ramp) : 1.0;
    samples[i] = int16_t(std::lround(amplitude * envelope * std::sin(step * double(i))));
  }
  return samples;
}

void host_sound_set_output(const host_sound_ops* ops) {
  host_sound_stop();
  SoundState& s = sound_state();
  std::lock_guard lk(s.mutex);
  s.ops = ops;
  s.silent = false;
}

void host_sound_beep() {
  SoundState& s = sound_state();
  std::lock_guard lk(s.mutex);
  if (s.ops == nullptr || s.silent || s.pending) return;
  s.pending = true;
  if (!s.running) {
    s.running = true;
    s.thread = std::thread(sound_thread_run);
  }
  s.changed.notify_all();
}

void host_sound_stop() {
  SoundState& s = sound_state();
  std::unique_lock lk(s.mutex);
  if (!s.running) return;
  s.changed.wait(lk, [&] { return !s.pending && !s.playing; });
  s.stopping = true;
  s.changed.notify_all();
  std::thread thread = std::move(s.thread);
  // The worker needs the mutex to leave its wait, so joining with it held would deadlock.
  lk.unlock();
  thread.join();
  lk.lock();
  s.running = false;
  s.stopping = false;
}

uint32_t host_sound_beeps_played() {
  SoundState& s = sound_state();
  std::lock_guard lk(s.mutex);
  return s.played;
}
