/*
 * Answers registry calls from one in-memory map that open_key and the keys it hands out share. A
 * key keeps just its path, its access and a pointer back, so two keys opened on the same path see
 * each other's writes. Paths and names are folded before lookup, while the call record keeps the
 * caller's spelling.
 */
#include "platform/fake/fake_registry.h"

namespace zarvel {

// Holds a plain pointer to the registry, so the FakeRegistry must outlive the keys opened from it.
class FakeRegistryKey : public RegistryKey {
 public:
  FakeRegistryKey(FakeRegistry* reg, std::string path, RegistryAccess access)
      : reg_(reg), path_(std::move(path)), access_(access) {}

  Result<RegistryValue> get_value(const std::string& name) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    // Comes before the access test, so a call refused for its access is still recorded, and a
    // scripted failure wins over kRegistryAccessDenied.
    Status s = reg_->check("get", path_, name);
    if (!s.ok()) return Error{s.error()};
    if (access_ == RegistryAccess::kWrite) return Error{kRegistryAccessDenied};
    // open_key made sure the key exists and nothing here erases keys, so this finds an entry and
    // adds none.
    auto& values = reg_->keys_[registry_fold_case(path_)];
    auto it = values.find(registry_fold_case(name));
    if (it == values.end()) return Error{kRegistryNotFound};
    return it->second;
  }

  Status set_value(const std::string& name, const RegistryValue& value) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Status s = reg_->check("set", path_, name);
    if (!s.ok()) return s;
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    reg_->keys_[registry_fold_case(path_)][registry_fold_case(name)] = value;
    return Status::Ok();
  }

  Status delete_value(const std::string& name) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Status s = reg_->check("delete", path_, name);
    if (!s.ok()) return s;
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    auto& values = reg_->keys_[registry_fold_case(path_)];
    // erase returns how many it removed; 0 means the name was absent, which is reported as an
    // error.
    if (values.erase(registry_fold_case(name)) == 0) return Error{kRegistryNotFound};
    return Status::Ok();
  }

 private:
  FakeRegistry* reg_;
  std::string path_;
  RegistryAccess access_;
};

void FakeRegistry::fail(const std::string& op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  // The value name is not part of the entry, so failing "set" on a path fails it for every value
  // there until clear_failures.
  failing_.insert(op + " " + registry_fold_case(path));
}

void FakeRegistry::clear_failures() {
  std::lock_guard<std::mutex> lock(mu_);
  failing_.clear();
}

// Bypasses check, so test setup is neither recorded nor made to fail.
void FakeRegistry::put(const std::string& path, const std::string& name, RegistryValue value) {
  std::lock_guard<std::mutex> lock(mu_);
  keys_[registry_fold_case(path)][registry_fold_case(name)] = std::move(value);
}

void FakeRegistry::create_key(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  keys_[registry_fold_case(path)];
}

bool FakeRegistry::has_key(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  return keys_.count(registry_fold_case(path)) > 0;
}

std::optional<RegistryValue> FakeRegistry::value(const std::string& path, const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  // find, not operator[]: a mere question must not create a key that has_key would then report.
  auto key = keys_.find(registry_fold_case(path));
  if (key == keys_.end()) return std::nullopt;
  auto it = key->second.find(registry_fold_case(name));
  if (it == key->second.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeRegistry::calls() {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

// The caller must hold mu_; it is not recursive, so locking again here would hang. The call is
// recorded first, failing or not.
Status FakeRegistry::check(const std::string& op, const std::string& path, const std::string& detail) {
  calls_.push_back(op + " " + path + (detail.empty() ? "" : " " + detail));
  if (failing_.count(op + " " + registry_fold_case(path))) {
    return Error{"fake failure: " + op + " " + path};
  }
  return Status::Ok();
}

Result<std::unique_ptr<RegistryKey>> FakeRegistry::open_key(const std::string& path,
                                                            RegistryAccess access) {
  std::lock_guard<std::mutex> lock(mu_);
  const char* op = access == RegistryAccess::kRead    ? "open_read"
                   : access == RegistryAccess::kWrite ? "open_write"
                                                      : "open_all";
  Status s = check(op, path, "");
  if (!s.ok()) return Error{s.error()};
  // kAll creates a missing key; the other modes need it to exist. A scripted failure has returned
  // by now, so it creates nothing.
  if (access == RegistryAccess::kAll) {
    keys_[registry_fold_case(path)];
  } else if (!keys_.count(registry_fold_case(path))) {
    return Error{kRegistryNotFound};
  }
  return std::unique_ptr<RegistryKey>(std::make_unique<FakeRegistryKey>(this, path, access));
}

}  // namespace zarvel
