// Package ownership for tests: a set of owned paths, an error on request,
// and a gate (FakeHold) that holds every answer until the test releases it
// (a database as slow as the test needs); counts the questions.
//
// Thread-safe; set `owned` and `fails` before the code under test runs.
#pragma once

#include <atomic>
#include <optional>
#include <set>
#include <string>

#include "platform/fake/fake_hold.h"
#include "platform/package_files.h"

namespace zarvel {

class FakePackageFiles : public PackageFiles {
 public:
  std::set<std::string> owned;
  std::optional<std::string> fails;  // the error text, when the database is unreadable
  FakeHold gate;

  Result<bool> owns(const std::string& path) override {
    ++asked_;
    gate.pass();
    if (fails) return Error{*fails};
    return owned.count(path) > 0;
  }

  int asked() const { return asked_; }

 private:
  std::atomic<int> asked_{0};
};

}  // namespace zarvel
