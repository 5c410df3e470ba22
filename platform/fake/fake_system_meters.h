// Scripted meters and capability sources for tests: each answer is a plain
// member the test sets (nothing = the reading failed), and the collections
// are counted.
#pragma once

#include <map>
#include <mutex>

#include "platform/capability_use.h"
#include "platform/system_meters.h"

namespace zarvel {

// Readings do not depend on the opens or collections: a getter returns its member even when
// open_base answered false or nothing was collected. There is no lock, so a test must not change
// members while another thread reads them.
class FakeSystemMeters : public SystemMeters {
 public:
  bool base_opens = true;
  bool detail_opens = true;
  int base_collections = 0;
  int detail_collections = 0;
  std::optional<double> cpu = 12.5;
  std::vector<CounterInstance> rx, tx, engines, zones;
  std::optional<MemoryStatus> mem = MemoryStatus{8'000, 3'000};
  // Starts empty, so power() reports a failed reading until a test sets it, unlike cpu, mem and
  // ticks.
  std::optional<PowerReading> power_reading;
  std::optional<InputTicks> ticks = InputTicks{5'000, 2'000};

  bool open_base() override { return base_opens; }
  bool open_detail() override { return detail_opens; }
  void collect_base() override { ++base_collections; }
  void collect_detail() override { ++detail_collections; }
  std::optional<double> processor_percent() override { return cpu; }
  std::vector<CounterInstance> bytes_received_per_sec() override { return rx; }
  std::vector<CounterInstance> bytes_sent_per_sec() override { return tx; }
  std::vector<CounterInstance> graphics_engines() override { return engines; }
  std::vector<CounterInstance> thermal_zones() override { return zones; }
  std::optional<MemoryStatus> memory() override { return mem; }
  std::optional<PowerReading> power() override { return power_reading; }
  std::optional<InputTicks> input_ticks() override { return ticks; }
};

// Reads take mu; a test that changes programs or failure while another thread may read must hold
// it too.
class FakeCapabilityUse : public CapabilityUse {
 public:
  std::mutex mu;
  std::map<Capability, std::vector<std::string>> programs;
  std::optional<std::string> failure;  // every read fails with this text

  Result<std::vector<std::string>> programs_using(Capability capability) override {
    std::lock_guard<std::mutex> lock(mu);
    if (failure) return Error{*failure};
    // A capability with no entry gives an empty list, not an error; operator[] adds that entry, so
    // even this read changes the map.
    return programs[capability];
  }
};

}  // namespace zarvel
