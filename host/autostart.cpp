#include "host/autostart.h"

#include "core/command_args.h"
#include "platform/json.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

std::string trim_white_space(std::string_view s) { return std::string(trim_unicode_white_space(s)); }

// The program path inside a command: surrounding blanks and leading quotes
// dropped, cut at the next quote.
std::string extract_program_path(const std::string& command) {
  std::string s = trim_white_space(command);
  size_t start = s.find_first_not_of('"');
  s = start == std::string::npos ? "" : s.substr(start);
  size_t quote = s.find('"');
  if (quote != std::string::npos) s.resize(quote);
  return trim_white_space(s);
}

// The entry when it exists and has a command.
std::optional<AutostartEntry> read_entry(const PlatformServices& env) {
  Result<std::optional<AutostartEntry>> entry = env.autostart->read();
  if (!entry.ok() || !entry.value()) return std::nullopt;
  if (trim_white_space(entry.value()->command).empty()) return std::nullopt;
  return entry.value();
}

}  // namespace

Result<std::string> autostart_command(const PlatformServices& env) {
  Result<std::string> path = env.os->executable_path();
  if (!path.ok()) return path;
  return quote_run_argument(utf8_lossy(path.value())) + " " + kAutostartFlag;
}

bool autostart_enabled(const PlatformServices& env) {
  std::optional<AutostartEntry> entry = read_entry(env);
  return entry && entry->enabled;
}

Status set_autostart(const PlatformServices& env, bool on) {
  if (!on) return env.autostart->remove();
  Result<std::string> command = autostart_command(env);
  if (!command.ok()) return Error{command.error()};
  Status written = env.autostart->write(AutostartEntry{command.value(), true});
  if (!written.ok()) return written;
  if (!autostart_enabled(env)) return Error{kAutostartNotKept};
  return Status::Ok();
}

void autostart_get(const PlatformServices& env, const Invoke& invoke) {
  invoke.resolve(Json(autostart_enabled(env)));
}

void autostart_set(const PlatformServices& env, const Invoke& invoke) {
  Result<bool> on = arg_bool(invoke, "on");
  if (!on.ok()) return invoke.reject(on.error());
  Status s = set_autostart(env, on.value());
  if (s.ok()) {
    invoke.resolve(Json(nullptr));
  } else {
    invoke.reject(s.error());
  }
}

void repair_autostart_entry(const PlatformServices& env) {
  std::optional<AutostartEntry> stored = read_entry(env);
  if (!stored) return;  // never create an entry the user did not ask for
  Result<std::string> command = autostart_command(env);
  if (!command.ok() || stored->command == command.value()) return;
  std::string path = extract_program_path(stored->command);
  bool exists = !path.empty() && env.os->exists(path);
  // An existing program with the flag may be another copy of this one: its
  // entry is left to it.
  if (exists && stored->command.find(kAutostartFlag) != std::string::npos) return;
  (void)env.autostart->write(AutostartEntry{command.value(), stored->enabled});
}

}  // namespace zarvel
