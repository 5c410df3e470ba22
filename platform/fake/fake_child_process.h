// A child process for tests: counts terminations and the closing of its
// handles (its destruction) into counters the test owns, and answers
// `terminate` as scripted.
#pragma once

#include <atomic>

#include "platform/child_process.h"

namespace zarvel {

class FakeChildProcess : public ChildProcess {
 public:
  FakeChildProcess(std::atomic<int>* terminations, std::atomic<int>* closes, Status answer = Status::Ok())
      : terminations_(terminations), closes_(closes), answer_(std::move(answer)) {}
  ~FakeChildProcess() override { ++*closes_; }
  Status terminate() override {
    ++*terminations_;
    return answer_;
  }

 private:
  std::atomic<int>* terminations_;
  std::atomic<int>* closes_;
  Status answer_;
};

}  // namespace zarvel
