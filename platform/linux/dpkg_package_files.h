// Package ownership from dpkg's own database, read the way `dpkg -S PATH`
// answers for an absolute path, without starting dpkg: the path is owned
// when a package's file list (info/*.list) names it, or when a diversion
// moves a packaged file from or to it (the diversions file). dpkg keeps no
// alias of a path across the merged /usr: /bin/ls and /usr/bin/ls are two
// paths to it, and so they are here.
//
// Safe from any thread; each call reads the database afresh.
#pragma once

#include <filesystem>

#include "platform/package_files.h"

namespace zarvel {

class DpkgPackageFiles : public PackageFiles {
 public:
  // `admin_dir` is dpkg's database folder.
  explicit DpkgPackageFiles(std::filesystem::path admin_dir = "/var/lib/dpkg");
  Result<bool> owns(const std::string& path) override;

 private:
  std::filesystem::path admin_dir_;
};

}  // namespace zarvel
