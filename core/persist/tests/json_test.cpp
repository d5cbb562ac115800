#include "core/persist/json.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/kept_inputs.h"
#include "core/tests/reader_checks.h"
namespace fotarium::core {
namespace {

struct ErrorCase {
  std::string text;
  std::string error;
};

TEST(JsonParse, ReportsFaultsWithLineAndColumn) {
  const ErrorCase cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"{}x", "trailing characters at line 1 column 3"},
      {"{} \n x", "trailing characters at line 2 column 2"},
      {"x", "expected value at line 1 column 1"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{,}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"trux", "expected ident at line 1 column 4"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"\"\\u12x4\"", "invalid escape at line 1 column 6"},
      {"\"\\u12", "EOF while parsing a string at line 1 column 5"},
      {"\"\\udc00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\ud800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\ud800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      // Strings are UTF-8: a byte that begins no sequence, a sequence cut short, an
      // overlong form, a surrogate and a code point above U+10FFFF are refused.
      {"\"a\xff\"", "invalid unicode code point at line 1 column 3"},
      {"{\"\xc3\"", "invalid unicode code point at line 1 column 3"},
      {"[\"\xe2\x82\"]", "invalid unicode code point at line 1 column 3"},
      {"\"\xc0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xed\xa0\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\"\xf4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
      {"\n\"abcdefghijklmnopqrstuvwxyz\x80\"", "invalid unicode code point at line 2 column 28"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json(c.text);
    ASSERT_FALSE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed.error(), c.error) << c.text;
  }
}

TEST(JsonParse, ReadsOneHundredAndTwentySevenLevelsButNotMore) {
  std::string deep(127, '[');
  deep += std::string(127, ']');
  EXPECT_TRUE(parse_json(deep).has_value());

  std::string deeper(128, '[');
  deeper += std::string(128, ']');
  auto parsed = parse_json(deeper);
  ASSERT_FALSE(parsed.has_value());
  EXPECT_EQ(parsed.error(), "recursion limit exceeded at line 1 column 128");

  // A hostile nesting far beyond the limit fails without exhausting the stack.
  EXPECT_FALSE(parse_json(std::string(1'000'000, '[')).has_value());
  EXPECT_FALSE(parse_json(std::string(1'000'000, '{')).has_value());
}

TEST(JsonParse, KeepsIntegersAndFloatsApart) {
  struct Case {
    std::string text;
    JsonType type;
  };
  const Case cases[] = {
      {"0", JsonType::UInt},
      {"18446744073709551615", JsonType::UInt},
      {"18446744073709551616", JsonType::Float},
      {"-1", JsonType::Int},
      {"-9223372036854775808", JsonType::Int},
      {"-9223372036854775809", JsonType::Float},
      {"-0", JsonType::Float},
      {"10.0", JsonType::Float},
      {"1e1", JsonType::Float},
      {"1E-2", JsonType::Float},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->type(), c.type) << c.text;
  }
  EXPECT_EQ(parse_json("18446744073709551615")->as_uint(), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_json("-9223372036854775808")->as_int(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(std::signbit(parse_json("-0")->as_double()));
  EXPECT_EQ(parse_json("1e-400")->as_double(), 0.0);
  EXPECT_EQ(parse_json("0.1")->as_double(), 0.1);
}

TEST(JsonParse, ObjectsKeepTheLaterOfARepeatedKeyInKeyOrder) {
  auto parsed = parse_json(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(parsed.has_value());
  const auto& object = parsed->as_object();
  ASSERT_EQ(object.size(), 2u);
  EXPECT_EQ(object.begin()->first, "a");
  EXPECT_EQ(parsed->find("b")->as_uint(), 3u);
  EXPECT_EQ(json_to_compact_text(*parsed), R"({"a":2,"b":3})");
}

TEST(JsonParse, KeepsUtf8StringsAsTheyAre) {
  std::vector<std::string> texts = {"\u00e9", "\u20ac", "\U0001F600", "a\u00e9\u20acb"};
  // Past the sixteen bytes that the parser looks at at once.
  texts.push_back(std::string(40, 'x').append("\u00e9"));
  for (const std::string& text : texts) {
    auto parsed = parse_json("\"" + text + "\"");
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->as_string(), text);
  }
}

TEST(JsonParse, DecodesEscapes) {
  auto parsed = parse_json(R"("a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00")");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->as_string(), "a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80");
}

TEST(JsonDocument, ViewsSeeRepeatedKeysAndFindTakesTheLast) {
  auto document = JsonDocument::parse(R"({"k":1,"x":[true,null,"s"],"k":2})");
  ASSERT_TRUE(document.has_value());
  JsonView root = document->root();
  EXPECT_EQ(root.size(), 3u);
  EXPECT_EQ(root.find("k")->as_uint(), 2u);
  int members = 0;
  for (auto [key, value] : root.members()) {
    (void)value;
    if (key == "k") ++members;
  }
  EXPECT_EQ(members, 2);
  auto x = root.find("x");
  ASSERT_TRUE(x && x->is_array());
  std::vector<JsonType> types;
  for (JsonView element : x->elements()) types.push_back(element.type());
  EXPECT_EQ(types, (std::vector<JsonType>{JsonType::Bool, JsonType::Null, JsonType::String}));
  EXPECT_FALSE(root.find("missing").has_value());
}

TEST(JsonPrint, WritesFloatsInTheirShortestForm) {
  struct Case {
    double value;
    std::string text;
  };
  const Case cases[] = {
      {1700000000000.0, "1700000000000.0"},
      {12.5, "12.5"},
      {0.5, "0.5"},
      {0.00001234, "0.00001234"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.25e16, "1.25e+16"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-33.9, "-33.9"},
      {0.1, "0.1"},
      {123456789.125, "123456789.125"},
      {std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_f64(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonPrint, WritesThirtyTwoBitFloatsAtTheirOwnWidth) {
  struct Case {
    float value;
    std::string text;
  };
  const Case cases[] = {
      {220.0f, "220.0"}, {0.1f, "0.1"},        {1e12f, "1000000000000.0"},
      {1e13f, "1e+13"},  {0.000001f, "0.000001"}, {2.5e-7f, "2.5e-7"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_f32(out, c.value);
    EXPECT_EQ(out, c.text);
  }
}

TEST(JsonPrint, EscapesStringsAsTheFilesExpect) {
  std::string out;
  append_json_string(out, std::string("q\"b\\t\t\x01\x1f/\x7f\xC3\xA9\n\r\b\f", 16));
  EXPECT_EQ(out, "\"q\\\"b\\\\t\\t\\u0001\\u001f/\x7f\xC3\xA9\\n\\r\\b\\f\"");
}

TEST(JsonPrint, IndentedLayoutPutsEveryMemberOnItsOwnLine) {
  auto parsed = parse_json(R"({"b":[1,{}],"a":{"x":[]},"c":null})");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(json_to_indented_text(*parsed),
            "{\n"
            "  \"a\": {\n"
            "    \"x\": []\n"
            "  },\n"
            "  \"b\": [\n"
            "    1,\n"
            "    {}\n"
            "  ],\n"
            "  \"c\": null\n"
            "}");
  EXPECT_EQ(json_to_compact_text(*parsed), R"({"a":{"x":[]},"b":[1,{}],"c":null})");
  EXPECT_EQ(json_to_indented_text(Json(JsonObject{})), "{}");
}

TEST(JsonPrint, FloatsReadBackToTheSameValue) {
  const double values[] = {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e300, 1e-310, 123456.789e10, -7.25e-5};
  for (double value : values) {
    std::string out;
    append_json_f64(out, value);
    auto parsed = parse_json(out);
    ASSERT_TRUE(parsed.has_value()) << out;
    EXPECT_EQ(parsed->as_double(), value) << out;
  }
}

// An absent member leaves no key (and no comma) behind; a present one is written in the
// form of its type, whatever its value (false, 0 and "" included), and commas fall
// between the members that are there.
TEST(JsonWriter, WritesAnOptionalMemberOnlyWhenItHasAValue) {
  auto write = [](auto first, auto second, auto third) {
    std::string out;
    JsonWriter writer(out);
    writer.begin_object();
    writer.optional_member("a", first);
    writer.optional_member("b", second);
    writer.optional_member("c", third, [](JsonWriter& w, int n) {
      w.begin_array();
      for (int i = 0; i < n; ++i) w.uint(static_cast<std::uint64_t>(i));
      w.end_array();
    });
    writer.end_object();
    return out;
  };
  using Text = std::optional<std::string>;
  using Flag = std::optional<bool>;
  using Count = std::optional<int>;
  EXPECT_EQ(write(Text{}, Flag{}, Count{}), "{}");
  EXPECT_EQ(write(Text{""}, Flag{false}, Count{0}), R"({"a":"","b":false,"c":[]})");
  EXPECT_EQ(write(Text{}, Flag{true}, Count{}), R"({"b":true})");
  EXPECT_EQ(write(Text{"x\"y"}, Flag{}, Count{2}), R"({"a":"x\"y","c":[0,1]})");
  EXPECT_EQ(write(std::optional<std::uint8_t>{5}, std::optional<std::int64_t>{-3}, Count{}), R"({"a":5,"b":-3})");
  EXPECT_EQ(write(std::optional<double>{0.5}, std::optional<Json>{Json(nullptr)}, Count{}), R"({"a":0.5,"b":null})");
  EXPECT_EQ(write(std::optional<std::uint64_t>{UINT64_MAX}, std::optional<double>{}, Count{1}),
            R"({"a":18446744073709551615,"c":[0]})");
}

// The fuzz target's seeds and every input that once made it fail.
TEST(JsonParse, EveryKeptFuzzInputHolds) { expect_kept_inputs_hold("json_fuzzer", json_text_fault); }

}  // namespace
}  // namespace fotarium::core
