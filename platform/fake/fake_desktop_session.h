// A desktop session whose panel appears at the n-th look (or never).
// Thread-safe.
#pragma once

#include <mutex>

#include "platform/desktop_session.h"

namespace zarvel {

class FakeDesktopSession : public DesktopSession {
 public:
  std::mutex mu;
  int present_from_look = 1;  // 1 = already there; 0 = never
  int looks = 0;

  bool taskbar_present() override {
    std::lock_guard<std::mutex> lock(mu);
    ++looks;
    return present_from_look > 0 && looks >= present_from_look;
  }
};

}  // namespace zarvel
