/*
 * Turns kernel text files under two root folders into processor, memory, network, power,
 * temperature and graphics readings. collect_base keeps the last two samples, and processor load
 * and network rates are differences between them, so they need two calls. collect_detail rebuilds
 * the engine and zone lists, which their getters return as stored. Memory, power and input ticks
 * are instead worked out at each call. Files that cannot be read leave a reading empty or out of
 * its list.
 */
#include "platform/linux/proc_meters.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace zarvel {
namespace {

std::optional<std::string> read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  // Read to the end of the stream, because files under /proc report a size of 0. An empty file
  // gives an empty string, since the failure is then set on `out` and not on `in`.
  out << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return out.str();
}

std::optional<int64_t> read_number(const std::filesystem::path& path) {
  auto text = read_text(path);
  if (!text) return std::nullopt;
  int64_t value = 0;
  const char* begin = text->data();
  const char* end = begin + text->size();
  while (begin < end && (*begin == ' ' || *begin == '\t')) ++begin;
  // from_chars skips no blanks, hence the loop above, and it stops at the first non-digit, so
  // `47000` followed by a newline is accepted.
  auto [ptr, ec] = std::from_chars(begin, end, value);
  if (ec != std::errc() || ptr == begin) return std::nullopt;
  return value;
}

// A missing file gives an empty word, which matches none of the words the callers compare with.
std::string read_word(const std::filesystem::path& path) {
  auto text = read_text(path).value_or("");
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// A folder that cannot be opened gives an empty list. Sorting keeps the order steady between
// calls; it goes by text, so `thermal_zone10` comes before `thermal_zone2`.
std::vector<std::filesystem::path> entries(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool starts_with(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

std::optional<CpuTimes> parse_proc_stat(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::string label;
  if (!(in >> label) || label != "cpu") return std::nullopt;
  // user nice system idle iowait irq softirq steal (guest time is already
  // inside user and nice)
  uint64_t v[8] = {};
  int got = 0;
  for (; got < 8 && in >> v[got]; ++got) {
  }
  // Idle is the fourth field, so fewer than four cannot be split into busy and idle.
  if (got < 4) return std::nullopt;
  CpuTimes t;
  for (int i = 0; i < got; ++i) t.total += v[i];
  // For `100 5 50 800 40 3 2 0` the total is 1000; taking off 800 idle and 40 iowait leaves 160
  // busy.
  t.busy = t.total - v[3] - (got > 4 ? v[4] : 0);
  return t;
}

std::optional<MemoryStatus> parse_meminfo(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::optional<uint64_t> total, available;
  std::string key;
  uint64_t kb = 0;
  std::string unit;
  while (in >> key >> kb) {
    // Consumes the rest of the line, unit included, so that the next key starts on a new line.
    // Lines without a unit work too.
    std::getline(in, unit);
    if (key == "MemTotal:") total = kb * 1024;
    if (key == "MemAvailable:") available = kb * 1024;
  }
  if (!total || !available) return std::nullopt;
  return MemoryStatus{*total, *available};
}

std::map<std::string, NetBytes> parse_net_dev(std::string_view text) {
  std::map<std::string, NetBytes> out;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    // The two heading lines have no colon and drop out here. Splitting at the colon also copes
    // with a number that follows it without a space.
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    name.erase(0, name.find_first_not_of(' '));
    std::istringstream fields(line.substr(colon + 1));
    uint64_t v[9] = {};
    int got = 0;
    for (; got < 9 && fields >> v[got]; ++got) {
    }
    if (got < 9 || name.empty()) continue;
    // Eight receive fields come before the transmit ones, so v[0] is bytes received and v[8] bytes
    // sent.
    out[name] = NetBytes{v[0], v[8]};
  }
  return out;
}

ProcSysMeters::ProcSysMeters(std::filesystem::path proc_root, std::filesystem::path sys_root, IdleSource idle)
    : proc_(std::move(proc_root)), sys_(std::move(sys_root)), idle_(std::move(idle)) {}

// Just a probe: nothing stays open, and each collection opens the file again.
bool ProcSysMeters::open_base() { return read_text(proc_ / "stat").has_value(); }

bool ProcSysMeters::open_detail() { return std::filesystem::exists(sys_ / "class"); }

void ProcSysMeters::collect_base() {
  BaseSample s;
  s.at = std::chrono::steady_clock::now();
  if (auto text = read_text(proc_ / "stat")) s.cpu = parse_proc_stat(*text);
  if (auto text = read_text(proc_ / "net" / "dev")) s.net = parse_net_dev(*text);
  // A moved-from optional still counts as set, so current_ must be refilled straight after this.
  previous_ = std::move(current_);
  current_ = std::move(s);
}

void ProcSysMeters::collect_detail() {
  engines_.clear();
  for (const auto& card : entries(sys_ / "class" / "drm")) {
    std::string name = card.filename().string();
    if (!starts_with(name, "card") || name.find('-') != std::string::npos) continue;  // connectors
    // A card whose driver lacks this file is left out rather than shown as 0.
    if (auto busy = read_number(card / "device" / "gpu_busy_percent")) {
      engines_.push_back({name, static_cast<double>(*busy)});
    }
  }
  zones_.clear();
  // Both report thousandths of a degree Celsius; the rule works in kelvins.
  for (const auto& zone : entries(sys_ / "class" / "thermal")) {
    if (!starts_with(zone.filename().string(), "thermal_zone")) continue;
    // 47000 becomes 47 + 273.15 = 320.15.
    if (auto milli = read_number(zone / "temp")) zones_.push_back({zone.filename().string(), *milli / 1000.0 + 273.15});
  }
  for (const auto& mon : entries(sys_ / "class" / "hwmon")) {
    for (const auto& file : entries(mon)) {
      std::string name = file.filename().string();
      // `temp1_input` passes and `temp1_max` does not. The length check comes first because size()
      // - 6 would wrap round on a shorter name and make substr throw.
      if (!starts_with(name, "temp") || name.size() < 7 || name.substr(name.size() - 6) != "_input") continue;
      if (auto milli = read_number(file)) {
        // The folder name is included because several hwmon folders can each have a `temp1_input`.
        zones_.push_back({mon.filename().string() + "/" + name, *milli / 1000.0 + 273.15});
      }
    }
  }
}

std::optional<double> ProcSysMeters::processor_percent() {
  if (!previous_ || !current_ || !previous_->cpu || !current_->cpu) return std::nullopt;
  const CpuTimes& a = *previous_->cpu;
  const CpuTimes& b = *current_->cpu;
  // Equal totals would divide by zero, and a counter that went back would wrap the unsigned
  // subtraction to a huge value.
  if (b.total <= a.total || b.busy < a.busy) return std::nullopt;
  return 100.0 * static_cast<double>(b.busy - a.busy) / static_cast<double>(b.total - a.total);
}

bool ProcSysMeters::is_physical_interface(const std::string& name) {
  // Loopback, bridges, tunnels, veth pairs and the like have no device
  // behind them; their traffic is counted already on a real interface.
  std::error_code ec;
  return std::filesystem::exists(sys_ / "class" / "net" / name / "device", ec);
}

std::vector<CounterInstance> ProcSysMeters::net_rates(bool received) {
  std::vector<CounterInstance> out;
  if (!previous_ || !current_) return out;
  const double secs = std::chrono::duration<double>(current_->at - previous_->at).count();
  if (secs <= 0) return out;
  for (const auto& [name, now] : current_->net) {
    auto before = previous_->net.find(name);
    // An interface needs a figure in both samples, so a new one first shows up a sample later.
    if (before == previous_->net.end() || !is_physical_interface(name)) continue;
    uint64_t a = received ? before->second.rx : before->second.tx;
    uint64_t b = received ? now.rx : now.tx;
    if (b < a) continue;  // counter reset (interface re-created)
    // 2000 more bytes over 2 seconds give 1000 per second.
    out.push_back({name, static_cast<double>(b - a) / secs});
  }
  return out;
}

std::vector<CounterInstance> ProcSysMeters::bytes_received_per_sec() { return net_rates(true); }
std::vector<CounterInstance> ProcSysMeters::bytes_sent_per_sec() { return net_rates(false); }
std::vector<CounterInstance> ProcSysMeters::graphics_engines() { return engines_; }
std::vector<CounterInstance> ProcSysMeters::thermal_zones() { return zones_; }

std::optional<MemoryStatus> ProcSysMeters::memory() {
  auto text = read_text(proc_ / "meminfo");
  if (!text) return std::nullopt;
  return parse_meminfo(*text);
}

std::optional<PowerReading> ProcSysMeters::power() {
  std::error_code ec;
  // Without this folder there is no reading at all; an empty folder gives one with no battery and
  // ac_online unset.
  if (!std::filesystem::exists(sys_ / "class" / "power_supply", ec)) return std::nullopt;
  PowerReading r;
  for (const auto& supply : entries(sys_ / "class" / "power_supply")) {
    const std::string type = read_word(supply / "type");
    if (type == "Mains") {
      // One online supply is enough for true; the field stays unset if no mains supply could be
      // read.
      if (auto online = read_number(supply / "online")) r.ac_online = r.ac_online.value_or(false) || *online == 1;
      continue;
    }
    // A mouse's or headset's battery says "Device"; only the system's counts.
    if (type != "Battery" || read_word(supply / "scope") == "Device") continue;
    // A missing `present` file counts as present. The first battery in name order is used and
    // later ones are ignored.
    if (read_number(supply / "present").value_or(1) != 1 || r.has_battery) continue;
    r.has_battery = true;
    const std::string status = read_word(supply / "status");
    r.battery_charging = status == "Charging";
    if (auto capacity = read_number(supply / "capacity"); capacity && *capacity >= 0) {
      // Capped before narrowing, as 300 would otherwise wrap to 44 in a uint8_t.
      r.percent = static_cast<uint8_t>(std::min<int64_t>(*capacity, 100));
    }
    if (status == "Discharging") {
      auto now = read_number(supply / "energy_now");
      auto rate = read_number(supply / "power_now");
      // Batteries report either energy and power or charge and current. Both values are read again
      // together, so the units match and cancel to hours.
      if (!now || !rate) now = read_number(supply / "charge_now"), rate = read_number(supply / "current_now");
      // 20000000 * 3600 / 10000000 gives 7200 seconds; multiplying first keeps the fraction of an
      // hour.
      if (now && rate && *rate > 0 && *now >= 0) r.secs_left = static_cast<uint32_t>(*now * 3600 / *rate);
    }
  }
  return r;
}

std::optional<InputTicks> ProcSysMeters::input_ticks() {
  if (!idle_) return std::nullopt;
  auto idle_ms = idle_();
  if (!idle_ms) return std::nullopt;
  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  const auto now = static_cast<uint32_t>(now_ms);
  // The 32-bit tick wraps after about 49.7 days, and the subtraction wraps with it. With now = 100
  // and 300 ms idle the result is 4294967096, and 100 minus that is 300 again in uint32_t.
  return InputTicks{now, static_cast<uint32_t>(now - static_cast<uint32_t>(*idle_ms))};
}

}  // namespace zarvel
