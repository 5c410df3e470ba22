// An in-memory registry for tests: keys and values set up directly, every
// operation recorded, any operation on any key made to fail.
//
// Thread-safe.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace zarvel {

class FakeRegistry : public Registry {
 public:
  // Operations: "open_read", "open_write", "open_all", "get", "set",
  // "delete". A failing one returns "fake failure: <op> <path>".
  void fail(const std::string& op, const std::string& path);
  void clear_failures();

  void put(const std::string& path, const std::string& name, RegistryValue value);
  void create_key(const std::string& path);
  bool has_key(const std::string& path);
  std::optional<RegistryValue> value(const std::string& path, const std::string& name);
  // "open_all Software\...\Run", "set Software\...\Run zarvel notch", ...
  std::vector<std::string> calls();

  Result<std::unique_ptr<RegistryKey>> open_key(const std::string& path,
                                                RegistryAccess access) override;

 private:
  friend class FakeRegistryKey;
  Status check(const std::string& op, const std::string& path, const std::string& detail);

  std::mutex mu_;
  std::map<std::string, std::map<std::string, RegistryValue>> keys_;  // by lower-case path and name
  std::set<std::string> failing_;
  std::vector<std::string> calls_;
};

}  // namespace zarvel
