// AppCatalog from the desktop entries of the XDG data folders
// (applications/*.desktop): an app's id is its entry's path below
// "applications" with "/" turned into "-", and the first folder that has an
// id wins, so the user's own entries (and their Hidden ones) override the
// system's. Apps start from their Exec line as an argument vector; documents,
// folders and links through xdg-open, whose failure is reported. No shell is
// ever involved. The built-in shortcuts start what stands in for them here
// (windows_shortcut_targets.h).
//
// Safe from any thread: the folders are read on every call. `launch` waits
// up to 3 s for xdg-open or the session lock to answer; xdg-open failing
// after that is told to its `late` listener.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app_catalog.h"
#include "platform/linux/windows_shortcut_targets.h"
#include "platform/process.h"
#include "platform/user_folders.h"

namespace zarvel {

struct XdgAppFolders {
  std::vector<std::string> data_dirs;        // most important first
  std::vector<std::string> current_desktops;  // XDG_CURRENT_DESKTOP's names
  std::vector<std::string> path;              // PATH's folders, for TryExec and bare program names
  std::string home;                           // the user's home folder; empty when unknown
};

// The running session's folders, from the environment.
XdgAppFolders xdg_app_folders_from_environment();

class XdgAppCatalog : public AppCatalog {
 public:
  // `folders` is asked on every call, so the environment is read fresh.
  XdgAppCatalog(ProcessLauncher& launcher, UserFolders& user_folders, std::function<XdgAppFolders()> folders);

  std::vector<CatalogApp> apps() override;
  std::optional<LaunchFailure> launch(const std::string& target, const std::string& args,
                                      LateLaunchFailure late) override;
  bool found(const std::string& target) override;

 private:
  struct Starter;
  std::optional<LaunchFailure> start_stand_in(Starter& start, WindowsShortcut shortcut);

  ProcessLauncher& launcher_;
  UserFolders& user_folders_;
  std::function<XdgAppFolders()> folders_;
};

}  // namespace zarvel
