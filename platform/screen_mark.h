// A pixel marked so that a picture can be told from the window under it once
// the screen shows it, and the test of a pixel read back from the screen.
// A screen of 5, 6 or 10 bits a channel shows an 8-bit colour only to within
// one of its own steps (its compositor truncates, rounds or repeats the high
// bits below), so the mark is moved, and compared, by the screen's steps.
//
// Pure functions: safe from any thread.
#pragma once

#include <cstdint>
#include <optional>

namespace zarvel {

// A colour of 8 bits a channel.
struct Rgb8 {
  uint8_t r, g, b;
};

// Where each channel lies in a pixel of the screen (its TrueColor visual's
// masks); a channel the screen lacks has none.
struct ChannelMasks {
  unsigned long red, green, blue;
};

// `blue` moved so that no pixel the screen shows for it passes `shows_mark`
// for the result: one 8-bit step where the screen's blue has 8 bits or more
// (nobody sees it), two of the screen's steps where it has fewer. Up where
// there is room, else down. None where the screen's blue has room for
// neither.
std::optional<uint8_t> marked_blue(uint8_t blue, unsigned long blue_mask);

// Whether `pixel`, read from the screen, shows `mark`: each channel within
// less than one of the screen's steps of the mark's value at the screen's
// precision.
bool shows_mark(unsigned long pixel, const ChannelMasks& screen, Rgb8 mark);

}  // namespace zarvel
