// The registry of the running program on Linux: one JSON file in the user's
// configuration folder holding every key and value, re-read for every
// operation and replaced whole on every change, so separate processes see
// each other's writes.
//
// Safe from any thread (one lock per store).
#pragma once

#include <filesystem>
#include <mutex>

#include "platform/json.h"
#include "platform/registry.h"

namespace zarvel {

class FileRegistry : public Registry {
 public:
  explicit FileRegistry(std::filesystem::path file);

  Result<std::unique_ptr<RegistryKey>> open_key(const std::string& path,
                                                RegistryAccess access) override;
  std::optional<std::string> take_damage_report() override;

 private:
  friend class FileRegistryKey;
  // The stored keys; fails when the file exists but cannot be read (then
  // nothing is written over it). A damaged file (empty, too large, too deep,
  // not the registry's JSON) is renamed aside and reads as empty.
  Result<Json> load();
  Status save(const Json& keys);
  Status change(const std::string& path, const std::string& name,
                const std::optional<RegistryValue>& value);

  std::mutex mu_;
  std::optional<std::string> damage_report_;
  std::filesystem::path file_;
};

// The default locations: $XDG_CONFIG_HOME (or ~/.config) /zarvel-notch/
// registry.json and /autostart.
std::filesystem::path default_registry_file();
std::filesystem::path default_autostart_dir();

}  // namespace zarvel
