#include "platform/linux/environment_update.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>

extern char** environ;

namespace zarvel {
namespace {

// The name of a "NAME=VALUE" entry; the whole entry where it has no '='.
std::string_view name_of(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> environment_with(const std::vector<std::string>& given,
                                          const std::vector<EnvironmentSetting>& settings) {
  std::vector<std::string> out = given;
  for (const EnvironmentSetting& s : settings) {
    std::string entry = s.name + "=" + s.value;
    auto at = std::find_if(out.begin(), out.end(), [&](const std::string& e) { return name_of(e) == s.name; });
    if (at == out.end()) {
      out.push_back(std::move(entry));
    } else if (s.overwrite) {
      *at = std::move(entry);
    }
  }
  return out;
}

std::vector<std::string> current_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

void replace_environment(const std::vector<std::string>& entries) {
  // Never freed: a thread that read the old pointer may still be reading,
  // and a later setenv() copies from this array rather than growing it.
  auto** array = new char*[entries.size() + 1];
  for (size_t i = 0; i < entries.size(); ++i) array[i] = strdup(entries[i].c_str());
  array[entries.size()] = nullptr;
  std::atomic_ref<char**>(environ).store(array, std::memory_order_release);
}

}  // namespace zarvel
