// The call into the COM1 link driver library: loaded once by name, four pointers in order.
#include <gtest/gtest.h>

#include "simulator/firmware/host_services.h"

namespace {

TEST(LinkDriver, EntryGetsTheFourBuffersInOrder) {
  link_driver_library_set_path(std::string(KV_PROGRAM_DIR) + "/../tests/link_driver_stub.so");
  ASSERT_EQ(link_driver_library_load(), 1);
  EXPECT_EQ(link_driver_library_load(), 1) << "known after the first load";
  uint8_t transmit[4] = {}, link[4] = {}, receive[4] = {}, recipe[4] = {};
  host_plc_sim_call(transmit, link, receive, recipe);
  EXPECT_EQ(transmit[0], 'T');
  EXPECT_EQ(link[0], 'L');
  EXPECT_EQ(receive[0], 'R');
  EXPECT_EQ(recipe[0], 'P');
  link_driver_library_unload();
  link_driver_library_set_path("");
}

}  // namespace
