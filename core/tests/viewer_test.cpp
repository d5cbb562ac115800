#include "core/viewer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/catalogue/model.h"
#include "core/persist/json.h"
#include "core/scan/scan.h"
#include "testing/file_fixtures.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"
#include "testing/temp_folder.h"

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

// --- Saving marks ---------------------------------------------------------------

Marks sample_marks() {
  Marks marks;
  marks.folder = "/Shots/Été \"22\"\\";
  marks.files = {
      {"a.jpg", {Flag::Pick, 4, 1000, 1'700'000'000.0}},
      {"B.jpg", {Flag::Reject, std::nullopt, std::nullopt, 1'700'000'000.5}},
      {"c \"d\"\t\x01.jpg", {}},
      {"ü.jpg", {std::nullopt, 5, 0, std::nullopt}},
  };
  return marks;
}

TEST(ViewerMarksSave, WritesTheIndentedLayout) {
  Marks marks;
  marks.folder = "/Shots/Trip";
  marks.files = {{"a.jpg", {Flag::Pick, 3, 1000, 1'700'000'000.0}}, {"b.jpg", {}}};
  EXPECT_EQ(viewer_marks_to_json(marks), R"({
  "folder": "/Shots/Trip",
  "files": {
    "a.jpg": {
      "flag": "pick",
      "rating": 3,
      "size": 1000,
      "modified": 1700000000.0
    },
    "b.jpg": {}
  }
})");
}

TEST(ViewerMarksSave, StoresWhatLoadReadsBackInTheLayoutPythonWrites) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  const Marks marks = sample_marks();
  ASSERT_TRUE(viewer_marks_save(marks));

  fs::path file = viewer_marks_path(marks.folder);
  EXPECT_EQ(file.filename().string(), sha256sum("/Shots/Été \"22\"\\") + ".json");
  EXPECT_EQ(viewer_marks_load(marks.folder), marks);
  // Python's own indented form of the same value, byte for byte: key order, escapes,
  // UTF-8 left as it is, no newline at the end.
  std::string script =
      "import json,sys; t=open(sys.argv[1],encoding='utf-8').read(); "
      "sys.stdout.write('same' if json.dumps(json.loads(t),indent=2,ensure_ascii=False)==t else 'differs')";
  EXPECT_EQ(command_output("python3 -c \"" + script + "\" '" + file.string() + "'"), "same");
  EXPECT_EQ(names_in(file.parent_path()), std::vector<std::string>{file.filename().string()});  // no leftovers
}

TEST(ViewerMarksSave, ReplacesTheFileRatherThanWritingThroughIt) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  const Marks marks = sample_marks();
  fs::path file = viewer_marks_path(marks.folder);
  fs::create_directories(file.parent_path());
  // A link planted under the marks file's name must not lead the write elsewhere.
  write_bytes(data / "elsewhere", "untouched");
  fs::create_symlink(data / "elsewhere", file);

  ASSERT_TRUE(viewer_marks_save(marks));
  EXPECT_EQ(read_bytes(data / "elsewhere"), "untouched");
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(viewer_marks_load(marks.folder), marks);
}

TEST(ViewerMarksSave, MarksWithoutFilesRemoveTheFile) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  Marks marks = sample_marks();
  ASSERT_TRUE(viewer_marks_save(marks));
  marks.files.clear();
  EXPECT_TRUE(viewer_marks_save(marks));
  EXPECT_FALSE(fs::exists(viewer_marks_path(marks.folder)));
  EXPECT_EQ(viewer_marks_load("/Shots/Été \"22\"\\/"), (Marks{"/Shots/Été \"22\"\\/", {}}));
  EXPECT_TRUE(viewer_marks_save(marks));  // nothing there to remove: still fine
}

TEST(ViewerMarksSave, ReportsAFolderThatCannotBeMade) {
  TempFolder data;
  write_bytes(data / "plain-file", "x");
  ScopedEnv scoped("FOTARIUM_DATA_DIR", (data / "plain-file").string());
  EXPECT_FALSE(viewer_marks_save(sample_marks()));
}

TEST(ViewerMarksSize, AddsUpTheMarksFilesAndClearForgetsThem) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  EXPECT_EQ(viewer_marks_size(), 0u);  // no marks folder yet
  viewer_marks_clear();                 // nothing to clear is fine

  Marks one = sample_marks();
  Marks two{"/Other", {{"x.jpg", {Flag::Pick, std::nullopt, std::nullopt, std::nullopt}}}};
  ASSERT_TRUE(viewer_marks_save(one));
  ASSERT_TRUE(viewer_marks_save(two));
  fs::create_directory(data / "viewer-marks" / "sub");
  EXPECT_EQ(viewer_marks_size(),
            fs::file_size(viewer_marks_path(one.folder)) + fs::file_size(viewer_marks_path(two.folder)));

  viewer_marks_clear();
  EXPECT_FALSE(fs::exists(data / "viewer-marks"));
  EXPECT_EQ(viewer_marks_size(), 0u);
  EXPECT_EQ(viewer_marks_load(two.folder), (Marks{"/Other", {}}));
}

// --- Viewer projects ----------------------------------------------------------------

TEST(ViewerProject, IsNamedAndIdentifiedByTheFolderKey) {
  TempFolder data;
  ScopedEnv scoped("FOTARIUM_DATA_DIR", data.path().string());
  const std::string id = "viewer-" + sha256sum("/Shots/Trip").substr(0, 16);
  EXPECT_EQ(viewer_project_id("/Shots/Trip/"), id);
  EXPECT_EQ(viewer_project_id("/Shots/Trip"), id);
  EXPECT_NE(viewer_project_id("/shots/trip"), id);
  // The project and the marks of one folder share the digest.
  EXPECT_EQ(viewer_marks_path("/Shots/Trip").filename().string().substr(0, 16), id.substr(7));

  struct Case {
    const char* folder;
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"/Shots/Trip/", "/Shots/Trip", "Trip"},
      {"/Shots/Trip", "/Shots/Trip", "Trip"},
      {"/", "/", "/"},
      {"//", "/", "/"},
      {"Trip", "Trip", "Trip"},
      {"/Shots/a\\b", "/Shots/a\\b", "a\\b"},
  };
  for (const Case& c : cases) {
    MediaProject project = viewer_project_new(c.folder);
    EXPECT_EQ(project.id, viewer_project_id(c.folder)) << c.folder;
    EXPECT_EQ(project.path, c.path) << c.folder;
    EXPECT_EQ(project.name, c.name) << c.folder;
    EXPECT_TRUE(project.temporary) << c.folder;
    EXPECT_EQ(project.created_at, 0);
    EXPECT_EQ(project.last_scanned, 0);
    EXPECT_TRUE(project.files.empty() && project.disk_folders.empty() && project.excluded_paths.empty() &&
                project.warnings.empty() && project.folders.empty());
  }
}

// --- Folder listing -------------------------------------------------------------------

void set_modified_seconds(const fs::path& path, long seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> names_of(const std::vector<MediaFile>& files) {
  std::vector<std::string> names;
  for (const MediaFile& file : files) names.push_back(file.name);
  return names;
}

TEST(ViewerListFolder, ListsPicturesAndVideosInNaturalOrder) {
  TempFolder folder;
  for (const char* name : {"a.jpg", "B.PSD", "c.psd", "d.mp3", "e.xmp", ".hidden.jpg", "clip.mov", "IMG_10.jpg",
                           "IMG_9.jpg", "noext", "Thumbs.db", "~$lock.jpg", "icon.ICO", "sub/inner.jpg"}) {
    write_bytes(folder / name, "12345");
  }
  fs::create_directory(folder / "folder.jpg");
  fs::create_directory(folder / "drawing.svg");  // counted by its name, whatever it is
  fs::create_symlink(folder / "a.jpg", folder / "link.jpg");
  ASSERT_EQ(::mkfifo((folder / "pipe.jpg").c_str(), 0600), 0);
  write_bytes(folder / "old.jpg", "");
  set_modified_seconds(folder / "a.jpg", 1'700'000'000);
  set_modified_seconds(folder / "old.jpg", -86'400);

  MediaProject project = viewer_project_new(folder.path().string() + "/");
  auto listing = viewer_list_folder(project);
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ(names_of(listing->files),
            (std::vector<std::string>{"a.jpg", "clip.mov", "IMG_9.jpg", "IMG_10.jpg", "old.jpg"}));
  EXPECT_EQ(listing->left_out_formats, (std::map<std::string, std::uint64_t>{{"ico", 1}, {"psd", 2}, {"svg", 1}}));
  EXPECT_FALSE(listing->truncated);

  const MediaFile& a = listing->files[0];
  EXPECT_EQ(a.path, (folder / "a.jpg").string());
  EXPECT_EQ(a.relative_path, "a.jpg");
  EXPECT_EQ(a.extension, ".jpg");
  EXPECT_EQ(a.kind, MediaKind::Image);
  EXPECT_EQ(a.id, file_id_for(project.id, "a.jpg"));
  EXPECT_EQ(a.size, 5u);
  EXPECT_EQ(a.modified, 1'700'000'000'000.0);
  EXPECT_FALSE(a.flag || a.rating);
  EXPECT_EQ(listing->files[1].kind, MediaKind::Video);
  EXPECT_EQ(listing->files[4].modified, 0.0);  // before 1970
}

TEST(ViewerListFolder, NamesThatAreNotUtf8AreNotListed) {
  TempFolder folder;
  for (const char* name : {"IMG_\xff.jpg", "IMG_\xfe.jpg", "IMG_\uFFFD.jpg", "b\xc3.mov"}) {
    write_bytes(folder / name, "12345");
  }
  auto listing = viewer_list_folder(viewer_project_new(folder.path().string()));
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ(names_of(listing->files), std::vector<std::string>{"IMG_\uFFFD.jpg"});
  EXPECT_TRUE(fs::is_regular_file(listing->files.at(0).path));
}

TEST(ViewerListFolder, KeepsTheFirstNamesInNaturalOrderWhenThereAreTooMany) {
  TempFolder folder;
  for (std::size_t i = 0; i <= max_viewer_files; ++i) write_bytes(folder / ("f" + std::to_string(i) + ".jpg"), "");
  write_bytes(folder / "x.psd", "");
  MediaProject project = viewer_project_new(folder.path().string());

  auto listing = viewer_list_folder(project);
  ASSERT_TRUE(listing) << listing.error();
  ASSERT_EQ(listing->files.size(), max_viewer_files);
  EXPECT_TRUE(listing->truncated);
  EXPECT_EQ(listing->files.front().name, "f0.jpg");
  EXPECT_EQ(listing->files[9'999].name, "f9999.jpg");
  EXPECT_EQ(listing->files.back().name, "f19999.jpg");  // f20000.jpg is the one left out
  EXPECT_EQ(listing->left_out_formats, (std::map<std::string, std::uint64_t>{{"psd", 1}}));

  fs::remove(folder / "f123.jpg");
  listing = viewer_list_folder(project);
  ASSERT_TRUE(listing) << listing.error();
  EXPECT_EQ(listing->files.size(), max_viewer_files);
  EXPECT_FALSE(listing->truncated);
  EXPECT_EQ(listing->files.back().name, "f20000.jpg");
}

TEST(ViewerListFolder, FailsOnlyWhenTheFolderCannotBeListed) {
  TempFolder folder;
  EXPECT_FALSE(viewer_list_folder(viewer_project_new((folder / "missing").string())));
  write_bytes(folder / "file.jpg", "");
  EXPECT_FALSE(viewer_list_folder(viewer_project_new((folder / "file.jpg").string())));
  auto empty = viewer_list_folder(viewer_project_new(folder.path().string() + "/"));
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(names_of(empty->files), std::vector<std::string>{"file.jpg"});
}

// --- Paths handed to the viewer ---------------------------------------------------------

TEST(GroupViewerPaths, GroupsFilesByTheirFolderInTheOrderGiven) {
  TempFolder root;
  fs::create_directories(root / "A");
  fs::create_directories(root / "B");
  write_bytes(root / "A" / "1.jpg", "");
  const std::string a = (root / "A").string();
  const std::string b = (root / "B").string();
  const std::string lower_a = (root / "a").string();  // another folder: names are exact

  using Groups = std::vector<ViewerFolderGroup>;
  struct Case {
    std::vector<std::string> paths;
    Groups groups;
  };
  const Case cases[] = {
      {{a + "/1.jpg", a + "//2.jpg", b}, {{a, {"1.jpg", "2.jpg"}}, {b, {}}}},
      {{b + "/", a + "/1.jpg", b, b + "/3.jpg"}, {{b + "/", {"3.jpg"}}, {a, {"1.jpg"}}}},
      {{a + "/1.jpg", lower_a + "/1.jpg"}, {{a, {"1.jpg"}}, {lower_a, {"1.jpg"}}}},
      {{a + "/gone/"}, {{a, {"gone"}}}},
      {{"/x.jpg", "/"}, {{"/", {"x.jpg"}}}},
      {{"x.jpg", ""}, {{"", {"x.jpg"}}}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(group_viewer_paths(c.paths), c.groups) << ::testing::PrintToString(c.paths);
  }
}

TEST(LibraryProjectForFolder, FindsTheInnermostLibraryProject) {
  auto make = [](std::string id, std::string path, bool temporary = false) {
    MediaProject project;
    project.id = std::move(id);
    project.path = std::move(path);
    project.temporary = temporary;
    return project;
  };
  const std::vector<MediaProject> projects = {
      make("shots", "/Shots"),
      make("year", "/Shots/2024/"),
      make("viewer", "/Shots/2024/june", true),
      make("root", "/"),
      make("year-again", "/Shots/2024"),
  };
  struct Case {
    const char* folder;
    const char* project;  // nullptr: none
    const char* relative;
  };
  const Case cases[] = {
      {"/Shots/2024/june", "year", "june"},  // longest path text; the viewer's own is passed over
      {"/Shots/2024/june/Day 1/", "year", "june/Day 1"},
      {"/Shots/2024", "year", ""},
      {"/Shots/2024/", "year", ""},
      {"/Shots", "shots", ""},
      {"/Shots//2024//june", "shots", "2024/june"},
      {"/Shots2", "root", "Shots2"},
      {"/shots/2024", "root", "shots/2024"},  // names are exact
      {"/", "root", ""},
      {"relative/folder", nullptr, ""},
  };
  for (const Case& c : cases) {
    auto found = library_project_for_folder(c.folder, projects);
    if (c.project == nullptr) {
      EXPECT_FALSE(found) << c.folder;
      continue;
    }
    ASSERT_TRUE(found) << c.folder;
    EXPECT_EQ(found->project->id, c.project) << c.folder;
    EXPECT_EQ(found->relative_path, c.relative) << c.folder;
  }

  const std::vector<MediaProject> tied = {make("first", "/Shots/2024"), make("second", "/Shots/2024")};
  EXPECT_EQ(library_project_for_folder("/Shots/2024/june", tied)->project->id, "second");
  EXPECT_FALSE(library_project_for_folder("/Shots2", std::span(projects).first(3)));
}

TEST(FilesByLowerName, MapsExactNamesToIdsTheLaterFileWinning) {
  std::vector<MediaFile> files = {viewer_file("IMG_1.JPG", 1, 0, {}, {}), viewer_file("img_1.jpg", 1, 0, {}, {}),
                                  viewer_file("a.jpg", 1, 0, {}, {}), viewer_file("a.jpg", 1, 0, {}, {})};
  files[2].id = "first a";
  files[3].id = "second a";
  EXPECT_EQ(files_by_lower_name(files),
            (std::unordered_map<std::string, std::string>{
                {"IMG_1.JPG", "IMG_1.JPG"}, {"img_1.jpg", "img_1.jpg"}, {"a.jpg", "second a"}}));
}

}  // namespace
}  // namespace fotarium::core
