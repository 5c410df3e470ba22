/*
 * Joins path text; a folder already ending in "/" gains no second one.
 */
#include "platform/file_path.h"

namespace zarvel {

std::string join_path(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out.append(name);
  return out;
}

}  // namespace zarvel
