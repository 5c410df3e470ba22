/*
 * Checks the merging, the filtering and the send-on-change rule with a fake device source and a
 * fake app that records events. The name tests call the list functions directly, while the pass
 * test keeps one worker, so each pass is judged against the ones before it.
 */
#include "monitors/bluetooth.h"

#include <gtest/gtest.h>

#include "core/event_cache.h"
#include "platform/fake/fake_bluetooth_devices.h"
#include "platform/fake/fake_framework.h"

namespace zarvel {
namespace {

using Names = std::vector<std::string>;

TEST(BluetoothNames, merged_sorted_by_bytes_once) {
  EXPECT_EQ(merge_device_names({"headset", "Zed", "Buds"}, {"Buds", "alpha", "Zed"}),
            (Names{"Buds", "Zed", "alpha", "headset"}));
  EXPECT_EQ(merge_device_names({}, {}), Names{});
}

TEST(BluetoothNames, blank_and_unreadable_names_are_dropped_others_kept_as_they_are) {
  FakeBluetoothDevices devices;
  devices.connected[BluetoothTransport::kClassic] = {" Buds ", "  ", std::nullopt, ""};
  EXPECT_EQ(list_device_names(devices, BluetoothTransport::kClassic), Names{" Buds "});
  EXPECT_EQ(list_device_names(devices, BluetoothTransport::kLowEnergy), Names{});  // failed search
}

class BluetoothPassTest : public ::testing::Test {
 protected:
  // Cleared before and after, so cached events do not carry over between tests.
  BluetoothPassTest() { clear_event_cache_for_testing(); }
  ~BluetoothPassTest() override { clear_event_cache_for_testing(); }
  void pass() { bluetooth_pass(worker, devices, app); }

  FakeBluetoothDevices devices;
  BluetoothWorker worker;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();
};

TEST_F(BluetoothPassTest, first_pass_always_sends_then_only_changes) {
  pass();  // no adapter: both searches fail
  pass();
  devices.connected[BluetoothTransport::kClassic] = {"Headset"};
  // The same name on both transports must come out as one entry.
  devices.connected[BluetoothTransport::kLowEnergy] = {"Headset"};
  pass();
  pass();
  devices.connected[BluetoothTransport::kClassic] = {};
  pass();  // still there as a Low Energy device
  devices.connected.erase(BluetoothTransport::kLowEnergy);
  pass();
  // Six passes give three events: the empty start, the arrival, and the loss of the last
  // transport.
  EXPECT_EQ(app->payloads_of("bt"),
            (std::vector<std::string>{R"({"devices":[]})", R"({"devices":["Headset"]})", R"({"devices":[]})"}));
}

}  // namespace
}  // namespace zarvel
