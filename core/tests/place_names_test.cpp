#include "core/place_names.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <fstream>

#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

TEST(PlaceNames, KeyRoundsAsPythonDoes) {
  // Halfway cases in decimal that are not halfway in binary, signs and zeros.
  const double coordinates[] = {48.858370, 2.294481, 0.0005, 0.0015, 1.0005, 2.675, -0.0004, -0.0005, -33.8688,
                                151.2093, 89.9999, -179.99951, 0.0, 1e-9};
  std::string expected_program = "import sys\nfor x in [";
  for (double value : coordinates) expected_program += fmt::format("{:.17g},", value);
  expected_program += "]: print(format(x, '.3f'))\n";
  TempFolder folder;
  std::ofstream(folder / "keys.py") << expected_program;
  auto output = command_output("python3 " + shell_quoted(folder / "keys.py"));
  ASSERT_TRUE(output.has_value());
  std::vector<std::string> lines = lines_of(*output);
  ASSERT_EQ(lines.size(), std::size(coordinates));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(place_key(coordinates[i], coordinates[i]), lines[i] + "," + lines[i]) << coordinates[i];
  }
  EXPECT_EQ(place_key(48.858370, 2.294481), "48.858,2.294");
}

TEST(PlaceNames, FileTextInItsExactForm) {
  EXPECT_EQ(place_names_file_text({}), "{}");
  EXPECT_EQ(place_names_file_text({{"48.858,2.294", "Paris"}}), "{\n  \"48.858,2.294\": \"Paris\"\n}");
  EXPECT_EQ(place_names_file_text({{"0.000,0.000", ""}}), "{\n  \"0.000,0.000\": \"\"\n}");
}

TEST(PlaceNames, FileReadBackByPythonAndByUs) {
  const PlaceNameCache cache = {
      {"48.858,2.294", "Paris"},
      {"47.372,8.542", "Zürich \"Altstadt\"\\\n\t"},
      {"35.690,139.692", "東京"},
      {"-33.869,151.209", ""},
  };
  std::string text = place_names_file_text(cache);
  EXPECT_TRUE(text.starts_with("{\n  \"") && text.ends_with("\"\n}")) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;

  TempFolder folder;
  std::ofstream(folder / "place-names.json", std::ios::binary) << text;
  // Python prints the entries sorted, one per line, as JSON of its own.
  auto output = command_output("python3 -c " +
                               shell_quoted("import json,sys\n"
                                            "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                            "for k in sorted(d): print(json.dumps([k, d[k]]))") +
                               " " + shell_quoted(folder / "place-names.json"));
  ASSERT_TRUE(output.has_value());
  EXPECT_EQ(*output,
            "[\"-33.869,151.209\", \"\"]\n"
            "[\"35.690,139.692\", \"\\u6771\\u4eac\"]\n"
            "[\"47.372,8.542\", \"Z\\u00fcrich \\\"Altstadt\\\"\\\\\\n\\t\"]\n"
            "[\"48.858,2.294\", \"Paris\"]\n");
  EXPECT_EQ(parse_place_names_file(text), cache);
}

TEST(PlaceNames, OnlyAnObjectOfStringsIsACache) {
  EXPECT_EQ(parse_place_names_file("{}"), PlaceNameCache{});
  EXPECT_EQ(parse_place_names_file(" {\"a\": \"b\"} "), (PlaceNameCache{{"a", "b"}}));
  for (const char* text : {"", "[]", "\"x\"", "{\"a\": 1}", "{\"a\": \"b\", \"c\": null}", "{\"a\": \"b\"", "nonsense"}) {
    EXPECT_EQ(parse_place_names_file(text), std::nullopt) << text;
  }
}

TEST(PlaceNames, NameChosenFromTheAnswer) {
  struct Case {
    const char* body;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {R"({"address": {"city": "Paris", "county": "Paris"}})", "Paris"},
      {R"({"address": {"county": "Kent", "town": "Dover", "village": "Ewell"}})", "Ewell"},
      // An empty string decides: no name, and later members are not consulted.
      {R"({"address": {"village": "", "town": "Dover"}})", ""},
      // A value that is not a string is passed over.
      {R"({"address": {"village": 7, "town": "Dover"}})", "Dover"},
      {R"({"address": {"road": "Rue de Rivoli", "country": "France"}})", ""},
      {R"({"address": "Paris"})", ""},
      {R"({"error": "Unable to geocode"})", ""},
      {R"(["Paris"])", ""},
      {R"("Paris")", ""},
      {"", std::nullopt},
      {"<html>busy</html>", std::nullopt},
      {R"({"address": {"city": "Paris")", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(place_name_from_answer(c.body), c.name) << c.body;
}

}  // namespace
}  // namespace fotarium::core
