// The operating system facts and file operations that start-up needs: the
// running executable, the temporary folder, environment variables,
// existence checks and deletions of files and folders, and the standard
// error stream.
//
// Safe from any thread. Tests use `FakeOs` (platform/fake/fake_os.h).
#pragma once

#include <optional>
#include <string>

#include "platform/result.h"

namespace zarvel {

class Os {
 public:
  virtual ~Os() = default;
  // Full path of the running executable; fails with the system's error text.
  virtual Result<std::string> executable_path() = 0;
  // The user's temporary folder; nothing when the system has none.
  virtual std::optional<std::string> temp_dir() = 0;
  virtual std::optional<std::string> env(const std::string& name) = 0;
  // True when something (file, folder, link) is at `path`.
  virtual bool exists(const std::string& path) = 0;
  // Deletes one file; fails with the system's error text.
  virtual Status remove_file(const std::string& path) = 0;
  // Deletes a folder with everything in it; fails with the system's error text.
  virtual Status remove_tree(const std::string& path) = 0;
  // Writes `line` and a line feed to the standard error stream, where
  // whoever started the program (a terminal, a script, the session) reads
  // it; a line that cannot be written is lost.
  virtual void write_error_line(const std::string& line) = 0;
};

}  // namespace zarvel
