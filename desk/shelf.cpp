/*
 * Turns shelf paths into JSON records for the page, asks the user for more paths, and carries
 * drags in both directions. A record is built from one stat of the path plus the text of its name;
 * the file is read only when a thumbnail is possible. Text going to the page passes through lossy
 * UTF-8 conversion in the picker and window-drop paths. A drag out is queued to the event loop
 * first and then reports its end through an event, not through a return value.
 */
#include "desk/shelf.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>

#include "core/imaging.h"
#include "core/log.h"
#include "platform/json.h"
#include "platform/mime_types.h"
#include "platform/services.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

// The pictures shown from the file's own bytes; the type comes from the
// extension alone.
constexpr std::string_view kThumbExtensions[] = {"jpeg", "jpg", "png", "gif", "webp", "bmp", "svg"};

// The list holds lower-case text only, so `ext` must already be lower-cased, as shelf_file_ext
// leaves it.
std::optional<std::string_view> thumb_mime(std::string_view ext) {
  if (std::find(std::begin(kThumbExtensions), std::end(kThumbExtensions), ext) == std::end(kThumbExtensions)) {
    return std::nullopt;
  }
  return mime_type_for_extension(ext);
}

struct PathFacts {
  uint64_t size = 0;
  bool is_dir = false;
  bool exists = false;
};

// Links followed, as a double-click would. Only regular files have a size:
// a folder's own size is the file system's business, not the user's.
PathFacts path_facts(Files& files, const std::string& path) {
  auto st = files.stat(path);
  // A failed stat becomes the default facts: size 0, not a folder, not existing. Callers therefore
  // need no error path.
  if (!st.ok()) return {};
  return {st.value().size, st.value().kind == FileKind::kFolder, true};
}

// The limit again, as the file may have grown since it was measured.
std::optional<std::string> read_thumb(Files& files, const std::string& path, std::string_view mime) {
  auto bytes = files.read(path, kThumbMaxBytes);
  if (!bytes.ok()) return std::nullopt;
  return data_url(mime, bytes.value());
}

OrderedJson describe_file(Files& files, const std::string& path) {
  const PathFacts facts = path_facts(files, path);
  const std::string name = shelf_file_name(path);
  const std::string ext = shelf_file_ext(name);
  OrderedJson thumb = nullptr;
  auto mime = thumb_mime(ext);
  // A folder named "pics.png" passes the extension test, so is_dir is checked too. Size 0 also
  // covers missing files, and kThumbMaxBytes itself is still accepted.
  if (mime && !facts.is_dir && facts.size >= 1 && facts.size <= kThumbMaxBytes) {
    if (auto url = read_thumb(files, path, *mime)) thumb = *url;
  }
  OrderedJson entry;
  entry["path"] = path;
  entry["name"] = name;
  entry["ext"] = ext;
  entry["size"] = facts.size;
  entry["is_dir"] = facts.is_dir;
  entry["exists"] = facts.exists;
  entry["thumb"] = std::move(thumb);
  return entry;
}

std::vector<std::string> paths_as_text(const std::vector<std::string>& raw) {
  std::vector<std::string> out;
  out.reserve(raw.size());
  for (const auto& p : raw) out.push_back(utf8_lossy(p));
  return out;
}

void emit_drag_end(const AppHandlePtr& app, bool dropped) {
  (void)app->emit("shelf-drag-end", dropped ? "true" : "false");
}

}  // namespace

std::string shelf_file_name(std::string_view path) {
  size_t end = path.size();
  while (end > 0 && is_path_separator(path[end - 1])) --end;
  // "C:\" is cut to "C:", which is all that remains, so the drive test holds and the full "C:\" is
  // returned. "/" is cut to nothing and comes back as "/", while "/home/u/docs//" gives "docs".
  std::string_view last = after_last_path_separator(path.substr(0, end));
  // A drive ("C:") is the whole of what is left.
  const bool drive = last.size() == end && last.size() == 2 && last[1] == ':';
  if (last.empty() || last == ".." || drive) return std::string(path);
  return std::string(last);
}

std::string shelf_file_ext(std::string_view name) {
  size_t dot = name.rfind('.');
  // A dot at position 0 marks a hidden file, not an extension. For "notes." the dot is last, so
  // the substring below is empty.
  if (dot == std::string_view::npos || dot == 0) return "";
  return unicode_lower(utf8_lossy(name.substr(dot + 1)));
}

OrderedJson describe_files(Files& files, const std::vector<std::string>& paths) {
  OrderedJson list = OrderedJson::array();
  for (const auto& path : paths) list.push_back(describe_file(files, path));
  return list;
}

Result<std::string> pick_files_title(const std::optional<std::string>& purpose) {
  if (!purpose || *purpose == "shelf") return std::string(kPickFilesTitle);
  if (*purpose == "apps") return std::string(kPickShortcutTitle);
  return Error{"unknown file dialog purpose"};
}

Result<OrderedJson> pick_files_dialog(FilePicker& picker, const std::string& title) {
  // A burst of calls would otherwise pile up dialogs, each holding a thread
  // until the user answers it.
  static std::atomic<bool> open{false};
  // The exchange tests and claims the flag in one step, so of two simultaneous calls exactly one
  // goes on to the picker.
  if (open.exchange(true)) return Error{kFileDialogOpenError};
  auto picked = picker.pick(title);
  // Cleared before the result is looked at, so a failed pick also lets the next dialog open.
  open = false;
  if (!picked.ok()) return Error{picked.error()};
  OrderedJson list = OrderedJson::array();
  for (const auto& path : picked.value()) {
    if (!path.empty()) list.push_back(utf8_lossy(path));
  }
  return list;
}

void emit_file_drag(const AppHandlePtr& app, const DragDropEvent& event) {
  const char* kind = "leave";
  switch (event.kind) {
    case DragDropKind::kEnter: kind = "enter"; break;
    case DragDropKind::kOver: kind = "over"; break;
    case DragDropKind::kDrop: kind = "drop"; break;
    case DragDropKind::kLeave: kind = "leave"; break;
  }
  // Only enter and drop carry paths; over and leave send an empty array, so "paths" is present in
  // every payload.
  const bool with_paths = event.kind == DragDropKind::kEnter || event.kind == DragDropKind::kDrop;
  OrderedJson payload;
  payload["kind"] = kind;
  payload["paths"] = with_paths ? OrderedJson(paths_as_text(event.paths)) : OrderedJson::array();
  std::string text;
  if (dump_json(payload, &text)) (void)app->emit("file-drag", text);
}

Status start_shelf_drag(FileDragSource& source, Files& files, const AppHandlePtr& app, std::vector<std::string> paths) {
  // The task runs after this function may have returned, so it owns `paths` and its own `app`
  // handle. `source` and `files` are held by reference and must outlive the queued task.
  return app->run_on_event_loop(
      [&source, &files, app, paths = std::move(paths)] { shelf_drag_out(source, files, app, paths); });
}

void shelf_drag_out(FileDragSource& source, Files& files, const AppHandlePtr& app,
                    const std::vector<std::string>& paths) {
  // Nothing to drag is not logged as a failure, but the page still gets its end event.
  if (paths.empty()) return emit_drag_end(app, false);
  std::vector<std::string> existing;
  for (const auto& p : paths) {
    if (path_facts(files, p).exists) existing.push_back(p);
  }
  // Logs the reason and then ends the drag as not dropped, for failures found here and those the
  // source reports.
  auto fail = [&app](const std::string& error) {
    append_log_line("dragout: " + error);
    emit_drag_end(app, false);
  };
  if (existing.empty()) return fail("file not found");
  // The page counts on exactly one end per drag, whatever the drag source
  // reports.
  auto ended = std::make_shared<std::atomic<bool>>(false);
  Status started = source.begin(existing, [app, ended](bool dropped) {
    if (!ended->exchange(true)) emit_drag_end(app, dropped);
  });
  // The start is tested first, so a successful start leaves the flag for the callback. If the
  // source already reported an end and then fails, no second end is sent.
  if (!started.ok() && !ended->exchange(true)) fail(started.error());
}

}  // namespace zarvel
