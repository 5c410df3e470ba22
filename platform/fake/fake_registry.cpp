#include "platform/fake/fake_registry.h"

#include <algorithm>

namespace zarvel {
namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
  return s;
}

}  // namespace

class FakeRegistryKey : public RegistryKey {
 public:
  FakeRegistryKey(FakeRegistry* reg, std::string path, RegistryAccess access)
      : reg_(reg), path_(std::move(path)), access_(access) {}

  Result<RegistryValue> get_value(const std::string& name) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Status s = reg_->check("get", path_, name);
    if (!s.ok()) return Error{s.error()};
    if (access_ == RegistryAccess::kWrite) return Error{kRegistryAccessDenied};
    auto& values = reg_->keys_[lower(path_)];
    auto it = values.find(lower(name));
    if (it == values.end()) return Error{kRegistryNotFound};
    return it->second;
  }

  Status set_value(const std::string& name, const RegistryValue& value) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Status s = reg_->check("set", path_, name);
    if (!s.ok()) return s;
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    reg_->keys_[lower(path_)][lower(name)] = value;
    return Status::Ok();
  }

  Status delete_value(const std::string& name) override {
    std::lock_guard<std::mutex> lock(reg_->mu_);
    Status s = reg_->check("delete", path_, name);
    if (!s.ok()) return s;
    if (access_ == RegistryAccess::kRead) return Error{kRegistryAccessDenied};
    if (reg_->keys_[lower(path_)].erase(lower(name)) == 0) return Error{kRegistryNotFound};
    return Status::Ok();
  }

 private:
  FakeRegistry* reg_;
  std::string path_;
  RegistryAccess access_;
};

void FakeRegistry::fail(const std::string& op, const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  failing_.insert(op + " " + lower(path));
}

void FakeRegistry::clear_failures() {
  std::lock_guard<std::mutex> lock(mu_);
  failing_.clear();
}

void FakeRegistry::put(const std::string& path, const std::string& name, RegistryValue value) {
  std::lock_guard<std::mutex> lock(mu_);
  keys_[lower(path)][lower(name)] = std::move(value);
}

void FakeRegistry::create_key(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  keys_[lower(path)];
}

bool FakeRegistry::has_key(const std::string& path) {
  std::lock_guard<std::mutex> lock(mu_);
  return keys_.count(lower(path)) > 0;
}

std::optional<RegistryValue> FakeRegistry::value(const std::string& path, const std::string& name) {
  std::lock_guard<std::mutex> lock(mu_);
  auto key = keys_.find(lower(path));
  if (key == keys_.end()) return std::nullopt;
  auto it = key->second.find(lower(name));
  if (it == key->second.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> FakeRegistry::calls() {
  std::lock_guard<std::mutex> lock(mu_);
  return calls_;
}

Status FakeRegistry::check(const std::string& op, const std::string& path, const std::string& detail) {
  calls_.push_back(op + " " + path + (detail.empty() ? "" : " " + detail));
  if (failing_.count(op + " " + lower(path))) return Error{"fake failure: " + op + " " + path};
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
  if (access == RegistryAccess::kAll) {
    keys_[lower(path)];
  } else if (!keys_.count(lower(path))) {
    return Error{kRegistryNotFound};
  }
  return std::unique_ptr<RegistryKey>(std::make_unique<FakeRegistryKey>(this, path, access));
}

}  // namespace zarvel
