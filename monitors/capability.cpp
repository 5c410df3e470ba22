/*
 * Turns the paths of the programs using a capability into a sorted list of short names. Paths are
 * first rewritten as "#" entries, so capability_display_name needs one splitting rule for both
 * forms.
 */
#include "monitors/capability.h"

#include <algorithm>

#include "platform/text_case.h"
#include "platform/utf8.h"

namespace zarvel {

std::string capability_display_name(std::string_view entry) {
  size_t hash = entry.rfind('#');
  std::string_view last = hash == std::string_view::npos ? entry : entry.substr(hash + 1);
  // Tested before the package rule, so a bare "my_app.exe" gives "my_app" and not "my".
  if (ends_with_ignoring_ascii_case(last, ".exe")) return std::string(last.substr(0, last.size() - 4));
  if (hash == std::string_view::npos && entry.find('_') != std::string_view::npos) {
    std::string_view family = entry.substr(0, entry.find('_'));
    size_t dot = family.rfind('.');
    return std::string(dot == std::string_view::npos ? family : family.substr(dot + 1));
  }
  return std::string(last);
}

std::string capability_entry_of_path(std::string_view path) {
  std::string entry(path);
  std::replace(entry.begin(), entry.end(), '/', '#');
  std::replace(entry.begin(), entry.end(), '\\', '#');
  return entry;
}

std::vector<std::string> apps_using_capability(CapabilityUse& source, Capability capability) {
  auto programs = source.programs_using(capability);
  if (!programs.ok()) return {};
  std::vector<std::string> names;
  for (const std::string& path : programs.value()) {
    // A name that is not valid text is left out, as an unreadable entry is.
    if (!is_valid_utf8(path)) continue;
    names.push_back(capability_display_name(capability_entry_of_path(path)));
  }
  std::stable_sort(names.begin(), names.end());
  // Repeats are judged by display name, not by path: "/usr/bin/zoom" and "/opt/zoom/zoom" become
  // one "zoom".
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

}  // namespace zarvel
