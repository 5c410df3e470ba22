// Font families for tests: the installed ones are a set the test fills;
// every question is recorded.
//
// Thread-safe.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/font_families.h"

namespace zarvel {

class FakeFontFamilies : public FontFamilies {
 public:
  bool can_draw(const std::string& family) override {
    std::lock_guard<std::mutex> lock(mu_);
    asked_.push_back(family);
    return installed.count(family) > 0;
  }
  std::vector<std::string> asked() {
    std::lock_guard<std::mutex> lock(mu_);
    return asked_;
  }

  std::set<std::string> installed;

 private:
  std::mutex mu_;
  std::vector<std::string> asked_;
};

}  // namespace zarvel
