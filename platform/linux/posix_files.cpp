/*
 * Implements Files on POSIX calls, turning errno into an Error with the system's text. Writing
 * goes through FdWriter, which owns the descriptor, and reading through read_regular_file_limited.
 * PosixFiles keeps no state, so its calls affect each other only through the file system. errno
 * must be used or copied before another call can overwrite it.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/read_limited.h"

namespace zarvel {
namespace {

Error system_error(int error_number) { return Error{std::strerror(error_number)}; }

FileFacts facts_of(const struct stat& st) {
  FileFacts f;
  f.kind = S_ISREG(st.st_mode) ? FileKind::kFile : S_ISDIR(st.st_mode) ? FileKind::kFolder : FileKind::kOther;
  if (f.kind == FileKind::kFile) f.size = static_cast<uint64_t>(st.st_size);
  // Drops the file type bits and keeps the permission, set-ID and sticky bits: 0100644 becomes
  // 0644.
  f.permissions = st.st_mode & 07777;
  return f;
}

// Everything of `bytes`, through short writes and interruptions.
Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error(errno);
    // After a short write of 3 bytes out of 5, the next round offers the last 2.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return Status::Ok();
}

// Owns the descriptor; -1 marks it closed. The destructor cannot report a failed close, so callers
// who need that result call close() themselves.
class FdWriter : public FileWriter {
 public:
  explicit FdWriter(int fd) : fd_(fd) {}
  ~FdWriter() override {
    if (fd_ >= 0) ::close(fd_);
  }
  Status write(std::string_view bytes) override {
    if (fd_ < 0) return system_error(EBADF);
    return write_all(fd_, bytes);
  }
  Status close() override {
    if (fd_ < 0) return Status::Ok();
    const int fd = fd_;
    // Cleared first so that the destructor cannot close the number again. Linux releases a
    // descriptor even when close fails, and another thread may already have reused it, so EINTR
    // counts as closed and is not retried.
    fd_ = -1;
    // Some file systems (network ones) report a lost write only here.
    if (::close(fd) != 0 && errno != EINTR) return system_error(errno);
    return Status::Ok();
  }

 private:
  int fd_;
};

class PosixFiles : public Files {
 public:
  Result<std::vector<uint8_t>> read(const std::string& path, uint64_t limit) override {
    auto bytes = read_regular_file_limited(path, limit);
    if (!bytes.ok()) {
      // That reader names the path; this interface leaves it to the caller.
      const std::string& text = bytes.error();
      // With path `a/f`, `a/f: text` becomes `text`; the 2 covers the colon and the space.
      const bool named = text.rfind(path + ": ", 0) == 0;
      return Error{named ? text.substr(path.size() + 2) : text};
    }
    if (bytes.value().size() > limit) return system_error(EFBIG);
    return bytes;
  }

  Result<std::unique_ptr<FileWriter>> open_for_writing(const std::string& path) override {
    // O_TRUNC empties an existing file right here, before the first write.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return system_error(errno);
    return std::unique_ptr<FileWriter>(std::make_unique<FdWriter>(fd));
  }

  Result<NewFileOutcome> create_new(const std::string& path, std::string_view bytes) override {
    // O_EXCL also refuses a dangling link instead of creating its target.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST) return NewFileOutcome::kAlreadyThere;
    if (fd < 0) return system_error(errno);
    FdWriter writer(fd);
    Status written = writer.write(bytes);
    // Closed before judging success, because a failed close also undoes the creation. If both
    // fail, the write's error is reported.
    Status closed = writer.close();
    if (written.ok() && closed.ok()) return NewFileOutcome::kCreated;
    ::unlink(path.c_str());
    return Error{written.ok() ? closed.error() : written.error()};
  }

  Status append(const std::string& path, std::string_view bytes) override {
    // O_APPEND puts every write at the end whatever other writers do.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return system_error(errno);
    FdWriter writer(fd);
    Status written = writer.write(bytes);
    Status closed = writer.close();
    // Bytes written before a failure stay in the file, unlike in create_new.
    return written.ok() ? closed : written;
  }

  Result<FileFacts> stat(const std::string& path) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return system_error(errno);
    return facts_of(st);
  }

  Result<std::vector<FolderEntry>> list(const std::string& folder, const NameFilter& wanted) override {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return system_error(errno);
    std::vector<FolderEntry> out;
    const int dir_fd = ::dirfd(dir);
    // readdir returns null both at the end and on failure, and errno alone tells them apart. It is
    // therefore zeroed before each call and saved before closedir can change it.
    errno = 0;
    while (struct dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == ".." || (wanted && !wanted(name))) continue;
      struct stat st {};
      if (::fstatat(dir_fd, entry->d_name, &st, 0) == 0) out.push_back({std::string(name), facts_of(st)});
      errno = 0;
    }
    const int read_error = errno;
    ::closedir(dir);
    if (read_error != 0) return system_error(read_error);
    return out;
  }

  Status rename(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return system_error(errno);
    return Status::Ok();
  }

  Status set_permissions(const std::string& path, uint32_t permissions) override {
    if (::chmod(path.c_str(), permissions & 07777) != 0) return system_error(errno);
    return Status::Ok();
  }

  Status make_folders(const std::string& folder) override {
    // Each parent in turn; one that exists (made meanwhile too) is fine when
    // it is a folder.
    for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
      // `/a/b` gives `/a`, then `/a/b`. In `a//b` the cut `a/` is skipped, as `a` was already
      // handled. At npos substr takes the whole path and the loop ends; an empty path succeeds
      // with nothing made.
      const std::string part = folder.substr(0, end);
      if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0777) != 0) {
        const int error = errno;
        struct stat st {};
        // stat may change errno, so mkdir's error was saved and is the one returned. Following
        // links lets a link to a folder pass.
        if (error != EEXIST || ::stat(part.c_str(), &st) != 0) return system_error(error);
        if (!S_ISDIR(st.st_mode)) return system_error(ENOTDIR);
      }
      if (end == std::string::npos) return Status::Ok();
    }
  }

  Status remove(const std::string& path) override {
    if (::unlink(path.c_str()) == 0) return Status::Ok();
    const int error = errno;
    // unlink refuses folders with EISDIR on Linux.
    if (error == EISDIR && ::rmdir(path.c_str()) == 0) return Status::Ok();
    // After EISDIR, errno comes from the failed rmdir, such as ENOTEMPTY; otherwise unlink's saved
    // error is returned.
    return system_error(error == EISDIR ? errno : error);
  }
};

}  // namespace

std::unique_ptr<Files> make_linux_files() { return std::make_unique<PosixFiles>(); }

}  // namespace zarvel
