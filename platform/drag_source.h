// Dragging files out of the window into other programs, as a list of file
// URIs that the drop target copies.
//
// Called on the event-loop thread only; `on_end` runs there as well.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"

namespace zarvel {

class FileDragSource {
 public:
  virtual ~FileDragSource() = default;
  // Starts a drag of `paths` (existing files) under the pointer. Returns at
  // once; `on_end` follows when the drag is over: true when the files were
  // dropped on a target that accepted them, false for a cancelled or refused
  // drag. Fails, without calling `on_end`, when no drag could be started.
  virtual Status begin(const std::vector<std::string>& paths, std::function<void(bool dropped)> on_end) = 0;
};

// The GTK drag source (platform/gtk); `main` owns it.
std::unique_ptr<FileDragSource> make_gtk_file_drag_source();

}  // namespace zarvel
