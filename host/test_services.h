// Test fixture: installs fakes of every platform service the host's logic
// reaches through `platform_services()`, and a fresh copy of the
// process-wide state the commands touch. Included by tests only.
#pragma once

#include <gtest/gtest.h>

#include "host/dispatch.h"
#include "host/event_cache.h"
#include "host/state.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_desk.h"
#include "platform/fake/fake_desktop.h"
#include "platform/fake/fake_framework.h"
#include "platform/fake/fake_os.h"
#include "platform/fake/fake_process.h"
#include "platform/services.h"

namespace zarvel {

class HostTest : public ::testing::Test {
 protected:
  HostTest() {
    PlatformServices s;
    s.desktop = &desktop;
    s.privileges = &privileges;
    s.links = &links;
    s.brightness = &brightness;
    s.processes = &processes;
    s.os = &os;
    s.clipboard = &clipboard;
    s.file_shell = &file_shell;
    s.user_folders = &user_folders;
    s.apps = &apps;
    s.file_picker = &file_picker;
    s.drag_source = &drag_source;
    install_platform_services(s);
    clear_event_cache_for_testing();
    AUDIO_COMMAND_TX.reset_for_testing();
    MEDIA_COMMAND_TX.reset_for_testing();
    SYS_DETAIL = false;
    ALWAYS_ON_TOP = true;
    DRAG_CAPTURE = false;
    APP_HOTKEYS = false;
    HOTKEY_THREAD_ID = 0;
    set_hotkey_message_poster(nullptr);
  }
  ~HostTest() override {
    install_platform_services({});
    clear_event_cache_for_testing();
    AUDIO_COMMAND_TX.reset_for_testing();
    MEDIA_COMMAND_TX.reset_for_testing();
  }

  FakeDesktop desktop;
  FakePrivileges privileges;
  FakeLinkOpener links;
  FakeBrightnessSetter brightness;
  FakeProcessLauncher processes;
  FakeOs os;
  FakeClipboard clipboard;
  FakeFileShell file_shell;
  FakeUserFolders user_folders;
  FakeAppCatalog apps;
  FakeFilePicker file_picker;
  FakeDragSource drag_source;
  std::shared_ptr<FakeApp> app = std::make_shared<FakeApp>();

  // Dispatches `command` with arguments given as raw JSON text, as the page
  // sends them, and expects it answered before dispatch returns.
  FakeInvoke call(const std::string& command, const std::string& args_json = "{}") {
    auto c = make_fake_invoke(command, Json::parse(args_json), app);
    EXPECT_TRUE(dispatch_command(c.invoke)) << command;
    EXPECT_TRUE(c.resolver->answered()) << command;
    return c;
  }
};

}  // namespace zarvel
