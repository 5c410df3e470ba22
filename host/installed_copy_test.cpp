/*
 * Tests the ownership check by itself and then the `app_installed` command through the dispatcher,
 * with a fake package database that can be held at a gate. The gate keeps the one check running
 * for as long as a test needs, which makes the waiting state observable.
 */
#include "host/installed_copy.h"

#include <gtest/gtest.h>

#include <chrono>

#include "app/test_services.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/fake_package_files.h"

namespace zarvel {
namespace {

TEST(InstalledCopy, only_an_executable_a_package_owns_counts_as_installed) {
  struct Case {
    const char* name;
    std::optional<std::string> exe;
    std::optional<std::string> database_error;
    bool installed;
  };
  const std::vector<Case> cases = {
      {"owned", "/usr/lib/zarvel notch/zarvel-vurev", std::nullopt, true},
      {"not owned", "/home/u/apps [old]/zarvel-vurev", std::nullopt, false},
      {"no package database", "/usr/lib/zarvel notch/zarvel-vurev", "no dpkg", false},
      {"no known path", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    FakeOs os;
    os.exe = c.exe;
    FakePackageFiles packages;
    packages.owned = {"/usr/lib/zarvel notch/zarvel-vurev"};
    packages.fails = c.database_error;
    EXPECT_EQ(app_is_installed(os, packages), c.installed) << c.name;
    // Without an executable path the database must not be asked at all.
    EXPECT_EQ(packages.asked(), c.exe ? 1 : 0) << c.name;
  }
}

class InstalledCopyDispatch : public HostTest {
 protected:
  ~InstalledCopyDispatch() override { fakes.packages.gate.release(); }  // a failed test leaves no check waiting
};

// A burst of calls while the package database is slow: one check, no pool
// thread held by the callers that wait for it, every caller answered.
TEST_F(InstalledCopyDispatch, a_burst_is_answered_from_one_check_that_holds_up_nothing_else) {
  os.exe = "/usr/bin/zarvel-vurev";
  fakes.packages.owned = {"/usr/bin/zarvel-vurev"};
  // Armed before the first call, so the check cannot finish while the burst is still being sent.
  fakes.packages.gate.arm();
  std::vector<FakeInvoke> calls;
  for (int i = 0; i < 300; ++i) {
    calls.push_back(make_fake_invoke("app_installed", Json::object(), app));
    ASSERT_TRUE(dispatch_command(env, calls.back().invoke));
  }
  // Waits until the check has reached the database; from here on the 300 calls depend on that one
  // lookup.
  ASSERT_TRUE(fakes.packages.gate.await_held(1));
  auto other = make_fake_invoke("http_get", Json{{"url", "https://example.invalid/"}}, app);
  ASSERT_TRUE(dispatch_command(env, other.invoke));
  EXPECT_TRUE(await_answer(other.resolver));  // while the check still waits
  // Shows that the other command finished during the check and not after it.
  EXPECT_FALSE(calls.front().resolver->answered());

  fakes.packages.gate.release();
  for (auto& call : calls) {
    ASSERT_TRUE(await_answer(call.resolver));
    EXPECT_EQ(call.resolver->value(), Json(true));
  }
  auto later = make_fake_invoke("app_installed", Json::object(), app);
  ASSERT_TRUE(dispatch_command(env, later.invoke));
  // No wait comes before this line: a known result must be answered before the dispatch returns.
  EXPECT_TRUE(later.resolver->answered());  // from the result, on the caller's thread
  EXPECT_EQ(later.resolver->value(), Json(true));
  EXPECT_EQ(fakes.packages.asked(), 1);
}

// An unreadable database is a result, false, and is stored like any other. A check that never ran
// leaves nothing stored, so only that one is repeated.
TEST_F(InstalledCopyDispatch, a_check_that_fails_to_read_answers_portable_for_good) {
  os.exe = "/usr/bin/zarvel-vurev";
  fakes.packages.fails = "no dpkg";
  for (int i = 0; i < 2; ++i) {
    auto call = make_fake_invoke("app_installed", Json::object(), app);
    ASSERT_TRUE(dispatch_command(env, call.invoke));
    ASSERT_TRUE(await_answer(call.resolver));
    EXPECT_EQ(call.resolver->value(), Json(false));
  }
  // The second call was answered from the stored false.
  EXPECT_EQ(fakes.packages.asked(), 1);
}

}  // namespace
}  // namespace zarvel
