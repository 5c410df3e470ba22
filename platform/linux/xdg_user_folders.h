// UserFolders from the XDG user-dirs setting (user-dirs.dirs in the config
// folder), with the usual folder under the home folder when it names none.
//
// Safe from any thread: the setting is read on every call.
#pragma once

#include <optional>
#include <string>

#include "platform/user_folders.h"

namespace zarvel {

class XdgUserFolders : public UserFolders {
 public:
  std::optional<std::string> home() override;
  std::optional<std::string> downloads() override;
};

// The Downloads folder that the text of a user-dirs.dirs file names, for the
// user whose home is `home`: a value "$HOME/..." or an absolute path. A value
// that is the home itself (the folder switched off) or anything else gives
// `home`/Downloads.
std::string downloads_folder_from(const std::string& home, const std::string& user_dirs_text);

}  // namespace zarvel
