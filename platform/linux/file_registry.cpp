/*
 * Stores registry keys and values as JSON: an object "keys" maps each folded path to an object of
 * folded names, each holding a numeric type and its data as hex. Opening a key yields a handle
 * that keeps only the path and its access, so each read or change loads the file again under the
 * store's lock. Changes edit the loaded copy and write it back whole. A damaged file is moved
 * aside on load, and a report of it waits until it is taken.
 */
#include "platform/linux/linux_platform.h"
#include "platform/linux/file_registry.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include "platform/hex_text.h"
#include "platform/linux/atomic_file.h"
#include "platform/linux/state_file.h"

namespace zarvel {
namespace {

// Accepts only what hex_lower writes: pairs of lower-case digits, so "0a" gives 10 while "0" and
// "0A" give nothing. Empty text is valid and gives empty data.
std::optional<std::vector<uint8_t>> from_hex(const std::string& text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<uint8_t> out;
  for (size_t i = 0; i < text.size(); i += 2) {
    auto nibble = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return out;
}

// An absent key, an absent value and a malformed value all come back as nothing, which get_value
// reports as not found.
std::optional<RegistryValue> value_in(const Json& keys, const std::string& path, const std::string& name) {
  auto key = keys.find(registry_fold_case(path));
  if (key == keys.end() || !key->is_object()) return std::nullopt;
  auto v = key->find(registry_fold_case(name));
  if (v == key->end() || !v->is_object()) return std::nullopt;
  // The file may have been edited by hand: look the members up, as [] on a
  // const object takes for granted that they exist.
  auto type = v->find("type");
  auto data = v->find("data");
  if (type == v->end() || data == v->end() || !type->is_number_unsigned() || !data->is_string()) {
    return std::nullopt;
  }
  auto bytes = from_hex(data->get<std::string>());
  if (!bytes) return std::nullopt;
  return RegistryValue{type->get<uint32_t>(), *bytes};
}

}  // namespace

class FileRegistryKey : public RegistryKey {
 public:
  FileRegistryKey(FileRegistry* reg, std::string path, RegistryAccess access)
      : reg_(reg), path_(std::move(path)), access_(access) {}

  Result<RegistryValue> get_value(const std::string& name) override {
    if (access_ == RegistryAccess::kWrite) return Error{kRegistryAccessDenied};
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Result<Json> keys = reg_->load();
    if (!keys.ok()) return Error{keys.error()};
    std::optional<RegistryValue> v = value_in(keys.value(), path_, name);
    if (!v) return Error{kRegistryNotFound};
    return *v;
  }

  Status set_value(const std::string& name, const RegistryValue& value) override {
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    // The lock is taken inside change(); taking it here too would lock a non-recursive mutex twice
    // on one thread.
    return reg_->change(path_, name, value);
  }

  Status delete_value(const std::string& name) override {
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    return reg_->change(path_, name, std::nullopt);
  }

 private:
  // Not owned: the registry must outlive every key it opened.
  FileRegistry* reg_;
  std::string path_;
  RegistryAccess access_;
};

FileRegistry::FileRegistry(std::filesystem::path file) : file_(std::move(file)) {}

// Takes no lock itself, and neither does save(): callers hold mu_ from the load to the end of the
// save, so that no other thread's change falls between and is lost.
Result<Json> FileRegistry::load() {
  Result<StateFile> read = read_state_file(file_);
  if (!read.ok()) return Error{"The registry file " + file_.string() + " cannot be read: " + read.error()};
  Json& root = read.value().value;
  std::optional<std::string> damage = std::move(read.value().damage);
  auto keys = root.find("keys");
  // An empty root counts as a store with nothing in it yet, not as damage; a root with other
  // members but no "keys" object is damaged.
  if (!damage && !root.empty() && (keys == root.end() || !keys->is_object())) damage = "it holds no keys";
  if (!damage) return root.empty() ? Json::object() : std::move(*keys);
  // A damaged file would otherwise block every change for good: it is kept
  // for whoever wants to look at it, and the store starts from empty.
  Result<std::filesystem::path> aside = move_damaged_file_aside(file_);
  if (!aside.ok()) {
    return Error{"The registry file " + file_.string() + " is damaged (" + *damage +
                 ") and could not be set aside: " + aside.error()};
  }
  // Kept until take_damage_report() fetches it; a later damage replaces a report nobody has taken.
  damage_report_ = "the registry file " + file_.string() + " was damaged (" + *damage + "); kept as " +
                   aside.value().string() + ", starting from an empty registry";
  return Json::object();
}

std::optional<std::string> FileRegistry::take_damage_report() {
  std::lock_guard<std::mutex> lock(mu_);
  return std::exchange(damage_report_, std::nullopt);
}

Status FileRegistry::save(const Json& keys) {
  std::string text;
  if (!dump_json(Json{{"keys", keys}}, &text)) return Error{"the registry could not be encoded"};
  return write_file_atomically(file_, text + "\n");
}

Status FileRegistry::change(const std::string& path, const std::string& name,
                            const std::optional<RegistryValue>& value) {
  std::lock_guard<std::mutex> lock(mu_);
  Result<Json> loaded = load();
  if (!loaded.ok()) return loaded.status();
  Json keys = std::move(loaded.value());
  Json& key = keys[registry_fold_case(path)];
  // The key may have gone from the file since it was opened, or be something other than an object;
  // setting a value then creates it anew.
  if (!key.is_object()) key = Json::object();
  if (value) {
    key[registry_fold_case(name)] = Json{{"type", value->type}, {"data", hex_lower(value->data)}};
  } else if (key.erase(registry_fold_case(name)) == 0) {
    // Returns before save(), so the empty key that the lookup above may have added exists only in
    // the local copy and never reaches the file.
    return Error{kRegistryNotFound};
  }
  return save(keys);
}

Result<std::unique_ptr<RegistryKey>> FileRegistry::open_key(const std::string& path,
                                                            RegistryAccess access) {
  std::lock_guard<std::mutex> lock(mu_);
  Result<Json> loaded = load();
  if (!loaded.ok()) return Error{loaded.error()};
  Json keys = std::move(loaded.value());
  if (!keys.contains(registry_fold_case(path))) {
    // Only full access creates a missing key, and the new key is saved at once, so that other
    // stores on the file can open it even before it has a value.
    if (access != RegistryAccess::kAll) return Error{kRegistryNotFound};
    keys[registry_fold_case(path)] = Json::object();
    Status saved = save(keys);
    if (!saved.ok()) return Error{saved.error()};
  }
  return std::unique_ptr<RegistryKey>(std::make_unique<FileRegistryKey>(this, path, access));
}

std::filesystem::path default_autostart_dir() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask; the path
  // would otherwise depend on the working directory.
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home ? home : "/") / ".config";
  }
  return base / "autostart";
}

std::filesystem::path default_registry_file() {
  // The parent of the autostart folder is the configuration folder, so both follow the same
  // choice: with HOME=/home/u and no XDG_CONFIG_HOME this is
  // /home/u/.config/zarvel-notch/registry.json.
  return default_autostart_dir().parent_path() / "zarvel-notch" / "registry.json";
}


}  // namespace zarvel
