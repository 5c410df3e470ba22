/*
 * Answers image requests from the factory's targets and logs each step in its calls. An opened
 * item works on its own copy of the scripted target, so later edits to targets do not reach it. It
 * logs through a pointer into the factory, which must therefore outlive it.
 */
#include "platform/fake/fake_shell_images.h"

namespace zarvel {
namespace {

class FakeBitmap : public ShellBitmap {
 public:
  explicit FakeBitmap(FakeBitmapData data) : data_(std::move(data)) {}
  uint32_t width() const override { return data_.width; }
  int32_t height() const override { return data_.height; }
  // The argument is ignored, and the bytes are not checked against width and height.
  Result<std::vector<uint8_t>> read_bgra(uint32_t) override {
    if (data_.bgra.empty()) return Error{"fake read failure"};
    return data_.bgra;
  }

 private:
  FakeBitmapData data_;
};

class FakeItem : public ShellItem {
 public:
  FakeItem(FakeShellTarget target, std::vector<std::string>* calls) : target_(std::move(target)), calls_(calls) {}
  Result<std::unique_ptr<ShellBitmap>> get_image(int edge, ShellImageFlags flags) override {
    bool icon = flags == ShellImageFlags::kIconOnly;
    // Edge 48 with kIconOnly logs "image(48,icon)"; any other flag counts as fit.
    calls_->push_back("image(" + std::to_string(edge) + (icon ? ",icon)" : ",fit)"));
    const auto& data = icon ? target_.icon_only : target_.resize_to_fit;
    if (!data) return Error{"fake image failure"};
    return std::unique_ptr<ShellBitmap>(new FakeBitmap(*data));
  }

 private:
  FakeShellTarget target_;
  std::vector<std::string>* calls_;
};

}  // namespace

bool FakeShellImageFactory::begin_thread() {
  calls.push_back("begin");
  return begin_succeeds;
}

void FakeShellImageFactory::end_thread() { calls.push_back("end"); }

Result<std::unique_ptr<ShellItem>> FakeShellImageFactory::open_item(const std::string& target) {
  // Logged before the lookup, so an unknown target leaves an entry too.
  calls.push_back("open(" + target + ")");
  auto it = targets.find(target);
  if (it == targets.end()) return Error{"fake: no such item"};
  return std::unique_ptr<ShellItem>(new FakeItem(it->second, &calls));
}

}  // namespace zarvel
