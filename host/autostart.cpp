#include "host/autostart.h"

#include "host/command_args.h"
#include "host/log.h"
#include "platform/os.h"
#include "platform/utf16.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

const AutostartEnv* g_test_env = nullptr;

std::string trim_white_space(std::string_view s) { return std::string(trim_unicode_white_space(s)); }

// The program path inside a Run command: surrounding blanks and leading
// quotes dropped, cut at the next quote.
std::string extract_program_path(const std::string& command) {
  std::string s = trim_white_space(command);
  size_t start = s.find_first_not_of('"');
  s = start == std::string::npos ? "" : s.substr(start);
  size_t quote = s.find('"');
  if (quote != std::string::npos) s.resize(quote);
  return trim_white_space(s);
}

RegistryValue string_value(const std::string& text) {
  RegistryValue v{static_cast<uint32_t>(RegistryType::kSz), utf8_to_utf16le(text)};
  v.data.push_back(0);
  v.data.push_back(0);
  return v;
}

const std::vector<uint8_t>& enabled_pattern() {
  static const std::vector<uint8_t> pattern = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return pattern;
}

Registry& registry() { return *autostart_env().registry; }

void log_registry_damage() {
  if (std::optional<std::string> report = registry().take_damage_report()) append_log_line("registry: " + *report);
}

}  // namespace

const AutostartEnv& autostart_env() {
  if (g_test_env) return *g_test_env;
  static const AutostartEnv real = [] {
    AutostartEnv env;
    env.registry = &system_registry();
    env.executable_path = [] { return system_os().executable_path(); };
    env.path_exists = [](const std::string& path) { return system_os().exists(path); };
    return env;
  }();
  return real;
}

void set_autostart_env_for_testing(const AutostartEnv* env) { g_test_env = env; }

Result<std::string> autostart_command() {
  Result<std::string> path = autostart_env().executable_path();
  if (!path.ok()) return path;
  return quote_run_argument(utf8_lossy(path.value())) + " " + kAutostartFlag;
}

std::optional<std::string> read_run_value() {
  auto key = registry().open_key(kRunKeyPath, RegistryAccess::kRead);
  if (!key.ok()) return std::nullopt;
  Result<RegistryValue> value = key.value()->get_value(kAutostartValueName);
  if (!value.ok()) return std::nullopt;
  uint32_t type = value.value().type;
  bool multi = type == static_cast<uint32_t>(RegistryType::kMultiSz);
  if (type != static_cast<uint32_t>(RegistryType::kSz) &&
      type != static_cast<uint32_t>(RegistryType::kExpandSz) && !multi)
    return std::nullopt;
  std::string text = utf16le_to_utf8(value.value().data);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  if (multi) {
    for (char& c : text)
      if (c == '\0') c = '\n';
  }
  if (trim_white_space(text).empty()) return std::nullopt;
  return text;
}

bool autostart_enabled() {
  if (!read_run_value()) return false;
  auto key = registry().open_key(kStartupApprovedRunKeyPath, RegistryAccess::kRead);
  if (!key.ok()) return true;
  Result<RegistryValue> value = key.value()->get_value(kAutostartValueName);
  if (!value.ok() || value.value().data.empty()) return true;
  return value.value().data[0] % 2 == 0;
}

Status write_startup_value(RegistryKey& key, const std::vector<uint8_t>& data, uint32_t type) {
  return key.set_value(kAutostartValueName, RegistryValue{type, data});
}

Status delete_startup_value(RegistryKey& key) { return key.delete_value(kAutostartValueName); }

Status set_autostart(bool on) {
  auto run = registry().open_key(kRunKeyPath, RegistryAccess::kAll);
  if (!run.ok()) return Error{run.error()};
  if (!on) {
    (void)delete_startup_value(*run.value());
    auto approved = registry().open_key(kStartupApprovedRunKeyPath, RegistryAccess::kWrite);
    if (approved.ok()) (void)delete_startup_value(*approved.value());
    return Status::Ok();
  }
  Result<std::string> command = autostart_command();
  if (!command.ok()) return Error{command.error()};
  RegistryValue value = string_value(command.value());
  Status written = write_startup_value(*run.value(), value.data, value.type);
  if (!written.ok()) return written;
  // Writing the enabled pattern also undoes a switch-off made in the
  // desktop's list of startup apps.
  auto approved = registry().open_key(kStartupApprovedRunKeyPath, RegistryAccess::kAll);
  if (approved.ok()) {
    Status s = write_startup_value(*approved.value(), enabled_pattern(),
                                   static_cast<uint32_t>(RegistryType::kBinary));
    if (!s.ok()) append_log_line("autostart: StartupApproved: " + s.error());
  }
  if (!autostart_enabled()) return Error{kAutostartNotKept};
  return Status::Ok();
}

void autostart_get(const Invoke& invoke) {
  bool on = autostart_enabled();
  log_registry_damage();
  invoke.resolve(Json(on));
}

void autostart_set(const Invoke& invoke) {
  Result<bool> on = arg_bool(invoke, "on");
  if (!on.ok()) return invoke.reject(on.error());
  Status s = set_autostart(on.value());
  log_registry_damage();
  if (s.ok()) {
    invoke.resolve(Json(nullptr));
  } else {
    invoke.reject(s.error());
  }
}

void repair_autostart_entry() {
  std::optional<std::string> stored = read_run_value();
  log_registry_damage();
  if (!stored) return;  // never create an entry the user did not ask for
  Result<std::string> command = autostart_command();
  if (!command.ok() || *stored == command.value()) return;
  std::string path = extract_program_path(*stored);
  bool exists = !path.empty() && autostart_env().path_exists(path);
  // An existing program with the flag may be another copy of this one: its
  // entry is left to it.
  if (exists && stored->find(kAutostartFlag) != std::string::npos) return;
  auto run = registry().open_key(kRunKeyPath, RegistryAccess::kAll);
  if (!run.ok()) return;
  RegistryValue value = string_value(command.value());
  (void)write_startup_value(*run.value(), value.data, value.type);
}

}  // namespace zarvel
