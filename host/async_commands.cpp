/*
 * Maps a command name to a preparer, which reads the arguments and returns the body to run later.
 * A bad argument therefore fails while the task is being prepared, and no body is made for it.
 * Bodies that need arguments own them through their captures, so none refers back to the Invoke. A
 * body answers with JSON or with one error text.
 */
#include "host/async_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "desk/apps.h"
#include "desk/clip_image_commands.h"
#include "desk/shelf.h"
#include "desk/web_fetch.h"
#include "host/command_args.h"
#include "host/pending.h"
#include "platform/services.h"

namespace zarvel {
namespace {

// A body whose unit is not built yet: the task still checks the arguments
// first, so the page sees the same argument errors as later.
TaskBody pending_body(std::string command) {
  // Captured by value, because the body runs after this function has returned.
  return [command] { return Result<OrderedJson>(Error{not_available_yet_text(command)}); };
}

Result<TaskBody> clip_set_image_task(const Invoke& invoke) {
  auto id = arg_whole(invoke, "id", 0, kU32Max);
  if (!id.ok()) return Error{id.error()};
  // The cast loses nothing, as arg_whole was asked for the range 0 to kU32Max.
  return TaskBody([id = static_cast<uint32_t>(id.value())]() -> Result<OrderedJson> {
    Status copied = copy_history_image_to_clipboard(id);
    if (!copied.ok()) return Error{copied.error()};
    return OrderedJson(nullptr);
  });
}

// Arguments are read in order and the first bad one ends the preparation: when both are wrong, the
// error is the one for `id`.
Result<TaskBody> clip_save_image_task(const Invoke& invoke) {
  auto id = arg_whole(invoke, "id", 0, kU32Max);
  if (!id.ok()) return Error{id.error()};
  auto name = arg_text(invoke, "name");
  if (!name.ok()) return Error{name.error()};
  return TaskBody([id = static_cast<uint32_t>(id.value()), name = std::move(name).value()]() -> Result<OrderedJson> {
    auto path = save_history_image_to_pictures(id, name);
    if (!path.ok()) return Error{path.error()};
    return OrderedJson(path.value());
  });
}

Result<TaskBody> http_get_task(const Invoke& invoke) {
  auto url = arg_text(invoke, "url");
  if (!url.ok()) return Error{url.error()};
  return TaskBody([url = std::move(url).value()]() -> Result<OrderedJson> {
    auto body = http_get_text(url);
    if (!body.ok()) return Error{body.error()};
    return OrderedJson(std::move(body).value());
  });
}

Result<TaskBody> pick_files_task(const Invoke&) { return TaskBody(pick_files_dialog); }

Result<TaskBody> apps_list_task(const Invoke&) {
  // The services are looked up when the body runs, not when the task is prepared.
  return TaskBody([]() -> Result<OrderedJson> { return app_entries_json(list_start_apps(*platform_services().apps)); });
}

Result<TaskBody> app_icons_task(const Invoke& invoke) {
  auto targets = arg_text_list(invoke, "targets");
  if (!targets.ok()) return Error{targets.error()};
  // The range is the whole of signed 32 bits, so zero and negative sizes are passed on to
  // load_app_icons.
  auto size = arg_optional_whole(invoke, "size", kI32Min, kI32Max);
  if (!size.ok()) return Error{size.error()};
  return TaskBody([targets = std::move(targets).value(), size = size.value()]() -> Result<OrderedJson> {
    OrderedJson list = OrderedJson::array();
    // An icon that is absent becomes null instead of being skipped, so positions in the reply
    // match those in the loaded list.
    for (auto& icon : load_app_icons(targets, size)) list.push_back(icon ? OrderedJson(*icon) : OrderedJson(nullptr));
    return list;
  });
}

Result<TaskBody> update_install_task(const Invoke& invoke) {
  if (!invoke.app()) return Error{argument_error(invoke, "app", "the application handle is not available")};
  for (const char* key : {"url", "sha256", "version"}) {
    auto text = arg_text(invoke, key);
    if (!text.ok()) return Error{text.error()};
  }
  auto portable = arg_optional_bool(invoke, "portable");
  if (!portable.ok()) return Error{portable.error()};
  return pending_body(invoke.command());
}

}  // namespace

// Names are compared exactly, case included: "HTTP_GET" gives nullptr, so the result must be
// tested before it is called.
TaskPreparer async_command_task(std::string_view command) {
  if (command == "clip_set_image") return clip_set_image_task;
  if (command == "clip_save_image") return clip_save_image_task;
  if (command == "http_get") return http_get_task;
  if (command == "pick_files") return pick_files_task;
  if (command == "apps_list") return apps_list_task;
  if (command == "app_icons") return app_icons_task;
  if (command == "update_install") return update_install_task;
  return nullptr;
}

}  // namespace zarvel
