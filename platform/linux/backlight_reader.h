// The brightness reader on Linux: a bash child running a fixed script of
// ours that reads the first backlight under `root` (/sys/class/backlight)
// every 600 ms and writes its percentage on a line whenever it changes, -1
// when there is no backlight. The parent's id and the folder reach it as
// arguments, never inside the script text.
#pragma once

#include <filesystem>

#include "platform/brightness_reader.h"

namespace zarvel {

extern const char* const kBacklightReaderScript;

class BacklightReaderLauncher : public BrightnessReaderLauncher {
 public:
  explicit BacklightReaderLauncher(std::filesystem::path root = "/sys/class/backlight") : root_(std::move(root)) {}
  Result<StartedReader> start(uint32_t parent_pid) override;

 private:
  std::filesystem::path root_;
};

}  // namespace zarvel
