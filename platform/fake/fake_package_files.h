// Package ownership for tests: a set of owned paths, an error on request,
// and a gate that holds every answer until the test opens it (a database
// as slow as the test needs); counts the questions.
//
// Thread-safe; set `owned` and `fails` before the code under test runs.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/package_files.h"

namespace zarvel {

class FakePackageFiles : public PackageFiles {
 public:
  std::set<std::string> owned;
  std::optional<std::string> fails;  // the error text, when the database is unreadable

  Result<bool> owns(const std::string& path) override {
    std::unique_lock<std::mutex> lock(mu_);
    ++asked_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    if (fails) return Error{*fails};
    return owned.count(path) > 0;
  }

  // Answers wait from `hold` until `release`.
  void hold() {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = true;
  }
  void release() {
    std::lock_guard<std::mutex> lock(mu_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until `n` questions have been asked.
  void wait_asked(int n) {
    std::unique_lock<std::mutex> lock(mu_);
    changed_.wait(lock, [&] { return asked_ >= n; });
  }
  int asked() {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

 private:
  std::mutex mu_;
  std::condition_variable changed_;
  bool held_ = false;
  int asked_ = 0;
};

}  // namespace zarvel
