// Window control for tests: windows listed in a scripted order with their
// titles, and a record of restores, activations and chords. An activated
// window comes to the front unless it is listed in `refuse_front`.
//
// Thread-safe enough for one test thread; not meant for concurrent use.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/window_control.h"

namespace zarvel {

class FakeWindowControl : public WindowControl {
 public:
  std::vector<NativeWindowId> stacking;  // top first
  std::map<NativeWindowId, std::string> titles;
  std::set<NativeWindowId> refuse_front;
  std::optional<NativeWindowId> front;
  // "restore <id>", "activate <id>", "chord <n keys>" in call order.
  std::vector<std::string> calls;
  std::vector<std::vector<ChordKey>> chords;

  std::vector<NativeWindowId> top_level_windows() override { return stacking; }
  std::optional<std::string> window_title(NativeWindowId w) override {
    auto it = titles.find(w);
    if (it == titles.end()) return std::nullopt;
    return it->second;
  }
  void restore(NativeWindowId w) override { calls.push_back("restore " + std::to_string(w)); }
  void activate(NativeWindowId w) override {
    calls.push_back("activate " + std::to_string(w));
    if (!refuse_front.count(w)) front = w;
  }
  bool is_in_front(NativeWindowId w) override { return front == w; }
  void send_chord(const std::vector<ChordKey>& keys) override {
    calls.push_back("chord " + std::to_string(keys.size()));
    chords.push_back(keys);
  }
};

}  // namespace zarvel
