/*
 * Checks the encoders, the image sniffing and the %NAME% expansion with tables of input and
 * expected output, printing the input of a row that fails. Several sniffing rows stand in pairs
 * around a limit, one byte too short and just long enough. Expansion reads a fake environment, so
 * the variables of the real process play no part.
 */
#include "core/imaging.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_os.h"

namespace zarvel {
namespace {

std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, encodes_rfc4648_vectors_with_padding) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const Case& c : cases) EXPECT_EQ(base64_encode(bytes(c.in)), c.out) << c.in;
  // The two characters beyond the letters and digits, no line breaks.
  std::vector<uint8_t> high = {0xFB, 0xFF, 0xBF};
  // The 24 bits split into 62, 63, 62, 63, the last two places of the alphabet.
  EXPECT_EQ(base64_encode(high), "+/+/");
  EXPECT_EQ(base64_encode(std::vector<uint8_t>(100, 0)).size(), 136u);
  EXPECT_EQ(base64_encode(std::vector<uint8_t>(100, 0)).find('\n'), std::string::npos);
}

TEST(DataUrl, is_scheme_mime_base64_and_nothing_else) {
  EXPECT_EQ(data_url("image/png", bytes("foo")), "data:image/png;base64,Zm9v");
  EXPECT_EQ(data_url("image/png", {}), "data:image/png;base64,");
}

// A BMP file header whose info header says it is `info_size` bytes long.
std::string bmp(uint8_t info_size) {
  // Two letters and 12 zero bytes put the size at offset 14, where its low byte comes first. The
  // whole is 30 bytes, above the minimum of 26, so the row cut to 25 fails on length alone.
  std::string b = "BM" + std::string(12, '\0') + std::string(1, static_cast<char>(info_size)) + std::string(15, '\0');
  return b;
}

TEST(SniffImageMime, decides_on_leading_bytes_at_the_boundaries) {
  // The explicit length 4 keeps the zero bytes, at which a plain literal would end. These 12 bytes
  // are the header without payload; one more byte makes it a match.
  std::string riff12 = std::string("RIFF") + std::string("\x10\0\0\0", 4) + "WEBP";
  struct Case {
    std::string in;
    std::optional<std::string> mime;
  } cases[] = {
      {"\x89PNG", "image/png"},
      {"\x89PN", std::nullopt},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"\xFF\xD8", std::nullopt},
      {"GIF8", "image/gif"},
      {"GIF", std::nullopt},
      {riff12, std::nullopt},
      {riff12 + "V", "image/webp"},
      {"RIFF\x10\0\0\0WAVEfmt ", std::nullopt},
      {"", std::nullopt},
      {bmp(40), "image/bmp"},
      {bmp(124), "image/bmp"},
      {bmp(12), "image/bmp"},
      {bmp(41), std::nullopt},
      {bmp(40).substr(0, 25), std::nullopt},
      {"BMW cars are fast and this text is long enough", std::nullopt},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml"},
      {"\xEF\xBB\xBF\n  <svg>", "image/svg+xml"},
      {"<?xml version=\"1.0\"?>\n<!-- x -->\n<svg\nwidth=\"1\">", "image/svg+xml"},
      {"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"><svg>", "image/svg+xml"},
      {"<svg", std::nullopt},
      {"<svgx>", std::nullopt},
      {"<?xml version=\"1.0\"?><html><p>no picture</p></html>", std::nullopt},
      {"<html><svg></svg></html>", std::nullopt},
      {"<?xml version=\"1.0\"?>" + std::string(1100, ' ') + "<svg>", std::nullopt},
  };
  // The row with 1100 blanks has its root element beyond the 1024 bytes searched, and the "BMW"
  // row passes the length check but holds letters where a known header size must stand.
  for (const Case& c : cases) EXPECT_EQ(sniff_image_mime(bytes(c.in)), c.mime) << c.in;
}

TEST(ExpandEnvVars, replaces_only_set_names_and_never_rescans) {
  FakeOs os;
  // The second value looks like a variable itself, to show that inserted text is not scanned; the
  // third is not valid UTF-8.
  os.environment = {{"ZARVEL_T_A", "alpha"}, {"ZARVEL_T_REF", "%ZARVEL_T_A%"}, {"ZARVEL_T_BAD", "\xFF\xFE"}};
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"%ZARVEL_T_A%\\x", "alpha\\x"},
      {"a%ZARVEL_T_A%b%ZARVEL_T_A%c", "aalphabalphac"},
      {"%ZARVEL_T_UNSET%\\x", "%ZARVEL_T_UNSET%\\x"},
      {"%%", "%%"},
      {"100% sure", "100% sure"},
      {"%ZARVEL_T_REF%", "%ZARVEL_T_A%"},  // the inserted value is not expanded again
      {"%ZARVEL_T_BAD%", "%ZARVEL_T_BAD%"},  // not valid text: left alone
      {"%ZARVEL_T_UNSET%ZARVEL_T_A%", "%ZARVEL_T_UNSET%ZARVEL_T_A%"},
      {"x%ZARVEL_T_A%%", "xalpha%"},
  };
  // In "%ZARVEL_T_UNSET%ZARVEL_T_A%" the middle sign closes the unknown name, so the set name
  // after it is never opened.
  for (const Case& c : cases) EXPECT_EQ(expand_env_vars(c.in, environment_of(os)), c.out) << c.in;
  // An empty lookup function knows no names and must not be called.
  EXPECT_EQ(expand_env_vars("%ZARVEL_T_A%", {}), "%ZARVEL_T_A%");
}

}  // namespace
}  // namespace zarvel
