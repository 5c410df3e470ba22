// Whether this copy of the program was installed by the system's package
// manager (its updates run the downloaded installer) or is a portable copy
// (its updates replace the executable in place). A copy is installed when a
// package owns its executable.
//
// That does not change while the program runs, so it is found out once per
// process: the first `app_installed` starts the check on the blocking pool,
// the calls that come while it runs wait for it without holding a thread,
// and every later call is answered from the one result.
//
// Threads: safe from any thread. Answers go out from the pool thread that
// found the result, or from the caller's thread once it is known.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/blocking_pool.h"
#include "platform/framework.h"
#include "platform/os.h"
#include "platform/package_files.h"
#include "platform/services.h"

namespace zarvel {

// True only when the package database says a package owns the executable.
// Every failure (no path, no database) counts as portable. Blocking.
bool app_is_installed(Os& os, PackageFiles& packages);

class InstalledCopy {
 public:
  // Answers `invoke` with true or false: at once when known, else when the
  // one check (run on `pool`) ends. A check that could not run is answered
  // with its error, and the next call tries again.
  void answer(const PlatformServices& env, const Invoke& invoke, BlockingPool& pool = blocking_pool());
  void reset_for_testing();

 private:
  void settle(std::optional<bool> installed, const std::string& error);

  std::mutex mu_;
  std::optional<bool> known_;
  bool checking_ = false;
  std::vector<Invoke> waiting_;
};

// The process's one answer.
extern InstalledCopy INSTALLED_COPY;

}  // namespace zarvel
