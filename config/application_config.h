// The application configuration: fixed at build time, built once at start
// (on a thread with a large stack) and read by the host when it builds the
// application. Pure data; safe to read from any thread once built.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "platform/window_definition.h"

namespace zarvel {

// major.minor.patch[-pre][+build]
struct SemanticVersion {
  uint64_t major = 0;
  uint64_t minor = 0;
  uint64_t patch = 0;
  std::string pre_release;  // empty when absent
  std::string build;        // empty when absent

  static Result<SemanticVersion> parse(std::string_view text);
  std::string to_string() const;
};

// One front-end file as stored in the executable.
struct PackedAsset {
  std::string_view path;          // "/index.html", "/js/main.js", ...
  const uint8_t* compressed;      // Brotli
  size_t compressed_size;
  size_t original_size;
};

struct ServedAsset {
  std::string bytes;
  std::string content_type;
};

class AssetTable {
 public:
  explicit AssetTable(std::vector<PackedAsset> entries) : entries_(std::move(entries)) {}
  // Exact-path lookup; the bytes come back decompressed. Nothing for an
  // unknown path.
  std::optional<ServedAsset> lookup(std::string_view path) const;
  const std::vector<PackedAsset>& entries() const { return entries_; }

 private:
  std::vector<PackedAsset> entries_;
};

// Content type by the path's extension ("text/html; charset=utf-8", ...).
std::string content_type_for(std::string_view path);

struct ApplicationConfig {
  std::string product_name;
  SemanticVersion version;
  std::string identifier;
  std::string package_name;
  std::string author;
  std::string description;
  std::vector<WindowDefinition> windows;
  bool with_global_api_object = true;
  std::string content_security_policy;  // sent with every served page
  AssetTable assets{{}};
  // PNG bytes of the default window icon; empty = no icon.
  std::string window_icon_png;
};

// Builds the fixed configuration, embedded assets included.
ApplicationConfig build_application_config();

// The version text answered by `app_version`.
std::string app_version_text();

}  // namespace zarvel
