// The file shelf's native side: describing the files on the shelf, opening
// and revealing them, the dialog that adds files, the window's file drops as
// "file-drag" events, and dragging shelf files out into other programs.
//
// The shelf's list itself lives in the page; the only state here is whether
// the file dialog is open.
// Threads: `describe_files`, `open_path`/`reveal_path` and `shelf_drag` run
// where the dispatcher runs synchronous commands; `pick_files_dialog` blocks
// a worker (the blocking pool) while the user chooses; `emit_file_drag` and
// `shelf_drag_out` run on the event-loop thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drag_source.h"
#include "platform/file_picker.h"
#include "platform/files.h"
#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/result.h"

namespace zarvel {

// Image files up to this many bytes are sent whole as their own thumbnail.
inline constexpr uint64_t kThumbMaxBytes = 6'000'000;

// The last component of `path` (either separator; trailing ones ignored), or
// the whole text when there is none (a root, a drive, a path ending in "..").
std::string shelf_file_name(std::string_view path);
// The lower-cased extension of a file name without its dot: empty when the
// name has no ".", only a leading one (".gitignore"), or ends in ".".
std::string shelf_file_ext(std::string_view name);

// One {path, name, ext, size, is_dir, exists, thumb} per path, in order;
// unreadable paths are described as missing, never as an error.
OrderedJson describe_files(Files& files, const std::vector<std::string>& paths);

// Titles of the file dialog, which adds files to the shelf or picks a
// program or file for a Quick Launch shortcut.
inline constexpr const char* kPickFilesTitle = "Add to Shelf";
inline constexpr const char* kPickShortcutTitle = "Add to Quick Launch";
// The dialog's title for what the page picks for: "shelf" (or nothing) or
// "apps"; fails for any other.
Result<std::string> pick_files_title(const std::optional<std::string>& purpose);
// The paths the user chose in the dialog (empty when cancelled), as text.
// One dialog at a time: a call while one is open fails with
// kFileDialogOpenError at once.
Result<OrderedJson> pick_files_dialog(FilePicker& picker, const std::string& title);
inline constexpr const char* kFileDialogOpenError = "a file dialog is already open";

// Window drag-and-drop listener: one "file-drag" {kind, paths} per event.
void emit_file_drag(const AppHandlePtr& app, const DragDropEvent& event);

// Body of `shelf_drag` after its arguments: queues `shelf_drag_out` on the
// event loop and returns at once; fails when the loop will not run it.
Status start_shelf_drag(FileDragSource& source, Files& files, const AppHandlePtr& app, std::vector<std::string> paths);

// Drags `paths` out of the window; ends with exactly one "shelf-drag-end"
// (true when a target took the files). Failures are logged as "dragout: ".
void shelf_drag_out(FileDragSource& source, Files& files, const AppHandlePtr& app,
                    const std::vector<std::string>& paths);

}  // namespace zarvel
