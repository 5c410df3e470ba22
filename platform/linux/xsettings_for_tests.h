// The desktop's settings property (XSETTINGS) as a settings daemon writes
// it, in either byte order, for the tests of what reads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zarvel {

class XSettingsProperty {
 public:
  explicit XSettingsProperty(bool big_endian = false) : big_(big_endian) {
    bytes_ = {uint8_t(big_endian ? 1 : 0), 0, 0, 0};
    card(7, 4);  // serial
    card(0, 4);  // the count, set as settings are added
  }
  XSettingsProperty& integer(const std::string& name, int32_t value) {
    head(0, name);
    card(static_cast<uint32_t>(value), 4);
    return counted();
  }
  XSettingsProperty& string(const std::string& name, const std::string& value) {
    head(1, name);
    card(value.size(), 4);
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    bytes_.resize(bytes_.size() + (4 - value.size() % 4) % 4);
    return counted();
  }
  XSettingsProperty& colour(const std::string& name) {
    head(2, name);
    bytes_.resize(bytes_.size() + 8, 0xff);
    return counted();
  }
  // A setting of a type no reader knows, with four bytes of value.
  XSettingsProperty& unknown(uint8_t type, const std::string& name) {
    head(type, name);
    card(0, 4);
    return counted();
  }
  std::vector<uint8_t> bytes() const { return bytes_; }

 private:
  void card(uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (big_ ? size - 1 - i : i);
      bytes_.push_back(uint8_t(value >> shift));
    }
  }
  void head(uint8_t type, const std::string& name) {
    bytes_.push_back(type);
    bytes_.push_back(0);
    card(name.size(), 2);
    bytes_.insert(bytes_.end(), name.begin(), name.end());
    bytes_.resize(bytes_.size() + (4 - name.size() % 4) % 4);
    card(3, 4);  // last change's serial
  }
  XSettingsProperty& counted() {
    ++count_;
    const size_t at = 8;
    for (int i = 0; i < 4; ++i) bytes_[at + i] = uint8_t(count_ >> (8 * (big_ ? 3 - i : i)));
    return *this;
  }
  bool big_;
  uint32_t count_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace zarvel
