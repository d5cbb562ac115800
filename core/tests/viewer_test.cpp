#include "core/viewer.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/model.h"
#include "core/tests/file_fixtures.h"
#include "core/tests/run_command.h"
#include "core/tests/scoped_env.h"
#include "core/tests/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

using Entries = std::map<std::string, Entry>;

std::expected<Entries, std::string> read_entries(std::string_view text) {
  auto document = JsonDocument::parse(std::string(text));
  if (!document) return std::unexpected("not JSON: " + document.error());
  return viewer_entries_from_json(document->root());
}

TEST(ViewerEntriesFromJson, ReadsFlagsAndRatingsLenientlyAndFactsStrictly) {
  struct Case {
    const char* text;
    Entry entry;
  };
  const Case cases[] = {
      {R"({"a.jpg":{"flag":"pick","rating":4,"size":10,"modified":1700000000.5}})",
       {Flag::Pick, 4, 10, 1700000000.5}},
      {R"({"a.jpg":["reject",9]})", {Flag::Reject, std::nullopt, std::nullopt, std::nullopt}},
      {R"({"a.jpg":[{"pick":null},1,null,null]})", {Flag::Pick, 1, std::nullopt, std::nullopt}},
      {R"({"a.jpg":[]})", {}},
      {R"({"a.jpg":{"flag":{"reject":null}}})", {Flag::Reject, {}, {}, {}}},
      {R"({"a.jpg":{"flag":{"reject":1}}})", {}},
      {R"({"a.jpg":{"flag":{"pick":null,"reject":null}}})", {}},
      {R"({"a.jpg":{"flag":"Pick","rating":"5"}})", {}},
      {R"({"a.jpg":{"flag":1,"rating":5.5,"size":18446744073709551615}})", {{}, {}, 18446744073709551615u, {}}},
      {R"({"a.jpg":{"flag":null,"rating":2.0,"modified":1700000000}})", {{}, {}, {}, 1700000000.0}},
      {R"({"a.jpg":{"rating":0}})", {}},
      {R"({"a.jpg":{"rating":6}})", {}},
      {R"({"a.jpg":{"rating":-1,"flag":true}})", {}},
      {R"({"a.jpg":{"other":[1,2],"other":3,"rating":3}})", {{}, 3, {}, {}}},
      {R"({"a.jpg":{"modified":-2.5e3}})", {{}, {}, {}, -2500.0}},
  };
  for (const Case& c : cases) {
    auto entries = read_entries(c.text);
    ASSERT_TRUE(entries) << c.text << ": " << entries.error();
    EXPECT_EQ(*entries, (Entries{{"a.jpg", c.entry}})) << c.text;
  }
}

TEST(ViewerEntriesFromJson, AMalformedFactFailsTheWholeMap) {
  for (const char* text : {
           R"({"ok.jpg":{"rating":3},"a.jpg":{"size":-1}})",
           R"({"a.jpg":{"size":1.5}})",
           R"({"a.jpg":{"size":1e3}})",
           R"({"a.jpg":{"size":"10"}})",
           R"({"a.jpg":{"size":true}})",
           R"({"a.jpg":{"modified":"1700000000"}})",
           R"({"a.jpg":{"modified":false}})",
           R"({"a.jpg":{"rating":3,"rating":3}})",
           R"({"a.jpg":{"flag":"pick","flag":"reject"}})",
           R"({"a.jpg":["pick",3,10,1.0,null]})",
           R"({"a.jpg":[null,null,-3]})",
           R"({"a.jpg":"pick"})",
           R"({"a.jpg":null})",
           R"({"a.jpg":5})",
           R"([])",
           R"(null)",
           R"("files")",
       }) {
    EXPECT_FALSE(read_entries(text)) << text;
  }
}

TEST(ViewerEntriesFromJson, ARepeatedFileNameKeepsTheLaterEntry) {
  auto entries = read_entries(R"({"b.jpg":{"rating":1},"a.jpg":{"rating":2},"b.jpg":["pick"]})");
  ASSERT_TRUE(entries) << entries.error();
  EXPECT_EQ(*entries, (Entries{{"a.jpg", {{}, 2, {}, {}}}, {"b.jpg", {Flag::Pick, {}, {}, {}}}}));
  auto empty = read_entries("{}");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(ViewerPaths, KeysDropTrailingSeparatorsAndKeepCase) {
  EXPECT_EQ(normalize_viewer_path("/Shots/Trip//"), "/Shots/Trip");
  EXPECT_EQ(normalize_viewer_path("/Shots/Trip"), "/Shots/Trip");
  EXPECT_EQ(normalize_viewer_path("/"), "/");
  EXPECT_EQ(normalize_viewer_path(""), "");

  struct Case {
    const char* key;
    const char* folder;
    bool within;
  };
  const Case cases[] = {
      {"/photos/2024", "/photos/", true},
      {"/photos", "/photos/", true},
      {"/photos/2024/june", "/photos", true},
      {"/photos2", "/photos", false},
      {"/photo", "/photos", false},
      {"/Photos/2024", "/photos", false},  // exact, as the file system is
      {"/photos/2024", "/", true},
      {"/", "/", true},
      {"/photos\\2024", "/photos", false},
  };
  for (const Case& c : cases) EXPECT_EQ(viewer_path_within(c.key, c.folder), c.within) << c.key << " in " << c.folder;
}

MediaFile viewer_file(std::string name, std::uint64_t size, double modified, std::optional<std::uint8_t> rating,
                      std::optional<Flag> flag) {
  MediaFile made;
  made.id = name;
  made.name = std::move(name);
  made.kind = MediaKind::Image;
  made.size = size;
  made.modified = modified;
  made.rating = rating;
  made.flag = flag;
  return made;
}

TEST(MarksFromViewerFiles, KeepsMarkedFilesWithTheirTimeInWholeSeconds) {
  const std::vector<MediaFile> files = {
      viewer_file("a.jpg", 100, 10'499, 3, std::nullopt),
      viewer_file("b.jpg", 200, 10'500, std::nullopt, Flag::Reject),
      viewer_file("c.jpg", 300, 20'000, std::nullopt, std::nullopt),
      viewer_file("d.jpg", 400, -1'500, 5, Flag::Pick),
      viewer_file("a.jpg", 101, 30'000, std::nullopt, Flag::Pick),
  };
  Marks marks = marks_from_viewer_files("/shots/trip/", files);
  EXPECT_EQ(marks.folder, "/shots/trip/");
  EXPECT_EQ(marks.files, (Entries{
                             {"a.jpg", {Flag::Pick, std::nullopt, 101, 30.0}},  // the later file of a name
                             {"b.jpg", {Flag::Reject, std::nullopt, 200, 11.0}},
                             {"d.jpg", {Flag::Pick, 5, 400, -2.0}},  // halves away from zero
                         }));
  EXPECT_EQ(marks_from_viewer_files("/x", {files[2]}).files, Entries{});
}

TEST(RememberedMark, AppliesWhileTheFileIsTheOneThatWasMarked) {
  Marks marks;
  marks.files = {
      {"a.jpg", {Flag::Pick, 4, 1000, 1'700'000'000.0}},
      {"any.jpg", {std::nullopt, 2, std::nullopt, std::nullopt}},
      {"bare.jpg", {std::nullopt, std::nullopt, 1000, 1'700'000'000.0}},
  };
  struct Case {
    std::string name;
    std::uint64_t size;
    double modified;
    std::optional<FileMark> mark;
  };
  const Case cases[] = {
      {"a.jpg", 1000, 1'700'000'000'000.0, FileMark{4, Flag::Pick}},
      {"a.jpg", 1000, 1'700'000'002'000.0, FileMark{4, Flag::Pick}},  // 2 seconds later
      {"a.jpg", 1000, 1'699'999'998'000.0, FileMark{4, Flag::Pick}},
      {"a.jpg", 1000, 1'700'000'003'000.0, std::nullopt},              // 3 seconds later
      {"a.jpg", 1001, 1'700'000'000'000.0, std::nullopt},              // rewritten larger
      {"A.jpg", 1000, 1'700'000'000'000.0, std::nullopt},              // names are exact
      {"any.jpg", 5, 0, FileMark{2, std::nullopt}},                    // no facts: any version
      {"bare.jpg", 1000, 1'700'000'000'000.0, std::nullopt},           // nothing to give back
      {"none.jpg", 1000, 1'700'000'000'000.0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(remembered_mark(marks, viewer_file(c.name, c.size, c.modified, std::nullopt, std::nullopt)), c.mark)
        << c.name << " " << c.size << " " << c.modified;
  }
}

TEST(RememberedMark, ReadsBackWhatWasRecorded) {
  const std::vector<MediaFile> files = {viewer_file("a.jpg", 7, 1'700'000'000'600.0, 3, Flag::Reject)};
  Marks marks = marks_from_viewer_files("/shots", files);
  EXPECT_EQ(remembered_mark(marks, files[0]), (FileMark{3, Flag::Reject}));
}

// SHA-256 of the text as sha256sum computes it.
std::string sha256sum(std::string_view text) {
  TempFolder scratch;
  write_bytes(scratch / "in", text);
  return command_output("sha256sum '" + (scratch / "in").string() + "'").value_or("").substr(0, 64);
}

TEST(ViewerMarksPath, NamesTheFileByTheFolderKeysDigest) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  fs::path expected = data.path() / "viewer-marks" / (sha256sum("/Shots/Trip") + ".json");
  EXPECT_EQ(viewer_marks_path("/Shots/Trip/"), expected);
  EXPECT_EQ(viewer_marks_path("/Shots/Trip"), expected);
  EXPECT_NE(viewer_marks_path("/shots/trip"), expected);
}

TEST(ViewerMarksLoad, ReadsTheStoredRecord) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  write_bytes(viewer_marks_path("/Shots/Trip"), R"({
  "folder": "/Shots/Trip/",
  "files": {
    "a.jpg": {
      "flag": "pick",
      "rating": 7,
      "size": 10,
      "modified": 1700000000.0
    },
    "b.jpg": {
      "flag": "maybe",
      "rating": 3
    },
    "c.jpg": {}
  },
  "other": [1, {"x": 2}]
})");
  Marks marks = viewer_marks_load("/Shots/Trip//");
  EXPECT_EQ(marks.folder, "/Shots/Trip/");  // the stored text, not the one asked for
  EXPECT_EQ(marks.files, (Entries{{"a.jpg", {Flag::Pick, std::nullopt, 10, 1700000000.0}},
                                  {"b.jpg", {std::nullopt, 3, std::nullopt, std::nullopt}},
                                  {"c.jpg", {}}}));

  write_bytes(viewer_marks_path("/Shots/Other"), "{}");
  EXPECT_EQ(viewer_marks_load("/Shots/Other"), (Marks{"", {}}));
}

TEST(ViewerMarksLoad, AnUnreadableFileGivesNoMarks) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  const Marks empty{"/Shots/Trip/", {}};
  EXPECT_EQ(viewer_marks_load("/Shots/Trip/"), empty);  // no file at all

  for (const char* text : {
           R"({"folder":"/x","files":{"a.jpg":{"size":-5}}})",
           R"({"folder":"/x","folder":"/y","files":{}})",
           R"({"folder":"/x","files":{},"files":{}})",
           R"({"folder":"/x","files":{}} x)",
           R"({"folder":null,"files":{}})",
           R"({"folder":"/x","files":null})",
           R"({"folder":"/x","files":{"a.jpg":{"rating":1,"rating":1}}})",
           R"(["/x",{}])",
           "",
       }) {
    write_bytes(viewer_marks_path("/Shots/Trip"), text);
    EXPECT_EQ(viewer_marks_load("/Shots/Trip/"), empty) << text;
  }

  write_bytes(viewer_marks_path("/Shots/Trip"), "{\"folder\":\"/x\"} \n\t");
  EXPECT_EQ(viewer_marks_load("/Shots/Trip/"), (Marks{"/x", {}}));  // white space may follow
}

}  // namespace
}  // namespace fotarium::core
