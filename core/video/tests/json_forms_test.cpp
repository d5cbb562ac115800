#include "core/video/json_forms.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

std::string number_text(double value) { return json_compact_text(json_number(value)); }

TEST(JsonNumberForm, WholeValuesBelow9e15AreIntegersAndTheRestShortestFloats) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {0.1, "0.1"},
      {1e-7, "1e-7"},
      {2.5e-6, "2.5e-6"},
      {1.5e-5, "0.000015"},
      {20.0, "20"},
      {-3.0, "-3"},
      {0.0, "0"},
      {9e15, "9000000000000000.0"},  // not below 9e15: stays a float
      {9007199254740992.0, "9007199254740992.0"},
      {1e16, "1e+16"},
      {-1.25e20, "-1.25e+20"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::numeric_limits<double>::quiet_NaN(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(number_text(c.value), c.text) << c.value;
  // A float written as one, such as the autosave time, keeps its point when whole.
  EXPECT_EQ(json_compact_text(Json(1700000000.0)), "1700000000.0");
}

TEST(JsonNumberForm, IntegersComeOutSignedOrUnsignedAsTheirValueIs) {
  EXPECT_TRUE(json_number(-4).is_int());
  EXPECT_TRUE(json_number(4).is_uint());
  EXPECT_TRUE(json_number(4.5).is_float());
}

TEST(JsonMeaningful, OnlyEmptyContainersNullAndAbsenceAreNotWorthWriting) {
  const Json meaningful[] = {Json(false), Json(0), Json(""), Json(JsonArray{Json(1)}),
                             Json(JsonObject{{"a", Json(nullptr)}})};
  for (const Json& value : meaningful) EXPECT_TRUE(json_is_meaningful(&value)) << json_compact_text(value);
  const Json not_meaningful[] = {Json(nullptr), Json(JsonArray{}), Json(JsonObject{})};
  for (const Json& value : not_meaningful) EXPECT_FALSE(json_is_meaningful(&value)) << json_compact_text(value);
  EXPECT_FALSE(json_is_meaningful(nullptr));
  EXPECT_FALSE(json_is_meaningful(std::optional<Json>()));
}

TEST(JsonCompactText, KeysInByteOrderAndOnlyQuotesBackslashesAndControlsEscaped) {
  JsonObject object;
  object.emplace("b", 1);
  object.emplace("a", 2);
  object.emplace("B", 3);
  EXPECT_EQ(json_compact_text(Json(object)), R"({"B":3,"a":2,"b":1})");
  EXPECT_EQ(json_compact_text(Json("a/\u00e9\t\"\\\x01")), "\"a/\u00e9\\t\\\"\\\\\\u0001\"");
}

TEST(SpeedPointsJson, WritesAtAndSpeedInTheNumberForm) {
  EXPECT_EQ(json_compact_text(speed_points_to_json({{0, 1}, {1, 2.5}})), R"([{"at":0,"speed":1},{"at":1,"speed":2.5}])");
  Json curve = *parse_json(R"([{"at":0,"speed":1},{"at":1,"speed":2}])");
  EXPECT_EQ(speed_curve_from_json(&curve), (std::vector<SpeedPoint>{{0, 1}, {1, 2}}));
  const char* no_curve[] = {R"([{"at":0,"speed":1},{"at":"1","speed":2}])", R"({})", R"([3])", R"("x")"};
  for (const char* text : no_curve) {
    Json value = *parse_json(text);
    EXPECT_FALSE(speed_curve_from_json(&value)) << text;
  }
  Json empty = *parse_json("[]");
  EXPECT_EQ(speed_curve_from_json(&empty), std::vector<SpeedPoint>{});
}

TEST(KeptKeys, AWrittenKeyAlwaysWinsOverAKeptOne) {
  JsonObject stored = parse_json(R"({"id":"x","later":{"k":[1,null]},"nothing":null})")->as_object();
  JsonObject extra = json_extra_keys(stored, {"id"});
  EXPECT_EQ(json_compact_text(Json(extra)), R"({"later":{"k":[1,null]},"nothing":null})");
  JsonObject out;
  out.emplace("later", "written");
  json_put_kept(out, extra);
  EXPECT_EQ(json_compact_text(Json(out)), R"({"later":"written","nothing":null})");
  EXPECT_FALSE(json_get_value(stored, "nothing"));
  EXPECT_TRUE(json_get_value(stored, "later"));
}

// Python's json module with sorted keys and compact separators writes floats the same
// shortest way from 1e-4 up to 1e16, and escapes the same characters.
TEST(JsonCompactText, AgreesWithPythonsJsonDumps) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> exponent(-4, 15.9);
  std::uniform_int_distribution<int> sign(0, 1);
  JsonArray values;
  for (int i = 0; i < 400; ++i) {
    double magnitude = std::pow(10.0, exponent(random)) * (1 + std::uniform_real_distribution<double>(0, 1)(random));
    if (magnitude >= 1e16) continue;
    values.push_back(json_number(sign(random) ? -magnitude : magnitude));
    values.emplace_back(std::round(magnitude));  // whole floats keep ".0"
  }
  JsonObject object;
  object.emplace("zeta", JsonArray(values));
  object.emplace("Alpha", "slash / tab \t quote \" back \\ bell \x07 \u00e9\u4e2d");
  object.emplace("mid", *parse_json(R"({"b":true,"a":null})"));
  std::string ours = json_compact_text(Json(object));

  TempFolder folder;
  std::ofstream(folder / "in.json") << ours;
  std::string script =
      "import json,sys\n"
      "v=json.load(open(sys.argv[1]))\n"
      "sys.stdout.write(json.dumps(v,sort_keys=True,separators=(',',':'),ensure_ascii=False))\n";
  std::optional<std::string> python =
      command_output("python3 -c " + shell_quoted(script) + " " + shell_quoted(folder / "in.json"));
  ASSERT_TRUE(python);
  EXPECT_EQ(*python, ours);
}

}  // namespace
}  // namespace fotarium::core::video
