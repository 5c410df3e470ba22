// This machine's load, memory, power and input idle time, as the system
// sampler reads them once a second.
//
// The load readings are rates and so work in two steps: `collect_*` takes a
// new sample of the counters, the readers answer from the last two samples.
// The base readings (processor, network) and the detail readings (graphics
// engines, thermal zones) are opened and collected separately because the
// detail ones are costly and only wanted while the System panel is shown.
//
// Threads: one object is used by one thread (the sampler's). No method
// throws; a reading that cannot be taken answers nothing or the empty list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zarvel {

// One item of a reading that has several instances (one per network
// interface, graphics engine or thermal zone).
struct CounterInstance {
  std::string name;
  double value = 0.0;
  bool operator==(const CounterInstance&) const = default;
};

struct MemoryStatus {
  uint64_t total_bytes = 0;
  uint64_t available_bytes = 0;
};

// The power supply as the system reports it; nothing where it does not know.
struct PowerReading {
  bool has_battery = false;          // a system battery (not a mouse's) is present
  bool battery_charging = false;     // the battery says it is charging
  std::optional<bool> ac_online;     // mains power
  std::optional<uint8_t> percent;    // charge, 0..100
  std::optional<uint32_t> secs_left; // remaining time on battery
};

// A millisecond tick count that wraps at 32 bits, and the tick of the last
// keyboard or mouse input on the same scale.
struct InputTicks {
  uint32_t now = 0;
  uint32_t last_input = 0;
};

class SystemMeters {
 public:
  virtual ~SystemMeters() = default;

  // Whether the readings can be taken at all on this machine; asked once
  // when the sampler starts. A set that cannot be opened stays closed.
  virtual bool open_base() = 0;
  virtual bool open_detail() = 0;
  virtual void collect_base() = 0;
  virtual void collect_detail() = 0;

  // Processor load in percent over the last two base samples.
  virtual std::optional<double> processor_percent() = 0;
  // Bytes per second per network interface over the last two base samples.
  virtual std::vector<CounterInstance> bytes_received_per_sec() = 0;
  virtual std::vector<CounterInstance> bytes_sent_per_sec() = 0;
  // Load in percent per graphics engine; an engine's type follows the last
  // "engtype_" in its name.
  virtual std::vector<CounterInstance> graphics_engines() = 0;
  // Temperature in kelvins per thermal sensor.
  virtual std::vector<CounterInstance> thermal_zones() = 0;

  virtual std::optional<MemoryStatus> memory() = 0;
  virtual std::optional<PowerReading> power() = 0;
  virtual std::optional<InputTicks> input_ticks() = 0;
};

}  // namespace zarvel
