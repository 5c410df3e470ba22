// A brightness reader for tests: the child's output handed out in the chunks
// the test gives (then its end, or a read error), a launcher that fails as
// told, and the child's terminations and closings counted.
//
// Thread-safe for the counters; script the rest before the worker starts.
#pragma once

#include <algorithm>
#include <atomic>
#include <deque>
#include <optional>
#include <string>

#include "platform/brightness_reader.h"
#include "platform/fake/fake_child_process.h"

namespace zarvel {

class FakeByteStream : public ByteStream {
 public:
  std::deque<std::string> chunks;
  bool fail_at_end = false;
  Result<size_t> read(char* buffer, size_t size) override {
    if (chunks.empty()) {
      if (fail_at_end) return Error{"read failed"};
      return size_t{0};
    }
    std::string c = chunks.front();
    chunks.pop_front();
    if (c.size() > size) {
      chunks.push_front(c.substr(size));
      c.resize(size);
    }
    std::copy(c.begin(), c.end(), buffer);
    return c.size();
  }
};

class FakeBrightnessReaderLauncher : public BrightnessReaderLauncher {
 public:
  std::optional<std::string> failure;
  std::deque<std::string> lines;
  std::atomic<int> terminations{0}, closes{0};
  uint32_t parent = 0;
  Result<StartedReader> start(uint32_t parent_pid) override {
    parent = parent_pid;
    if (failure) return Error{*failure};
    auto out = std::make_unique<FakeByteStream>();
    out->chunks = lines;
    return StartedReader{std::make_unique<FakeChildProcess>(&terminations, &closes), std::move(out)};
  }
};

}  // namespace zarvel
