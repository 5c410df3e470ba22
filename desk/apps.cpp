/*
 * Turns the app catalog into the Quick Launch list and starts what the page picks from it. Listing
 * cleans each name and id, drops clutter, sorts and removes repeats; the resulting target is what
 * launch_app later takes back. A launch can fail at once, through the returned Status, or later,
 * through a callback, and failure_text words both. open_failure_teller builds a callback that
 * carries such late news to the page.
 */
#include "desk/apps.h"

#include <algorithm>

#include "core/imaging.h"
#include "platform/json.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace zarvel {
namespace {

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string failure_text(const std::string& target, const LaunchFailure& failure) {
  if (!failure.text.empty()) return failure.text;
  return "couldn't open \"" + target + "\" (error " + std::to_string(failure.code) + ")";
}

// Entries a launcher has no use for: uninstallers, readmes, help files.
bool is_clutter(std::string_view lower_name) {
  // The suffix keeps its leading space, so "foo help" goes but "help desk" stays; "read me first"
  // also stays, as it does not begin with "readme".
  return lower_name.find("uninstall") != std::string_view::npos || lower_name.rfind("readme", 0) == 0 ||
         ends_with(lower_name, " help");
}

}  // namespace

std::function<void(const std::string& error)> open_failure_teller(const AppHandlePtr& app, const std::string& target) {
  if (!app) return nullptr;
  // Captures copies, since the failure may arrive long after the command has returned.
  return [app, target](const std::string& error) {
    OrderedJson payload;
    payload["target"] = utf8_lossy(target);
    payload["error"] = utf8_lossy(error);
    std::string text;
    if (dump_json(payload, &text)) (void)app->emit("open-failed", text);
  };
}

std::vector<AppEntry> list_start_apps(AppCatalog& catalog) {
  struct Keyed {
    std::string lower;
    AppEntry entry;
  };
  std::vector<Keyed> keyed;
  for (const CatalogApp& app : catalog.apps()) {
    std::string name(trim_unicode_white_space(utf8_lossy(app.name)));
    std::string id(trim_unicode_white_space(utf8_lossy(app.id)));
    // Checked after trimming, so a name or id of blanks alone drops the entry.
    if (name.empty() || id.empty()) continue;
    std::string lower = unicode_lower(name);
    if (is_clutter(lower)) continue;
    keyed.push_back({std::move(lower), {std::move(name), kAppsFolderPrefix + id}});
  }
  // Stability keeps catalog order among equal keys, which decides whose target survives: of "zoom"
  // and a later "Zoom", the first.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.lower < b.lower; });
  std::vector<AppEntry> out;
  for (auto& k : keyed) {
    // Compares with the last kept name only, folding ASCII letters alone. Accented capitals and
    // small letters share a sort key yet both stay.
    if (!out.empty() && equals_ignoring_ascii_case(out.back().name, k.entry.name)) continue;
    out.push_back(std::move(k.entry));
  }
  return out;
}

OrderedJson app_entries_json(const std::vector<AppEntry>& apps) {
  OrderedJson list = OrderedJson::array();
  for (const auto& app : apps) {
    OrderedJson entry;
    entry["name"] = app.name;
    entry["target"] = app.target;
    list.push_back(std::move(entry));
  }
  return list;
}

IconList load_app_icons(ShellImageFactory& factory, const EnvLookup& env, const std::vector<std::string>& targets,
                        std::optional<int64_t> size) {
  return extract_shell_icons_on_new_thread(factory, targets, static_cast<int32_t>(size.value_or(kDefaultAppIconSize)),
                                           env);
}

Status launch_app(AppCatalog& catalog, const EnvLookup& env, const std::string& target,
                  const std::optional<std::string>& args, LateLaunchError late) {
  const std::string expanded = expand_env_vars(trim_unicode_white_space(target), env);
  // Checked after trimming and expansion, so a target of blanks ends here and never reaches the
  // catalog.
  if (expanded.empty()) return Error{kEmptyShortcutError};
  const std::string expanded_args = args ? expand_env_vars(*args, env) : std::string();
  LateLaunchFailure late_failure;
  if (late) {
    // Holds the expanded target by value because it can run after this function has returned.
    // Without `late` the catalog is handed an empty callback.
    late_failure = [expanded, late = std::move(late)](const LaunchFailure& failure) {
      late(failure_text(expanded, failure));
    };
  }
  if (auto failure = catalog.launch(expanded, expanded_args, std::move(late_failure))) {
    return Error{failure_text(expanded, *failure)};
  }
  return Status::Ok();
}

}  // namespace zarvel
