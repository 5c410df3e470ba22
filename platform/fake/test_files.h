// Test helper: a fresh, empty folder of its own under the temporary folder,
// removed with everything in it when the helper goes; and the whole content
// of a file, for reading back what the code under test wrote.
//
// Included by tests only. Each TempDir is used by one test at a time.
#pragma once

#include <filesystem>
#include <string>

namespace zarvel {

class TempDir {
 public:
  // Throws when no folder can be made: the test cannot run without one.
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read (missing, a folder, ...).
std::string read_file_bytes(const std::filesystem::path& file);

}  // namespace zarvel
