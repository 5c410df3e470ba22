// The process's environment changed in one step, for a process that may
// already run threads: JavaScriptCore's library starts one as it loads,
// before main. setenv() grows the environment's array in place and frees
// the old one, under a lock that getenv() never takes, so a thread reading
// the environment meanwhile could read freed memory. Here the new
// environment is built apart and put in place with one store of `environ`:
// a reader meanwhile sees the old environment or the new one, each whole,
// and neither is ever freed.
//
// Threads: environment_with is pure; replace_environment is for start-up,
// before the program starts threads of its own, and must not race another
// writer of the environment.
#pragma once

#include <string>
#include <vector>

namespace zarvel {

// One variable to set, as setenv(name, value, overwrite) would: without
// `overwrite`, a value already there stands.
struct EnvironmentSetting {
  std::string name;
  std::string value;
  bool overwrite = false;
};

// `given` ("NAME=VALUE" entries, in order) with `settings` applied in turn:
// a variable set replaces its entry where it stands, a new one goes last.
std::vector<std::string> environment_with(const std::vector<std::string>& given,
                                          const std::vector<EnvironmentSetting>& settings);

// The process's environment as it is now, in order.
std::vector<std::string> current_environment();

// Puts `entries` in place as the process's environment, in one store. The
// copies made for it are kept for the life of the process.
void replace_environment(const std::vector<std::string>& entries);

}  // namespace zarvel
