#include "core/video/video_presets.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::core::video {
namespace {

namespace fs = std::filesystem;

EncodeSettings small_settings() { return builtin_video_presets()[2].settings; }

std::vector<std::string> user_names(const fs::path& path) {
  std::vector<std::string> names;
  std::vector<Preset> all = video_presets_all(path);
  for (std::size_t i = builtin_video_presets().size(); i < all.size(); ++i) names.push_back(all[i].name);
  return names;
}

TEST(VideoPresetsAll, BuiltInFirstThenReadableUserEntries) {
  TempFolder folder;
  fs::path path = folder / "video-presets.json";
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::vector<std::string> users;
  };
  const Case cases[] = {
      {"no file", std::nullopt, {}},
      {"not JSON", "[{", {}},
      {"an object", "{\"id\":\"a\",\"name\":\"A\",\"settings\":{}}", {}},
      {"unreadable entries skipped",
       "[1, {\"id\":\"a\",\"name\":\"Trip\",\"settings\":{}}, {\"id\":\"b\",\"name\":\"No settings\"},"
       " {\"name\":\"No id\",\"settings\":{}}, {\"id\":\"c\",\"name\":\"Last\",\"settings\":{\"quality\":\"small\"}}]",
       {"Trip", "Last"}},
  };
  for (const Case& c : cases) {
    fs::remove(path);
    if (c.text) write_bytes(path, *c.text);
    std::vector<Preset> all = video_presets_all(path);
    ASSERT_GE(all.size(), 3u) << c.name;
    EXPECT_EQ(std::vector<Preset>(all.begin(), all.begin() + 3), builtin_video_presets()) << c.name;
    EXPECT_EQ(user_names(path), c.users) << c.name;
  }
}

// Save, save again under the same name in other letters, rename, delete: the file follows,
// ids stay, and Python reads every version of it.
TEST(VideoPresets, AddRenameAndDeleteKeepTheFileInOrder) {
  TempFolder folder;
  fs::path path = folder / "video-presets.json";
  auto added = video_presets_add(path, "  Family trip  ", small_settings());
  ASSERT_TRUE(added.has_value()) << added.error();
  EXPECT_EQ(added->name, "Family trip");
  EXPECT_FALSE(added->id.starts_with("builtin."));
  auto second = video_presets_add(path, "Drone", builtin_video_presets()[1].settings);
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(second->id, added->id);

  // The same name in other letters replaces that preset under its id, at the end.
  EncodeSettings changed = small_settings();
  changed.keep_metadata = false;
  auto replaced = video_presets_add(path, "FAMILY TRIP", changed);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->id, added->id);
  EXPECT_EQ(user_names(path), (std::vector<std::string>{"Drone", "FAMILY TRIP"}));
  EXPECT_EQ(video_presets_all(path).back().settings, changed);

  // A rename keeps the place.
  ASSERT_TRUE(video_presets_update(path, second->id, "Drone shots").has_value());
  EXPECT_EQ(user_names(path), (std::vector<std::string>{"Drone shots", "FAMILY TRIP"}));

  if (std::system("python3 -c 'import json' >/dev/null 2>&1") == 0) {
    std::string script =
        "import json,sys; t=open(sys.argv[1],encoding='utf-8').read(); d=json.loads(t); "
        "assert t==json.dumps(d,indent=2,ensure_ascii=False,sort_keys=True)+'\\n', t; "
        "assert [p['name'] for p in d]==['Drone shots','FAMILY TRIP'], d; "
        "assert d[1]['settings']['keepMetadata'] is False, d";
    CommandResult result = run_command("python3 -c " + shell_quoted(script) + " " + shell_quoted(path) + " 2>&1");
    EXPECT_EQ(result.status, 0) << result.output;
  }

  ASSERT_TRUE(video_presets_remove(path, added->id).has_value());
  EXPECT_EQ(user_names(path), (std::vector<std::string>{"Drone shots"}));
  // An id that is gone already is no error.
  EXPECT_TRUE(video_presets_remove(path, added->id).has_value());
  EXPECT_EQ(user_names(path), (std::vector<std::string>{"Drone shots"}));
}

TEST(VideoPresets, NamesAreRefusedWithTheirReason) {
  TempFolder folder;
  fs::path path = folder / "video-presets.json";
  auto mine = video_presets_add(path, "Mine", small_settings());
  auto other = video_presets_add(path, "Other", small_settings());
  ASSERT_TRUE(mine && other);
  std::string sixty(60, 'a');
  std::string sixty_wide;
  for (int i = 0; i < 60; ++i) sixty_wide += "é";
  struct Case {
    std::string name;
    std::string add_error;     // empty: accepted
    std::string rename_error;  // renaming "Mine" first
  };
  const Case cases[] = {
      {"", "Enter a name for the preset.", "Enter a name for the preset."},
      {" \t ", "Enter a name for the preset.", "Enter a name for the preset."},
      {sixty + "b", "Use a name of up to 60 characters.", "Use a name of up to 60 characters."},
      {"small (720P)", "“small (720P)” is a built-in preset. Choose another name.",
       "“small (720P)” is a built-in preset. Choose another name."},
      {"oTHER", "", "A preset named “oTHER” already exists. Choose another name."},
      {"MINE", "", ""},
      {sixty, "", ""},
      {sixty_wide, "", ""},
  };
  for (const Case& c : cases) {
    auto renamed = video_presets_update(path, mine->id, c.name);
    EXPECT_EQ(renamed ? "" : renamed.error(), c.rename_error) << c.name;
    auto added = video_presets_add(path, c.name, small_settings());
    EXPECT_EQ(added ? "" : added.error(), c.add_error) << c.name;
  }
  auto gone = video_presets_update(path, "no-such-id", "Fine");
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error(), "That preset no longer exists.");
  auto builtin = video_presets_update(path, "builtin.share", "Fine");
  ASSERT_FALSE(builtin.has_value());
  EXPECT_EQ(builtin.error(), "That preset no longer exists.");
}

// Entries and keys another version wrote survive our saves.
TEST(VideoPresets, EntriesThisVersionCannotReadAreKept) {
  TempFolder folder;
  fs::path path = folder / "video-presets.json";
  write_bytes(path, "[{\"id\":\"x\",\"name\":\"Old\",\"settings\":{},\"icon\":\"star\"}, {\"future\":true}]");
  ASSERT_TRUE(video_presets_add(path, "New", small_settings()).has_value());
  ASSERT_TRUE(video_presets_update(path, "x", "Older").has_value());
  std::string text = read_bytes(path);
  EXPECT_NE(text.find("\"icon\": \"star\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"future\": true"), std::string::npos) << text;
  EXPECT_EQ(user_names(path), (std::vector<std::string>{"Older", "New"}));
}

TEST(VideoPresets, AFileThatCannotBeWrittenIsReported) {
  TempFolder folder;
  write_bytes(folder / "file", "x");
  fs::path path = folder / "file" / "video-presets.json";  // the parent is a file
  auto added = video_presets_add(path, "Trip", small_settings());
  ASSERT_FALSE(added.has_value());
  EXPECT_TRUE(added.error().starts_with("The presets couldn’t be saved (")) << added.error();
  EXPECT_TRUE(added.error().ends_with(").")) << added.error();
  auto removed = video_presets_remove(path, "x");
  ASSERT_FALSE(removed.has_value());
  EXPECT_TRUE(removed.error().starts_with("The presets couldn’t be saved (")) << removed.error();
}

}  // namespace
}  // namespace fotarium::core::video
