#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/catalogue/library_json.h"
#include "core/catalogue/model.h"
#include "core/tests/kept_inputs.h"
#include "core/tests/reader_checks.h"
#include "testing/file_fixtures.h"
#include "testing/memory_limit.h"
#include "testing/sanitizers.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

std::string record(std::string_view id, std::string_view size = "10") {
  return R"({"id":")" + std::string(id) + R"(","path":"/p/)" + std::string(id) + R"(","relativePath":")" +
         std::string(id) + R"(","name":")" + std::string(id) +
         R"(","extension":"","kind":"image","size":)" + std::string(size) + R"(,"modified":1.5})";
}

// A project object with the three required keys and `members` after them.
std::string project(std::string_view id, std::string_view members = "") {
  std::string text = R"({"id":")" + std::string(id) + R"(","name":"N","path":"/p")";
  if (!members.empty()) text += "," + std::string(members);
  return text + "}";
}

std::string library_text(const std::vector<std::string>& projects) {
  std::string text = R"({"version":1,"projects":[)";
  for (std::size_t i = 0; i < projects.size(); ++i) text += (i ? "," : "") + projects[i];
  return text + "]}";
}

std::vector<std::string> project_ids(const Library& library) {
  std::vector<std::string> ids;
  for (const auto& p : library.projects) ids.push_back(p.id);
  return ids;
}

std::vector<std::string> file_ids(const MediaProject& project) {
  std::vector<std::string> ids;
  for (const auto& f : project.files) ids.push_back(f.id);
  return ids;
}

TEST(LibraryFileRead, OnlyTextThatIsNotJsonFails) {
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {bom, "EOF while parsing a value at line 1 column 0"},
      {bom + bom + bom, "EOF while parsing a value at line 1 column 0"},
      {"{} x", "trailing characters at line 1 column 4"},
      {bom + "{}\n]", "trailing characters at line 2 column 1"},
      {"{\n\"version\":1,}", "trailing comma at line 2 column 13"},
      {R"({"projects":[)", "EOF while parsing a list at line 1 column 13"},
      {"\xEF\xBB{}", "expected value at line 1 column 1"},
  };
  for (const auto& c : cases) {
    auto library = library_from_json(c.text);
    ASSERT_FALSE(library.has_value()) << c.text;
    EXPECT_EQ(library.error(), c.error) << c.text;
  }
}

TEST(LibraryFileRead, TopValuesWithoutProjectsGiveAnEmptyLibrary) {
  const std::string bom = "\xEF\xBB\xBF";
  for (std::string text : {bom + bom + "{}", std::string("[]"), std::string(R"("library")"), std::string("5"),
                           std::string("null"), std::string(R"({"projects":{}})"), std::string(R"({"projects":null})"),
                           std::string(" {\"other\":[1]} ")}) {
    auto library = library_from_json(text);
    ASSERT_TRUE(library.has_value()) << text;
    EXPECT_EQ(library->version, 1u) << text;
    EXPECT_TRUE(library->projects.empty()) << text;
  }
}

TEST(LibraryFileRead, VersionIsTheLowBitsOfANonNegativeInteger) {
  const std::pair<std::string, std::uint32_t> cases[] = {
      {R"({"version":2})", 2},          {R"({"version":0})", 0},          {R"({"version":-1})", 1},
      {R"({"version":2.0})", 1},        {R"({"version":"2"})", 1},        {R"({"version":null})", 1},
      {R"({"version":4294967298})", 2}, {R"({"version":1e1})", 1},        {R"({"version":5,"version":7})", 7},
      {R"({"version":"x","version":9})", 9},
  };
  for (const auto& [text, version] : cases) {
    auto library = library_from_json(text);
    ASSERT_TRUE(library.has_value()) << text;
    EXPECT_EQ(library->version, version) << text;
  }
  auto kept = library_from_json(R"({"version":2,"projects":[]})");
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(library_to_json_text(*kept), R"({"version":2,"projects":[]})");
}

// Each case is one project between two good ones ("a" and "z"); the ids read tell
// whether it was kept.
TEST(LibraryFileRead, DropsProjectsThatCannotBeReadAndKeepsTheRest) {
  struct Case {
    std::string middle;
    bool kept;
  };
  const Case cases[] = {
      {R"({"name":"N","path":"/p"})", false},
      {project("m", R"("warnings":null)"), false},
      {project("m", R"("lastScanned":null)"), false},
      {project("m", R"("createdAt":"1")"), false},
      {project("m", R"("diskFolders":["a",1])"), false},
      {project("m", R"("excludedPaths":"a")"), false},
      {project("m", R"("name":7)"), false},
      {project("m", R"("createdAt":1700000000000,"lastScanned":2.5)"), true},
      {project("m", R"("files":null)"), true},
      {project("m", R"("files":{"a":1})"), true},
      {project("m", R"("files":[1,2,3])"), true},
      {project("m", R"("folders":"none")"), true},
      {project("m", R"("folders":[{"id":"f"}])"), true},
      {project("m", R"("temporary":true,"colour":"red")"), true},
      {project("m", R"("warnings":null,"warnings":["w"])"), true},
      {project("m", R"("warnings":["w"],"warnings":null)"), false},
      {R"(["m","N","/p"])", true},
      {R"(["m","N","/p",1,2,[)" + record("r") + R"(],["a"],[],[],[]])", true},
      {R"(["m","N","/p",1,2,[)" + record("r", "-1") + "]]", false},
      {R"(["m","N","/p",1,2,"files"])", false},
      {R"(["m","N","/p",null])", false},
      {R"(["m","N"])", false},
      {R"(["m","N","/p",0,0,[],[],[],[],[],[]])", false},
      {R"("m")", false},
      {"null", false},
      {"3", false},
  };
  for (const auto& c : cases) {
    auto library = library_from_json(library_text({project("a"), c.middle, project("z")}));
    ASSERT_TRUE(library.has_value()) << c.middle;
    auto expected = c.kept ? std::vector<std::string>{"a", "m", "z"} : std::vector<std::string>{"a", "z"};
    EXPECT_EQ(project_ids(*library), expected) << c.middle;
  }
}

TEST(LibraryFileRead, ProjectFieldsAndTheirDefaults) {
  auto library = library_from_json(library_text({
      project("plain"),
      project("full", R"("createdAt":1700000000000,"lastScanned":0.5,"diskFolders":["a","","b"],)"
                      R"("excludedPaths":["/p/x"],"warnings":["w1","w2"],"folders":[{"id":"f","name":"F"},7])"),
      project("disk", R"("diskFolders":["a"])"),
      R"(["positional","N","/p",3,4,[)" + record("dropped") + R"(],["x"]])",
  }));
  ASSERT_TRUE(library.has_value());
  ASSERT_EQ(library->projects.size(), 4u);
  const auto& plain = library->projects[0];
  EXPECT_EQ(plain.created_at, 0.0);
  EXPECT_EQ(plain.last_scanned, 0.0);
  EXPECT_EQ(plain.disk_folders, std::vector<std::string>{""});
  EXPECT_TRUE(plain.excluded_paths.empty() && plain.warnings.empty() && plain.folders.empty() && plain.files.empty());
  EXPECT_FALSE(plain.temporary);

  const auto& full = library->projects[1];
  EXPECT_EQ(full.created_at, 1700000000000.0);
  EXPECT_EQ(full.last_scanned, 0.5);
  EXPECT_EQ(full.disk_folders, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(full.excluded_paths, std::vector<std::string>{"/p/x"});
  EXPECT_EQ(full.warnings, (std::vector<std::string>{"w1", "w2"}));
  ASSERT_EQ(full.folders.size(), 1u);
  EXPECT_EQ(full.folders[0].id, "f");

  EXPECT_EQ(library->projects[2].disk_folders, (std::vector<std::string>{"", "a"}));
  // The positional form brings no files, whatever its files element held.
  const auto& positional = library->projects[3];
  EXPECT_EQ(positional.created_at, 3.0);
  EXPECT_EQ(positional.last_scanned, 4.0);
  EXPECT_TRUE(positional.files.empty());
  EXPECT_EQ(positional.disk_folders, (std::vector<std::string>{"", "x"}));

  EXPECT_TRUE(library_to_json_text(*library).starts_with(
      R"({"version":1,"projects":[{"id":"plain","name":"N","path":"/p","createdAt":0.0,"lastScanned":0.0,)"
      R"("files":[],"diskFolders":[""],"excludedPaths":[],"warnings":[]},{"id":"full","name":"N","path":"/p",)"
      R"("createdAt":1700000000000.0,"lastScanned":0.5,"files":[],"diskFolders":["a","","b"],)"
      R"("excludedPaths":["/p/x"],"warnings":["w1","w2"],"folders":[{"id":"f","name":"F","parentId":null,)"
      R"("type":"manual","rules":{}}]},{"id":"disk","name":"N","path":"/p","createdAt":0.0,"lastScanned":0.0,)"
      R"("files":[],"diskFolders":["","a"],)"));
}

TEST(LibraryFileRead, DropsFileRecordsThatCannotBeReadAndKeepsTheOrder) {
  auto library = library_from_json(library_text({
      project("p", R"("files":[)" + record("1") + "," + record("2", "-5") + "," + record("3") + "," +
                       R"("x",null,[],)" + record("4", "1.0") + "," + record("5") + "]"),
      project("q", R"("files":[)" + record("old") + R"(],"files":[)" + record("new") + "]"),
      project("r", R"("files":[)" + record("old") + R"(],"files":null)"),
  }));
  ASSERT_TRUE(library.has_value());
  ASSERT_EQ(library->projects.size(), 3u);
  EXPECT_EQ(file_ids(library->projects[0]), (std::vector<std::string>{"1", "3", "5"}));
  EXPECT_EQ(file_ids(library->projects[1]), std::vector<std::string>{"new"});
  EXPECT_TRUE(library->projects[2].files.empty());
}

MediaFile file_at(std::string id, std::string relative_path, double modified) {
  MediaFile file;
  file.id = std::move(id);
  file.path = "/p/" + relative_path;
  file.name = relative_path;
  file.relative_path = std::move(relative_path);
  file.modified = modified;
  return file;
}

MediaProject small_project(std::string id) {
  MediaProject project;
  project.id = std::move(id);
  project.name = "P";
  project.path = "/p";
  return project;
}

TEST(LibraryFileWrite, WritesTheCompactFormInItsOrder) {
  Library library;
  library.projects.push_back(small_project("p"));
  EXPECT_EQ(library_to_json_text(library),
            R"({"version":1,"projects":[{"id":"p","name":"P","path":"/p","createdAt":0.0,"lastScanned":0.0,)"
            R"("files":[],"diskFolders":[""],"excludedPaths":[],"warnings":[]}]})");

  library.version = 7;
  library.projects[0].disk_folders.clear();
  library.projects[0].name = "Tab\there \"quoted\" back\\slash é/ü\x01\x7f";
  library.projects[0].created_at = 1e16;
  library.projects[0].last_scanned = 0.000001;
  MediaProject hidden = small_project("viewer");
  hidden.temporary = true;
  library.projects.push_back(hidden);
  MediaProject last = small_project("last");
  last.folders.push_back(VirtualFolder{"f", "F", std::nullopt, FolderType::Manual, {}, false});
  MediaFile file = file_at("1", "a", 1700000000000.0);
  file.kind = MediaKind::Audio;
  file.size = 3;
  file.duration = 0.5;
  last.files.push_back(file);
  library.projects.push_back(last);
  EXPECT_EQ(library_to_json_text(library),
            "{\"version\":7,\"projects\":[{\"id\":\"p\",\"name\":\"Tab\\there \\\"quoted\\\" back\\\\slash é/ü\\u0001\x7f\","
            "\"path\":\"/p\",\"createdAt\":1e+16,\"lastScanned\":1e-6,\"files\":[],\"diskFolders\":[],"
            "\"excludedPaths\":[],\"warnings\":[]},{\"id\":\"last\",\"name\":\"P\",\"path\":\"/p\",\"createdAt\":0.0,"
            "\"lastScanned\":0.0,\"files\":[{\"id\":\"1\",\"path\":\"/p/a\",\"relativePath\":\"a\",\"name\":\"a\","
            "\"extension\":\"\",\"kind\":\"audio\",\"size\":3,\"modified\":1700000000000.0,\"favorite\":false,"
            "\"duration\":0.5}],\"diskFolders\":[\"\"],\"excludedPaths\":[],\"warnings\":[],\"folders\":[{\"id\":\"f\","
            "\"name\":\"F\",\"parentId\":null,\"type\":\"manual\",\"rules\":{}}]}]}");
}

TEST(LibraryFileRoundTrip, TheFixtureReadsAndWritesBackByteForByte) {
  std::string text = read_bytes(fs::path(FOTARIUM_CORE_FIXTURES) / "library.json");
  ASSERT_FALSE(text.empty());
  auto library = library_from_json(text);
  ASSERT_TRUE(library.has_value()) << library.error();
  ASSERT_EQ(library->projects.size(), 2u);
  EXPECT_EQ(library->version, 3u);
  EXPECT_EQ(library->projects[0].files.size(), 5u);
  EXPECT_EQ(library->projects[0].folders.size(), 3u);
  EXPECT_EQ(library_to_json_text(*library), text);

  TempFolder folder;
  auto path = folder.path() / "data" / "library.json";
  ASSERT_TRUE(library_write_json(path, *library).has_value());
  EXPECT_EQ(read_bytes(path), text);
  // Only library.json is left in its folder.
  EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"library.json"});
}

// Times that are not finite are saved as 0, so the next load keeps the project and the
// record instead of refusing them.
TEST(LibraryFileRoundTrip, TimesThatAreNotFiniteSurviveASaveAndALoad) {
  Library library;
  MediaProject project = small_project("p");
  project.created_at = std::nan("");
  project.last_scanned = std::numeric_limits<double>::infinity();
  project.files.push_back(file_at("nan", "a", std::nan("")));
  project.files.push_back(file_at("fine", "b", 2));
  library.projects.push_back(project);

  TempFolder folder;
  auto path = folder.path() / "library.json";
  ASSERT_TRUE(library_write_json(path, library).has_value());
  auto back = library_from_json(read_bytes(path));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->projects.size(), 1u);
  EXPECT_EQ(back->projects[0].created_at, 0.0);
  EXPECT_EQ(back->projects[0].last_scanned, 0.0);
  EXPECT_EQ(file_ids(back->projects[0]), (std::vector<std::string>{"nan", "fine"}));
  EXPECT_EQ(back->projects[0].files[0].modified, 0.0);
}

// A library large enough to be read and written on several threads, with projects of
// very different sizes (one empty) and unreadable records scattered through them.
std::pair<Library, std::string> generated_library(std::size_t seed, const std::vector<std::size_t>& sizes) {
  std::mt19937_64 random(seed);
  Library library;
  library.version = 1;
  for (std::size_t p = 0; p < sizes.size(); ++p) {
    MediaProject project = small_project("project" + std::to_string(p));
    project.path = "/home/user/Pictures/" + std::to_string(p);
    for (std::size_t i = 0; i < sizes[p]; ++i) {
      MediaFile file;
      file.id = std::to_string(random());
      file.relative_path = "folder " + std::to_string(i / 100) + "/IMG_" + std::to_string(i) + ".JPG";
      file.path = project.path + "/" + file.relative_path;
      file.name = "IMG_" + std::to_string(i) + ".JPG";
      file.extension = ".jpg";
      file.kind = static_cast<MediaKind>(random() % 5);
      file.size = random();
      file.modified = static_cast<double>(random() % 2'000'000'000'000'000) / 1000.0;
      if (random() % 3 == 0) file.rating = static_cast<std::uint8_t>(1 + random() % 5);
      if (random() % 7 == 0) file.flag = static_cast<Flag>(random() % 2);
      if (random() % 5 == 0) file.gps = GpsPosition{static_cast<double>(random() % 180) - 89.5, 1.25};
      if (random() % 50 == 0) file.image_edit = Json(JsonObject{{"exposure", Json(0.25)}});
      if (random() % 9 == 0) file.folder_ids = {"f1"};
      project.files.push_back(std::move(file));
    }
    library.projects.push_back(std::move(project));
  }
  return {library, library_to_json_text(library)};
}

TEST(LibraryFileRoundTrip, LargeLibrariesReadOnSeveralThreadsKeepEveryRecordInOrder) {
  auto [library, text] = generated_library(1, {9000, 0, 3, 12000, 1});
  auto back = library_from_json(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->projects, library.projects);
  EXPECT_EQ(library_to_json_text(*back), text);

  // Every 97th record made unreadable: exactly those are dropped, the rest stay in order.
  std::string broken = text;
  std::vector<std::vector<std::string>> expected;
  std::size_t seen = 0;
  for (auto& project : library.projects) {
    expected.emplace_back();
    for (auto& file : project.files) {
      std::string needle = "\"id\":\"" + file.id + "\"";
      if (seen++ % 97 == 0) {
        auto at = broken.find(needle);
        ASSERT_NE(at, std::string::npos);
        broken.replace(at, needle.size(), "\"id\":null");
      } else {
        expected.back().push_back(file.id);
      }
    }
  }
  auto dropped = library_from_json(broken);
  ASSERT_TRUE(dropped.has_value());
  ASSERT_EQ(dropped->projects.size(), expected.size());
  for (std::size_t p = 0; p < expected.size(); ++p) EXPECT_EQ(file_ids(dropped->projects[p]), expected[p]) << p;
}

// Short of memory, the threads that read and write the file records fail the call as a
// whole: reading gives the fault or the caller's own std::bad_alloc, writing gives
// not_enough_memory and leaves the previous file; never a library with records missing,
// a part of a file, or the end of the program. Run in a fresh process whose address
// space is limited ever more tightly.
TEST(LibraryFileShortOfMemory, FailsTheWholeCallAndEndsNothing) {
  if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address space limit";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = []() -> int {
    TempFolder folder;
    const fs::path path = folder.path() / "library.json";
    // Long names: the records hold their own copies of them, the parsed text only points
    // into it, so that memory may run short while the records are read.
    Library library = generated_library(2, {12000, 8000}).first;
    const std::string long_folder = std::string(500, 'n').append("/");
    const std::string long_name(200, 'n');
    for (MediaProject& project : library.projects) {
      for (MediaFile& file : project.files) {
        file.relative_path.insert(0, long_folder);
        file.path = project.path;
        file.path.append("/").append(file.relative_path);
        file.name.insert(0, long_name);
      }
    }
    const std::string text = library_to_json_text(library);
    // The pool's threads are started before memory runs short.
    if (!library_write_json(path, library) || read_bytes(path) != text) return 2;
    int failed_reads = 0;
    int failed_writes = 0;
    for (std::size_t margin = std::size_t{96} << 20; margin >= (std::size_t{4} << 20); margin -= std::size_t{4} << 20) {
      write_bytes(path, "previous");
      std::string copy = text;
      if (!limit_address_space(margin)) return 3;
      std::expected<void, std::error_code> written = library_write_json(path, library);
      std::optional<std::string> fault;
      bool same = false;
      try {
        std::expected<Library, std::string> read = library_from_json(std::move(copy));
        if (read) same = read->projects == library.projects;
        else fault = read.error();
      } catch (const std::bad_alloc&) {
        fault = "";  // the caller's own thread, before or after the records
      }
      if (!limit_address_space(std::size_t{1} << 40)) return 3;
      if (written ? read_bytes(path) != text
                  : written.error() != std::errc::not_enough_memory || read_bytes(path) != "previous") {
        return 4;
      }
      if (fault ? !fault->empty() && *fault != "not enough memory for its file records" : !same) return 5;
      std::fprintf(stderr, "%zu MiB: write %s, read %s\n", margin >> 20, written ? "ok" : "failed",
                   fault ? (fault->empty() ? "threw" : "failed") : "ok");
      failed_writes += !written;
      failed_reads += fault && !fault->empty();
    }
    return failed_writes > 0 && failed_reads > 0 ? 0 : 6;
  };
  EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
}

// python3's json module parses what we write to the values we meant: its own compact
// dump of the text reads back to the same library.
TEST(LibraryFileRoundTrip, PythonReadsTheSameValues) {
  if (std::system("python3 -c 'import json' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not available";
  auto fixture = library_from_json(read_bytes(fs::path(FOTARIUM_CORE_FIXTURES) / "library.json"));
  ASSERT_TRUE(fixture.has_value());
  auto [generated, generated_text] = generated_library(2, {300});
  for (const Library* library : {&*fixture, &generated}) {
    TempFolder folder;
    auto ours = folder.path() / "ours.json";
    auto theirs = folder.path() / "theirs.json";
    ASSERT_TRUE(library_write_json(ours, *library).has_value());
    std::string command = "python3 -c 'import json,sys; data=json.load(open(sys.argv[1],encoding=\"utf-8\")); "
                          "open(sys.argv[2],\"w\",encoding=\"utf-8\").write(json.dumps(data,ensure_ascii=False,"
                          "separators=(\",\",\":\")))' '" +
                          ours.string() + "' '" + theirs.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    auto back = library_from_json(read_bytes(theirs));
    ASSERT_TRUE(back.has_value()) << back.error();
    EXPECT_EQ(back->version, library->version);
    EXPECT_EQ(back->projects, library->projects);
  }
}

TEST(LibraryFileHostile, TruncatedFlippedAndDeeplyNestedTextsNeverCrash) {
  std::string text = read_bytes(fs::path(FOTARIUM_CORE_FIXTURES) / "library.json");
  ASSERT_FALSE(text.empty());
  // A truncated object is never JSON.
  for (std::size_t length = 0; length < text.size(); ++length) {
    EXPECT_FALSE(library_from_json(text.substr(0, length)).has_value()) << length;
  }
  // Whatever is read from a damaged text writes a text that reads back to itself.
  std::mt19937 random(7);
  int read_ok = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string damaged = text;
    int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
    auto library = library_from_json(damaged);
    if (!library) continue;
    ++read_ok;
    std::string written = library_to_json_text(*library);
    auto again = library_from_json(written);
    ASSERT_TRUE(again.has_value()) << damaged;
    EXPECT_EQ(library_to_json_text(*again), written);
  }
  EXPECT_GT(read_ok, 100);

  // 127 levels are read (five of them the library's own), a 128th is refused.
  auto nested = [](int levels) {
    return R"({"projects":[{"id":"p","name":"N","path":"/p","files":[{"id":"1","path":"/p/a","relativePath":"a",)"
           R"("name":"a","extension":"","kind":"image","size":1,"modified":1.5,"imageEdit":)" +
           std::string(static_cast<std::size_t>(levels), '[') + std::string(static_cast<std::size_t>(levels), ']') +
           "}]}]}";
  };
  auto deepest = library_from_json(nested(122));
  ASSERT_TRUE(deepest.has_value());
  ASSERT_EQ(deepest->projects.at(0).files.size(), 1u);
  std::string written = library_to_json_text(*deepest);
  EXPECT_NE(written.find(std::string(122, '[') + std::string(122, ']')), std::string::npos);
  auto too_deep = library_from_json(nested(123));
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_TRUE(too_deep.error().starts_with("recursion limit exceeded at line 1 column ")) << too_deep.error();
  EXPECT_FALSE(library_from_json(std::string(1'000'000, '[')).has_value());
  EXPECT_FALSE(library_from_json(R"({"projects":[)" + std::string(500'000, '{')).has_value());
}

TEST(LibraryFileWrite, AFailedWriteKeepsThePreviousFile) {
  TempFolder folder;
  Library library;
  library.projects.push_back(small_project("p"));
  // A regular file where the data folder should be.
  write_bytes(folder.path() / "data", "not a folder");
  auto failed = library_write_json(folder.path() / "data" / "library.json", library);
  EXPECT_FALSE(failed.has_value());

  // A folder where library.json should be.
  fs::create_directories(folder.path() / "library.json");
  EXPECT_FALSE(library_write_json(folder.path() / "library.json", library).has_value());
  EXPECT_TRUE(fs::is_directory(folder.path() / "library.json"));
}

// A save killed at any moment leaves library.json whole: the complete old text or the
// complete new one, never a part of either.
TEST(LibraryFileWrite, KillingASaveAtAnyMomentLeavesACompleteFile) {
  auto [first, first_text] = generated_library(3, {6000, 4000});
  auto [second, second_text] = generated_library(4, {3000, 7000});
  ASSERT_NE(first_text, second_text);
  ASSERT_GT(first_text.size(), 2'000'000u);

  TempFolder folder;
  auto path = folder.path() / "library.json";
  ASSERT_TRUE(library_write_json(path, first).has_value());

  // How long a freshly forked child takes for its first save (longer than later ones:
  // its memory is new), so that the kills fall before, during and after one.
  auto save_in_child = [&](auto&& after_save) {
    pid_t child = fork();
    if (child == 0) {
      for (std::uint64_t round = 0;; ++round) {
        if (!library_write_json(path, round % 2 == 0 ? second : first)) _exit(3);
        after_save();
      }
    }
    return child;
  };
  std::vector<std::chrono::microseconds> first_saves;
  for (int run = 0; run < 3; ++run) {
    auto start = std::chrono::steady_clock::now();
    pid_t child = save_in_child([] { _exit(0); });
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    auto elapsed = std::chrono::steady_clock::now() - start;
    first_saves.push_back(std::chrono::duration_cast<std::chrono::microseconds>(elapsed));
  }
  std::sort(first_saves.begin(), first_saves.end());
  auto first_save = first_saves[1];
  ASSERT_TRUE(library_write_json(path, first).has_value());

  std::mt19937 random(11);
  int saw_first = 0;
  int saw_second = 0;
  // At least 200 kills (40 under a sanitizer, where a forked save is many times slower);
  // on a busy machine a save can take longer than it did while measuring, so the waits
  // grow until kills have also landed after completed saves.
  const int kills = kUnderSanitizer ? 40 : 200;
  std::int64_t longest_wait = first_save.count() * 3 / 2 + 1;
  for (int kill_count = 0; kill_count < kills || (saw_first == 0 || saw_second == 0); ++kill_count) {
    ASSERT_LT(kill_count, 1000) << "no kill landed after a completed save";
    if (kill_count > 0 && kill_count % (kills / 4) == 0 && (saw_first == 0 || saw_second == 0)) longest_wait *= 2;
    pid_t child = save_in_child([] {});
    ASSERT_GE(child, 0);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % longest_wait));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself with status " << status;

    std::string on_disk = read_bytes(path);
    bool whole = on_disk == first_text || on_disk == second_text;
    ASSERT_TRUE(whole) << "after kill " << kill_count << " library.json holds " << on_disk.size() << " bytes";
    (on_disk == first_text ? saw_first : saw_second)++;
    // A killed save leaves its temporary file behind; clearing them keeps the folder small.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      if (entry.path().filename().string().starts_with(".fotarium-")) fs::remove(entry.path());
    }
  }
  // The kills fell on both sides of completed saves.
  EXPECT_GT(saw_first, 0);
  EXPECT_GT(saw_second, 0);
}

// The fuzz target's seeds and every input that once made it fail.
TEST(LibraryFileHostile, EveryKeptFuzzInputHolds) {
  expect_kept_inputs_hold("library_json_fuzzer", library_text_fault);
}

}  // namespace
}  // namespace fotarium::core
