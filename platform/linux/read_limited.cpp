/*
 * Opens a path without blocking, refuses what is not a regular file, and reads in pieces until the
 * end or until the limit is passed.
 */
#include "platform/linux/read_limited.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/errno_text.h"

namespace zarvel {

Result<std::vector<uint8_t>> read_regular_file_limited(const std::string& path, uint64_t limit) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer before fstat
  // can refuse it.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Error{path + ": " + errno_text(errno)};
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error{path + ": not a regular file"};
  }
  std::vector<uint8_t> bytes;
  uint8_t buf[65536];
  // At exactly `limit` bytes one more read looks for an excess. With limit 100 and a file of 70000
  // bytes, the first read brings up to 65536 and the result is cut to 101.
  while (bytes.size() <= limit) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return Error{path + ": " + errno_text(err)};
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), buf, buf + n);
  }
  ::close(fd);
  if (bytes.size() > limit + 1) bytes.resize(limit + 1);
  return bytes;
}

}  // namespace zarvel
