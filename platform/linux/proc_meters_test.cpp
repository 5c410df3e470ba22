/*
 * Feeds literal kernel text to the parsers, then points ProcSysMeters at small proc and sys trees
 * written under a temporary folder. The machine's own files are not read, so the expected figures
 * follow from the text in each test. Rewriting a file between two calls plays the part of time
 * passing.
 */
#include "platform/linux/proc_meters.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

// Replaces earlier content. The temporary stream closes at the end of its statement, so the text
// is in the file before the next read.
void write(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << text;
}

TEST(ProcParsers, read_the_kernels_formats) {
  auto cpu = parse_proc_stat("cpu  100 5 50 800 40 3 2 0 0 0\ncpu0 1 2 3 4\n");
  ASSERT_TRUE(cpu);
  EXPECT_EQ(cpu->total, 1000u);
  EXPECT_EQ(cpu->busy, 160u);  // idle and waiting for the disk are not busy
  EXPECT_FALSE(parse_proc_stat("intr 1 2 3"));

  auto mem = parse_meminfo("MemTotal:       16000 kB\nMemFree:  100 kB\nMemAvailable:    4000 kB\n");
  ASSERT_TRUE(mem);
  EXPECT_EQ(mem->total_bytes, 16000u * 1024);
  EXPECT_EQ(mem->available_bytes, 4000u * 1024);
  // MemAvailable is missing, and a total alone gives no reading.
  EXPECT_FALSE(parse_meminfo("MemTotal: 1 kB\n"));

  auto net = parse_net_dev(
      "Inter-|   Receive                                                |  Transmit\n"
      " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets\n"
      "    lo: 900 9 0 0 0 0 0 0 900 9 0 0 0 0 0 0\n"
      "enp3s0: 12345 10 0 0 0 0 0 0 678 5 0 0 0 0 0 0\n");
  // The two heading lines have no colon, so just `lo` and `enp3s0` remain.
  ASSERT_EQ(net.size(), 2u);
  EXPECT_EQ(net["enp3s0"].rx, 12345u);
  EXPECT_EQ(net["enp3s0"].tx, 678u);
}

// Neither folder exists until a test writes into it, which the test for missing files relies on.
class SysTreeTest : public ::testing::Test {
 protected:
  std::filesystem::path proc() const { return dir.path() / "proc"; }
  std::filesystem::path sys() const { return dir.path() / "sys"; }
  TempDir dir;
};

TEST_F(SysTreeTest, counts_only_interfaces_with_a_device_behind_them) {
  write(proc() / "stat", "cpu 0 0 0 0\n");
  // Ten fields are enough here, because the parser needs nine and takes bytes sent from the ninth.
  write(proc() / "net" / "dev", "lo: 0 0 0 0 0 0 0 0 0 0\neth0: 0 0 0 0 0 0 0 0 0 0\ndocker0: 0 0 0 0 0 0 0 0 0 0\n");
  std::filesystem::create_directories(sys() / "class" / "net" / "eth0" / "device");
  std::filesystem::create_directories(sys() / "class" / "net" / "lo");
  std::filesystem::create_directories(sys() / "class" / "net" / "docker0");
  ProcSysMeters meters(proc(), sys(), nullptr);
  ASSERT_TRUE(meters.open_base());
  meters.collect_base();
  EXPECT_TRUE(meters.bytes_received_per_sec().empty());  // one sample: no rate yet
  write(proc() / "stat", "cpu 30 0 10 60\n");
  write(proc() / "net" / "dev", "lo: 500 0 0 0 0 0 0 0 500 0\neth0: 2000 0 0 0 0 0 0 0 100 0\ndocker0: 7 0 0 0 0 0 0 0 7 0\n");
  meters.collect_base();
  auto rx = meters.bytes_received_per_sec();
  ASSERT_EQ(rx.size(), 1u);
  EXPECT_EQ(rx[0].name, "eth0");
  // The time between the samples varies from run to run, so the rate for 2000 bytes can only be
  // checked as positive.
  EXPECT_GT(rx[0].value, 0.0);
  // Up from zero, 30 user and 10 system make 40 busy out of 100.
  EXPECT_EQ(meters.processor_percent(), 40.0);
  // The idle source passed in was null, which gives no ticks.
  EXPECT_EQ(meters.input_ticks(), std::nullopt);
}

TEST_F(SysTreeTest, missing_files_give_no_reading) {
  ProcSysMeters meters(proc(), sys(), nullptr);
  EXPECT_FALSE(meters.open_base());
  EXPECT_FALSE(meters.open_detail());
  EXPECT_EQ(meters.memory(), std::nullopt);
  // The power_supply folder is missing, which differs from a folder without batteries.
  EXPECT_FALSE(meters.power().has_value());
  EXPECT_EQ(meters.processor_percent(), std::nullopt);
}

TEST_F(SysTreeTest, power_supplies_map_to_the_reading) {
  const auto ps = sys() / "class" / "power_supply";
  write(ps / "AC" / "type", "Mains\n");
  write(ps / "AC" / "online", "0\n");
  write(ps / "hidpp_battery_0" / "type", "Battery\n");  // a mouse
  write(ps / "hidpp_battery_0" / "scope", "Device\n");
  write(ps / "hidpp_battery_0" / "capacity", "5\n");
  write(ps / "BAT0" / "type", "Battery\n");
  write(ps / "BAT0" / "status", "Discharging\n");
  write(ps / "BAT0" / "capacity", "42\n");
  write(ps / "BAT0" / "energy_now", "20000000\n");
  write(ps / "BAT0" / "power_now", "10000000\n");
  ProcSysMeters meters(proc(), sys(), nullptr);
  auto p = meters.power();
  ASSERT_TRUE(p);
  EXPECT_TRUE(p->has_battery);
  EXPECT_FALSE(p->battery_charging);
  EXPECT_EQ(p->ac_online, false);
  EXPECT_EQ(p->percent, 42);
  // 20000000 / 10000000 is 2 hours, or 7200 seconds.
  EXPECT_EQ(p->secs_left, 7200u);

  // power() reads the files at each call, so the same object sees the change without a collect
  // call.
  write(ps / "AC" / "online", "1\n");
  write(ps / "BAT0" / "status", "Charging\n");
  p = meters.power();
  EXPECT_TRUE(p->battery_charging);
  EXPECT_EQ(p->ac_online, true);
  // Time left is worked out only while the status is `Discharging`, though the energy files are
  // still there.
  EXPECT_EQ(p->secs_left, std::nullopt);
}

TEST_F(SysTreeTest, detail_reads_thermal_hwmon_and_graphics_load) {
  write(sys() / "class" / "thermal" / "thermal_zone0" / "temp", "47000\n");
  // A decoy: the wrong prefix must keep it out. `temp1_max` and `card0-DP-1` below do the same for
  // the suffix and the hyphen, and each would add an entry if let through.
  write(sys() / "class" / "thermal" / "cooling_device0" / "temp", "99000\n");
  write(sys() / "class" / "hwmon" / "hwmon1" / "temp1_input", "52500\n");
  write(sys() / "class" / "hwmon" / "hwmon1" / "temp1_max", "90000\n");
  write(sys() / "class" / "drm" / "card0" / "device" / "gpu_busy_percent", "35\n");
  write(sys() / "class" / "drm" / "card0-DP-1" / "device" / "gpu_busy_percent", "99\n");
  ProcSysMeters meters(proc(), sys(), nullptr);
  ASSERT_TRUE(meters.open_detail());
  meters.collect_detail();
  auto zones = meters.thermal_zones();
  ASSERT_EQ(zones.size(), 2u);
  // Thermal zones come before hwmon sensors: 47 + 273.15, then 52.5 + 273.15. The tolerance allows
  // for floating-point rounding.
  EXPECT_NEAR(zones[0].value, 320.15, 1e-9);
  EXPECT_NEAR(zones[1].value, 325.65, 1e-9);
  EXPECT_EQ(meters.graphics_engines(), (std::vector<CounterInstance>{{"card0", 35.0}}));
}

}  // namespace
}  // namespace zarvel
