// The system package manager's record of the files its packages put on the
// machine: whether one of them owns a given path.
//
// Blocking: reads the package database, a moment's work, so it belongs on a
// blocking-pool thread. Safe from any thread. The Linux implementation reads
// dpkg's database (platform/linux/dpkg_package_files.h); tests use
// `FakePackageFiles` (platform/fake/fake_package_files.h).
//
// Return convention: an `Error` with the system's text when the database
// cannot be read (no package manager of this kind on the machine).
#pragma once

#include <string>

#include "platform/result.h"

namespace zarvel {

class PackageFiles {
 public:
  virtual ~PackageFiles() = default;
  // Whether a package owns `path`, taken literally (no pattern) and as
  // given: an alias of it through a symbolic link is another path.
  virtual Result<bool> owns(const std::string& path) = 0;
};

}  // namespace zarvel
