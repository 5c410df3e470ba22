/*
 * Holds the commands whose work runs on the blocking pool, and the link test that open_url relies
 * on. start_async_command finds the row for the invoke's name and hands its preparer to
 * spawn_async_command. The preparer checks the arguments and returns either an error or a body;
 * the body does the slow work and yields the reply's JSON or an error. Bodies own their arguments
 * but capture env by reference, so env must outlive every task.
 */
#include "app/async_commands.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/command_args.h"
#include "core/exit.h"
#include "core/log.h"
#include "core/thread_start.h"
#include "desk/apps.h"
#include "desk/clip_image_commands.h"
#include "desk/shelf.h"
#include "desk/update.h"
#include "desk/web_fetch.h"
#include "platform/json.h"
#include "platform/services.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

Result<TaskBody> clip_set_image_task(const PlatformServices& env, const Invoke& invoke) {
  // The range check makes the cast below lossless: 4294967295 passes, 4294967296 is refused.
  auto id = arg_whole(invoke, "id", 0, kU32Max);
  if (!id.ok()) return Error{id.error()};
  return TaskBody([&env, id = static_cast<uint32_t>(id.value())]() -> Result<OrderedJson> {
    Status copied = copy_history_image_to_clipboard(id, *env.clipboard, *env.png);
    if (!copied.ok()) return Error{copied.error()};
    return OrderedJson(nullptr);
  });
}

Result<TaskBody> clip_save_image_task(const PlatformServices& env, const Invoke& invoke) {
  auto id = arg_whole(invoke, "id", 0, kU32Max);
  if (!id.ok()) return Error{id.error()};
  auto name = arg_text(invoke, "name");
  if (!name.ok()) return Error{name.error()};
  return TaskBody([&env, id = static_cast<uint32_t>(id.value()), name = std::move(name).value()]() -> Result<OrderedJson> {
    auto path = save_history_image_to_pictures(id, name, *env.files, *env.user_folders);
    if (!path.ok()) return Error{path.error()};
    return OrderedJson(path.value());
  });
}

Result<TaskBody> http_get_task(const PlatformServices& env, const Invoke& invoke) {
  auto url = arg_text(invoke, "url");
  if (!url.ok()) return Error{url.error()};
  return TaskBody([&env, url = std::move(url).value()]() -> Result<OrderedJson> {
    auto body = http_get_text(*env.http, url);
    if (!body.ok()) return Error{body.error()};
    return OrderedJson(std::move(body).value());
  });
}

Result<TaskBody> pick_files_task(const PlatformServices& env, const Invoke& invoke) {
  auto purpose = arg_optional_text(invoke, "for");
  if (!purpose.ok()) return Error{purpose.error()};
  // If no title comes back for the purpose, the command fails here and no dialog opens.
  auto title = pick_files_title(purpose.value());
  if (!title.ok()) return Error{title.error()};
  return TaskBody([&env, title = std::move(title).value()] { return pick_files_dialog(*env.file_picker, title); });
}

Result<TaskBody> apps_list_task(const PlatformServices& env, const Invoke&) {
  return TaskBody([&env]() -> Result<OrderedJson> { return app_entries_json(list_start_apps(*env.apps)); });
}

Result<TaskBody> app_icons_task(const PlatformServices& env, const Invoke& invoke) {
  auto targets = arg_text_list(invoke, "targets");
  if (!targets.ok()) return Error{targets.error()};
  auto size = arg_optional_whole(invoke, "size", kI32Min, kI32Max);
  if (!size.ok()) return Error{size.error()};
  return TaskBody([&env, targets = std::move(targets).value(), size = size.value()]() -> Result<OrderedJson> {
    OrderedJson list = OrderedJson::array();
    // An empty result becomes null instead of being skipped, so the reply keeps the order and
    // length of the results: icon, none, icon gives three entries.
    for (auto& icon : load_app_icons(*env.shell_images, environment_of(*env.os), targets, size)) list.push_back(icon ? OrderedJson(*icon) : OrderedJson(nullptr));
    return list;
  });
}

// Runs the update with the machine of `env` and this application's events,
// log and exit.
Status install_update_for(const PlatformServices& env, const AppHandlePtr& app, const std::string& url,
                          const std::string& sha256, const std::string& version, bool portable) {
  // A plain pointer, copied into the exit thread: that thread can still be sleeping after this
  // function and its update object are gone.
  Clock* clock = env.clock;
  UpdateEnv update{*env.http,
                   *env.clock,
                   *env.os,
                   *env.files,
                   *env.processes,
                   [app](const std::string& event, const std::string& payload) { (void)app->emit(event, payload); },
                   [](const std::string& line) { append_log_line(line); },
                   [app, clock](std::chrono::milliseconds delay) {
                     // The thread is never joined: the process ends through it.
                     (void)start_guarded_thread([app, clock, delay] {
                       // The requested delay passes first. The helper is stopped before app_exit,
                       // as nothing after that call can be counted on to run.
                       clock->sleep(delay);
                       stop_brightness_helper();
                       app_exit(app, 0);
                     });
                   }};
  return install_update(update, url, sha256, version, portable);
}

Result<TaskBody> update_install_task(const PlatformServices& env, const Invoke& invoke) {
  // The update emits events to the application and exits it, so a missing handle is refused before
  // the arguments are read.
  if (!invoke.app()) return Error{missing_app_error(invoke)};
  // Reports the first bad key in this order. The captures below read the same texts again and call
  // value() without a test, which holds because of this loop; a new text argument needs its key
  // here too.
  for (const char* key : {"url", "sha256", "version"}) {
    auto text = arg_text(invoke, key);
    if (!text.ok()) return Error{text.error()};
  }
  auto portable = arg_optional_bool(invoke, "portable");
  if (!portable.ok()) return Error{portable.error()};
  // Only an explicit true takes the portable path.
  return TaskBody([&env, app = invoke.app(), url = arg_text(invoke, "url").value(), sha256 = arg_text(invoke, "sha256").value(),
                   version = arg_text(invoke, "version").value(),
                   portable = portable.value().value_or(false)]() -> Result<OrderedJson> {
    Status installed = install_update_for(env, app, url, sha256, version, portable);
    if (!installed.ok()) return Error{installed.error()};
    return OrderedJson(nullptr);
  });
}

// The host of an https link: after any "user@", before any ":port", "/",
// "?" or "#".
bool has_host(std::string_view url) {
  std::string_view authority = url.substr(8);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // The last '@' ends the user part: "u:p@host:8443" becomes "host:8443", and "user@" becomes
  // empty and is refused below.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // A bracketed address needs something after its opening bracket: "[::1]:8443" passes, "[]" does
  // not.
  if (!authority.empty() && authority.front() == '[') return authority.size() > 2 && authority[1] != ']';
  return !authority.empty() && authority.front() != ':';
}

Result<TaskBody> open_url_task(const PlatformServices& env, const Invoke& invoke) {
  auto url = arg_text(invoke, "url");
  if (!url.ok()) return Error{url.error()};
  // The trimmed copy is what gets tested and opened, so blanks around a link do not refuse it; the
  // failure teller gets the text as the page sent it.
  std::string trimmed(trim_unicode_white_space(url.value()));
  if (!is_openable_https_url(trimmed)) return Error{kOnlyHttpsError};
  LinkOpener::LateFailure late = open_failure_teller(invoke.app(), url.value());
  return TaskBody([&env, url = std::move(trimmed), late = std::move(late)]() -> Result<OrderedJson> {
    Status opened = env.links->open(url, late);
    if (!opened.ok()) return Error{opened.error()};
    return OrderedJson(nullptr);
  });
}

Result<TaskBody> launch_app_task(const PlatformServices& env, const Invoke& invoke) {
  auto target = arg_text(invoke, "target");
  if (!target.ok()) return Error{target.error()};
  auto args = arg_optional_text(invoke, "args");
  if (!args.ok()) return Error{args.error()};
  // Built before target is moved into the body just below; its text must not be read after that
  // move.
  LateLaunchError late = open_failure_teller(invoke.app(), target.value());
  return TaskBody([&env, target = std::move(target).value(), args = std::move(args).value(),
                   late = std::move(late)]() -> Result<OrderedJson> {
    Status launched = launch_app(*env.apps, environment_of(*env.os), target, args, late);
    if (!launched.ok()) return Error{launched.error()};
    return OrderedJson(nullptr);
  });
}

Result<TaskBody> brightness_set_task(const PlatformServices& env, const Invoke& invoke) {
  auto value = arg_whole(invoke, "value", 0, kU8Max);
  if (!value.ok()) return Error{value.error()};
  // Values from 101 to 255 are accepted and lowered to 100, so 150 becomes 100, while 256 was
  // already refused above.
  const auto percent = static_cast<uint8_t>(std::min<int64_t>(value.value(), 100));
  return TaskBody([&env, percent]() -> Result<OrderedJson> {
    // Unlike a helper started and forgotten, the system's answer is known
    // here: a brightness that could not be set is not reported as set.
    Status set = env.brightness->set_percent(percent);
    if (!set.ok()) return Error{set.error()};
    return OrderedJson(nullptr);
  });
}

}  // namespace

bool is_openable_https_url(std::string_view url) {
  // The lower bound also covers the substr(8) in has_host, so this test must stay ahead of that
  // call.
  if (url.size() < 8 || url.size() > 2047) return false;
  if (url.substr(0, 8) != "https://") return false;
  if (!has_host(url)) return false;
  for (unsigned char c : url) {
    // Refuses the space (0x20), control characters, DEL (0x7F) and the bytes of non-ASCII letters,
    // which are 0x80 and above in UTF-8.
    if (c < 0x21 || c > 0x7E) return false;
    switch (c) {
      case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return false;
      default:
        break;
    }
  }
  return true;
}

// One row is enough to add a command: the dispatcher registers these names and start_async_command
// looks them up here.
constexpr AsyncCommand kAsyncCommands[] = {
    {"clip_set_image", clip_set_image_task},
    {"clip_save_image", clip_save_image_task},
    {"http_get", http_get_task},
    {"pick_files", pick_files_task},
    {"apps_list", apps_list_task},
    {"app_icons", app_icons_task},
    {"update_install", update_install_task},
    // These wait for a child process (the link opener, a stand-in such as
    // the session lock) or for the system bus.
    {"open_url", open_url_task},
    {"launch_app", launch_app_task},
    // Brightness values of a dragged slider must reach the screen in the
    // order they were asked for.
    {"brightness_set", brightness_set_task, /*family_limit=*/1},
};

std::span<const AsyncCommand> async_commands() { return kAsyncCommands; }

void start_async_command(const PlatformServices& env, const Invoke& invoke) {
  // The result is dereferenced without a test against the end, so the name must be in the table;
  // the dispatcher registers this function under the table's own names.
  const AsyncCommand* command = std::find_if(std::begin(kAsyncCommands), std::end(kAsyncCommands),
                                             [&](const AsyncCommand& c) { return c.name == invoke.command(); });
  // The lambda copies the preparer's pointer but refers to env, which it may use after this
  // function has returned.
  spawn_async_command(invoke, [&env, prepare = command->prepare](const Invoke& call) { return prepare(env, call); },
                      blocking_pool(), command->family_limit);
}

}  // namespace zarvel
