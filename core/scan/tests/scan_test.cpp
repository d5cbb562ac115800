#include "core/scan/scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/catalogue/model.h"
#include "core/catalogue/tests/library_fixtures.h"
#include "core/persist/json.h"
#include "core/scan/xmp.h"
#include "core/text/natural_order.h"
#include "testing/file_fixtures.h"
#include "testing/memory_limit.h"
#include "testing/sanitizers.h"
#include "testing/temp_folder.h"

namespace fotarium::core {
namespace {

namespace fs = std::filesystem;

// Runs `body` on a thread that cannot bypass file permissions, so that a folder with
// mode 000 is unreadable even when the tests run as root (capabilities belong to a
// thread). False when the capabilities could not be dropped.
bool run_without_permission_override(const std::function<void()>& body) {
  if (::geteuid() != 0) {
    body();
    return true;
  }
  bool dropped = false;
  std::thread worker([&] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) return;
    data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    if (::syscall(SYS_capset, &header, data) != 0) return;
    dropped = true;
    body();
  });
  worker.join();
  return dropped;
}

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = temp_ / "Photos";
    fs::create_directories(root_);
    project_.id = "p1";
    project_.name = "Photos";
    project_.path = root_.string();
  }

  fs::path write(const std::string& relative, std::string_view content = "x") {
    fs::path path = root_ / relative;
    write_bytes(path, content);
    return path;
  }

  fs::path folder(const std::string& relative) {
    fs::create_directories(root_ / relative);
    return root_ / relative;
  }

  void link(const std::string& relative, const fs::path& target) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    fs::create_symlink(target, path);
  }

  std::expected<MediaProject, ScanError> scan(const MediaProject& project, bool read_xmp = false,
                                              const ScanLimits& limits = {},
                                              const std::vector<std::string>& storage = {}) {
    std::atomic<bool> stop{false};
    return scan_project_folder(project, storage, read_xmp, stop, limits);
  }

  MediaProject scan_ok(const MediaProject& project, bool read_xmp = false) {
    auto scanned = scan(project, read_xmp);
    EXPECT_TRUE(scanned.has_value()) << (scanned ? "" : scanned.error().message);
    return scanned ? *scanned : MediaProject{};
  }

  TempFolder temp_;
  fs::path root_;
  MediaProject project_;
};

// --- Walking the folder ---------------------------------------------------------

TEST_F(ScanTest, NestedFoldersGiveRecordsAndFoldersInNaturalOrder) {
  write("img10.jpg", "0123456789");
  write("img2.jpg");
  write("Trips/2024/beach.MP4");
  write("Trips/notes.txt");
  write("trips2/a.heic");
  folder("Trips/empty");
  fs::path timed = write("Trips/2024/IMG_1.JPG", "abc");
  timespec times[2] = {{1'700'000'000, 123'456'789}, {1'700'000'000, 123'456'789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, timed.c_str(), times, 0), 0);

  MediaProject before = project_;
  before.warnings = {"old warning"};
  before.folders = {VirtualFolder{"f1", "Best", std::nullopt, FolderType::Manual, {}, false}};
  MediaProject scanned = scan_ok(before);

  EXPECT_EQ(relative_paths(scanned),
            (std::vector<std::string>{"img2.jpg", "img10.jpg", "Trips/2024/beach.MP4", "Trips/2024/IMG_1.JPG",
                                      "Trips/notes.txt", "trips2/a.heic"}));
  EXPECT_EQ(scanned.disk_folders, (std::vector<std::string>{"", "Trips", "Trips/2024", "Trips/empty", "trips2"}));
  EXPECT_TRUE(scanned.warnings.empty());
  EXPECT_GT(scanned.last_scanned, 1.6e12);
  // Everything but the scan's own fields comes from the snapshot.
  EXPECT_EQ(scanned.id, before.id);
  EXPECT_EQ(scanned.folders, before.folders);

  const MediaFile* picture = file_at(scanned, "Trips/2024/IMG_1.JPG");
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->id, file_id_for("p1", "Trips/2024/IMG_1.JPG"));
  EXPECT_EQ(picture->path, (root_ / "Trips/2024/IMG_1.JPG").string());
  EXPECT_EQ(picture->name, "IMG_1.JPG");
  EXPECT_EQ(picture->extension, ".jpg");
  EXPECT_EQ(picture->kind, MediaKind::Image);
  EXPECT_EQ(picture->size, 3u);
  EXPECT_EQ(picture->modified, 1'700'000'000'123.0);
  EXPECT_FALSE(picture->rating || picture->flag || picture->captured || picture->image_edit);
  EXPECT_EQ(file_at(scanned, "Trips/2024/beach.MP4")->kind, MediaKind::Video);
  EXPECT_EQ(file_at(scanned, "img10.jpg")->size, 10u);
}

TEST_F(ScanTest, EmptyFolderAndTrailingSeparators) {
  MediaProject scanned = scan_ok(project_);
  EXPECT_TRUE(scanned.files.empty());
  EXPECT_EQ(scanned.disk_folders, std::vector<std::string>{""});
  EXPECT_TRUE(scanned.warnings.empty());

  write("a.jpg");
  MediaProject slashed = project_;
  slashed.path = project_.path + "//";
  scanned = scan_ok(slashed);
  ASSERT_EQ(scanned.files.size(), 1u);
  EXPECT_EQ(scanned.files[0].path, project_.path + "/a.jpg");
  EXPECT_EQ(scanned.path, slashed.path);
}

TEST_F(ScanTest, MissingRootOrFileRootFailsWithTheStoredPath) {
  MediaProject missing = project_;
  missing.path = (temp_ / "gone").string() + "/";
  auto scanned = scan(missing);
  ASSERT_FALSE(scanned);
  EXPECT_EQ(scanned.error(), ScanError::with_message("Cannot access project folder " + missing.path +
                                                     ". Reconnect the folder and scan again."));

  MediaProject file_root = project_;
  file_root.path = write("not-a-folder.jpg").string();
  scanned = scan(file_root);
  ASSERT_FALSE(scanned);
  EXPECT_EQ(scanned.error().message,
            "Cannot access project folder " + file_root.path + ". Reconnect the folder and scan again.");

  MediaProject empty_path = project_;
  empty_path.path = "";
  EXPECT_FALSE(scan(empty_path));
}

TEST(SkippedEntryNames, TheSkipList) {
  struct Case {
    std::string name;
    bool skipped;
  };
  const Case cases[] = {
      {"Thumbs.db", true},        {"DESKTOP.INI", true},
      {"DES\u212ATOP.INI", true},  // the Kelvin sign lower-cases to "k"
      {"ehthumbs.db", true},      {"ehthumbs_vista.db", true},
      {"$RECYCLE.BIN", true},     {"System Volume Information", true},
      {"~$report.docx", true},    {"~$", true},
      {".hidden.jpg", true},      {".fotarium-library.json-1.tmp", true},
      {".ztvault", true},         {"photos.ztvault", true},
      {"Photos.ZTVAULT", true},   {"Ä.ztvault", true},
      {"a.ztvault", true},        {"ztvault", false},
      {"~report.docx", false},    {"$report", false},
      {"thumbs.db.jpg", false},   {"IMG_0001.JPG", false},
      {"Äpfel.jpg", false},       {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_skipped_entry_name(c.name), c.skipped) << c.name;
}

TEST_F(ScanTest, SkippedAndHiddenEntriesLeaveNoTrace) {
  write("Thumbs.db");
  write("DESKTOP.INI");
  write("~$report.docx");
  write(".hidden.jpg");
  write("photos.ztvault/sealed.jpg");
  write(".git/objects/a.jpg");
  write("$RECYCLE.BIN/old.jpg");
  write("kept.jpg");
  link(".hidden-link", root_ / "kept.jpg");
  ASSERT_EQ(::mkfifo((root_ / "pipe.jpg").c_str(), 0644), 0);

  MediaProject scanned = scan_ok(project_);
  EXPECT_EQ(relative_paths(scanned), std::vector<std::string>{"kept.jpg"});
  EXPECT_EQ(scanned.disk_folders, std::vector<std::string>{""});
  EXPECT_TRUE(scanned.warnings.empty());
}

TEST_F(ScanTest, SymbolicLinksWarnOnceAndAreNotFollowed) {
  fs::path outside = temp_ / "Elsewhere";
  fs::create_directories(outside);
  std::ofstream(outside / "far.jpg") << "x";
  write("a/real.jpg");
  link("a/folder-link", outside);
  link("file-link.jpg", outside / "far.jpg");
  link("dangling.jpg", temp_ / "nothing");

  MediaProject scanned = scan_ok(project_);
  EXPECT_EQ(relative_paths(scanned), std::vector<std::string>{"a/real.jpg"});
  EXPECT_EQ(scanned.disk_folders, (std::vector<std::string>{"", "a"}));
  EXPECT_EQ(scanned.warnings,
            (std::vector<std::string>{"Skipped symbolic link: a/folder-link", "Skipped symbolic link: dangling.jpg",
                                      "Skipped symbolic link: file-link.jpg"}));
}

TEST_F(ScanTest, WarningsStopAtTwoHundredAndANotice) {
  for (int i = 0; i < 250; ++i) link("link" + std::to_string(1000 + i), root_ / "nowhere");
  MediaProject scanned = scan_ok(project_);
  ASSERT_EQ(scanned.warnings.size(), 201u);
  EXPECT_EQ(scanned.warnings[0], "Skipped symbolic link: link1000");
  EXPECT_EQ(scanned.warnings[199], "Skipped symbolic link: link1199");
  EXPECT_EQ(scanned.warnings[200], "Additional scan warnings were omitted.");
}

TEST_F(ScanTest, SixtyFourLevelsAreScannedASixtyFifthFails) {
  std::string deep;
  for (int level = 1; level <= 64; ++level) deep += (level == 1 ? "d" : "/d");
  write(deep + "/bottom.jpg");
  MediaProject scanned = scan_ok(project_);
  EXPECT_EQ(relative_paths(scanned), std::vector<std::string>{deep + "/bottom.jpg"});
  EXPECT_EQ(scanned.disk_folders.size(), 65u);

  // One more level fails the whole scan, although that folder is empty.
  folder(deep + "/d");
  auto failed = scan(project_);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "The folder is nested more than 64 levels deep. Choose a smaller source folder.");
}

TEST_F(ScanTest, EntryFileAndTimeLimits) {
  for (int i = 1; i <= 5; ++i) write("f" + std::to_string(i) + ".jpg");
  ScanLimits small;
  small.max_files = 5;
  small.max_entries = 7;
  const std::string message =
      "The scan limit was reached (5 files, 7 entries, or 2 minutes). Choose a smaller source folder. The previous "
      "scan was kept.";

  // Exactly the file limit, with nothing after the last file, succeeds.
  ASSERT_TRUE(scan(project_, false, small));
  // Any entry after the last file counts, even one that would be skipped.
  write("~$lock");
  auto over_files = scan(project_, false, small);
  ASSERT_FALSE(over_files);
  EXPECT_EQ(over_files.error().message, message);

  // Entries are counted in all folders; skipped ones too.
  small.max_files = 100;
  write(".a/x.jpg");  // skipped, but examined
  write("sub/y.jpg");
  // The root holds 8 entries (.a, five files, sub, ~$lock) and sub one more.
  EXPECT_FALSE(scan(project_, false, small));
  small.max_entries = 9;
  EXPECT_TRUE(scan(project_, false, small));

  // The application's limits, met through the time limit.
  ScanLimits no_time;
  no_time.max_time = std::chrono::steady_clock::duration::zero();
  auto timed_out = scan(project_, false, no_time);
  ASSERT_FALSE(timed_out);
  EXPECT_EQ(timed_out.error().message,
            "The scan limit was reached (100,000 files, 400,000 entries, or 2 minutes). Choose a smaller source "
            "folder. The previous scan was kept.");

  ScanLimits defaults;
  EXPECT_EQ(defaults.max_depth, 64u);
  EXPECT_EQ(defaults.max_entries, 400'000u);
  EXPECT_EQ(defaults.max_files, 100'000u);
  EXPECT_EQ(defaults.max_time, std::chrono::seconds(120));
}

TEST_F(ScanTest, StorageFoldersAreNeitherScannedNorListed) {
  write("AppData/library.json");
  write("Cache/thumbnails/a.jpg");
  write("Cache2/b.jpg");
  write("c.jpg");
  std::vector<std::string> storage = {(root_ / "AppData").string(), (root_ / "Cache").string() + "/"};
  auto scanned = scan(project_, false, {}, storage);
  ASSERT_TRUE(scanned);
  EXPECT_EQ(relative_paths(*scanned), (std::vector<std::string>{"c.jpg", "Cache2/b.jpg"}));
  EXPECT_EQ(scanned->disk_folders, (std::vector<std::string>{"", "Cache2"}));

  std::vector<std::string> own = app_storage_folders();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_FALSE(own[0].empty());
  EXPECT_FALSE(own[1].empty());
}

TEST_F(ScanTest, ExcludedFoldersStayListedButEmpty) {
  write("keep/a.jpg");
  write("skip/b.jpg");
  write("skip/inner/c.jpg");
  write("skipped.jpg");  // a sibling whose name merely begins like the folder
  MediaProject excluding = project_;
  excluding.excluded_paths = {project_.path + "/skip/", "/somewhere/else", project_.path};
  MediaProject scanned = scan_ok(excluding);
  EXPECT_EQ(relative_paths(scanned), (std::vector<std::string>{"keep/a.jpg", "skipped.jpg"}));
  EXPECT_EQ(scanned.disk_folders, (std::vector<std::string>{"", "keep", "skip"}));
}

TEST_F(ScanTest, StopFlagEndsTheScan) {
  write("a.jpg");
  std::atomic<bool> stop{true};
  auto scanned = scan_project_folder(project_, {}, false, stop);
  ASSERT_FALSE(scanned);
  EXPECT_TRUE(scanned.error().is_stopped());
  EXPECT_EQ(scanned.error(), ScanError::stopped());
}

TEST_F(ScanTest, UnreadableRootFailsUnreadableSubfolderKeepsItsRecords) {
  write("open/a.jpg");
  write("locked/b.jpg", "bb");
  write("locked/deeper/c.jpg");
  MediaProject first = scan_ok(project_);
  ASSERT_EQ(first.files.size(), 3u);
  ASSERT_EQ(first.files[0].relative_path, "locked/b.jpg");
  first.files[0].rating = 4;
  write("locked/b.jpg", "changed size");

  fs::permissions(root_ / "locked", fs::perms::none);
  std::expected<MediaProject, ScanError> scanned;
  ASSERT_TRUE(run_without_permission_override([&] { scanned = scan(first); }))
      << "could not drop the permission override";
  ASSERT_TRUE(scanned) << scanned.error().message;
  EXPECT_EQ(relative_paths(*scanned), (std::vector<std::string>{"locked/b.jpg", "locked/deeper/c.jpg", "open/a.jpg"}));
  // The earlier records come back exactly as they were, marks included.
  EXPECT_EQ(*file_at(*scanned, "locked/b.jpg"), first.files[0]);
  EXPECT_EQ(scanned->disk_folders, (std::vector<std::string>{"", "locked", "locked/deeper", "open"}));
  EXPECT_EQ(scanned->warnings,
            std::vector<std::string>{"Could not read locked; any previously indexed files were kept."});

  fs::permissions(root_ / "locked", fs::perms::owner_all);
  fs::permissions(root_, fs::perms::none);
  ASSERT_TRUE(run_without_permission_override([&] { scanned = scan(first); }));
  ASSERT_FALSE(scanned);
  EXPECT_EQ(scanned.error().message, "Could not scan " + project_.path + ": Permission denied");
}

// --- Records found again ------------------------------------------------------------

TEST_F(ScanTest, RescanKeepsIdsMarksMembershipsAndRecipes) {
  write("a/photo.jpg", "same");
  write("a/changed.jpg", "before");
  write("clip.mp4", "movie");
  MediaProject first = scan_ok(project_);
  ASSERT_EQ(relative_paths(first), (std::vector<std::string>{"a/changed.jpg", "a/photo.jpg", "clip.mp4"}));

  Json recipe(JsonObject{{"exposure", Json(0.5)}});
  for (MediaFile& file : first.files) {
    file.id = "kept-" + file.name;
    file.favorite = true;
    file.marked = true;
    file.folder_ids = {"f1", "f2"};
    file.rating = 3;
    file.flag = Flag::Pick;
    file.image_edit = recipe;
    file.captured = 1.5e12;
    file.width = 4000;
    file.height = 3000;
    file.duration = 12.5;
    file.gps = GpsPosition{48.1, 11.5};
    file.panorama = true;
  }
  write("a/changed.jpg", "after, and longer");

  MediaProject again = scan_ok(first);
  ASSERT_EQ(again.files.size(), 3u);
  for (const MediaFile& file : again.files) {
    SCOPED_TRACE(file.relative_path);
    EXPECT_EQ(file.id, "kept-" + file.name);
    EXPECT_TRUE(file.favorite);
    EXPECT_TRUE(file.marked);
    EXPECT_EQ(file.folder_ids, (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(file.image_edit, recipe);
  }
  const MediaFile& unchanged = *file_at(again, "a/photo.jpg");
  EXPECT_EQ(unchanged.rating, 3);
  EXPECT_EQ(unchanged.flag, Flag::Pick);
  EXPECT_EQ(unchanged.captured, 1.5e12);
  EXPECT_EQ(unchanged.width, 4000u);
  EXPECT_EQ(unchanged.gps, (GpsPosition{48.1, 11.5}));
  EXPECT_EQ(unchanged.panorama, true);

  // A changed file keeps what the user said, not what was read from the old contents.
  const MediaFile& changed = *file_at(again, "a/changed.jpg");
  EXPECT_EQ(changed.rating, 3);
  EXPECT_EQ(changed.size, 17u);
  EXPECT_FALSE(changed.captured || changed.width || changed.height || changed.duration || changed.gps ||
               changed.panorama);

  // The library rates and flags pictures only.
  const MediaFile& clip = *file_at(again, "clip.mp4");
  EXPECT_FALSE(clip.rating || clip.flag);
  EXPECT_EQ(clip.duration, 12.5);
}

TEST_F(ScanTest, IdsFollowTheExactRelativePath) {
  write("IMG_1.JPG");
  MediaProject first = scan_ok(project_);
  std::string id = first.files.at(0).id;
  EXPECT_EQ(id, file_id_for("p1", "IMG_1.JPG"));

  // Letter case makes another file on this system, so another id.
  fs::rename(root_ / "IMG_1.JPG", root_ / "img_1.jpg");
  MediaProject renamed = scan_ok(first);
  ASSERT_EQ(renamed.files.size(), 1u);
  EXPECT_NE(renamed.files[0].id, id);

  write("IMG_1.JPG");
  MediaProject both = scan_ok(renamed);
  ASSERT_EQ(both.files.size(), 2u);
  EXPECT_NE(both.files[0].id, both.files[1].id);

  fs::create_directories(root_ / "moved");
  fs::rename(root_ / "IMG_1.JPG", root_ / "moved/IMG_1.JPG");
  MediaProject moved = scan_ok(both);
  EXPECT_EQ(file_at(moved, "moved/IMG_1.JPG")->id, file_id_for("p1", "moved/IMG_1.JPG"));
}

// On this system a name is bytes. One that is not UTF-8 cannot be kept as text: read
// with U+FFFD in place of its bad bytes it names no file, and names that differ only
// in those bytes would share one record.
TEST_F(ScanTest, NamesThatAreNotUtf8AreSkippedWithAWarning) {
  write("IMG_\xff.jpg");
  write("IMG_\xfe.jpg");
  write("IMG_\uFFFD.jpg");  // a name that truly holds U+FFFD
  write("Trip\xff/a.jpg");
  write("Trip\xff/sub/b.jpg");
  write("Trip\uFFFD/c.jpg");
  write("\xc3/d\xff.jpg");
  write(".hidden\xff.jpg");  // hidden, so no trace at all
  write("ok/e.jpg");

  MediaProject old = project_;
  // What an older catalogue made of the two files: one record whose path names neither.
  old.files.push_back(make_media_file(old, "IMG_\uFFFD.jpg", 1, 1));
  old.files.push_back(make_media_file(old, "Old\uFFFD.jpg", 1, 1));
  old.files[0].favorite = true;
  write("Old\xfe.jpg");

  const MediaProject scanned = scan_ok(old);
  EXPECT_EQ(relative_paths(scanned), (std::vector<std::string>{"IMG_\uFFFD.jpg", "ok/e.jpg", "Trip\uFFFD/c.jpg"}));
  EXPECT_EQ(scanned.disk_folders, (std::vector<std::string>{"", "ok", "Trip\uFFFD"}));
  std::vector<std::string> warnings = scanned.warnings;
  std::sort(warnings.begin(), warnings.end());
  const std::string skipped = "Skipped a name that isn’t valid UTF-8: ";
  EXPECT_EQ(warnings, (std::vector<std::string>{skipped + "IMG_\uFFFD.jpg", skipped + "IMG_\uFFFD.jpg",
                                                skipped + "Old\uFFFD.jpg", skipped + "Trip\uFFFD",
                                                skipped + "\uFFFD"}));

  // The one file that is recorded under that text is the file with that name.
  const MediaProject merged = merge_scan_result(scanned, old);
  EXPECT_EQ(relative_paths(merged), relative_paths(scanned));
  std::set<std::string> ids;
  for (const MediaFile& file : merged.files) {
    EXPECT_TRUE(fs::is_regular_file(file.path)) << file.path;
    ids.insert(file.id);
  }
  EXPECT_EQ(ids.size(), merged.files.size());
  EXPECT_TRUE(file_at(merged, "IMG_\uFFFD.jpg")->favorite);
}

TEST(FileIds, Fnv1aOfProjectAndPathInLowerCaseHex) {
  EXPECT_EQ(file_id_for("p1", "2024/IMG_1.JPG"), "b5816883c75971fb");
  EXPECT_EQ(file_id_for("p1", "2024/img_1.jpg"), "61a86bbc1d11fd3b");
  EXPECT_EQ(file_id_for("p1", "IMG_32.JPG"), "d9f10f23ca6a426");  // no leading zero
  EXPECT_EQ(file_id_for("", "a"), file_id_for("", "a"));
  EXPECT_NE(file_id_for("p", "1|a"), file_id_for("p|1", "b"));
}

TEST(MakeMediaFile, FillsPlaceAndKindOnly) {
  MediaProject project;
  project.id = "p1";
  project.path = "/home/ann/Photos//";
  MediaFile file = make_media_file(project, "Trips/Beach.HEIC", 42, 1.7e12);
  EXPECT_EQ(file.id, file_id_for("p1", "Trips/Beach.HEIC"));
  EXPECT_EQ(file.path, "/home/ann/Photos/Trips/Beach.HEIC");
  EXPECT_EQ(file.relative_path, "Trips/Beach.HEIC");
  EXPECT_EQ(file.name, "Beach.HEIC");
  EXPECT_EQ(file.extension, ".heic");
  EXPECT_EQ(file.kind, MediaKind::Image);
  EXPECT_EQ(file.size, 42u);
  EXPECT_EQ(file.modified, 1.7e12);
  EXPECT_FALSE(file.favorite || file.marked || file.rating || file.flag || file.image_edit);
  EXPECT_TRUE(file.folder_ids.empty());

  EXPECT_EQ(make_media_file(project, ".bashrc", 1, 0).extension, "");
  EXPECT_EQ(make_media_file(project, "notes", 1, 0).kind, MediaKind::Other);

  // library.json cannot hold these; a record holding one would be lost on reading.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(make_media_file(project, "a.jpg", 1, bad).modified, 0.0);
  }

  project.path = "/";
  EXPECT_EQ(make_media_file(project, "a.jpg", 1, 0).path, "/a.jpg");
}

TEST(CarryOver, WhatAFileFoundAgainKeeps) {
  MediaFile old;
  old.id = "old-id";
  old.size = 10;
  old.modified = 1000;
  old.favorite = true;
  old.marked = true;
  old.rating = 5;
  old.flag = Flag::Reject;
  old.folder_ids = {"f"};
  old.image_edit = Json(JsonObject{{"crop", Json(true)}});
  old.captured = 7;
  old.width = 1;
  old.height = 2;
  old.duration = 3;
  old.gps = GpsPosition{1, 2};
  old.panorama = false;

  struct Case {
    MediaKind kind;
    std::uint64_t size;
    double modified;
    bool marks;
    bool facts;
  };
  const Case cases[] = {
      {MediaKind::Image, 10, 1000, true, true},  {MediaKind::Image, 11, 1000, true, false},
      {MediaKind::Image, 10, 1001, true, false}, {MediaKind::Video, 10, 1000, false, true},
      {MediaKind::Other, 9, 1000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind) * 10000 + c.size * 10 + (c.modified - 1000));
    MediaFile fresh;
    fresh.id = "new-id";
    fresh.kind = c.kind;
    fresh.size = c.size;
    fresh.modified = c.modified;
    carry_over_file_data(fresh, old);
    EXPECT_EQ(fresh.id, "old-id");
    EXPECT_TRUE(fresh.favorite && fresh.marked);
    EXPECT_EQ(fresh.folder_ids, old.folder_ids);
    EXPECT_EQ(fresh.image_edit, old.image_edit);
    EXPECT_EQ(fresh.rating.has_value(), c.marks);
    EXPECT_EQ(fresh.flag.has_value(), c.marks);
    EXPECT_EQ(fresh.captured.has_value(), c.facts);
    EXPECT_EQ(fresh.width.has_value() && fresh.height.has_value(), c.facts);
    EXPECT_EQ(fresh.duration.has_value(), c.facts);
    EXPECT_EQ(fresh.gps.has_value(), c.facts);
    EXPECT_EQ(fresh.panorama.has_value(), c.facts);
  }

  // A time that is not a number never counts as unchanged.
  MediaFile nan_old = old;
  nan_old.modified = std::nan("");
  MediaFile fresh;
  fresh.kind = MediaKind::Image;
  fresh.size = 10;
  fresh.modified = std::nan("");
  carry_over_file_data(fresh, nan_old);
  EXPECT_FALSE(fresh.captured);
}

// --- XMP marks of new pictures ------------------------------------------------------

TEST_F(ScanTest, NewPicturesTakeTheirXmpMarks) {
  std::string packet = *build_sidecar_text(std::nullopt, FileMark{4, Flag::Pick});
  write("embedded.jpg", "\xFF\xD8\xFF\xE1" + packet + "\xFF\xD9");
  write("embedded.png", "\x89PNG" + *build_sidecar_text(std::nullopt, FileMark{2, std::nullopt}));
  write("clip.mp4", packet);  // videos are not read
  write("raw/DSC_1.NEF", "raw bytes");
  write("raw/DSC_2.ARW", "raw bytes");
  ASSERT_TRUE(write_xmp_sidecar(root_ / "raw/DSC_1.NEF", FileMark{std::nullopt, Flag::Reject}));
  ASSERT_TRUE(write_xmp_sidecar(root_ / "raw/DSC_2.ARW", FileMark{5, std::nullopt}));
  fs::rename(root_ / "raw/DSC_2.xmp", root_ / "raw/dsc_2.ARW.XMP");
  write("plain.jpg", "no packet");

  MediaProject scanned = scan_ok(project_, true);
  EXPECT_EQ(file_at(scanned, "embedded.jpg")->rating, 4);
  EXPECT_EQ(file_at(scanned, "embedded.jpg")->flag, Flag::Pick);
  EXPECT_EQ(file_at(scanned, "embedded.png")->rating, 2);
  EXPECT_FALSE(file_at(scanned, "embedded.png")->flag);
  EXPECT_FALSE(file_at(scanned, "clip.mp4")->rating);
  EXPECT_EQ(file_at(scanned, "raw/DSC_1.NEF")->flag, Flag::Reject);
  EXPECT_FALSE(file_at(scanned, "raw/DSC_1.NEF")->rating);
  EXPECT_EQ(file_at(scanned, "raw/DSC_2.ARW")->rating, 5);
  EXPECT_FALSE(file_at(scanned, "plain.jpg")->rating);

  // Without read XMP nothing is read.
  MediaProject unread = scan_ok(project_, false);
  EXPECT_FALSE(file_at(unread, "embedded.jpg")->rating);

  // A file found again keeps the catalogue's marks, never the file's.
  MediaProject again = scanned;
  for (MediaFile& file : again.files) {
    file.rating.reset();
    file.flag.reset();
  }
  MediaProject rescanned = scan_ok(again, true);
  for (const MediaFile& file : rescanned.files) {
    EXPECT_FALSE(file.rating || file.flag) << file.relative_path;
  }
}

// A picture whose marks cannot be read (a sidecar far larger than any real one) is named
// in a warning and added without marks, without the memory its size would take; every
// other picture is still read, or named in a warning of its own (for want of memory), and
// the scan ends normally. Run in a fresh process whose address space is limited.
TEST(ScanXmpFailure, AReadingThatFailsBecomesAWarningAndTheRestAreRead) {
  if (kUnderSanitizer) GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address space limit";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto run = []() -> int {
    TempFolder temp;
    const fs::path root = temp / "Photos";
    MediaProject project;
    project.id = "p1";
    project.path = root.string();
    const std::string packet = *build_sidecar_text(std::nullopt, FileMark{3, std::nullopt});
    // Enough pictures for the marks to be read on more than one thread.
    constexpr int pictures = 40;
    for (int i = 0; i < pictures; ++i) write_bytes(root / ("IMG_" + std::to_string(i) + ".jpg"), packet);
    write_bytes(root / "raw/DSC_1.NEF", "raw bytes");
    write_bytes(root / "raw/DSC_1.xmp", "");
    // The pool's threads are started before memory runs short.
    std::atomic<bool> stop{false};
    if (!scan_project_folder(project, {}, true, stop, {})) return 2;
    fs::resize_file(root / "raw/DSC_1.xmp", std::uintmax_t{1} << 40);  // sparse: no disk is used
    if (!limit_address_space(std::size_t{256} << 20)) return 3;

    std::expected<MediaProject, ScanError> scanned = scan_project_folder(project, {}, true, stop, {});
    if (!scanned) return 4;
    auto warned = [&](const std::string& relative) {
      return std::ranges::count(scanned->warnings, "Could not read the XMP marks of " + relative +
                                                       "; it was added without them.") == 1;
    };
    int lost = 0;
    for (const MediaFile& file : scanned->files) {
      if (file.kind != MediaKind::Image) continue;
      if (file.relative_path == "raw/DSC_1.NEF") {
        if (file.rating || !warned(file.relative_path)) ++lost;
      } else if (file.rating != 3 && !warned(file.relative_path)) {
        ++lost;
      }
    }
    for (const std::string& warning : scanned->warnings) std::fprintf(stderr, "%s\n", warning.c_str());
    return scanned->files.size() == pictures + 2 && lost == 0 ? 0 : 5;
  };
  EXPECT_EXIT(std::exit(run()), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScanTest, XmpJobsOnlyForNewPicturesAndRawFilesBesideSidecars) {
  write("lone/DSC_1.NEF");
  write("lone/IMG_1.jpg");
  write("paired/DSC_2.CR2");
  write("paired/other.XMP");
  write("paired/clip.mov");
  write("paired/known.tif");
  MediaFile known;
  known.relative_path = "paired/known.tif";
  MediaProject snapshot = project_;
  snapshot.files = {known};

  std::atomic<bool> stop{false};
  ScanContext context(snapshot, stop);
  context.root = project_.path;
  context.read_xmp = true;
  context.existing.emplace(snapshot.files[0].relative_path, &snapshot.files[0]);
  context.start = std::chrono::steady_clock::now();
  ASSERT_TRUE(walk_folder(context, context.root, "", 0));

  std::vector<std::string> jobs;
  for (const XmpReadJob& job : context.xmp_jobs) {
    jobs.push_back(job.path.substr(project_.path.size() + 1));
    EXPECT_EQ(context.records.at(job.record_index).relative_path, jobs.back());
    // Only a folder that holds an XMP file shares its sidecar names with its jobs.
    if (jobs.back().starts_with("paired/")) {
      ASSERT_TRUE(job.sidecars);
      EXPECT_EQ(job.sidecars->match("other.NEF"), "other.XMP");
      EXPECT_EQ(job.sidecars->match("DSC_2.CR2"), std::nullopt);
    } else {
      EXPECT_FALSE(job.sidecars);
    }
  }
  EXPECT_EQ(jobs, (std::vector<std::string>{"lone/IMG_1.jpg", "paired/DSC_2.CR2"}));
  EXPECT_EQ(context.entries_seen, 8u);
}

TEST_F(ScanTest, WarningCapCountsEveryWarning) {
  std::atomic<bool> stop{false};
  ScanContext context(project_, stop);
  for (int i = 0; i < 205; ++i) push_scan_warning(context, "w" + std::to_string(i));
  ASSERT_EQ(context.warnings.size(), 201u);
  EXPECT_EQ(context.warnings[199], "w199");
  EXPECT_EQ(context.warnings.back(), "Additional scan warnings were omitted.");
}

// --- Disk folders outside a scan ----------------------------------------------------

TEST(ProjectDiskFolders, AddsTheFolderAndItsAncestorsInNaturalOrder) {
  MediaProject project;
  project.path = "/P/";
  project.disk_folders = {"", "img10"};
  MediaProject untouched = project;

  project_add_disk_folder(project, "/Q/a");
  project_add_disk_folder(project, "/P2/a");
  EXPECT_EQ(project, untouched);

  project_add_disk_folder(project, "/P/a/b/");
  project_add_disk_folder(project, "/P/img2");
  project_add_disk_folder(project, "/P");
  EXPECT_EQ(project.disk_folders, (std::vector<std::string>{"", "a", "a/b", "img2", "img10"}));
}

// --- Merging a scan with the project as it stands -----------------------------------

MediaFile record(const std::string& relative_path, MediaKind kind = MediaKind::Image) {
  MediaProject project;
  project.id = "p1";
  project.path = "/P";
  MediaFile file = make_media_file(project, relative_path, 1, 1000);
  file.kind = kind;
  return file;
}

MediaProject project_with(std::vector<MediaFile> files, std::vector<std::string> disk_folders) {
  MediaProject project;
  project.id = "p1";
  project.name = "P";
  project.path = "/P";
  project.files = std::move(files);
  project.disk_folders = std::move(disk_folders);
  return project;
}

TEST(ScanMerge, KeepsCurrentIdentityAndMarksTakesFilesFromTheScan) {
  MediaProject scanned = project_with(
      {record("a.jpg"), record("img10.jpg"), record("img2.jpg"), record("v.mp4", MediaKind::Video)}, {"", "x"});
  scanned.name = "stale name";
  scanned.warnings = {"new warning"};
  scanned.last_scanned = 5000;
  scanned.files[0].rating = 1;  // read from XMP in the scan

  MediaProject current = project_with({record("a.jpg"), record("gone.jpg"), record("v.mp4", MediaKind::Video)}, {""});
  current.created_at = 42;
  current.folders = {VirtualFolder{"f1", "Best", std::nullopt, FolderType::Manual, {}, false}};
  current.files[0].rating = 5;  // set while the scan ran
  current.files[0].flag = Flag::Pick;
  current.files[0].id = "a-id";
  current.files[2].rating = 5;  // never kept for a video

  MediaProject merged = merge_scan_result(scanned, current);
  EXPECT_EQ(relative_paths(merged), (std::vector<std::string>{"a.jpg", "img2.jpg", "img10.jpg", "v.mp4"}));
  EXPECT_EQ(merged.files[0].id, "a-id");
  EXPECT_EQ(merged.files[0].rating, 5);
  EXPECT_EQ(merged.files[0].flag, Flag::Pick);
  EXPECT_FALSE(merged.files[3].rating);
  EXPECT_EQ(merged.name, "P");
  EXPECT_EQ(merged.created_at, 42);
  EXPECT_EQ(merged.folders, current.folders);
  EXPECT_EQ(merged.disk_folders, (std::vector<std::string>{"", "x"}));
  EXPECT_EQ(merged.warnings, std::vector<std::string>{"new warning"});
  EXPECT_EQ(merged.last_scanned, 5000);
}

TEST(ScanMerge, HonoursExclusionsMadeDuringTheScan) {
  MediaProject scanned = project_with({record("a/1.jpg"), record("a/sub/2.jpg"), record("b/3.jpg"), record("c/4.jpg")},
                                      {"", "a", "a/sub", "b", "c"});
  MediaProject current = project_with({record("a/1.jpg"), record("a/old.jpg"), record("gone/5.jpg"), record("c/4.jpg")},
                                      {"", "a", "a/listed", "gone"});
  current.files[1].rating = 2;
  current.files[3].image_edit = Json(JsonObject{{"exposure", Json(1.0)}});
  // "a" was excluded while the scan ran; "gone" no longer exists on disk.
  current.excluded_paths = {"/P/a", "/P/gone"};

  MediaProject merged = merge_scan_result(scanned, current);
  EXPECT_EQ(relative_paths(merged), (std::vector<std::string>{"a/1.jpg", "a/old.jpg", "b/3.jpg", "c/4.jpg"}));
  EXPECT_EQ(*file_at(merged, "a/old.jpg"), current.files[1]);  // kept whole
  EXPECT_EQ(file_at(merged, "c/4.jpg")->image_edit, current.files[3].image_edit);
  // The excluded folder stays; below it only what the current project listed.
  EXPECT_EQ(merged.disk_folders, (std::vector<std::string>{"", "a", "a/listed", "b", "c"}));
  EXPECT_EQ(merged.excluded_paths, current.excluded_paths);
}

TEST(ScanMerge, UnchangedComparesWhatAScanCanChange) {
  MediaProject current = project_with({record("a.jpg"), record("b.jpg")}, {""});
  MediaProject scanned = current;
  current.files[0].rating = 3;
  MediaProject merged = merge_scan_result(scanned, current);
  EXPECT_TRUE(scan_result_unchanged(merged, current));

  MediaProject warned = scanned;
  warned.warnings = {"Skipped symbolic link: x"};
  EXPECT_FALSE(scan_result_unchanged(merge_scan_result(warned, current), current));

  MediaProject grown = scanned;
  grown.files[1].size = 2;
  EXPECT_FALSE(scan_result_unchanged(merge_scan_result(grown, current), current));

  MediaProject nan_time = current;
  nan_time.files[0].modified = std::nan("");
  EXPECT_FALSE(scan_result_unchanged(nan_time, nan_time));

  MediaProject more_folders = scanned;
  more_folders.disk_folders = {"", "new"};
  EXPECT_FALSE(scan_result_unchanged(merge_scan_result(more_folders, current), current));
}

TEST_F(ScanTest, RescanInPlaceKeepsTheCatalogue) {
  write("a.jpg");
  write("b/c.mov");
  Library library;
  library.projects = {project_with({}, {""}), project_};
  library.projects[0].id = "other";
  library.projects[1] = scan_ok(project_);
  MediaProject& stored = library.projects[1];
  stored.files[0].rating = 4;
  stored.files[0].folder_ids = {"f1"};
  stored.files[0].image_edit = Json(JsonObject{{"exposure", Json(0.25)}});
  stored.files[1].favorite = true;
  MediaProject before = stored;

  auto missing = rescan_project_in_place(library, "nope", before, false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Project not found.");

  MediaProject scanned = scan_ok(project_);
  auto unchanged = rescan_project_in_place(library, "p1", scanned, true);
  ASSERT_TRUE(unchanged);
  EXPECT_FALSE(*unchanged);
  EXPECT_EQ(library.revision, 0u);

  write("d.png");
  scanned = scan_ok(library.projects[1]);
  auto replaced = rescan_project_in_place(library, "p1", scanned, false);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(*replaced);
  EXPECT_EQ(library.revision, 1u);
  EXPECT_EQ(library.structure_revision, 1u);
  const MediaProject& after = library.projects[1];
  EXPECT_EQ(relative_paths(after), (std::vector<std::string>{"a.jpg", "b/c.mov", "d.png"}));
  EXPECT_EQ(after.files[0].id, before.files[0].id);
  EXPECT_EQ(after.files[0].rating, 4);
  EXPECT_EQ(after.files[0].folder_ids, std::vector<std::string>{"f1"});
  EXPECT_EQ(after.files[0].image_edit, before.files[0].image_edit);
  EXPECT_TRUE(after.files[1].favorite);
  EXPECT_EQ(library.projects[0].id, "other");
}

TEST(FileOrder, NaturalAndStable) {
  std::vector<MediaFile> files = {record("b10.jpg"), record("B2.jpg"), record("a.jpg"), record("b2.jpg")};
  files[1].id = "upper";
  sort_files_naturally(files);
  EXPECT_EQ(relative_paths(project_with(files, {})),
            (std::vector<std::string>{"a.jpg", "B2.jpg", "b2.jpg", "b10.jpg"}));
  std::vector<std::string> texts = {"x10", "x9", "", "X9", "x09"};
  sort_texts_naturally(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"", "X9", "x09", "x9", "x10"}));
}

// The sorts skip the bytes two paths share before comparing; the order must stay
// exactly that of natural_compare, around digit runs, case, non-ASCII and invalid bytes.
TEST(FileOrder, SameOrderAsNaturalCompare) {
  const std::vector<std::string> prefixes = {"",       "Trips/", "Trips/2024/", "Trips/2024-05 Rom/IMG_",
                                             "Ärger/", "a1",     "a01",         "x/\xC3"};
  const std::vector<std::string> pieces = {"a",    "A",    "b", "0", "1",   "9",  "00",           "10",
                                           "/",    ".",    " ", "ä", "Ä",   "é",  "\xE2\x84\xAA", "ß",
                                           "\xFF", "\xC3", "z", "_", "JPG", "jpg"};
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state](std::size_t bound) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<std::size_t>(state % bound);
  };
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) {
    std::string text = prefixes[next(prefixes.size())];
    std::size_t count = next(12);
    for (std::size_t k = 0; k < count; ++k) text += pieces[next(pieces.size())];
    texts.push_back(std::move(text));
  }
  for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
    std::vector<std::string> pair = {texts[i], texts[i + 1]};
    sort_texts_naturally(pair);
    bool swapped = pair[0] != texts[i];
    EXPECT_EQ(swapped, natural_compare(texts[i], texts[i + 1]) > 0) << texts[i] << " | " << texts[i + 1];
  }
  std::vector<std::string> expected = texts;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const std::string& a, const std::string& b) { return natural_compare(a, b) < 0; });
  sort_texts_naturally(texts);
  EXPECT_EQ(texts, expected);
}

}  // namespace
}  // namespace fotarium::core
