#include "core/settings.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tests/json_fixtures.h"
#include "core/tests/kept_inputs.h"
#include "core/tests/reader_checks.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

// The whole file that saving the defaults writes.
constexpr std::string_view default_text = R"({
  "window": {
    "sidebarShown": true,
    "inspectorShown": true,
    "width": null,
    "height": null,
    "x": null,
    "y": null,
    "maximized": false,
    "sidebarWidth": null,
    "inspectorWidth": null
  },
  "library": {
    "view": "grid",
    "thumbnailSize": 220.0,
    "showNames": true,
    "stackRawPairs": true,
    "sort": "name",
    "ascending": true,
    "group": "none",
    "filters": {},
    "lastProject": null,
    "lastFolder": {},
    "collapsedFolders": {},
    "collapsedGroups": {}
  },
  "cull": {
    "autoAdvance": true,
    "xmpSidecars": false
  },
  "updates": {
    "checkAutomatically": true,
    "lastCheck": null,
    "skippedVersion": null
  },
  "reel": {
    "format": "portrait",
    "length": 0.0,
    "theme": null,
    "captions": true,
    "badge": false,
    "music": null,
    "wholeProject": false
  },
  "send": {
    "destination": "discord",
    "tiers": {},
    "customMb": 25.0
  }
})";

// Whether python3's json module, reading the file and writing it back with two-space
// indentation, gives the same text. Python writes exponents with two digits at least
// (1e-07); those are shortened first, as this file writes them.
std::string python_reformat(const fs::path& file) {
  TempFolder folder;
  fs::path script = folder / "reformat.py";
  write_bytes(script,
              "import json, re, sys\n"
              "text = open(sys.argv[1], encoding='utf-8').read()\n"
              "out = json.dumps(json.loads(text), ensure_ascii=False, indent=2)\n"
              "sys.stdout.write(re.sub(r'e([+-])0(\\d)', r'e\\1\\2', out))\n");
  CommandResult python = run_command("python3 '" + script.string() + "' '" + file.string() + "'");
  if (!python.started) return "python3 did not start";
  EXPECT_EQ(python.status, 0);
  return python.output;
}

// Settings with every field away from its default and values inside the loaded ranges.
Settings full_settings() {
  Settings s;
  s.window = {false, false, 1280.5f, 720.0f, -3.25f, 0.1f, true, 250.0f, 16777216.0f};
  s.library.view = ViewMode::List;
  s.library.thumbnail_size = 300.1f;
  s.library.show_names = false;
  s.library.stack_raw_pairs = false;
  s.library.sort = SortKey::Captured;
  s.library.ascending = false;
  s.library.group = GroupBy::Location;
  ProjectFilters weeks;
  weeks.dates = {DateRange::Last{3, DateUnit::Weeks}};
  weeks.types = {"jpg", "mov"};
  weeks.min_rating = 4;
  ProjectFilters days;
  days.dates = {DateRange::Range{IsoDate{2024, 3, 1}, std::nullopt}};
  days.uploaded = false;
  days.panoramas = true;
  s.library.filters = {{"p1", weeks}, {"p2", days}};
  s.library.last_project = "p1";
  s.library.last_folder = {{"p1", "Trips/2024"}};
  s.library.collapsed_folders = {{"p1", {"a", "b/c"}}, {"p2", {}}};
  s.library.collapsed_groups = {{"day", {"2024-03-01"}}};
  s.cull = {false, true};
  s.updates = {false, 1700000000123.5, "2.1.0"};
  s.reel = {"landscape", 30, "sunny", false, true, "track \"one\".mp3", true};
  s.send = {SendDestination::Email, {{"discord", "discord-nitro"}, {"email", "email-outlook"}}, 12.5};
  s.extra = {
      {"cullMode", Json(true)},
      {"foo", parsed(R"({"b": [1, -2, 3.5, "x\t\"/\u007f\u0001é"], "a": null, "c": {}})")},
      {"phones.receive.enabled", Json(false)},
      {"reelEndCard", Json(1e16)},
      {"tiny", Json(1.5e-7)},
      {"\u00e9t\u00e9", Json("summer")},
  };
  return s;
}

TEST(SettingsFile, DefaultsAreWrittenWholeWithoutFinalNewline) {
  EXPECT_EQ(settings_to_text(default_settings()), default_text);

  TempFolder folder;
  fs::path file = folder / "settings.json";
  ASSERT_TRUE(settings_to_json(default_settings(), file).has_value());
  EXPECT_EQ(read_bytes(file), default_text);
  EXPECT_EQ(python_reformat(file), default_text);
  EXPECT_EQ(settings_read_file(file), default_settings());
}

TEST(SettingsFile, SavedSettingsReadBackAndSaveToTheSameBytes) {
  TempFolder folder;
  fs::path file = folder / "settings.json";
  const Settings original = full_settings();
  ASSERT_TRUE(settings_to_json(original, file).has_value());
  std::string first = read_bytes(file);
  EXPECT_EQ(python_reformat(file), first);

  Settings loaded = settings_read_file(file);
  EXPECT_EQ(loaded, original);
  ASSERT_TRUE(settings_to_json(loaded, file).has_value());
  EXPECT_EQ(read_bytes(file), first);

  // The pieces whose form the layout alone does not show.
  EXPECT_NE(first.find("\"thumbnailSize\": 300.1,"), std::string::npos);
  EXPECT_NE(first.find("\"y\": 0.1,"), std::string::npos);
  EXPECT_NE(first.find("\"inspectorWidth\": 16777216.0\n"), std::string::npos);
  EXPECT_NE(first.find("\"lastCheck\": 1700000000123.5,"), std::string::npos);
  EXPECT_NE(first.find("\"reelEndCard\": 1e+16,"), std::string::npos);
  EXPECT_NE(first.find("\"tiny\": 1.5e-7,"), std::string::npos);
  EXPECT_NE(first.find("\"dates\": {\n          \"count\": 3,\n          \"kind\": \"last\",\n"
                       "          \"unit\": \"weeks\"\n        },"),
            std::string::npos);
  // Extra entries follow "send" in byte order of their keys, objects inside them too.
  EXPECT_NE(first.find("\"customMb\": 12.5\n  },\n  \"cullMode\": true,\n  \"foo\": {\n    \"a\": null,\n"),
            std::string::npos);
  EXPECT_TRUE(first.ends_with("\"\u00e9t\u00e9\": \"summer\"\n}"));
}

TEST(SettingsFile, NumbersThatAreNotFiniteAreWrittenAsNull) {
  Settings settings = default_settings();
  settings.window.width = std::numeric_limits<float>::infinity();
  settings.library.thumbnail_size = std::numeric_limits<float>::quiet_NaN();
  settings.reel.length = -std::numeric_limits<double>::infinity();
  settings.updates.last_check = std::numeric_limits<double>::quiet_NaN();
  std::string text = settings_to_text(settings);
  for (const char* member : {"\"width\": null,", "\"thumbnailSize\": null,", "\"length\": null,",
                             "\"lastCheck\": null,"}) {
    EXPECT_NE(text.find(member), std::string::npos) << member;
  }
  // Each null then reads as that member's default.
  EXPECT_EQ(settings_from_text(text), default_settings());
}

TEST(SettingsFromJson, ReadsWholeRecordsOrFails) {
  struct Case {
    const char* json;
    std::function<void(Settings&)> expect;  // empty: the read fails
  };
  const Case cases[] = {
      {R"({})", [](Settings&) {}},
      {R"({"library": {"view": "list"}})", [](Settings& s) { s.library.view = ViewMode::List; }},
      {R"({"library": {"view": {"list": null}}})", [](Settings& s) { s.library.view = ViewMode::List; }},
      {R"({"library": {"view": "List"}})", nullptr},
      {R"({"library": {"view": "tiles"}})", nullptr},
      {R"({"library": {"view": {"list": 1}}})", nullptr},
      {R"({"library": {"view": {}}})", nullptr},
      {R"({"library": {"view": {"list": null, "grid": null}}})", nullptr},
      {R"({"library": {"thumbnailSize": 300}})", [](Settings& s) { s.library.thumbnail_size = 300; }},
      {R"({"library": {"thumbnailSize": 300.5}})", [](Settings& s) { s.library.thumbnail_size = 300.5f; }},
      {R"({"library": {"thumbnailSize": 1000}})", [](Settings& s) { s.library.thumbnail_size = 1000; }},
      {R"({"library": {"thumbnailSize": null}})", nullptr},
      {R"({"library": {"thumbnailSize": "300"}})", nullptr},
      {R"({"window": {"width": null}})", [](Settings&) {}},
      {R"({"window": {"width": 16777217}})", [](Settings& s) { s.window.width = 16777216.0f; }},
      {R"({"window": {"x": -40}})", [](Settings& s) { s.window.x = -40.0f; }},
      {R"({"window": {"x": 0.1, "y": 3.4028235e38, "width": 3.5e38, "height": -1e300}})",
       [](Settings& s) {
         s.window.x = 0.1f;
         s.window.y = std::numeric_limits<float>::max();
         s.window.width = std::numeric_limits<float>::infinity();
         s.window.height = -std::numeric_limits<float>::infinity();
       }},
      {R"({"updates": {"lastCheck": 12}})", [](Settings& s) { s.updates.last_check = 12; }},
      {R"({"updates": {"lastCheck": 12.5}})", [](Settings& s) { s.updates.last_check = 12.5; }},
      {R"({"updates": {"skippedVersion": null}})", [](Settings&) {}},
      {R"({"window": [false]})", [](Settings& s) { s.window.sidebar_shown = false; }},
      {R"({"window": []})", [](Settings&) {}},
      {R"({"window": [true, true, null, null, null, null, false, null, null, true]})", nullptr},
      {R"({"send": ["email", {"discord": "discord-basic"}, 10]})",
       [](Settings& s) { s.send = {SendDestination::Email, {{"discord", "discord-basic"}}, 10}; }},
      {R"({"send": ["email", 5]})", nullptr},
      {R"({"cull": null})", nullptr},
      {R"({"reel": "portrait"})", nullptr},
      {R"({"window": {"sidebarShown": false, "bogus": [1, 2]}})",
       [](Settings& s) { s.window.sidebar_shown = false; }},
      {R"({"cullMode": 7})", [](Settings& s) { s.extra.emplace("cullMode", Json(7)); }},
      {R"({"foo": {"b": 1, "a": 2}})", [](Settings& s) { s.extra.emplace("foo", parsed(R"({"a": 2, "b": 1})")); }},
      {R"({"send": {"tiers": {"discord": "discord-nitro"}}})",
       [](Settings& s) { s.send.tiers = {{"discord", "discord-nitro"}}; }},
      {R"({"send": {"tiers": {"discord": 5}}})", nullptr},
      {R"({"send": {"destination": "whatsapp", "customMb": 0}})",
       [](Settings& s) {
         s.send.destination = SendDestination::Whatsapp;
         s.send.custom_mb = 0;
       }},
      {R"({"library": {"collapsedFolders": {"p1": ["a", 3]}}})", nullptr},
      {R"({"library": {"collapsedFolders": {"p1": []}}})",
       [](Settings& s) { s.library.collapsed_folders = {{"p1", {}}}; }},
      {R"({"library": {"filters": []}})", nullptr},
      {R"({"library": {"filters": {"p1": 5}}})", [](Settings& s) { s.library.filters = {{"p1", {}}}; }},
      {R"({"library": {"lastFolder": {"p1": null}}})", nullptr},
      {R"({"reel": {"format": null}})", nullptr},
      {R"({"reel": {"length": 20, "theme": "x"}})",
       [](Settings& s) {
         s.reel.length = 20;  // the record keeps it; loading a file drops it
         s.reel.theme = "x";
       }},
      {R"([])", nullptr},
      {R"(42)", nullptr},
  };
  for (const auto& c : cases) {
    auto settings = settings_from_json(parsed(c.json));
    if (!c.expect) {
      EXPECT_FALSE(settings.has_value()) << c.json;
      continue;
    }
    ASSERT_TRUE(settings.has_value()) << c.json << ": " << settings.error();
    Settings expected = default_settings();
    c.expect(expected);
    EXPECT_EQ(*settings, expected) << c.json;
  }
}

TEST(SettingsChoices, AcceptOnlyExactNames) {
  EXPECT_EQ(sort_key_from_json(Json("rating")), SortKey::Rating);
  EXPECT_EQ(group_by_from_json(parsed(R"({"location": null})")), GroupBy::Location);
  EXPECT_EQ(send_destination_from_json(Json("custom")), SendDestination::Custom);
  EXPECT_EQ(view_mode_from_json(Json("grid")), ViewMode::Grid);
  for (const char* wrong : {R"("Rating")", R"("stars")", R"({"rating": false})", R"(["rating"])", "null", "3"}) {
    EXPECT_FALSE(sort_key_from_json(parsed(wrong)).has_value()) << wrong;
  }
  EXPECT_FALSE(send_destination_from_json(Json("WhatsApp")).has_value());
  EXPECT_EQ(send_destination_to_json(SendDestination::Whatsapp), "whatsapp");
}

TEST(SettingsFromText, EveryMemberThatReadsTakesEffect) {
  struct Case {
    std::string text;
    std::function<void(Settings&)> expect;
  };
  std::string nested_127 = R"({"x": )" + std::string(126, '[') + std::string(126, ']') + "}";
  std::string nested_128 = R"({"x": )" + std::string(127, '[') + std::string(127, ']') + "}";
  const Case cases[] = {
      {"", [](Settings&) {}},
      {" \n\t ", [](Settings&) {}},
      {"[]", [](Settings&) {}},
      {"42", [](Settings&) {}},
      {R"({"library": {"view": "list"}} x)", [](Settings&) {}},
      {R"({"library": {"view": "list"})", [](Settings&) {}},
      {"\uFEFF\uFEFF" R"({"library": {"view": "list"}})", [](Settings& s) { s.library.view = ViewMode::List; }},
      {R"({"library": {"thumbnailSize": 1000}})", [](Settings& s) { s.library.thumbnail_size = 400; }},
      {R"({"library": {"thumbnailSize": 50}})", [](Settings& s) { s.library.thumbnail_size = 120; }},
      {R"({"library": {"thumbnailSize": "big", "showNames": false}})",
       [](Settings& s) { s.library.show_names = false; }},
      {R"({"reel": {"length": 15}})", [](Settings& s) { s.reel.length = 15; }},
      {R"({"reel": {"length": 60.0}})", [](Settings& s) { s.reel.length = 60; }},
      {R"({"reel": {"length": 20}})", [](Settings&) {}},
      {R"({"library": {"lastFolder": {"a": 1, "b": "Trips"}}})",
       [](Settings& s) { s.library.last_folder = {{"b", "Trips"}}; }},
      {R"({"library": {"collapsedFolders": {"p1": ["a", 3], "p2": ["b"]}}})",
       [](Settings& s) { s.library.collapsed_folders = {{"p2", {"b"}}}; }},
      {R"({"library": {"filters": {"p1": 5, "p2": {"nearby": true, "minRating": 9}}}})",
       [](Settings& s) {
         ProjectFilters nearby;
         nearby.nearby = true;
         s.library.filters = {{"p1", {}}, {"p2", nearby}};
       }},
      {R"({"library": {"filters": [], "view": "list"}})", [](Settings& s) { s.library.view = ViewMode::List; }},
      {R"({"window": 5, "cull": {"xmpSidecars": true}})", [](Settings& s) { s.cull.xmp_sidecars = true; }},
      {R"({"window": [false, false]})",
       [](Settings& s) {
         s.window.sidebar_shown = false;
         s.window.inspector_shown = false;
       }},
      {R"({"window": {"bogus": {"a": 1}, "maximized": true}})", [](Settings& s) { s.window.maximized = true; }},
      {R"({"library": {"view": "tiles", "sort": "size", "group": "Day", "lastProject": 4}})",
       [](Settings& s) { s.library.sort = SortKey::Size; }},
      {R"({"updates": {"lastCheck": "yesterday", "skippedVersion": "2.0"}})",
       [](Settings& s) { s.updates.skipped_version = "2.0"; }},
      {R"({"send": {"destination": "fax", "tiers": {"email": "email", "x": false}, "customMb": 7}})",
       [](Settings& s) {
         s.send.tiers = {{"email", "email"}};
         s.send.custom_mb = 7;
       }},
      {R"({"cullMode": true, "foo": {"b": 1, "a": 2}})",
       [](Settings& s) {
         s.extra.emplace("cullMode", Json(true));
         s.extra.emplace("foo", parsed(R"({"a": 2, "b": 1})"));
       }},
      // 127 levels of nesting are read; a 128th is a syntax error.
      {nested_127,
       [](Settings& s) {
         Json value = JsonArray{};
         for (int i = 1; i < 126; ++i) value = JsonArray{value};
         s.extra.emplace("x", value);
       }},
      {nested_128, [](Settings&) {}},
  };
  for (const auto& c : cases) {
    Settings expected = default_settings();
    c.expect(expected);
    EXPECT_EQ(settings_from_text(c.text), expected) << c.text;
  }
}

TEST(SettingsFromText, MembersASectionDoesNotNameAreGoneAfterASave) {
  Settings settings = settings_from_text(R"({"window": {"zoom": 2, "x": 10}, "foo": {"z": 1, "a": [true]}})");
  std::string text = settings_to_text(settings);
  EXPECT_EQ(text.find("zoom"), std::string::npos);
  EXPECT_NE(text.find("\"x\": 10.0,"), std::string::npos);
  EXPECT_TRUE(text.ends_with("  },\n  \"foo\": {\n    \"a\": [\n      true\n    ],\n    \"z\": 1\n  }\n}"));
}

TEST(SettingsFile, LoadingNeverWritesAndSavingReplacesTheWholeFile) {
  TempFolder folder;
  fs::path data = folder / "data";
  ScopedEnv env("FOTARIUM_DATA_DIR", data.string());

  // No file: the defaults, and nothing is created.
  EXPECT_EQ(settings_load(), default_settings());
  EXPECT_FALSE(fs::exists(data));

  // A damaged file gives the defaults and stays as it was.
  fs::create_directories(data);
  const std::string damaged = R"({"library": {"view": "list", "thumbnailSize": 3)";
  write_bytes(data / "settings.json", damaged);
  EXPECT_EQ(settings_load(), default_settings());
  EXPECT_EQ(read_bytes(data / "settings.json"), damaged);
  EXPECT_EQ(fs::file_size(data / "settings.json"), damaged.size());

  // The next save replaces it whole and leaves no temporary file behind.
  Settings changed = default_settings();
  changed.library.view = ViewMode::List;
  ASSERT_TRUE(settings_save(changed).has_value());
  EXPECT_EQ(read_bytes(data / "settings.json"), settings_to_text(changed));
  EXPECT_EQ(names_in(data), std::vector<std::string>{"settings.json"});
  EXPECT_EQ(settings_load(), changed);
}

TEST(SettingsFile, UnreadableFilesGiveTheDefaults) {
  TempFolder folder;
  EXPECT_EQ(settings_read_file(folder / "missing.json"), default_settings());

  fs::create_directory(folder / "folder.json");
  EXPECT_EQ(settings_read_file(folder / "folder.json"), default_settings());

  // A pipe of that name would block a plain read; it counts as unreadable.
  fs::path pipe = folder / "pipe.json";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(settings_read_file(pipe), default_settings());
}

TEST(SettingsFile, ReadsByteOrderMarksAndInvalidUtf8) {
  TempFolder folder;
  fs::path file = folder / "settings.json";
  write_bytes(file, "\xEF\xBB\xBF" R"({"reel": {"theme": "a)" "\xFF" R"(b"}, "library": {"view": "list"}})");
  Settings expected = default_settings();
  expected.reel.theme = "a\uFFFDb";
  expected.library.view = ViewMode::List;
  EXPECT_EQ(settings_read_file(file), expected);
}

TEST(SettingsFile, AFailedWriteKeepsThePreviousFile) {
  TempFolder folder;
  // A folder that is not empty cannot be replaced by the file.
  fs::path target = folder / "settings.json";
  fs::create_directories(target / "inside");
  EXPECT_FALSE(settings_to_json(default_settings(), target).has_value());
  EXPECT_TRUE(fs::is_directory(target / "inside"));
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"settings.json"});
}

TEST(SettingsExtra, RemovesOneEntry) {
  Settings settings = settings_from_text(R"({"cullMode": true, "placeNames": {"a": "b"}})");
  settings_remove_extra(settings, "cullMode");
  settings_remove_extra(settings, "absent");
  ASSERT_EQ(settings.extra.size(), 1u);
  EXPECT_TRUE(settings.extra.contains("placeNames"));
}

TEST(SettingsMerge, TriesEachValueOnACopy) {
  Json tree = settings_to_tree(default_settings());
  const Json before = tree;
  SettingsKeyPath path{"library", "view"};
  try_set_settings_value(tree, path, Json("tiles"));
  EXPECT_EQ(tree, before);
  try_set_settings_value(tree, path, Json("list"));
  EXPECT_EQ(*tree.find("library")->find("view"), Json("list"));

  // A step that meets a value that is not an object changes nothing.
  SettingsKeyPath through_flag{"cull", "autoAdvance", "deeper"};
  Json unchanged = tree;
  try_set_settings_value(tree, through_flag, Json(1));
  EXPECT_EQ(tree, unchanged);

  // A missing step is made an object; here under an extra entry of its own.
  SettingsKeyPath fresh{"plugins", "x", "y"};
  try_set_settings_value(tree, fresh, Json(1));
  EXPECT_EQ(*tree.find("plugins"), parsed(R"({"x": {"y": 1}})"));
  EXPECT_TRUE(settings_tree_reads(tree));
  EXPECT_FALSE(settings_tree_reads(Json(JsonArray{})));
}

TEST(ReelSettingsDefault, AreTheDefaultSettingsReelChoices) {
  ReelSettings reel = reel_settings_default();
  EXPECT_EQ(reel.format, "portrait");
  EXPECT_EQ(reel.length, 0);
  EXPECT_EQ(reel.theme, std::nullopt);
  EXPECT_EQ(reel.music, std::nullopt);
  EXPECT_TRUE(reel.captions);
  EXPECT_FALSE(reel.badge);
  EXPECT_FALSE(reel.whole_project);
  EXPECT_EQ(reel, default_settings().reel);
  EXPECT_EQ(reel, settings_from_text("").reel);
}

// The fuzz target's seeds and every input that once made it fail.
TEST(SettingsFromText, EveryKeptFuzzInputHolds) {
  expect_kept_inputs_hold("settings_json_fuzzer", settings_text_fault);
}

}  // namespace
}  // namespace fotarium::core
