// The beeper's ALSA output where the device it names is not there: the open fails with the
// device and ALSA's reason, and nothing else happens.
#include "simulator/host/host_sound_alsa.h"

#include <gtest/gtest.h>

#include <string>

TEST(HostSoundAlsa, ADeviceThatIsNotThereFailsToOpenWithItsReason) {
  const host_sound_ops* ops = host_sound_alsa("kv_no_such_device");
  std::string why;
  EXPECT_EQ(ops->open(sound_sample_rate, &why), -1);
  EXPECT_EQ(why.rfind("kv_no_such_device: ", 0), 0u) << why;
  EXPECT_GT(why.size(), std::string("kv_no_such_device: ").size()) << "ALSA's reason";
  ops->close();
  host_sound_alsa("default");
}
