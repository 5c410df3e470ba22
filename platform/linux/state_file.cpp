/*
 * Reads a JSON state file under a size and a depth limit, and moves a damaged one out of the way.
 * Refused content comes back as an ok result with `damage` set and the default empty object, while
 * a failure of the file system becomes an Error. The cheap checks come first: existence, size,
 * then parsing.
 */
#include "platform/linux/state_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "platform/errno_text.h"

namespace zarvel {
namespace {

// Thrown by the parse callback to abandon the parse at once; turning off the parser's own
// exceptions does not stop this one.
struct TooDeep {};

}  // namespace

Result<StateFile> read_state_file(const std::filesystem::path& file, const StateFileLimits& limits) {
  StateFile out;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return out;
  uint64_t size = std::filesystem::file_size(file, ec);
  if (ec) return Error{ec.message()};
  if (size == 0) {
    out.damage = "the file is empty";
    return out;
  }
  // Compared before the file is opened, so the size of a refused file costs no memory. A file of
  // exactly `max_bytes` is still read.
  if (size > limits.max_bytes) {
    out.damage = "the file is larger than " + std::to_string(limits.max_bytes) + " bytes";
    return out;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return Error{errno_text(errno)};
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Error{"could not read " + file.string()};

  // The depth is checked while parsing, before any value that deep is built.
  auto depth_guard = [&](int depth, Json::parse_event_t, Json&) {
    if (depth > limits.max_depth) throw TooDeep{};
    return true;
  };
  Json parsed;
  try {
    parsed = Json::parse(text, depth_guard, /*allow_exceptions=*/false);
  } catch (const TooDeep&) {
    out.damage = "the file is nested deeper than " + std::to_string(limits.max_depth) + " levels";
    return out;
  }
  // Malformed text ends here too: without exceptions the parser returns a discarded value, which
  // is no object.
  if (!parsed.is_object()) {
    out.damage = "the file does not hold a JSON object";
    return out;
  }
  out.value = std::move(parsed);
  return out;
}

Result<std::filesystem::path> move_damaged_file_aside(const std::filesystem::path& file) {
  std::error_code ec;
  for (int n = 1; n < 1000; ++n) {
    std::filesystem::path aside = file;
    aside += n == 1 ? ".damaged" : ".damaged-" + std::to_string(n);
    // Renaming onto an existing file would replace it, so taken names are passed over, up to
    // ".damaged-999".
    if (std::filesystem::exists(aside, ec)) continue;
    std::filesystem::rename(file, aside, ec);
    if (ec) return Error{ec.message()};
    return aside;
  }
  return Error{"no free name to keep the damaged file under"};
}

}  // namespace zarvel
