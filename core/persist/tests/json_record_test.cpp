#include "core/persist/json_record.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/editor_lists.h"
#include "core/persist/json.h"
#include "core/persist/json_lenient.h"
#include "core/persist/json_record_names.h"
#include "core/photo_templates.h"
#include "core/upload_records.h"
#include "testing/run_command.h"

namespace fotarium::core {
namespace {

enum class Record { Look, Template, Candidate };

// The message of reading `text` as the record: the parser's, the record reader's, or
// empty when it reads.
std::string text_message(Record record, const std::string& text) {
  auto document = JsonDocument::parse(text);
  if (!document) return document.error();
  switch (record) {
    case Record::Look: {
      auto read = look_table_from_json(document->root());
      return read ? std::string() : read.error().message;
    }
    case Record::Template: {
      auto read = template_from_json(document->root());
      return read ? std::string() : read.error().message;
    }
    case Record::Candidate: {
      auto read = nearby_candidate_from_json(document->root());
      return read ? std::string() : read.error().message;
    }
  }
  return "?";
}

std::string tree_message(Record record, const Json& value) {
  switch (record) {
    case Record::Look: {
      auto read = look_table_from_json(value);
      return read ? std::string() : read.error().message;
    }
    case Record::Template: {
      auto read = template_from_json(value);
      return read ? std::string() : read.error().message;
    }
    case Record::Candidate: {
      auto read = nearby_candidate_from_json(value);
      return read ? std::string() : read.error().message;
    }
  }
  return "?";
}

struct MessageCase {
  Record record;
  std::string text;
  std::string message;  // from the text; empty when the record reads
};

const std::vector<MessageCase>& message_cases() {
  static const std::vector<MessageCase> cases = {
      {Record::Look, R"("abc")", R"(invalid type: string "abc", expected struct LookTable at line 1 column 5)"},
      {Record::Look, "12", "invalid type: integer `12`, expected struct LookTable at line 1 column 2"},
      {Record::Template, "true", "invalid type: boolean `true`, expected struct Template at line 1 column 4"},
      {Record::Candidate, "null", "invalid type: null, expected struct NearbyCandidate at line 1 column 4"},
      {Record::Look, R"(["a"])", "invalid length 1, expected struct LookTable with 4 elements at line 1 column 5"},
      {Record::Look, "[]", "invalid length 0, expected struct LookTable with 4 elements at line 1 column 2"},
      {Record::Template, R"(["t","n"])",
       "invalid length 2, expected struct Template with 5 elements at line 1 column 9"},
      {Record::Look, R"(["a","b",1,2,3])", "invalid length 5, expected fewer elements in array at line 1 column 15"},
      {Record::Candidate, "[1,2,3,4,5,6,7,8]",
       "invalid length 8, expected fewer elements in array at line 1 column 17"},
      {Record::Look, R"({"id":"a"})", "missing field `name` at line 1 column 10"},
      {Record::Template, R"({"id":"t","name":"n"})", "missing field `recipe` at line 1 column 21"},
      {Record::Look, "{\n  \"name\": \"b\"\n}", "missing field `id` at line 3 column 1"},
      {Record::Look, R"({"id":"a","id":"b","name":"n"})", "duplicate field `id` at line 1 column 14"},
      {Record::Candidate, "{\"url\":\"u\",\n\"url\" : \"v\"}", "duplicate field `url` at line 2 column 5"},
      {Record::Look, R"({"id":"a","name":"b","size":-1})",
       "invalid value: integer `-1`, expected u64 at line 1 column 30"},
      {Record::Look, R"({"id":"a","name":"b","size":2.5})",
       "invalid type: floating point `2.5`, expected u64 at line 1 column 31"},
      {Record::Look, "{\n  \"id\": \"a\",\n  \"name\": 7\n}",
       "invalid type: integer `7`, expected a string at line 3 column 11"},
      {Record::Look, R"({"id":"a","name":"b","createdAt":"5"})",
       R"(invalid type: string "5", expected f64 at line 1 column 36)"},
      {Record::Template, R"({"id":"t","name":"n","recipe":{},"createdAt":null})",
       "invalid type: null, expected f64 at line 1 column 49"},
      {Record::Candidate, R"({"title":null})", "invalid type: null, expected a string at line 1 column 13"},
      {Record::Candidate, R"([["k"]])", "invalid type: sequence, expected a string at line 1 column 6"},
      // What reads: unknown keys, repeated or not, are passed over.
      {Record::Look, R"({"x":1,"x":[2,{"y":3}],"id":"a","name":"b","size":9,"createdAt":-1.5e3})", ""},
      {Record::Template, R"(["t","n",null])", ""},
      {Record::Candidate, "{}", ""},
      {Record::Candidate, R"({"distanceMeters":"far","isMine":1})", ""},
      // Not JSON: the parser's own message.
      {Record::Look, R"({"id":"a",})", "trailing comma at line 1 column 11"},
      {Record::Look, "[NaN]", "expected value at line 1 column 2"},
      {Record::Look, R"({"id":'a'})", "expected value at line 1 column 7"},
      {Record::Look, "{\"id\":\"a\"} x", "trailing characters at line 1 column 12"},
      {Record::Look, "[\"a\",\"b\"", "EOF while parsing a list at line 1 column 8"},
  };
  return cases;
}

// Whether Python's json module, refusing NaN and Infinity as JSON does, takes each text.
std::vector<bool> python_json_valid(const std::vector<MessageCase>& cases) {
  std::string hex_lines;
  for (const MessageCase& entry : cases) {
    for (unsigned char c : entry.text) {
      hex_lines += "0123456789abcdef"[c >> 4];
      hex_lines += "0123456789abcdef"[c & 15];
    }
    hex_lines += '\n';
  }
  const std::string program =
      "import json,sys\n"
      "def refuse(name): raise ValueError(name)\n"
      "for line in sys.stdin:\n"
      "    try:\n"
      "        json.loads(bytes.fromhex(line.strip()).decode('utf-8'), parse_constant=refuse)\n"
      "        print(1)\n"
      "    except ValueError:\n"
      "        print(0)\n";
  auto output = command_output("printf '%s' " + shell_quoted(hex_lines) + " | python3 -c " + shell_quoted(program));
  std::vector<bool> valid;
  if (!output) return valid;
  for (const std::string& line : lines_of(*output)) valid.push_back(line == "1");
  return valid;
}

TEST(JsonRecord, MessagesNameTheRecordTheValueAndThePlace) {
  const auto& cases = message_cases();
  const std::vector<bool> valid = python_json_valid(cases);
  ASSERT_EQ(valid.size(), cases.size()) << "python3 did not judge every input";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const MessageCase& entry = cases[i];
    SCOPED_TRACE(entry.text);
    EXPECT_EQ(text_message(entry.record, entry.text), entry.message);
    auto tree = parse_json(entry.text);
    EXPECT_EQ(tree.has_value(), valid[i]) << "Python disagrees on whether this is JSON";
    if (!tree) continue;
    // A tree has no places, and keeps one value per key.
    std::string expected = entry.message.substr(0, entry.message.rfind(" at line "));
    if (expected.starts_with("duplicate field")) expected.clear();
    EXPECT_EQ(tree_message(entry.record, *tree), expected);
  }
}

TEST(JsonRecord, RecordNamesAndSequenceTexts) {
  EXPECT_EQ(record_expecting_text(record_names::lock_file), "struct LockFile");
  EXPECT_EQ(record_sequence_text(record_names::lock_file), "struct LockFile with 9 elements");
  EXPECT_EQ(record_sequence_text(record_names::manifest), "struct Manifest with 14 elements");
  EXPECT_EQ(record_sequence_text(record_names::exchange), "struct Exchange");
  EXPECT_EQ(record_expecting_text(record_names::template_record), "struct Template");
  EXPECT_EQ(record_expecting_text(record_names::nearby_candidate), "struct NearbyCandidate");
}

TEST(JsonRecord, PlacesOfValuesAndKeysInText) {
  auto document = JsonDocument::parse("{\n \"a\": [1, 22],\n \"bb\": \"x\\ny\"\n}");
  ASSERT_TRUE(document);
  JsonView root = document->root();
  EXPECT_EQ(root.end_in_text(), (JsonTextPlace{4, 1}));
  auto a = root.find("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->end_in_text(), (JsonTextPlace{2, 13}));
  EXPECT_EQ(a->key_end_in_text(), (JsonTextPlace{2, 4}));
  auto bb = root.find("bb");
  ASSERT_TRUE(bb);
  EXPECT_EQ(bb->end_in_text(), (JsonTextPlace{3, 13}));
  EXPECT_EQ(bb->key_end_in_text(), (JsonTextPlace{3, 5}));
}

struct LenientCase {
  std::string json;  // the value; "absent" for a key that is not there
  std::optional<std::string> text;
  std::optional<std::int64_t> integer;
  std::optional<double> number;
  std::optional<bool> boolean;
};

TEST(JsonLenient, ConversionsTakeWhatTheServiceSendsAndNothingMore) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::vector<LenientCase> cases = {
      {"absent", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"true", "true", std::nullopt, std::nullopt, true},
      {"false", "false", std::nullopt, std::nullopt, false},
      {"7", "7", 7, 7.0, std::nullopt},
      {"-3.5", "-3.5", -3, -3.5, std::nullopt},
      {"12.9", "12.9", 12, 12.9, std::nullopt},
      {"1e300", "1e+300", max, 1e300, std::nullopt},
      {"-1e300", "-1e+300", min, -1e300, std::nullopt},
      {"18446744073709551615", "18446744073709551615", max, 18446744073709551615.0, std::nullopt},
      {R"(" 40 ")", " 40 ", 40, 40.0, std::nullopt},
      {R"("\u00a040\u2003")", "\u00a040\u2003", 40, 40.0, std::nullopt},
      {R"("125.5")", "125.5", 125, 125.5, std::nullopt},
      {R"("+8")", "+8", 8, 8.0, std::nullopt},
      {R"("9007199254740993")", "9007199254740993", 9007199254740993, 9007199254740992.0, std::nullopt},
      {R"("-2.5e1")", "-2.5e1", -25, -25.0, std::nullopt},
      {R"("abc")", "abc", std::nullopt, std::nullopt, std::nullopt},
      {R"("")", "", std::nullopt, std::nullopt, std::nullopt},
      {R"("inf")", "inf", std::nullopt, std::nullopt, std::nullopt},
      {R"("nan")", "nan", std::nullopt, std::nullopt, std::nullopt},
      {R"("1e999")", "1e999", std::nullopt, std::nullopt, std::nullopt},
      {R"("0x10")", "0x10", std::nullopt, std::nullopt, std::nullopt},
      {R"("+-1")", "+-1", std::nullopt, std::nullopt, std::nullopt},
      {R"("1 2")", "1 2", std::nullopt, std::nullopt, std::nullopt},
      {R"("true")", "true", std::nullopt, std::nullopt, true},
      {R"("false")", "false", std::nullopt, std::nullopt, false},
      {R"("True")", "True", std::nullopt, std::nullopt, std::nullopt},
      {"[1]", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R"({"a":1})", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const LenientCase& entry : cases) {
    SCOPED_TRACE(entry.json);
    std::optional<Json> value;
    if (entry.json != "absent") {
      auto parsed = parse_json(entry.json);
      ASSERT_TRUE(parsed);
      value = *parsed;
    }
    const Json* given = value ? &*value : nullptr;
    EXPECT_EQ(lenient_optional_text(given), entry.text);
    EXPECT_EQ(lenient_text(given), entry.text.value_or(""));
    EXPECT_EQ(lenient_optional_integer(given), entry.integer);
    EXPECT_EQ(lenient_optional_number(given), entry.number);
    EXPECT_EQ(lenient_optional_bool(given), entry.boolean);
  }
}

}  // namespace
}  // namespace fotarium::core
