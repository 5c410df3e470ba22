#include "platform/fake/fake_shell_images.h"

namespace zarvel {
namespace {

class FakeBitmap : public ShellBitmap {
 public:
  explicit FakeBitmap(FakeBitmapSpec spec) : spec_(std::move(spec)) {}
  uint32_t width() const override { return spec_.width; }
  int32_t height() const override { return spec_.height; }
  Result<std::vector<uint8_t>> read_bgra(uint32_t) override {
    if (spec_.bgra.empty()) return Error{"fake read failure"};
    return spec_.bgra;
  }

 private:
  FakeBitmapSpec spec_;
};

class FakeItem : public ShellItem {
 public:
  FakeItem(FakeShellTarget target, std::vector<std::string>* calls) : target_(std::move(target)), calls_(calls) {}
  Result<std::unique_ptr<ShellBitmap>> get_image(int edge, ShellImageFlags flags) override {
    bool icon = flags == ShellImageFlags::kIconOnly;
    calls_->push_back("image(" + std::to_string(edge) + (icon ? ",icon)" : ",fit)"));
    const auto& spec = icon ? target_.icon_only : target_.resize_to_fit;
    if (!spec) return Error{"fake image failure"};
    return std::unique_ptr<ShellBitmap>(new FakeBitmap(*spec));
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
  calls.push_back("open(" + target + ")");
  auto it = targets.find(target);
  if (it == targets.end()) return Error{"fake: no such item"};
  return std::unique_ptr<ShellItem>(new FakeItem(it->second, &calls));
}

}  // namespace zarvel
