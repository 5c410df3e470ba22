#include "platform/linux/shared_session_bus.h"

#include <gtest/gtest.h>

#include "platform/fake/private_xvfb.h"
#include "platform/fake/test_files.h"

namespace zarvel {
namespace {

// A private session bus at a fixed address (named by
// DBUS_SESSION_BUS_ADDRESS), stopped and started again at will.
class PrivateSessionBus {
 public:
  explicit PrivateSessionBus(const std::filesystem::path& folder)
      : address_("unix:path=" + (folder / "bus").string()) {
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~PrivateSessionBus() { stop(); }

  // False when the bus did not come up.
  bool start() {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_ = spawn_test_process({"dbus-daemon", "--session", "--nofork", "--address=" + address_,
                               "--print-address=" + std::to_string(fds[1])});
    close(fds[1]);
    std::string line;
    char ch;
    while (pid_ > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') line += ch;
    close(fds[0]);
    return !line.empty();
  }

  void stop() {
    stop_test_process(pid_);
    pid_ = -1;
  }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// Runs the default main context, where the connection tells of its end,
// until it has told everyone; false when that did not come within the
// deadline.
bool wait_until_told_closed(GDBusConnection* bus) {
  bool told = false, late = false;
  g_signal_connect(bus, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer flag) {
                     *static_cast<bool*>(flag) = true;
                   }),
                   &told);
  guint deadline = g_timeout_add_seconds(
      60, +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &late);
  while (!told && !late) g_main_context_iteration(nullptr, TRUE);
  if (!late) g_source_remove(deadline);
  return told;
}

TEST(SharedSessionBus, survives_its_bus_and_is_refused_while_closed_until_the_last_holder_lets_go) {
  TempDir folder;
  PrivateSessionBus daemon(folder.path());
  ASSERT_TRUE(daemon.start());
  hold_shared_session_bus();
  Result<GDBusConnection*> first = take_shared_session_bus();
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_FALSE(g_dbus_connection_get_exit_on_close(first.value()));

  // With GLib's default the process would end here.
  daemon.stop();
  ASSERT_TRUE(wait_until_told_closed(first.value()));
  ASSERT_TRUE(daemon.start());
  Result<GDBusConnection*> refused = take_shared_session_bus();
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(),
            "the session bus connection this process shares is still the closed one: it is still in use");

  // The hold let go when it closed: the test's was the last reference.
  g_object_unref(first.value());
  Result<GDBusConnection*> second = take_shared_session_bus();
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_FALSE(g_dbus_connection_is_closed(second.value()));
  EXPECT_FALSE(g_dbus_connection_get_exit_on_close(second.value()));
  g_object_unref(second.value());
}

TEST(SharedSessionBus, without_a_bus_the_take_says_so) {
  TempDir folder;
  PrivateSessionBus daemon(folder.path());  // named, never started
  hold_shared_session_bus();
  Result<GDBusConnection*> taken = take_shared_session_bus();
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().rfind("no session bus: ", 0), 0u) << taken.error();
}

}  // namespace
}  // namespace zarvel
