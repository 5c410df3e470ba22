#include "platform/screen_mark.h"

#include <bit>

namespace zarvel {
namespace {

// A channel of the screen's pixels: its lowest bit and its largest value
// (0 where the screen lacks it).
struct Channel {
  int shift;
  uint64_t largest;
};

Channel channel_of(unsigned long mask) {
  if (!mask) return {0, 0};
  const int shift = std::countr_zero(mask);
  return {shift, mask >> shift};
}

// |value - wanted * largest / 255| < 1, kept in whole numbers.
bool within_a_step(uint64_t value, uint64_t largest, uint8_t wanted) {
  const int64_t apart = static_cast<int64_t>(value * 255) - static_cast<int64_t>(wanted * largest);
  return apart > -255 && apart < 255;
}

bool channel_shows(unsigned long pixel, unsigned long mask, uint8_t wanted) {
  const Channel channel = channel_of(mask);
  return within_a_step((pixel & mask) >> channel.shift, channel.largest, wanted);
}

}  // namespace

std::optional<uint8_t> marked_blue(uint8_t blue, unsigned long blue_mask) {
  const uint64_t largest = channel_of(blue_mask).largest;
  if (!largest) return std::nullopt;
  // A screen of 8 bits shows an 8-bit step exactly, and one of more bits
  // sees it as more than two of its own. A coarser screen shows a value
  // within one of its steps either way, so a value and its mark lie two of
  // them apart, where nothing shown for one is within a step of the other.
  const unsigned move = largest >= 255 ? 1 : static_cast<unsigned>((2 * 255 + largest - 1) / largest);
  if (blue + move <= 255) return static_cast<uint8_t>(blue + move);
  if (blue >= move) return static_cast<uint8_t>(blue - move);
  return std::nullopt;
}

bool shows_mark(unsigned long pixel, const ChannelMasks& screen, Rgb8 mark) {
  return channel_shows(pixel, screen.red, mark.r) && channel_shows(pixel, screen.green, mark.g) &&
         channel_shows(pixel, screen.blue, mark.b);
}

}  // namespace zarvel
