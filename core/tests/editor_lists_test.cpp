#include "core/editor_lists.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"
#include "testing/file_fixtures.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

TEST(EditorLists, LooksSkipWhatDoesNotReadAndTheBuiltInIds) {
  const Json entries = parsed(R"([
    {"id": "builtin:warm-film", "name": "Warm"},
    {"id": "Builtin:warm-film", "name": "Capital"},
    {"id": "builtin", "name": "No colon"},
    {"id": "plain", "name": "", "ignored": {"x": 1}},
    {"id": "neg", "name": "n", "size": -1},
    {"id": "frac", "name": "n", "size": 2.5},
    {"id": "text-time", "name": "n", "createdAt": "1"},
    {"id": "sized", "name": "s", "size": 33, "createdAt": 1700000000123},
    ["a", "b"],
    ["a"],
    ["a", "b", 1, 2, 3],
    ["builtin:x", "b", 17],
    {"name": "no id"},
    7, "look", null
  ])");
  const std::vector<LookTable> looks = look_tables_from_json(entries.as_array()).rest();
  const std::vector<LookTable> expected = {{"Builtin:warm-film", "Capital", 0, 0},
                                           {"builtin", "No colon", 0, 0},
                                           {"plain", "", 0, 0},
                                           {"sized", "s", 33, 1700000000123.0},
                                           {"a", "b", 0, 0}};
  EXPECT_EQ(looks, expected);
}

TEST(EditorLists, TheSequenceStopsAtTheFirstMatchWhenAskedOnce) {
  const Json entries = parsed(R"([5, {"id": "a", "name": "A"}, {"id": "b", "name": "B"}])");
  LazySequence<LookTable> sequence = look_tables_from_json(entries.as_array());
  EXPECT_EQ(sequence.next()->id, "a");
  EXPECT_EQ(sequence.next()->id, "b");
  EXPECT_FALSE(sequence.next());
  EXPECT_FALSE(sequence.next());
}

TEST(EditorLists, SavedStylesAndTextStylesNeedTheirStringKeys) {
  const Json styles = parsed(R"([
    {"id": "s1", "name": "Look", "kind": "look", "value": {"grade": [1, 2]}},
    {"id": "s2", "name": "No value", "kind": "transitions"},
    {"id": "s3", "name": "Number kind", "kind": 5, "value": 1},
    {"id": "s4", "kind": "look"},
    ["s5", "n", "look"], 3
  ])");
  const std::vector<SavedStyle> saved = saved_styles_from_json(styles.as_array()).rest();
  const std::vector<SavedStyle> expected = {{"s1", "Look", "look", parsed(R"({"grade": [1, 2]})")},
                                            {"s2", "No value", "transitions", Json()}};
  EXPECT_EQ(saved, expected);

  const Json text_styles = parsed(R"([
    {"id": "t1", "name": "Title", "style": {"size": 40}},
    {"id": "t2", "name": "Null style", "style": null},
    {"id": "t3", "name": "No style"},
    {"id": "t4", "name": 4, "style": {}},
    "t5"
  ])");
  const std::vector<SavedTextStyle> texts = saved_text_styles_from_json(text_styles.as_array()).rest();
  const std::vector<SavedTextStyle> expected_texts = {{"t1", "Title", parsed(R"({"size": 40})")},
                                                      {"t2", "Null style", Json()}};
  EXPECT_EQ(texts, expected_texts);
}

TEST(EditorLists, TemplateFilesThatDoNotReadAreSkipped) {
  TempFolder folder;
  write_bytes(folder / "a.json", R"({"id": "a", "name": "First", "edit": {"tracks": []}})");
  write_bytes(folder / "broken.json", R"({"id": "b", "name": )");
  write_bytes(folder / "number-id.json", R"({"id": 3, "name": "n", "edit": {}})");
  write_bytes(folder / "no-edit.json", R"({"id": "d", "name": "n"})");
  write_bytes(folder / "array.json", R"(["e", "n", {}])");
  // No name or extension test: any file of the folder may hold a template.
  write_bytes(folder / "without extension", "\xEF\xBB\xBF{\"id\": \"f\", \"name\": \"BOM\", \"edit\": null}");
  write_bytes(folder / "z.json", R"({"id": "z", "name": "Last", "edit": 1})");
  std::filesystem::create_directory(folder / "sub");
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);
  const std::vector<std::filesystem::path> listing = {
      folder / "a.json",        folder / "broken.json", folder / "missing.json",      folder / "number-id.json",
      folder / "no-edit.json",  folder / "array.json",  folder / "sub",               folder / "pipe",
      folder / "without extension", folder / "z.json"};
  const std::vector<EditTemplate> templates = edit_templates_from_dir(listing).rest();
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(templates[0], (EditTemplate{"a", "First", parsed(R"({"tracks": []})")}));
  EXPECT_EQ(templates[1], (EditTemplate{"z", "Last", Json(1)}));
}

}  // namespace
}  // namespace fotarium::core
