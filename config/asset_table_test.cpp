/*
 * Compares what the built configuration serves with the frontend folder in the source tree, and
 * checks the answers for unknown paths, damaged data and file extensions. Most requests go through
 * respond_to_asset_request, so lookup, content type and policy header are tested together. The
 * first test reads the source tree at run time, so that tree must still be where it was compiled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "config/application_config.h"
#include "config/asset_response.h"
#include "config/packed_assets.h"
#include "platform/fake/test_files.h"
#include "platform/linux/libpng_for_tests.h"

namespace zarvel {
namespace {

namespace fs = std::filesystem;

// The source tree's frontend/, found from this file's own path.
fs::path front_end_dir() { return fs::path(__FILE__).parent_path().parent_path() / "frontend"; }

TEST(AssetTable, every_front_end_file_is_packed_and_served_byte_for_byte) {
  ApplicationConfig config = build_application_config();
  std::set<std::string> on_disk;
  for (const auto& entry : fs::recursive_directory_iterator(front_end_dir())) {
    if (!entry.is_regular_file()) continue;
    // Builds the key in the form the packed paths use: a leading slash and forward slashes, as in
    // "/js/main.js".
    std::string key = "/" + entry.path().lexically_relative(front_end_dir()).generic_string();
    on_disk.insert(key);
    AssetResponse r = respond_to_asset_request(config.assets, key, config.content_security_policy);
    // A file that was not packed ends the test here; differing bytes or types are only recorded,
    // and the loop goes on.
    ASSERT_EQ(r.status, 200) << key;
    EXPECT_TRUE(r.body == read_file_bytes(entry.path())) << key << " differs from the file on disk";
    EXPECT_EQ(r.content_type, content_type_for(key)) << key;
  }
  std::set<std::string> packed;
  for (const PackedAsset& a : config.assets.entries()) packed.insert(std::string(a.path));
  // The loop above shows that each file on disk is packed. This also catches the reverse, a packed
  // path whose file is no longer on disk.
  EXPECT_EQ(packed, on_disk);
  EXPECT_TRUE(on_disk.count("/index.html"));
}

TEST(AssetTable, served_pages_carry_the_script_policy_and_unknown_paths_get_404) {
  ApplicationConfig config = build_application_config();
  EXPECT_EQ(config.content_security_policy, "script-src 'self'; object-src 'none'; base-uri 'none'; connect-src 'self'");
  // Lookup compares the path as plain text, so a missing slash, another letter case or an
  // unresolved ".." all count as unknown.
  for (const char* path : {"/index.html", "/missing.js", "index.html", "/INDEX.HTML", "/js/../index.html", ""}) {
    AssetResponse r = respond_to_asset_request(config.assets, path, config.content_security_policy);
    bool known = std::string(path) == "/index.html";
    EXPECT_EQ(r.status, known ? 200 : 404) << path;
    // Has to hold before headers[0] is read below. The 404 answers must carry the policy too.
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].first, "Content-Security-Policy");
    EXPECT_EQ(r.headers[0].second, config.content_security_policy);
  }
}

TEST(AssetTable, corrupt_packed_data_is_not_served) {
  const uint8_t garbage[] = {1, 2, 3, 4};
  // The entry claims 10 bytes once unpacked, but its four bytes do not decode to that, so lookup
  // must give nothing.
  AssetTable table({PackedAsset{"/a.js", garbage, sizeof garbage, 10}});
  EXPECT_FALSE(table.lookup("/a.js").has_value());
}

// "/img/A.PNG" shows that letter case in the extension does not matter, and "/dir.js/file" that a
// dot in a folder name does not count.
TEST(ContentType, follows_the_extension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/css/base.css", "text/css; charset=utf-8"},
      {"/js/main.js", "text/javascript; charset=utf-8"},
      {"/js/panels/_template.js", "text/javascript; charset=utf-8"},
      {"/img/A.PNG", "image/png"},
      {"/icons/x.svg", "image/svg+xml"},
      {"/data.json", "application/json"},
      {"/no_extension", "application/octet-stream"},
      {"/dir.js/file", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

// The window's size, stacking and frame are checked on the real window under
// Xvfb (tests/e2e/test_window.py); what is left here is the artwork.
TEST(ApplicationConfig, the_window_and_tray_icon_is_artwork_the_codec_reads) {
  // Binding the reference to a member keeps the whole temporary configuration alive until the test
  // ends.
  const std::string& png = build_application_config().window_icon_png;
  auto icon = libpng_for_tests().decode_rgba(std::span(reinterpret_cast<const uint8_t*>(png.data()), png.size()));
  ASSERT_TRUE(icon.ok()) << icon.error();
  EXPECT_EQ(icon.value().width, 128u);
  EXPECT_EQ(icon.value().height, 128u);
}

}  // namespace
}  // namespace zarvel
