// The per-user registry: keys holding named values, each a registry type and
// raw bytes.
//
// Key paths are relative to the current user's hive and compared without
// regard to ASCII case. A key is opened for reading (fails when missing),
// opened for writing without being created, or opened with full access,
// which creates it. Every failure comes back as the system's error text.
//
// Safe from any thread; a `RegistryKey` belongs to the thread that opened it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

// The registry's value types, numbered as the registry numbers them.
enum class RegistryType : uint32_t {
  kNone = 0,
  kSz = 1,
  kExpandSz = 2,
  kBinary = 3,
  kDword = 4,
  kMultiSz = 7,
  kQword = 11,
};

struct RegistryValue {
  uint32_t type = 0;  // a RegistryType number; unknown numbers are kept as they are
  std::vector<uint8_t> data;
  bool operator==(const RegistryValue&) const = default;
};

enum class RegistryAccess {
  kRead,   // read values; the key must exist
  kWrite,  // set and delete values; the key must exist
  kAll,    // read, set and delete; the key is created when missing
};

// The text of a missing key or value, as the system words it.
inline constexpr const char* kRegistryNotFound = "The system cannot find the file specified.";
inline constexpr const char* kRegistryAccessDenied = "Access is denied.";

class RegistryKey {
 public:
  virtual ~RegistryKey() = default;
  // Fails with kRegistryNotFound when the value is missing.
  virtual Result<RegistryValue> get_value(const std::string& name) = 0;
  virtual Status set_value(const std::string& name, const RegistryValue& value) = 0;
  // Fails with kRegistryNotFound when the value is missing.
  virtual Status delete_value(const std::string& name) = 0;
};

class Registry {
 public:
  virtual ~Registry() = default;
  virtual Result<std::unique_ptr<RegistryKey>> open_key(const std::string& path,
                                                        RegistryAccess access) = 0;
  // Once, for the log: what a store that found its file damaged did about it
  // (kept it aside and started from empty). Nothing otherwise.
  virtual std::optional<std::string> take_damage_report() { return std::nullopt; }
};

// The form in which key paths and value names are stored and compared:
// ASCII letters in lower case, every other byte as it is.
std::string registry_fold_case(std::string text);

}  // namespace zarvel
