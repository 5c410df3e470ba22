/*
 * Checks that a command whose work runs on a pool thread gets its answer, and that the pool keeps
 * its limits and order. Some tests hand `spawn_async_command` a small body and a BlockingPool of
 * their own; others send real commands through `dispatch_command` with the fixture's fakes behind
 * them. The test thread starts the calls, holds workers on a gate or a FakeHold where timing
 * matters, and usually reads the resolver after `await_answer`. Holds are armed before the
 * dispatch and released after the checks, so the overlap is forced and not left to the scheduler.
 */
#include "app/tasks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "app/dispatch.h"
#include "app/test_services.h"
#include "config/application_config.h"
#include "core/log_capture.h"
#include "core/log_panic.h"
#include "platform/fake/fake_hold.h"
#include "platform/fake/test_files.h"
#include "platform/linux/xdg_app_catalog.h"
#include "platform/linux/xdg_link_opener.h"

namespace zarvel {
namespace {

class TasksTest : public HostTest {
 protected:
  // Wraps `fn` in a preparer that ignores the invoke and cannot fail, so the arguments given to
  // make_fake_invoke play no part in tests that use it.
  static TaskPreparer body(std::function<Result<OrderedJson>()> fn) {
    return [fn](const Invoke&) -> Result<TaskBody> { return TaskBody(fn); };
  }
  // A member, so each test gets a new capture; the panic test relies on this when it expects its
  // own entry at the very start of the log.
  LogCapture log_file;
};

TEST_F(TasksTest, tasks_answer_independently_in_the_order_they_finish) {
  BlockingPool pool;
  // Declared after the pool and so destroyed before it: if an assert ends the test early, the
  // abandoned promise still wakes the body waiting on the gate.
  std::promise<void> release_slow;
  std::shared_future<void> slow_gate = release_slow.get_future().share();
  // Both calls use the same command, hence the same family, so the pool's default family limit
  // must let at least two run together.
  auto slow = make_fake_invoke("http_get", Json::object());
  auto fast = make_fake_invoke("http_get", Json::object());
  spawn_async_command(slow.invoke, body([slow_gate] {
                        slow_gate.wait();
                        return Result<OrderedJson>(OrderedJson("slow"));
                      }), pool);
  spawn_async_command(fast.invoke, body([] { return Result<OrderedJson>(OrderedJson("fast")); }), pool);

  ASSERT_TRUE(await_answer(fast.resolver)) << "a slow body must not hold up another task";
  EXPECT_EQ(fast.resolver->value(), Json("fast"));
  EXPECT_FALSE(slow.resolver->answered());
  release_slow.set_value();
  ASSERT_TRUE(await_answer(slow.resolver));
  EXPECT_EQ(slow.resolver->value(), Json("slow"));
}

TEST_F(TasksTest, memory_is_given_back_once_when_a_burst_of_tasks_is_over) {
  std::atomic<int> releases{0};
  // The callback counts into `releases` by reference, so the counter is declared before the pool
  // and outlives it.
  BlockingPool pool({}, 64, std::chrono::seconds(30), [&] { ++releases; });
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  std::vector<decltype(make_fake_invoke("", Json::object()))> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(make_fake_invoke("http_get", Json::object()));
    spawn_async_command(calls.back().invoke, body([gate] {
                          gate.wait();
                          return Result<OrderedJson>(OrderedJson(std::string(1 << 20, 'b')));
                        }), pool);
  }
  // All three bodies are still behind the gate or not yet started, so the burst cannot be over.
  EXPECT_EQ(releases, 0);
  open.set_value();
  for (auto& call : calls) {
    ASSERT_TRUE(await_answer(call.resolver));
    EXPECT_EQ(call.resolver->value(), Json(std::string(1 << 20, 'b')));
  }
  // The answers do not prove that the callback has run, so the count is polled, with a deadline
  // that keeps a missing call from hanging the test.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (releases == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // One call for three finished tasks: a release after each task would be able to push the count
  // to 3.
  EXPECT_EQ(releases, 1);
}

TEST_F(TasksTest, body_error_text_reaches_the_page_unchanged) {
  BlockingPool pool;
  auto call = make_fake_invoke("clip_set_image", Json::object());
  spawn_async_command(call.invoke, body([] { return Result<OrderedJson>(Error{"image is no longer in memory"}); }),
                      pool);
  ASSERT_TRUE(await_answer(call.resolver));
  EXPECT_EQ(call.resolver->error_text(), "image is no longer in memory");
}

TEST_F(TasksTest, throwing_body_logs_a_panic_rejects_and_the_pool_keeps_serving) {
  // With a single thread allowed, the later calls are answered only if the pool recovers from the
  // throw before them.
  BlockingPool pool(nullptr, /*max_threads=*/1);
  auto bad = make_fake_invoke("apps_list", Json::object());
  spawn_async_command(bad.invoke, body([]() -> Result<OrderedJson> { throw std::runtime_error("index out of range"); }),
                      pool);
  ASSERT_TRUE(await_answer(bad.resolver));
  EXPECT_NE(bad.resolver->error_text().find("apps_list"), std::string::npos);
  EXPECT_NE(bad.resolver->error_text().find("index out of range"), std::string::npos);

  auto panicking = make_fake_invoke("pick_files", Json::object());
  spawn_async_command(panicking.invoke, body([]() -> Result<OrderedJson> { panic("broken assumption"); }), pool);
  ASSERT_TRUE(await_answer(panicking.resolver));

  auto good = make_fake_invoke("apps_list", Json::object());
  spawn_async_command(good.invoke, body([] { return Result<OrderedJson>(OrderedJson::array()); }), pool);
  ASSERT_TRUE(await_answer(good.resolver));
  EXPECT_EQ(good.resolver->value(), Json::array());

  const std::string log = log_file.text();
  // `rfind` with position 0 can match only at the start, so this is a prefix test: nothing may be
  // logged before the first panic entry.
  EXPECT_EQ(log.rfind("panic: ", 0), 0u);
  EXPECT_NE(log.find("\nindex out of range\n"), std::string::npos);
  EXPECT_NE(log.find("tasks_test.cpp:"), std::string::npos) << "a panic carries where it was raised";
  EXPECT_NE(log.find("\nbroken assumption\n"), std::string::npos);
}

TEST_F(TasksTest, task_that_cannot_start_is_rejected) {
  // The first constructor argument starts the pool's threads; returning an error here imitates a
  // system that refuses a new one.
  BlockingPool pool([](std::function<void()>) -> Status { return Error{"Resource temporarily unavailable"}; });
  auto call = make_fake_invoke("http_get", Json::object());
  bool ran = false;
  spawn_async_command(call.invoke, body([&ran] {
                        ran = true;
                        return Result<OrderedJson>(OrderedJson(nullptr));
                      }), pool);
  // No waiting here: with no thread to answer later, the rejection has to be made before
  // `spawn_async_command` returns.
  ASSERT_TRUE(call.resolver->answered());
  EXPECT_NE(call.resolver->error_text().find("could not be started"), std::string::npos);
  EXPECT_FALSE(ran);
}

TEST_F(TasksTest, queued_task_is_cancelled_when_the_pool_goes_away) {
  std::vector<std::function<void()>> never_started;
  // Lives outside the block so that its resolver can still be read once the pool has been
  // destroyed.
  auto call = make_fake_invoke("http_get", Json::object());
  {
    // Takes the thread body but never runs it: the job stays queued.
    BlockingPool pool([&](std::function<void()> fn) -> Status {
      never_started.push_back(std::move(fn));
      return Status::Ok();
    });
    spawn_async_command(call.invoke, body([] { return Result<OrderedJson>(OrderedJson(nullptr)); }), pool);
    EXPECT_FALSE(call.resolver->answered());
  }
  // Read without waiting, so the pool's destructor must have answered the queued task by the time
  // the block ends.
  EXPECT_NE(call.resolver->error_text().find("cancelled"), std::string::npos);
}

TEST_F(TasksTest, argument_errors_come_from_the_task_before_any_body) {
  struct Case {
    const char* command;
    Json args;
    const char* key;
  };
  // `key` is the argument the error must name. The last two rows fix the reading order: with
  // `version` 1 and `portable` "x" both are bad and `version` is reported; once `version` is "1",
  // `portable` is. A size of 64.0 is refused although it is a whole number.
  const Case cases[] = {
      {"http_get", Json::object(), "url"},
      {"http_get", Json{{"url", 5}}, "url"},
      {"clip_save_image", Json{{"id", 3}}, "name"},
      {"clip_set_image", Json{{"id", -1}}, "id"},
      {"app_icons", Json{{"targets", Json::array()}, {"size", 64.0}}, "size"},
      {"app_icons", Json{{"targets", {"a", 1}}}, "targets"},
      {"update_install", Json{{"url", "u"}, {"sha256", "s"}, {"version", 1}, {"portable", "x"}}, "version"},
      {"update_install", Json{{"url", "u"}, {"sha256", "s"}, {"version", "1"}, {"portable", "x"}}, "portable"},
  };
  for (const Case& c : cases) {
    auto call = make_fake_invoke(c.command, c.args, app);
    ASSERT_TRUE(dispatch_command(env, call.invoke));
    ASSERT_TRUE(await_answer(call.resolver)) << c.command;
    const std::string prefix = std::string("invalid args `") + c.key + "` for command `" + c.command + "`: ";
    // Only the start of the text is compared, for example "invalid args `url` for command
    // `http_get`: "; the reason after it is left open.
    EXPECT_EQ(call.resolver->error_text().rfind(prefix, 0), 0u) << call.resolver->error_text();
  }
}

TEST_F(TasksTest, commands_that_wait_for_a_child_or_the_bus_answer_from_the_pool) {
  // The session lock's stand-in, found on PATH, reports back before the
  // command answers.
  TempDir bin;
  std::ofstream(bin.path() / "loginctl") << "#!/bin/sh\n";
  std::filesystem::permissions(bin.path() / "loginctl", std::filesystem::perms::owner_all);
  // The third folder list holds just the temporary directory, so the `loginctl` written above is
  // the one to be found.
  XdgAppCatalog catalog(processes, user_folders, [&] { return XdgAppFolders{{}, {}, {bin.path().string()}, {}}; });
  XdgLinkOpener opener(processes);
  env.apps = &catalog;
  env.links = &opener;
  struct Case {
    const char* command;
    const char* args;
    // A reference, because arming a copy would not hold the fake that the command really waits on.
    FakeHold& wait;
  };
  const Case cases[] = {
      {"open_url", R"({"url":"https://example.com"})", processes.children},
      {"launch_app", R"({"target":"rundll32.exe","args":"user32.dll,LockWorkStation"})", processes.children},
      {"brightness_set", R"({"value":40})", brightness.bus},
  };
  for (const Case& c : cases) {
    c.wait.arm();
    auto waiting = make_fake_invoke(c.command, Json::parse(c.args), app);
    ASSERT_TRUE(dispatch_command(env, waiting.invoke));
    // Proves the command has reached its wait; without this, the unanswered check below could pass
    // merely because the worker had not begun.
    ASSERT_TRUE(c.wait.await_held(1)) << c.command;
    EXPECT_FALSE(waiting.resolver->answered()) << c.command;
    // `call` expects its answer before dispatch returns, which shows that the event loop's thread
    // is free while the worker is held.
    EXPECT_EQ(call("app_version").resolver->value(), Json(app_version_text())) << "while " << c.command << " waits";
    c.wait.release();
    ASSERT_TRUE(await_answer(waiting.resolver)) << c.command;
    EXPECT_EQ(waiting.resolver->value(), Json(nullptr)) << c.command;
  }
  // Two command lines for three cases: the brightness command goes over the bus and starts no
  // process. The Windows-style lock target has become `loginctl lock-session`.
  EXPECT_EQ(processes.command_lines(),
            (std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com"}, {"loginctl", "lock-session"}}));
  EXPECT_EQ(brightness.values, std::vector<uint8_t>{40});
}

// What the page shows on its card, from the answer or from "open-failed":
// xdg-open's own reason, never a number.
TEST_F(TasksTest, a_link_that_does_not_open_says_why_in_xdg_opens_words_now_or_late) {
  XdgLinkOpener opener(processes);
  env.links = &opener;
  const Json args{{"url", "https://discord.gg/zarvel-notch"}};
  // An exit code that is known within the wait turns into the command's own rejection.
  processes.exit_code = 3;
  auto now = make_fake_invoke("open_url", args, app);
  ASSERT_TRUE(dispatch_command(env, now.invoke));
  ASSERT_TRUE(await_answer(now.resolver));
  EXPECT_EQ(now.resolver->error_text(), "No app is installed that opens \"https://discord.gg/zarvel-notch\"");

  processes.exit_code = std::nullopt;  // still at work when the wait ends
  auto late = make_fake_invoke("open_url", args, app);
  ASSERT_TRUE(dispatch_command(env, late.invoke));
  ASSERT_TRUE(await_answer(late.resolver));
  EXPECT_EQ(late.resolver->value(), Json(nullptr));
  // Ends the process with code 4 after the invoke was already resolved with null. An invoke is
  // answered once, so the failure can reach the page only as an event.
  processes.let_go.back()(4);
  EXPECT_EQ(app->payloads_of("open-failed"),
            std::vector<std::string>{R"j({"target":"https://discord.gg/zarvel-notch",)j"
                                     R"j("error":"xdg-open failed (exit code 4) to open \"https://discord.gg/zarvel-notch\""})j"});
}

TEST_F(TasksTest, brightness_values_reach_the_system_in_the_order_asked) {
  // Holds the first value at the bus while the other five are dispatched, so they pile up behind
  // it; calls running side by side could then overtake one another.
  brightness.bus.arm();
  std::vector<FakeInvoke> calls;
  for (int value : {10, 20, 30, 40, 50, 60}) {
    calls.push_back(make_fake_invoke("brightness_set", Json{{"value", value}}, app));
    ASSERT_TRUE(dispatch_command(env, calls.back().invoke));
  }
  ASSERT_TRUE(brightness.bus.await_held(1));
  brightness.bus.release();
  for (auto& c : calls) ASSERT_TRUE(await_answer(c.resolver));
  EXPECT_EQ(brightness.values, (std::vector<uint8_t>{10, 20, 30, 40, 50, 60}));
}

TEST_F(TasksTest, a_family_runs_at_most_its_limit_at_once) {
  // Up to 64 threads are allowed, so with 12 calls it is the family limit of 3 that binds and not
  // the thread count.
  BlockingPool pool({}, 64, std::chrono::seconds(30), {}, /*family_limit=*/3);
  FakeHold hold;
  hold.arm();
  std::atomic<int> running{0}, most{0};
  std::vector<FakeInvoke> calls;
  for (int i = 0; i < 12; ++i) {
    calls.push_back(make_fake_invoke("http_get", Json::object()));
    spawn_async_command(calls.back().invoke, body([&, i] {
                          int now = ++running;
                          // Raises `most` to `now` unless it is already as high. A failed exchange
                          // reloads `seen`: with `now` 3 and `seen` 2, if another thread stores 3
                          // first, `seen` becomes 3 and the loop ends.
                          for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
                          }
                          hold.pass();
                          // Lowered before the body returns, so a call that takes over this place
                          // is not counted together with the one that left it.
                          --running;
                          return Result<OrderedJson>(OrderedJson(i));
                        }), pool);
  }
  // The family must be full before the other command is sent, or its answer would prove nothing.
  ASSERT_TRUE(hold.await_held(3));
  auto other = make_fake_invoke("apps_list", Json::object());
  spawn_async_command(other.invoke, body([] { return Result<OrderedJson>(OrderedJson("other")); }), pool);
  ASSERT_TRUE(await_answer(other.resolver)) << "another family is not held back";
  hold.release();
  for (auto& c : calls) ASSERT_TRUE(await_answer(c.resolver));
  // Equality checks both sides: the limit was reached and never exceeded.
  EXPECT_EQ(most, 3);
}

}  // namespace
}  // namespace zarvel
