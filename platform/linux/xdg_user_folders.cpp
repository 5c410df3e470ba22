/*
 * Finds the home folder from HOME and the Downloads folder from the user-dirs file. downloads()
 * locates and reads the file, then leaves its text to downloads_folder_from, which does no file
 * access. There each line is trimmed, matched against the key and unquoted before the value is
 * resolved against the home folder.
 */
#include "platform/linux/xdg_user_folders.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/linux/desktop_entry.h"

namespace zarvel {
namespace {

// The file quotes its values and escapes with backslashes.
std::string unquote(std::string_view v) {
  // An unquoted value becomes empty, which the caller turns into the fallback.
  if (v.size() < 2 || v.front() != '"' || v.back() != '"') return "";
  v = v.substr(1, v.size() - 2);
  std::string out;
  for (size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '\\' && i + 1 < v.size()) ++i;
    out += v[i];
  }
  return out;
}

}  // namespace

std::string downloads_folder_from(const std::string& home, const std::string& user_dirs_text) {
  const std::string fallback = home + "/Downloads";
  std::istringstream lines(user_dirs_text);
  std::string line;
  std::string value;
  while (std::getline(lines, line)) {
    std::string_view l = trim_key_file_blanks(line);
    constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR=";
    // A later assignment replaces an earlier one, even when it unquotes to nothing.
    if (l.rfind(kKey, 0) == 0) value = unquote(trim_key_file_blanks(l.substr(kKey.size())));
  }
  std::string folder;
  if (value.rfind("$HOME", 0) == 0) {
    std::string rest = value.substr(5);
    // "$HOMEx/dl" leaves "x/dl", which is not a path under the home folder.
    if (!rest.empty() && rest.front() != '/') return fallback;
    folder = home + rest;
  } else if (!value.empty() && value.front() == '/') {
    folder = value;
  } else {
    return fallback;
  }
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Compared after the slashes are stripped, so "$HOME/" matches too.
  if (folder == home) return fallback;
  return folder;
}

std::optional<std::string> XdgUserFolders::home() {
  const char* home = std::getenv("HOME");
  if (!home) return std::nullopt;
  return std::string(home);
}

std::optional<std::string> XdgUserFolders::downloads() {
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string config_dir = config && *config == '/' ? config : std::string(home) + "/.config";
  std::ifstream in(config_dir + "/user-dirs.dirs");
  std::stringstream text;
  // An unreadable file leaves the text empty, which gives the fallback.
  text << in.rdbuf();
  return downloads_folder_from(home, text.str());
}

}  // namespace zarvel
