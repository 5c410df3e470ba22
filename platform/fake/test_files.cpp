#include "platform/fake/test_files.h"

#include <stdlib.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace zarvel {

TempDir::TempDir() {
  // mkdtemp picks a name no other test, process or earlier run holds, so
  // tests running side by side never share a folder.
  std::string pattern = (std::filesystem::temp_directory_path() / "zarvel-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    throw std::filesystem::filesystem_error("cannot make a temporary folder", pattern,
                                            std::error_code(errno, std::generic_category()));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zarvel
