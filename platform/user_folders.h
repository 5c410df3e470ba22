// The user's well-known folders, as the desktop names them.
//
// Safe from any thread.
#pragma once

#include <optional>
#include <string>

namespace zarvel {

class UserFolders {
 public:
  virtual ~UserFolders() = default;
  // The user's home folder; nothing when the session names none.
  virtual std::optional<std::string> home() = 0;
  // Where the browser saves downloads; nothing when the user has no home.
  virtual std::optional<std::string> downloads() = 0;
};

}  // namespace zarvel
