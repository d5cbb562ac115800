#include "core/upload_options.h"

#include <gtest/gtest.h>

#include "core/settings_keys.h"

namespace fotarium::core {
namespace {

Settings with_options(std::string_view json) {
  Settings settings;
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed) << json;
  if (parsed) set_settings_value(settings, upload_options_key, *parsed);
  return settings;
}

TEST(UploadOptions, ReadsTheStoredFormsAndFallsBackWholeOnAnyUnreadablePart) {
  struct Case {
    const char* json;
    UploadOptions read;
  } cases[] = {
      {"{}", {}},
      {R"({"gallery":{"moveAfter":{"disk":{"projectId":"p1","path":"Done/2024"}},"onlyWhenCreating":true}})",
       {{"gallery", {MoveAfterFolder{"p1", "Done/2024"}, true}}}},
      {R"({"sight":{"moveAfter":{"folder":{"path":"/srv/Фото"}}}})", {{"sight", {MoveAfterDisk{"/srv/Фото"}, false}}}},
      {R"({"event":{"moveAfter":null,"onlyWhenCreating":false},"velpora":{}})",
       {{"event", {std::nullopt, false}}, {"velpora", {std::nullopt, false}}}},
      // One bad part empties the whole map.
      {R"({"gallery":{"onlyWhenCreating":true},"sight":{"moveAfter":{"usb":{"path":"/x"}}}})", {}},
      {R"({"gallery":{"moveAfter":{"disk":{"projectId":"p1"}}}})", {}},
      {R"({"gallery":{"moveAfter":{"folder":{"path":"/a"},"disk":{"projectId":"p","path":""}}}})", {}},
      {R"({"gallery":{"onlyWhenCreating":"yes"}})", {}},
      {R"({"gallery":true})", {}},
      {R"([1,2])", {}},
      {R"("gallery")", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(read_upload_options(with_options(c.json)), c.read) << c.json;
  EXPECT_EQ(read_upload_options(Settings{}), UploadOptions{});
}

TEST(UploadOptions, StoringOneKindWritesTheWholeMapBackAndDropsEmptyEntries) {
  Settings settings = with_options(R"({"sight":{"moveAfter":{"folder":{"path":"/s"}},"onlyWhenCreating":false}})");
  store_upload_move_option(settings, "gallery", {MoveAfterFolder{"p1", ""}, false});
  EXPECT_EQ(settings.extra.at("uploadOptions"),
            *parse_json(R"({"gallery":{"moveAfter":{"disk":{"projectId":"p1","path":""}},"onlyWhenCreating":false},)"
                        R"("sight":{"moveAfter":{"folder":{"path":"/s"}},"onlyWhenCreating":false}})"));
  // No target but the flag on: the entry stays without "moveAfter".
  store_upload_move_option(settings, "gallery", {std::nullopt, true});
  // Neither: the entry goes, the key stays.
  store_upload_move_option(settings, "sight", {std::nullopt, false});
  EXPECT_EQ(settings.extra.at("uploadOptions"), *parse_json(R"({"gallery":{"onlyWhenCreating":true}})"));
  store_upload_move_option(settings, "gallery", {});
  EXPECT_EQ(settings.extra.at("uploadOptions"), Json(JsonObject{}));
  // An unreadable stored map is replaced by one that holds only the new entry.
  Settings broken = with_options(R"({"gallery":5})");
  store_upload_move_option(broken, "event", {MoveAfterDisk{"/e"}, false});
  EXPECT_EQ(read_upload_options(broken), (UploadOptions{{"event", {MoveAfterDisk{"/e"}, false}}}));
}

TEST(UploadOptions, OptionsComeBackFromSettingsJson) {
  Settings settings;
  store_upload_move_option(settings, "travelPost", {MoveAfterFolder{"p2", "Trips/Ελλάδα"}, true});
  Settings again = settings_from_text(settings_to_text(settings));
  EXPECT_EQ(read_upload_options(again), read_upload_options(settings));
}

TEST(SettingsKeys, AValueOfAnotherTypeReadsAsMissing) {
  Settings settings;
  set_settings_value(settings, "flag", true);
  set_settings_value(settings, "text", "dark");
  set_settings_value(settings, "number", 3);
  EXPECT_EQ(settings_flag(settings, "flag"), true);
  EXPECT_EQ(settings_flag(settings, "text"), std::nullopt);
  EXPECT_EQ(settings_flag(settings, "number"), std::nullopt);
  EXPECT_EQ(settings_flag(settings, "missing"), std::nullopt);
  EXPECT_EQ(settings_text(settings, "text"), "dark");
  EXPECT_EQ(settings_text(settings, "flag"), std::nullopt);
  set_settings_value(settings, "flag", "now text");
  EXPECT_EQ(settings_text(settings, "flag"), "now text");
}

}  // namespace
}  // namespace fotarium::core
