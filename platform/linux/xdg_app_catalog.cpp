/*
 * Lists, checks and starts desktop programs by turning entry files and typed text into argument
 * vectors for the process launcher. Each public call takes one snapshot of the folders and works
 * from it throughout. Listing and launching by id share the same id map, so they agree on which
 * file an id means. A launch puts the snapshot and the split arguments in a Starter, then tries
 * shortcuts, app ids, entry files, programs, existing paths and links in that order; the first
 * kind that fits decides. Nothing is cached between calls.
 */
#include "platform/linux/xdg_app_catalog.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "platform/linux/desktop_entry.h"
#include "platform/linux/xdg_link_opener.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// The shell's own failure number for "file not found".
constexpr int kNotFound = 2;
// How far below "applications" entries are looked for.
constexpr int kMaxDepth = 4;
// How long the session lock is given to report back: as long as xdg-open.
constexpr std::chrono::milliseconds kAnswerTimeout = kOpenerTimeout;

// Empty items are dropped and null gives an empty list: "a::b" gives "a" and "b". An empty item in
// PATH therefore never stands for the current folder.
std::vector<std::string> split(const char* value, char sep) {
  std::vector<std::string> out;
  if (!value) return out;
  std::string item;
  std::istringstream in(value);
  while (std::getline(in, item, sep)) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A file that can't be opened gives empty text, not an error; the callers leave the verdict to
// parse_desktop_entry.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool is_executable_file(const fs::path& p) {
  std::error_code ec;
  // The file type is checked as well because folders usually carry the execute permission too.
  return fs::is_regular_file(p, ec) && access(p.c_str(), X_OK) == 0;
}

// A program name as the Exec and TryExec keys give it: a path, or a name
// looked up on PATH.
bool program_found(const std::string& program, const std::vector<std::string>& path) {
  // A name with a "/" is taken as a path as it stands, relative ones from the current folder; PATH
  // is not searched for it.
  if (program.find('/') != std::string::npos) return is_executable_file(program);
  return std::any_of(path.begin(), path.end(), [&](const std::string& dir) {
    return is_executable_file(fs::path(dir) / program);
  });
}

// Every entry file below `dir` with its id, in name order (the listing's
// own order differs from one file system to the next).
void collect_entries(const fs::path& dir, const std::string& id_prefix, int depth,
                     std::vector<std::pair<std::string, fs::path>>* out) {
  // "applications" itself is depth 0, so a/b/c/d/deep.desktop is read and
  // a/b/c/d/e/too-deep.desktop is not. The limit also ends a loop of folder links, since
  // is_directory follows links.
  if (depth > kMaxDepth) return;
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  // A folder that is missing or can't be read sets ec and adds nothing, so absent data folders
  // need no check beforehand.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end());
  for (const auto& e : entries) {
    const std::string name = e.path().filename().string();
    std::error_code type_ec;
    if (e.is_directory(type_ec)) {
      // The prefix grows by one folder a level: vendor/sub/player.desktop passes through "vendor-"
      // and "vendor-sub-" to become "vendor-sub-player.desktop".
      collect_entries(e.path(), id_prefix + name + "-", depth + 1, out);
    } else if (ends_with(name, ".desktop")) {
      out->emplace_back(id_prefix + name, e.path());
    }
  }
}

// id -> entry file, the first data folder winning.
std::map<std::string, fs::path> entry_files(const XdgAppFolders& folders) {
  std::map<std::string, fs::path> files;
  for (const auto& data : folders.data_dirs) {
    std::vector<std::pair<std::string, fs::path>> found;
    collect_entries(fs::path(data) / "applications", "", 0, &found);
    // emplace leaves an id that is already there alone. Hidden entries are put in as well, which
    // is how a user's entry masks the system's. Within one data folder, a-b.desktop and
    // a/b.desktop share an id and the one collected first stays.
    for (auto& [id, path] : found) files.emplace(id, path);
  }
  return files;
}

// "~" and "~/..." in the home folder; any other text as it is.
std::string expand_home(const std::string& target, const std::string& home) {
  if (home.empty() || target.empty() || target[0] != '~') return target;
  if (target.size() == 1) return home;
  if (target[1] == '/') return home + target.substr(1);
  return target;
}

// "https:", "mailto:" ...: a letter, then letters, digits, "+", "-" or ".".
bool has_uri_scheme(const std::string& target) {
  size_t colon = target.find(':');
  // The cast matters: isalpha and isalnum are undefined for negative char values, which UTF-8
  // bytes can be.
  if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(target[0]))) return false;
  return std::all_of(target.begin(), target.begin() + colon, [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

// The entry that best stands in for an app of the Windows desktop: one the
// menu shows in this desktop before one it shows only elsewhere, then by the
// order of the category sets, then by id. Hidden, menu-less and terminal
// entries, and those whose program is missing, never stand in.
std::optional<fs::path> stand_in_entry(const XdgAppFolders& folders,
                                       const std::vector<std::vector<std::string>>& category_sets) {
  std::optional<fs::path> best;
  size_t best_rank = SIZE_MAX;
  for (const auto& [id, file] : entry_files(folders)) {
    auto entry = parse_desktop_entry(read_text(file));
    if (!entry || entry->type != "Application" || entry->hidden || entry->no_display || entry->terminal) continue;
    auto has_all = [&](const std::vector<std::string>& set) {
      return std::all_of(set.begin(), set.end(), [&](const std::string& c) {
        return std::count(entry->categories.begin(), entry->categories.end(), c) > 0;
      });
    };
    // The index of the first set whose categories the entry has in full; the number of sets means
    // that none fits.
    const size_t set = std::find_if(category_sets.begin(), category_sets.end(), has_all) - category_sets.begin();
    if (set == category_sets.size()) continue;
    if (!entry->try_exec.empty() && !program_found(entry->try_exec, folders.path)) continue;
    auto argv = exec_arguments(*entry, file.string());
    if (!argv || !program_found(argv->front(), folders.path)) continue;
    // Adding the number of sets puts each entry shown only elsewhere behind all those shown here.
    // With three sets, a fit for the second set shown here ranks 1, a fit for the first shown
    // elsewhere ranks 3. TryExec was checked above, hence the true.
    const size_t rank = (shown_in_menu(*entry, folders.current_desktops, true) ? 0 : category_sets.size()) + set;
    // The strict comparison over a map sorted by id leaves ties with the lower id.
    if (rank < best_rank) best_rank = rank, best = file;
  }
  return best;
}

}  // namespace

// Starts things the way the desktop does, with the user's extra arguments
// after the program's own.
struct XdgAppCatalog::Starter {
  ProcessLauncher& launcher;
  const XdgAppFolders& folders;
  std::vector<std::string> extra;
  LateLaunchFailure late;

  // argv must hold at least the program. A failed start gives the not-found number whatever the
  // cause.
  std::optional<LaunchFailure> program(std::vector<std::string> argv) {
    SpawnRequest request;
    request.program = argv.front();
    request.args.assign(argv.begin() + 1, argv.end());
    request.args.insert(request.args.end(), extra.begin(), extra.end());
    if (!launcher.spawn_detached(request).ok()) return LaunchFailure{kNotFound};
    return std::nullopt;
  }
  // The extra arguments are not passed on: a document or link is opened by itself.
  std::optional<LaunchFailure> open_with_desktop(const std::string& what) {
    return open_with_xdg_open(launcher, what, late);
  }
  // Whether the menu shows the entry is not asked here, so one with NoDisplay still starts by its
  // id. A Link is opened before Exec is looked at, and the program is looked up first so that a
  // missing one is reported without a start being tried.
  std::optional<LaunchFailure> entry(const fs::path& file) {
    auto entry = parse_desktop_entry(read_text(file));
    if (!entry) return LaunchFailure{kNotFound};
    if (entry->type == "Link" && !entry->url.empty()) return open_with_desktop(entry->url);
    auto argv = exec_arguments(*entry, file.string());
    if (!argv || !program_found(argv->front(), folders.path)) return LaunchFailure{kNotFound};
    return program(std::move(*argv));
  }
};

XdgAppFolders xdg_app_folders_from_environment() {
  XdgAppFolders f;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is passed over for the folder under HOME. Whichever is used goes in
  // ahead of the system folders, because entry_files() lets the first folder win.
  if (data_home && *data_home == '/') f.data_dirs.push_back(data_home);
  else if (home && *home) f.data_dirs.push_back(std::string(home) + "/.local/share");
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::vector<std::string> system = split(data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share", ':');
  f.data_dirs.insert(f.data_dirs.end(), system.begin(), system.end());
  f.current_desktops = split(std::getenv("XDG_CURRENT_DESKTOP"), ':');
  f.path = split(std::getenv("PATH"), ':');
  if (home) f.home = home;
  return f;
}

XdgAppCatalog::XdgAppCatalog(ProcessLauncher& launcher, UserFolders& user_folders,
                             std::function<XdgAppFolders()> folders)
    : launcher_(launcher), user_folders_(user_folders), folders_(std::move(folders)) {}

std::vector<CatalogApp> XdgAppCatalog::apps() {
  const XdgAppFolders folders = folders_();
  std::vector<CatalogApp> apps;
  for (const auto& [id, file] : entry_files(folders)) {
    auto entry = parse_desktop_entry(read_text(file));
    if (!entry || entry->name.empty()) continue;
    const bool try_exec_found = entry->try_exec.empty() || program_found(entry->try_exec, folders.path);
    if (!shown_in_menu(*entry, folders.current_desktops, try_exec_found)) continue;
    // The ".desktop" ending is cut off here and put back by launch(), so a listed id can be
    // launched after the apps folder prefix.
    apps.push_back({entry->name, id.substr(0, id.size() - std::string(".desktop").size())});
  }
  return apps;
}

bool XdgAppCatalog::found(const std::string& typed) {
  const XdgAppFolders folders = folders_();
  const std::string target = expand_home(typed, folders.home);
  if (target.empty()) return false;
  std::error_code ec;
  // After "~" is expanded, a path must be absolute: "bin/editor" is not found even if it exists
  // below the current folder. Passing ec keeps an unreadable path from throwing.
  if (target.find('/') != std::string::npos) return target[0] == '/' && fs::exists(fs::status(target, ec));
  return program_found(target, folders.path);
}

std::optional<LaunchFailure> XdgAppCatalog::launch(const std::string& typed, const std::string& args,
                                                   LateLaunchFailure late) {
  const XdgAppFolders folders = folders_();
  const std::string target = expand_home(typed, folders.home);
  auto extra = split_arguments(args);
  // Arguments that can't be split, such as an unclosed quote, end the launch before anything
  // starts.
  if (!extra) return LaunchFailure{kNotFound};
  Starter start{launcher_, folders, std::move(*extra), std::move(late)};

  if (auto shortcut = windows_shortcut_of(target, args)) return start_stand_in(start, *shortcut);
  const std::string prefix = kAppsFolderPrefix;
  // rfind from position 0 matches at the start of the text alone.
  if (target.rfind(prefix, 0) == 0) {
    std::string id = target.substr(prefix.size());
    if (!ends_with(id, ".desktop")) id += ".desktop";
    auto files = entry_files(folders);
    auto it = files.find(id);
    if (it == files.end()) return LaunchFailure{kNotFound};
    return start.entry(it->second);
  }
  std::error_code ec;
  const bool exists = fs::exists(fs::status(target, ec));
  if (exists && ends_with(target, ".desktop") && fs::is_regular_file(target, ec)) return start.entry(target);
  // A bare name matching an executable in the current folder is not run; it goes on to be opened
  // as a document.
  if (exists && is_executable_file(target) && target.find('/') != std::string::npos) return start.program({target});
  if (!exists && target.find('/') == std::string::npos && program_found(target, folders.path)) {
    return start.program({target});
  }
  // Documents and folders, and links such as https: or mailto:.
  if (exists) return start.open_with_desktop(fs::absolute(target, ec).lexically_normal().string());
  if (has_uri_scheme(target)) return start.open_with_desktop(target);
  return LaunchFailure{kNotFound};
}

// Nothing installed to stand in answers in words, never a silent success.
std::optional<LaunchFailure> XdgAppCatalog::start_stand_in(Starter& start, WindowsShortcut shortcut) {
  const LaunchFailure nothing_installed{kNotFound, nothing_installed_text(shortcut)};
  if (shortcut == WindowsShortcut::kFileManager || shortcut == WindowsShortcut::kDownloads) {
    const std::string folder =
        shortcut == WindowsShortcut::kDownloads ? user_folders_.downloads().value_or("") : start.folders.home;
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) {
      return LaunchFailure{kNotFound, shortcut == WindowsShortcut::kDownloads ? "There is no Downloads folder"
                                                                              : "There is no home folder"};
    }
    // The folder to show replaces the typed arguments, and Starter::program() adds it after the
    // file manager's own.
    start.extra = {folder};
  }
  // A shortcut with category sets is settled by installed entries alone; the command lines below
  // serve those without any.
  if (auto categories = stand_in_categories(shortcut); !categories.empty()) {
    auto entry = stand_in_entry(start.folders, categories);
    return entry ? start.entry(*entry) : nothing_installed;
  }
  const StandInCommands commands = stand_in_commands(shortcut);
  bool tried = false;
  for (const auto& line : commands.command_lines) {
    if (!program_found(line.front(), start.folders.path)) continue;
    SpawnRequest request{line.front(), {line.begin() + 1, line.end()}};
    // Without waiting, the first command found on PATH decides, even if it fails to start. With
    // waiting, a failure moves on to the next command.
    if (!commands.wait_for_exit) {
      if (launcher_.spawn_detached(request).ok()) return std::nullopt;
      return LaunchFailure{kNotFound};
    }
    tried = true;
    auto ran = launcher_.run_and_wait(request, kAnswerTimeout, nullptr);
    // No exit code means the command was still running when the time ran out, which counts as
    // success.
    if (ran.ok() && (!ran.value() || *ran.value() == 0)) return std::nullopt;
  }
  // A command was found but none succeeded, which is told apart from having nothing installed.
  if (tried) return LaunchFailure{kNotFound, "The screen could not be locked"};
  return nothing_installed;
}

}  // namespace zarvel
