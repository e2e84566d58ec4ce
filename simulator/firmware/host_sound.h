// The beeper's sound on the PC: the tone as samples, and the sound output the host program
// plays them through (the desktop's sound system; none in the firmware tests). A beep is
// handed to a sound thread of its own, so the calling task is held only as long as the
// panel's beep lasts, however long the sound system takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
  beep_frequency_hz = 1000,
  beep_duration_ms = 200,
  beep_pause_ms = 10,
  sound_sample_rate = 48000,
};

// `duration_ms` of a sine tone of `frequency_hz` as signed 16-bit mono samples at
// `sample_rate`, at a third of full scale, with 2 ms ramps at both ends so the tone does
// not click. Empty for a rate or frequency of 0 or a frequency at or above half the rate.
std::vector<int16_t> host_tone_samples(uint32_t frequency_hz, uint32_t duration_ms, uint32_t sample_rate);

// A sound output: a small table of operations. `open` prepares mono 16-bit samples at
// `sample_rate` and returns 0, or -1 with the system's reason in `why`; `play` queues the
// samples and may block until the device took them (0, or -1 with the reason); `close`
// gives the device back.
struct host_sound_ops {
  int (*open)(uint32_t sample_rate, std::string* why);
  int (*play)(const int16_t* samples, size_t count, std::string* why);
  void (*close)();
};

// Sets the output beeps go to (null: silent). The output is opened at the first beep;
// when it cannot be, the host log says so once and the beeper stays silent.
void host_sound_set_output(const host_sound_ops* ops);
// Hands one beep to the sound thread; a beep asked for while one is waiting is dropped.
void host_sound_beep();
// Waits until the sound thread has nothing waiting (tests), then stops it and closes the
// output; the next beep starts it again.
void host_sound_stop();
// Beeps the output has been handed (tests).
uint32_t host_sound_beeps_played();
