// A shell image factory for tests: bitmaps scripted per target and per
// request kind, failures by omission, and a record of every call.
//
// Not thread-safe: one test thread (or the one worker it starts) at a time.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/shell_images.h"

namespace zarvel {

struct FakeBitmapData {
  uint32_t width = 1;
  int32_t height = 1;
  std::vector<uint8_t> bgra;  // read_bgra's answer; empty = read fails
};

struct FakeShellTarget {
  std::optional<FakeBitmapData> icon_only;      // nothing = that request fails
  std::optional<FakeBitmapData> resize_to_fit;  // nothing = that request fails
};

class FakeShellImageFactory : public ShellImageFactory {
 public:
  std::map<std::string, FakeShellTarget> targets;  // unknown targets fail to open
  bool begin_succeeds = true;

  std::vector<std::string> calls;  // "begin", "end", "open(<t>)", "image(<edge>,icon)", "image(<edge>,fit)"

  bool begin_thread() override;
  void end_thread() override;
  Result<std::unique_ptr<ShellItem>> open_item(const std::string& target) override;
};

}  // namespace zarvel
