// Test helper: sends the log file into a fresh temporary folder, through the
// real files, for as long as the helper lives, and reads back what was
// logged there. Real files, so that lines a forked death test writes are
// seen too.
//
// Included by tests only. The log folder is process-wide: one LogCapture at
// a time.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/log.h"
#include "platform/fake/test_files.h"
#include "platform/file_path.h"
#include "platform/linux/linux_platform.h"

namespace zarvel {

class LogCapture {
 public:
  LogCapture() { set_log_folder(files_.get(), dir()); }
  ~LogCapture() { set_log_folder(nullptr, ""); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  Files& files() const { return *files_; }
  std::string dir() const { return dir_.path().string(); }
  std::string file() const { return join_path(dir(), kLogFileName); }

  // Everything logged so far; empty when nothing was.
  std::string text() const {
    auto bytes = files_->read(file(), kMaxBytes);
    return bytes.ok() ? std::string(bytes.value().begin(), bytes.value().end()) : "";
  }
  std::vector<std::string> lines() const {
    std::istringstream in(text());
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Starts the log afresh.
  void clear() const { (void)files_->remove(file()); }

 private:
  static constexpr uint64_t kMaxBytes = 64 << 20;
  TempDir dir_;
  std::unique_ptr<Files> files_ = make_linux_files();
};

}  // namespace zarvel
