// The program's own minimal PNG writer: 8-bit RGBA, no filter, one IDAT of
// stored (uncompressed) deflate blocks. Used for shell icons, where speed
// matters more than size and no compression library is wanted.
//
// Free functions: safe from any thread. They cannot fail.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarvel {

// The PNG CRC-32 (reflected 0xEDB88320, start all ones, result inverted).
uint32_t png_crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
uint32_t adler32(std::span<const uint8_t> bytes);

// Appends one chunk: big-endian data length, the 4-byte type, the data, and
// the CRC-32 of type and data (big-endian).
void write_png_chunk(std::vector<uint8_t>& out, std::string_view type, std::span<const uint8_t> data);

// `rgba` holds width * height * 4 bytes, rows top to bottom; width and
// height are at least 1.
std::vector<uint8_t> write_stored_png(uint32_t width, uint32_t height, std::span<const uint8_t> rgba);

// The zlib stream of stored blocks (at most 65,535 bytes each) around `raw`.
std::vector<uint8_t> zlib_stored_stream(std::span<const uint8_t> raw);

}  // namespace zarvel
