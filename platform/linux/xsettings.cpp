#include "platform/linux/xsettings.h"

namespace zarvel {
namespace {

enum SettingType : uint8_t { kInteger = 0, kString = 1, kColour = 2 };

// Reads the property front to back in its own byte order; any read past
// its end fails the whole reading.
class Reader {
 public:
  Reader(std::span<const uint8_t> data, bool big_endian) : data_(data), big_endian_(big_endian) {}

  bool skip(size_t n) {
    if (data_.size() - at_ < n) return false;
    at_ += n;
    return true;
  }
  std::optional<uint32_t> card(size_t bytes) {
    if (data_.size() - at_ < bytes) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
      const uint8_t byte = data_[at_ + (big_endian_ ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    at_ += bytes;
    return value;
  }
  std::optional<std::string> text(size_t length) {
    if (data_.size() - at_ < length) return std::nullopt;
    std::string out(reinterpret_cast<const char*>(data_.data() + at_), length);
    at_ += length;
    return out;
  }

 private:
  std::span<const uint8_t> data_;
  bool big_endian_;
  size_t at_ = 0;
};

size_t padding(size_t length) { return (4 - length % 4) % 4; }

}  // namespace

std::optional<std::map<std::string, int32_t>> xsettings_integers(std::span<const uint8_t> property) {
  if (property.empty() || property[0] > 1) return std::nullopt;
  Reader in(property, property[0] == 1);  // 0: least significant byte first
  std::optional<uint32_t> count;
  if (!in.skip(4) || !in.card(4) || !(count = in.card(4))) return std::nullopt;
  std::map<std::string, int32_t> integers;
  for (uint32_t i = 0; i < *count; ++i) {
    const std::optional<uint32_t> type = in.card(1);
    std::optional<uint32_t> name_length;
    if (!type || !in.skip(1) || !(name_length = in.card(2))) return std::nullopt;
    const std::optional<std::string> name = in.text(*name_length);
    if (!name || !in.skip(padding(*name_length)) || !in.card(4)) return std::nullopt;
    switch (*type) {
      case kInteger: {
        const std::optional<uint32_t> value = in.card(4);
        if (!value) return std::nullopt;
        integers[*name] = static_cast<int32_t>(*value);
        break;
      }
      case kString: {
        const std::optional<uint32_t> length = in.card(4);
        if (!length || !in.skip(*length) || !in.skip(padding(*length))) return std::nullopt;
        break;
      }
      case kColour:
        if (!in.skip(8)) return std::nullopt;
        break;
      default:
        return std::nullopt;
    }
  }
  return integers;
}

}  // namespace zarvel
