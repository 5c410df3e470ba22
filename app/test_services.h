// Test fixture: a PlatformServices made of fakes (`fakes`, lent out as
// `env`), and a fresh copy of the process-wide state the commands touch.
// Included by tests only.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/dispatch.h"
#include "core/event_cache.h"
#include "core/exit.h"
#include "core/state.h"
#include "host/installed_copy.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_platform.h"
#include "platform/json.h"
#include "platform/services.h"

namespace zarvel {

// Waits for a pool thread to answer the invoke. The deadline only bounds a
// broken pool; a loaded machine may take a while to schedule the worker.
inline bool await_answer(const std::shared_ptr<FakeResolver>& r) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!r->answered() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return r->answered();
}

class HostTest : public ::testing::Test {
 protected:
  HostTest() {
    clear_event_cache_for_testing();
    AUDIO_COMMAND_TX.reset_for_testing();
    MEDIA_COMMAND_TX.reset_for_testing();
    INSTALLED_COPY.reset_for_testing();
    SYS_DETAIL = false;
    ALWAYS_ON_TOP = true;
    DRAG_CAPTURE = false;
    APP_HOTKEYS = false;
    MIC_PRESENT = true;
  }
  ~HostTest() override {
    // A reader a test started through `env` counts into `fakes`: it must
    // not outlive them.
    {
      std::lock_guard<std::mutex> lock(BRIGHTNESS_HELPER.mu);
      BRIGHTNESS_HELPER.child.reset();
    }
    clear_event_cache_for_testing();
    AUDIO_COMMAND_TX.reset_for_testing();
    MEDIA_COMMAND_TX.reset_for_testing();
  }

  FakePlatform fakes;
  PlatformServices env = fakes.services();
  FakeDesktop& desktop = fakes.desktop;
  FakePrivileges& privileges = fakes.privileges;
  FakeLinkOpener& links = fakes.links;
  FakeBrightnessSetter& brightness = fakes.brightness;
  FakeProcessLauncher& processes = fakes.processes;
  FakeOs& os = fakes.os;
  FakeClipboard& clipboard = fakes.clipboard;
  FakeFileShell& file_shell = fakes.file_shell;
  FakeUserFolders& user_folders = fakes.user_folders;
  FakeAppCatalog& apps = fakes.apps;
  FakeFilePicker& file_picker = fakes.file_picker;
  FakeDragSource& drag_source = fakes.drag_source;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();

  // Dispatches `command` with arguments given as raw JSON text, as the page
  // sends them, and expects it answered before dispatch returns.
  FakeInvoke call(const std::string& command, const std::string& args_json = "{}") {
    auto c = make_fake_invoke(command, Json::parse(args_json), app);
    EXPECT_TRUE(dispatch_command(env, c.invoke)) << command;
    EXPECT_TRUE(c.resolver->answered()) << command;
    return c;
  }

  // The same for a command answered from the blocking pool: waits for the
  // answer.
  FakeInvoke await_call(const std::string& command, const std::string& args_json = "{}") {
    auto c = make_fake_invoke(command, Json::parse(args_json), app);
    EXPECT_TRUE(dispatch_command(env, c.invoke)) << command;
    EXPECT_TRUE(await_answer(c.resolver)) << command;
    return c;
  }
};

}  // namespace zarvel
