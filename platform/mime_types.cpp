/*
 * Finds a content type by walking a fixed table and comparing each row's whole extension; the
 * returned view points at a string literal, so it stays valid for the whole run.
 */
#include "platform/mime_types.h"

#include "platform/text_case.h"

namespace zarvel {
namespace {

struct MimeRow {
  std::string_view ext;
  std::string_view type;
};

// Module scripts load only with a JavaScript type.
constexpr MimeRow kMimeTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"json", "application/json"},
    {"txt", "text/plain; charset=utf-8"},
    {"woff2", "font/woff2"},
    {"png", "image/png"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"bmp", "image/bmp"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
};

}  // namespace

std::optional<std::string_view> mime_type_for_extension(std::string_view ext) {
  for (const MimeRow& row : kMimeTypes) {
    // A full comparison, not a prefix: "jpeg" and "jpg" need a row each, and "pn" finds nothing.
    if (equals_ignoring_ascii_case(row.ext, ext)) return row.type;
  }
  return std::nullopt;
}

}  // namespace zarvel
