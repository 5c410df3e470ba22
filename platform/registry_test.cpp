#include "platform/registry.h"

#include <gtest/gtest.h>

namespace zarvel {
namespace {

TEST(RegistryFoldCase, folds_ascii_letters_only) {
  EXPECT_EQ(registry_fold_case("Software\\Microsoft\\Run"), "software\\microsoft\\run");
  // UTF-8 bytes pass through: "Ä" and "Σ" are not folded, nor damaged.
  EXPECT_EQ(registry_fold_case("Zarvel \xC3\x84\xCE\xA3 [@]"), "zarvel \xC3\x84\xCE\xA3 [@]");
}

}  // namespace
}  // namespace zarvel
