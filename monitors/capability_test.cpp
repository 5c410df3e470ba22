/*
 * Checks the naming rules from a table, then the listing on a fake source that holds programs per
 * capability and can be made to fail.
 */
#include "monitors/capability.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_system_meters.h"

namespace zarvel {
namespace {

TEST(CapabilityDisplayName, follows_the_naming_rules) {
  // "#opt#tool#.exe" gives an empty name because its last part is nothing but the suffix; "ZOOM"
  // shows that the case of the name is kept.
  struct Case {
    const char* entry;
    const char* name;
  } cases[] = {
      {"C:#Program Files#Zoom#bin#Zoom.exe", "Zoom"},
      {"C:#Program Files#Zoom#bin#ZOOM.EXE", "ZOOM"},
      {"MSTeams_8wekyb3d8bbwe", "MSTeams"},
      {"Microsoft.WindowsCamera_8wekyb3d8bbwe", "WindowsCamera"},
      {"#usr#bin#parecord", "parecord"},
      {"#opt#my_app#run_me", "run_me"},  // a path's underscores are no package name
      {"#opt#tool#.exe", ""},
      {"plain", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(capability_display_name(c.entry), c.name) << c.entry;
}

TEST(AppsUsingCapability, names_programs_sorted_once_each) {
  FakeCapabilityUse source;
  // Both zoom paths give one name, and "Discord" comes first because capitals are lower bytes.
  source.programs[Capability::kMicrophone] = {"/usr/bin/zoom", "/usr/lib/firefox-esr/firefox-esr",
                                              "/opt/zoom/zoom", "/usr/bin/Discord"};
  source.programs[Capability::kCamera] = {"/usr/bin/cheese"};
  EXPECT_EQ(apps_using_capability(source, Capability::kMicrophone),
            (std::vector<std::string>{"Discord", "firefox-esr", "zoom"}));
  EXPECT_EQ(apps_using_capability(source, Capability::kCamera), std::vector<std::string>{"cheese"});
}

TEST(AppsUsingCapability, unreadable_source_or_names_give_nothing) {
  FakeCapabilityUse source;
  source.programs[Capability::kCamera] = {"/usr/bin/\xff\xfe", "/usr/bin/cheese"};
  EXPECT_EQ(apps_using_capability(source, Capability::kCamera), std::vector<std::string>{"cheese"});
  // The programs are still set, so the empty result comes from the failure alone.
  source.failure = "no sound server";
  EXPECT_TRUE(apps_using_capability(source, Capability::kCamera).empty());
}

}  // namespace
}  // namespace zarvel
