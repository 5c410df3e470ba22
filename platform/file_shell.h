// The desktop's handling of files the user already has: opening one with its
// default program, and showing one selected in the file manager.
//
// Safe from any thread; neither call waits for the program it starts. Every
// path reaches the child as one whole argument (never through a shell).
// Failures carry the system's error text.
#pragma once

#include <functional>
#include <string>

#include "platform/result.h"

namespace zarvel {

class FileShell {
 public:
  // Why an opening failed after `open` had answered.
  using LateFailure = std::function<void(const std::string& error)>;

  virtual ~FileShell() = default;
  // As a double-click in the file manager does. Answers once the opening is
  // on its way; should it fail after that (no app opens the file), `late`
  // (unless empty) is told why, on a thread of the shell's.
  virtual Status open(const std::string& path, LateFailure late) = 0;
  // The file manager's window with `path` selected, or at least its folder.
  // Answers once the request is on its way; should neither open, `late`
  // (unless empty) is told why, on a thread of the shell's.
  virtual Status reveal(const std::string& path, LateFailure late) = 0;
};

}  // namespace zarvel
