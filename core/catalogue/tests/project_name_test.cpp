#include "core/catalogue/project_name.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

TEST(ValidateProjectName, TrimsAndLimitsTheName) {
  const std::string refused = "Enter a name between 1 and 120 characters.";
  struct Case {
    std::string name;
    std::optional<std::string> accepted;
  };
  const Case cases[] = {
      {"  Trip  ", "Trip"},
      {"\u3000Trip\u00a0", "Trip"},  // Unicode white space
      {"\tTrip\n", "Trip"},          // control characters at the ends are trimmed away
      {"Trip 2024", "Trip 2024"},
      {"a\x7f", "a\x7f"},
      {std::string(120, 'a'), std::string(120, 'a')},
      {"  " + std::string(120, 'a') + "  ", std::string(120, 'a')},
      {std::string(121, 'a'), std::nullopt},
      {[] { std::string s; for (int i = 0; i < 120; ++i) s += "é"; return s; }(),
       [] { std::string s; for (int i = 0; i < 120; ++i) s += "é"; return s; }()},  // characters, not bytes
      {[] { std::string s; for (int i = 0; i < 121; ++i) s += "é"; return s; }(), std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"a\tb", std::nullopt},
      {"a\nb", std::nullopt},
      {std::string("a\0b", 3), std::nullopt},
  };
  for (const Case& c : cases) {
    auto checked = validate_project_name(c.name);
    if (c.accepted) {
      ASSERT_TRUE(checked.has_value()) << c.name;
      EXPECT_EQ(*checked, *c.accepted);
    } else {
      ASSERT_FALSE(checked.has_value()) << c.name;
      EXPECT_EQ(checked.error(), refused);
    }
  }
}

}  // namespace
}  // namespace fotarium::core
