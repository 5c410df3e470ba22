// The keep-on-top plan over stacking orders written bottom to top: the
// program's own windows are "tip", "menu", "dialog" and "leader", every other
// name belongs to another program.
#include "platform/linux/stacking_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace zarvel {
namespace {

const std::set<std::string> kOurs = {"tip", "menu", "dialog", "leader"};

struct Names {
  std::map<std::string, uint64_t> ids;
  std::map<uint64_t, std::string> names;

  uint64_t id(const std::string& name) {
    auto [it, added] = ids.emplace(name, ids.size() + 1);
    if (added) names[it->second] = name;
    return it->second;
  }

  std::vector<StackedWindow> order(const std::string& bottom_to_top) {
    std::vector<StackedWindow> out;
    std::istringstream words(bottom_to_top);
    for (std::string w; words >> w;) out.push_back({id(w), kOurs.count(w) > 0});
    return out;
  }

  std::string text(const std::vector<uint64_t>& restack) {
    std::string out;
    for (uint64_t id : restack) out += (out.empty() ? "" : " ") + names.at(id);
    return out;
  }
};

TEST(StackingPlan, island_over_other_programs_and_under_its_own_windows) {
  struct Case {
    const char* what;
    const char* bottom_to_top;
    bool island_moves;
    bool raise_island;
    const char* restack;  // top first
  };
  const Case cases[] = {
      {"on top already", "app island leader", true, false, ""},
      {"its tooltip above it", "app island tip", true, false, ""},
      {"an app window mapped over it", "island tip app", true, true, "tip island"},
      {"an app window between it and its tooltip", "island app tip", true, true, "tip island"},
      {"no window of its own", "island app", true, true, "island"},
      {"its tooltip pushed under it", "app tip island", true, false, "tip island"},
      {"its own windows keep their order", "leader island menu app tip", true, true, "tip menu leader island"},
      {"not among the windows", "app tip", true, true, ""},
      // The root's children around the island's frame: the window manager's
      // own windows above it are not ours to move.
      {"framed, its tooltip above the frame", "island wm tip", false, true, ""},
      {"framed, its tooltip under the frame", "tip island wm", false, true, "tip"},
      {"framed, its menu and tooltip under the frame", "menu tip island leader", false, false, "tip menu"},
      // The window manager's order of the programs' windows.
      {"managed, an app above it", "island app", false, true, ""},
      {"managed, its dialog above it", "app island dialog", false, false, ""},
      {"managed, the list holds only it", "island", false, false, ""},
      // A list left by a window manager since replaced, or one that lists
      // only some windows, or none at all.
      {"managed, left out of the list", "app dialog", false, true, ""},
      {"managed, an empty list", "", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Names names;
    const uint64_t island = names.id("island");
    StackingPlan plan = plan_stacking(names.order(c.bottom_to_top), island, c.island_moves);
    EXPECT_EQ(plan.raise_island, c.raise_island);
    EXPECT_EQ(names.text(plan.restack), c.restack);
  }
}

}  // namespace
}  // namespace zarvel
