// The beeper's ALSA output (see host_sound_alsa.h). Only the sound thread calls it.
#include "simulator/host/host_sound_alsa.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <string>

namespace {

snd_pcm_t* alsa_pcm = nullptr;
std::string alsa_device = "default";

// ALSA writes its own complaints to the error stream; the beeper reports its failure once
// through the host log instead.
void alsa_quiet(const char*, int, const char*, int, const char*, ...) {}

int alsa_open(uint32_t sample_rate, std::string* why) {
  snd_lib_error_set_handler(alsa_quiet);
  // Opened without blocking, so a device held by another program fails here instead of
  // waiting; writes then block on the sound thread.
  int rc = snd_pcm_open(&alsa_pcm, alsa_device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (rc == 0) rc = snd_pcm_nonblock(alsa_pcm, 0);
  if (rc == 0) rc = snd_pcm_set_params(alsa_pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sample_rate, 1, 100000);
  if (rc < 0) {
    *why = alsa_device + ": " + snd_strerror(rc);
    if (alsa_pcm != nullptr) snd_pcm_close(alsa_pcm);
    alsa_pcm = nullptr;
    return -1;
  }
  return 0;
}

int alsa_play(const int16_t* samples, size_t count, std::string* why) {
  snd_pcm_prepare(alsa_pcm);  // after the last drain the stream is set up again
  while (count > 0) {
    snd_pcm_sframes_t n = snd_pcm_writei(alsa_pcm, samples, count);
    if (n == -EINTR || n == -EPIPE || n == -ESTRPIPE) n = snd_pcm_recover(alsa_pcm, int(n), 1);
    if (n < 0) {
      *why = alsa_device + ": " + snd_strerror(int(n));
      return -1;
    }
    samples += n;
    count -= size_t(n);
  }
  snd_pcm_drain(alsa_pcm);
  return 0;
}

void alsa_close() {
  if (alsa_pcm != nullptr) snd_pcm_close(alsa_pcm);
  alsa_pcm = nullptr;
}

const host_sound_ops alsa_ops = {alsa_open, alsa_play, alsa_close};

}  // namespace

const host_sound_ops* host_sound_alsa(const char* device) {
  alsa_device = device;
  return &alsa_ops;
}
