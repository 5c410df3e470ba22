/*
 * Keeps the process-wide shell image factory in an atomic pointer and answers with one that fails
 * until a real one is installed.
 */
#include "platform/shell_images.h"

#include <atomic>

namespace zarvel {
namespace {

class NoShellImages : public ShellImageFactory {
 public:
  bool begin_thread() override { return false; }
  void end_thread() override {}
  Result<std::unique_ptr<ShellItem>> open_item(const std::string&) override {
    return Error{"no shell image factory"};
  }
};

std::atomic<ShellImageFactory*> installed{nullptr};

}  // namespace

void install_shell_image_factory(ShellImageFactory* factory) { installed.store(factory); }

ShellImageFactory& shell_image_factory() {
  static NoShellImages none;
  ShellImageFactory* f = installed.load();
  return f ? *f : none;
}

}  // namespace zarvel
