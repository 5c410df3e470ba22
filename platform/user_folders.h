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
  // Where the browser saves downloads; nothing when the user has no home.
  virtual std::optional<std::string> downloads() = 0;
};

}  // namespace zarvel
