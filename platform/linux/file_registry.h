// The registry of the running program on Linux: one JSON file in the user's
// configuration folder holding every key and value, re-read for every
// operation and replaced whole on every change, so separate processes see
// each other's writes. Changes to the sign-in entry are mirrored into the
// desktop's autostart folder.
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
  // `autostart_dir` empty: no mirroring.
  FileRegistry(std::filesystem::path file, std::filesystem::path autostart_dir);

  Result<std::unique_ptr<RegistryKey>> open_key(const std::string& path,
                                                RegistryAccess access) override;

 private:
  friend class FileRegistryKey;
  // The stored keys; fails when the file exists but cannot be read or parsed
  // (then nothing is written over it).
  Result<Json> load();
  Status save(const Json& keys);
  Status mirror(const Json& keys);
  Status change(const std::string& path, const std::string& name,
                const std::optional<RegistryValue>& value);

  std::mutex mu_;
  std::filesystem::path file_;
  std::filesystem::path autostart_dir_;
};

// The default locations: $XDG_CONFIG_HOME (or ~/.config) /zarvel-notch/
// registry.json and /autostart.
std::filesystem::path default_registry_file();
std::filesystem::path default_autostart_dir();

}  // namespace zarvel
