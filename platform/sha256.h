// A SHA-256 digest fed piece by piece, for checking downloads while they
// stream to disk.
//
// One object per digest, used from one thread at a time. The real one sits on
// the system's crypto library (platform/linux/openssl_sha256.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zarvel {

class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything fed so far; the object is spent afterwards.
  std::array<uint8_t, 32> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarvel
