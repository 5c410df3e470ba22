// The desktop's handling of files the user already has: opening one with its
// default program, and showing one selected in the file manager.
//
// Safe from any thread; neither call waits for the program it starts. Every
// path reaches the child as one whole argument (never through a shell).
// Failures carry the system's error text.
#pragma once

#include <string>

#include "platform/result.h"

namespace zarvel {

class FileShell {
 public:
  virtual ~FileShell() = default;
  // As a double-click in the file manager does.
  virtual Status open(const std::string& path) = 0;
  // The file manager's window with `path` selected, or at least its folder.
  virtual Status reveal(const std::string& path) = 0;
};

}  // namespace zarvel
