// SystemMeters over the kernel's own files: processor time from /proc/stat,
// memory from /proc/meminfo, network bytes from /proc/net/dev, batteries and
// mains from /sys/class/power_supply, temperatures from /sys/class/thermal
// and hwmon, graphics load from the DRM drivers that expose
// gpu_busy_percent, and the input idle time from a function handed in (the
// X screen saver's answer).
//
// One object per sampler thread. The roots are folders so that tests can
// point them at a fixture tree.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/system_meters.h"

namespace zarvel {

// The first "cpu" line of /proc/stat: busy and total jiffies.
struct CpuTimes {
  uint64_t busy = 0;
  uint64_t total = 0;
};
std::optional<CpuTimes> parse_proc_stat(std::string_view text);
// MemTotal and MemAvailable in bytes.
std::optional<MemoryStatus> parse_meminfo(std::string_view text);
// Received and sent bytes per interface name.
struct NetBytes {
  uint64_t rx = 0;
  uint64_t tx = 0;
};
std::map<std::string, NetBytes> parse_net_dev(std::string_view text);

class ProcSysMeters : public SystemMeters {
 public:
  using IdleSource = std::function<std::optional<uint64_t>()>;  // ms since the last input
  ProcSysMeters(std::filesystem::path proc_root, std::filesystem::path sys_root, IdleSource idle);

  bool open_base() override;
  bool open_detail() override;
  void collect_base() override;
  void collect_detail() override;
  std::optional<double> processor_percent() override;
  std::vector<CounterInstance> bytes_received_per_sec() override;
  std::vector<CounterInstance> bytes_sent_per_sec() override;
  std::vector<CounterInstance> graphics_engines() override;
  std::vector<CounterInstance> thermal_zones() override;
  std::optional<MemoryStatus> memory() override;
  std::optional<PowerReading> power() override;
  std::optional<InputTicks> input_ticks() override;

 private:
  struct BaseSample {
    std::chrono::steady_clock::time_point at;
    std::optional<CpuTimes> cpu;
    std::map<std::string, NetBytes> net;
  };
  std::vector<CounterInstance> net_rates(bool received);
  bool is_physical_interface(const std::string& name);

  std::filesystem::path proc_, sys_;
  IdleSource idle_;
  std::optional<BaseSample> previous_, current_;
  std::vector<CounterInstance> engines_, zones_;
};

}  // namespace zarvel
