// FileShell on the freedesktop desktop: files open through xdg-open, and
// are revealed through the file manager's "show items" D-Bus call where the
// session offers one, else by opening their folder.
//
// Safe from any thread. Children start from argument vectors only.
#pragma once

#include <functional>

#include "platform/file_shell.h"
#include "platform/process.h"

namespace zarvel {

class XdgFileShell : public FileShell {
 public:
  // `show_items` asks the file manager to select one file URI; it may block
  // (it runs on a thread of its own) and fails when no file manager answers.
  using ShowItems = std::function<Status(const std::string& file_uri)>;
  XdgFileShell(ProcessLauncher& launcher, ShowItems show_items);

  // Fails with the system's error text when nothing is at `path`, or with
  // the opener's words when it cannot be started; xdg-open's own failure is
  // told to `late`.
  Status open(const std::string& path, LateFailure late) override;
  // Returns once the request is on its way; the folder is opened instead
  // when the file manager does not answer, and xdg-open's failure to open
  // it is told to `late`.
  Status reveal(const std::string& path, LateFailure late) override;

  // Also the body of `reveal` on its thread.
  void reveal_now(const std::string& path, const LateFailure& late);

 private:
  ProcessLauncher& launcher_;
  ShowItems show_items_;
};

// org.freedesktop.FileManager1.ShowItems on the session bus.
Status file_manager_show_items(const std::string& file_uri);

// The absolute form of `path` as a file URI (every byte outside the
// unreserved set percent-encoded).
std::string file_uri_of(const std::string& absolute_path);

}  // namespace zarvel
