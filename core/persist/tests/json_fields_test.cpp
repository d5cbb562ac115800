#include "core/persist/json_fields.h"

#include <array>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fotarium::core {
namespace {

constexpr std::array<std::string_view, 3> names = {"id", "name", "parentId"};

TEST(JsonNameIndex, MatchesExactly) {
  EXPECT_EQ(json_name_index(names, "id"), 0u);
  EXPECT_EQ(json_name_index(names, "parentId"), 2u);
  EXPECT_EQ(json_name_index(names, "parentid"), std::nullopt);
  EXPECT_EQ(json_name_index(names, "Id"), std::nullopt);
  EXPECT_EQ(json_name_index(names, ""), std::nullopt);
}

TEST(JsonLastValues, KeepsTheLaterOfARepeatedKeyAndIgnoresOthers) {
  auto document = JsonDocument::parse(R"({"name":"a","other":1,"name":"b","id":"x"})");
  ASSERT_TRUE(document.has_value());
  auto values = json_last_values(document->root(), names);
  ASSERT_TRUE(values[0] && values[1]);
  EXPECT_EQ(values[0]->as_string(), "x");
  EXPECT_EQ(values[1]->as_string(), "b");
  EXPECT_FALSE(values[2]);
}

TEST(JsonStringList, TakesOnlyArraysOfStrings) {
  const std::pair<std::string, std::optional<std::vector<std::string>>> cases[] = {
      {R"([])", std::vector<std::string>{}},
      {R"(["a","","b\u00e9"])", std::vector<std::string>{"a", "", "bé"}},
      {R"(["a",1])", std::nullopt},
      {R"(["a",null])", std::nullopt},
      {R"("a")", std::nullopt},
      {R"({"a":"b"})", std::nullopt},
      {R"(null)", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    auto document = JsonDocument::parse(text);
    ASSERT_TRUE(document.has_value()) << text;
    EXPECT_EQ(json_string_list(document->root()), expected) << text;
  }
}

TEST(WriteJsonStringList, WritesOneArrayInEitherLayout) {
  std::string compact;
  JsonWriter writer(compact);
  write_json_string_list(writer, {"a", "\"b\""});
  EXPECT_EQ(compact, R"(["a","\"b\""])");

  std::string indented;
  JsonWriter indented_writer(indented, JsonWriter::Layout::Indented);
  write_json_string_list(indented_writer, {});
  EXPECT_EQ(indented, "[]");
}

TEST(WriteJsonTime, WritesATimeThatIsNotFiniteAsZero) {
  const std::pair<double, std::string> cases[] = {
      {1.5, "1.5"},
      {-2.0, "-2.0"},
      {std::numeric_limits<double>::quiet_NaN(), "0.0"},
      {std::numeric_limits<double>::infinity(), "0.0"},
      {-std::numeric_limits<double>::infinity(), "0.0"},
  };
  for (const auto& [ms, text] : cases) {
    std::string out;
    JsonWriter writer(out);
    write_json_time(writer, ms);
    EXPECT_EQ(out, text) << ms;
  }
}

}  // namespace
}  // namespace fotarium::core
