// What the keep-on-top raise changes in a stacking order, decided from the
// order alone: the island goes above the windows of other programs that lie
// above it, and the program's own windows (its tooltips, menus and dialogs)
// stay above the island. The X11 desktop reads the order and carries the
// plan out; nothing here talks to a window system.
//
// Threads: safe from any thread.
#pragma once

#include <cstdint>
#include <vector>

namespace zarvel {

// One window of a stacking order. `ours`: this program made it.
struct StackedWindow {
  uint64_t id = 0;
  bool ours = false;
};

struct StackingPlan {
  // A window of another program lies above the island.
  bool raise_island = false;
  // The windows to stack, top first, each right below the one before it,
  // the first one at the very top. Empty when nothing is out of order.
  std::vector<uint64_t> restack;
};

// `bottom_to_top` holds sibling windows, the island's entry among them (its
// own `ours` is not read). With `island_moves`, the island itself is
// restacked: above every other program's window, right below all of the
// program's own windows. Without it (the island's place is another's to
// set) only the program's own windows that lie below the island are, to
// the top. When the island is not among the windows (an empty order
// included), the island is to be raised and nothing restacked: such an
// order cannot show that no other program's window lies above it.
StackingPlan plan_stacking(const std::vector<StackedWindow>& bottom_to_top, uint64_t island, bool island_moves);

}  // namespace zarvel
