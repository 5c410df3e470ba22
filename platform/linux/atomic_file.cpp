/*
 * Writes the text to a temporary file in the target's folder, closes it and renames it over the
 * target; a failed write or rename removes the temporary file and returns the reason.
 */
#include "platform/linux/atomic_file.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "platform/errno_text.h"

namespace zarvel {

Status write_file_atomically(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) return Error{ec.message()};
  std::filesystem::path tmp = file;
  // Built from the full target path, so the rename stays within one folder.
  tmp += ".tmp" + std::to_string(getpid());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Error{errno_text(errno)};
    out << text;
    out.flush();
    if (!out) {
      std::filesystem::remove(tmp, ec);
      return Error{"could not write " + tmp.string()};
    }
  }
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    // A second error code, so that the removal can't overwrite the rename's reason, which is the
    // one returned.
    std::error_code ignored;
    std::filesystem::remove(tmp, ignored);
    return Error{ec.message()};
  }
  return Status::Ok();
}

}  // namespace zarvel
