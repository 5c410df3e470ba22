#include "platform/linux/stacking_plan.h"

#include <algorithm>

namespace zarvel {

StackingPlan plan_stacking(const std::vector<StackedWindow>& bottom_to_top, uint64_t island, bool island_moves) {
  StackingPlan plan;
  auto at = std::find_if(bottom_to_top.begin(), bottom_to_top.end(),
                         [&](const StackedWindow& w) { return w.id == island; });
  // An order that leaves the island out says nothing of what lies above it.
  if (at == bottom_to_top.end()) {
    plan.raise_island = true;
    return plan;
  }
  auto ours = [](const StackedWindow& w) { return w.ours; };
  plan.raise_island = !std::all_of(at + 1, bottom_to_top.end(), ours);
  if (!island_moves) {
    for (auto w = std::make_reverse_iterator(at); w != bottom_to_top.rend(); ++w) {
      if (w->ours) plan.restack.push_back(w->id);
    }
    return plan;
  }
  if (!plan.raise_island && std::none_of(bottom_to_top.begin(), at, ours)) return plan;
  // All of the program's windows go, in their own order, so that one lifted
  // over the island never lands below another of them.
  for (auto w = bottom_to_top.rbegin(); w != bottom_to_top.rend(); ++w) {
    if (w->ours && w->id != island) plan.restack.push_back(w->id);
  }
  plan.restack.push_back(island);
  return plan;
}

}  // namespace zarvel
