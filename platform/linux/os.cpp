/*
 * Answers questions about the running process and its surroundings, and deletes files, through
 * Linux calls and std::filesystem. The class holds no state, so its methods can be called in any
 * order. Failed operations return an Error with text, while failed lookups give an empty optional
 * or false.
 */
#include "platform/linux/linux_platform.h"
#include "platform/os.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

class LinuxOs : public Os {
 public:
  Result<std::string> executable_path() override {
    std::vector<char> buf(4096);
    for (;;) {
      ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
      if (n < 0) return Error{errno_text(errno)};
      // readlink does not report truncation, so a result that fills the buffer may be cut short. A
      // path of 4096 bytes goes round again with 8192.
      if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
      buf.resize(buf.size() * 2);
    }
  }

  std::optional<std::string> temp_dir() override {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    return p.string();
  }

  std::optional<std::string> env(const std::string& name) override {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  }

  bool exists(const std::string& path) override {
    std::error_code ec;
    // The link itself is examined, so a dangling link exists. Other lookup errors read as absent.
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
           !ec;
  }

  Status remove_file(const std::string& path) override {
    if (unlink(path.c_str()) != 0) return Error{errno_text(errno)};
    return Status::Ok();
  }

  Status remove_tree(const std::string& path) override {
    std::error_code ec;
    // A path that is already missing is not an error here, unlike in remove_file.
    std::filesystem::remove_all(path, ec);
    if (ec) return Error{ec.message()};
    return Status::Ok();
  }

  void write_error_line(const std::string& line) override {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Any failure but an interruption drops the rest of the line silently.
      if (n <= 0) return;
      done += static_cast<size_t>(n);
    }
  }
};

}  // namespace

std::unique_ptr<Os> make_linux_os() { return std::make_unique<LinuxOs>(); }

}  // namespace zarvel
