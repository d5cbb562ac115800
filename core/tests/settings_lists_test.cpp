#include "core/settings_lists.h"

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(SettingsStringList, ReadsOnlyArraysOfStrings) {
  struct Case {
    std::string json;
    std::optional<std::vector<std::string>> list;
  };
  const Case cases[] = {
      {R"({"otherLocationsRecent": ["/srv/out", "/home/ann/Exports"]})",
       std::vector<std::string>{"/srv/out", "/home/ann/Exports"}},
      {R"({"otherLocationsRecent": []})", std::vector<std::string>{}},
      {R"({"otherLocationsRecent": ["/srv/out", 3]})", std::nullopt},
      {R"({"otherLocationsRecent": "/srv/out"})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(settings_string_list(settings_from_text(test.json), "otherLocationsRecent"), test.list) << test.json;
  }
}

TEST(SettingsStringList, WrittenListReadsBackFromTheFileText) {
  Settings settings = settings_from_text(R"({"otherLocationsRecent": {"not": "a list"}})");
  const std::vector<std::string> list{"/media/ann/Card \u201cA\u201d", "/tmp/x\"y"};
  set_settings_string_list(settings, "otherLocationsRecent", list);
  Settings again = settings_from_text(settings_to_text(settings));
  EXPECT_EQ(settings_string_list(again, "otherLocationsRecent"), list);
}

}  // namespace
}  // namespace fotarium::core
