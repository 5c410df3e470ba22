// The host side of the Quick Launch panel: the list of installed apps, their
// icons, and starting an app (or any document, folder or link).
//
// Threads: all three run on the blocking pool, several at a time (they share
// nothing); `launch_app` returns once the start was asked, or once the
// desktop answered, or stopped being waited for (xdg-open, the session
// lock).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/shell_icons.h"
#include "platform/app_catalog.h"
#include "platform/framework.h"
#include "platform/json_fwd.h"
#include "platform/result.h"
#include "platform/shell_images.h"

namespace zarvel {

struct AppEntry {
  std::string name;
  std::string target;  // what `launch_app` and `app_icons` take
  bool operator==(const AppEntry&) const = default;
};

// The catalog's apps without uninstallers, readmes and help entries, sorted
// by lower-cased name, each name once.
std::vector<AppEntry> list_start_apps(AppCatalog& catalog);
// The same as the reply of `apps_list`: [{name, target}, ...].
OrderedJson app_entries_json(const std::vector<AppEntry>& apps);

inline constexpr int32_t kDefaultAppIconSize = 64;
IconList load_app_icons(ShellImageFactory& factory, const EnvLookup& env, const std::vector<std::string>& targets,
                        std::optional<int64_t> size);

// Tells the page why opening `target` (what it asked to open, as it wrote it:
// an app, a document, a link) failed after the command had answered, as the
// one-shot event "open-failed" {target, error}. Empty without an application.
// Safe from any thread.
std::function<void(const std::string& error)> open_failure_teller(const AppHandlePtr& app, const std::string& target);

inline constexpr const char* kEmptyShortcutError = "empty shortcut";
// The error text of a start that failed after `launch_app` had answered.
using LateLaunchError = std::function<void(const std::string& error)>;
// %NAME% references in both are expanded from `env` first; empty `args` pass
// none. Fails with "empty shortcut", the catalog's words for a failure, or
// `couldn't open "<target>" (error <n>)` where it has none; a failure that
// comes after the answer reaches `late` (unless empty) in the same words, on
// a thread of the catalog's.
Status launch_app(AppCatalog& catalog, const EnvLookup& env, const std::string& target,
                  const std::optional<std::string>& args, LateLaunchError late);

}  // namespace zarvel
