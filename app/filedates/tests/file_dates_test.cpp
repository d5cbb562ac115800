#include "app/filedates/file_dates.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "app/filedates/apply_dates.h"
#include "app/filedates/dates_jobs.h"
#include "platform/files/file_times.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"
#include "testing/time_zone.h"

namespace fotarium::app {
namespace {

using core::calendar_ms;
using core::MediaKind;
using namespace std::chrono_literals;

// The file's modified time in whole seconds, as `stat` gives it.
long long stat_seconds(const std::filesystem::path& path) {
  return std::stoll(core::command_output("stat -c %Y " + core::shell_quoted(path)).value_or("-1"));
}

void set_modified(const std::filesystem::path& path, double ms) {
  ASSERT_TRUE(platform::files::set_file_times_ms(path, ms, std::nullopt).has_value()) << path;
}

class CaptureDates : public ::testing::Test {
 protected:
  // A JPEG tagged by exiftool with a date taken and, when given, its offset.
  std::filesystem::path photo(const std::string& name, const std::string& date, const std::string& offset = "") {
    std::filesystem::path path = folder / name;
    std::string command = "convert -size 8x8 xc:red " + core::shell_quoted(path) +
                          " && exiftool -q -overwrite_original -DateTimeOriginal=" + core::shell_quoted(date);
    if (!offset.empty()) command += " -OffsetTimeOriginal=" + core::shell_quoted(offset);
    EXPECT_EQ(core::run_command(command + " " + core::shell_quoted(path)).status, 0) << name;
    return path;
  }
  // A short clip with the creation date given to ffmpeg as metadata.
  std::filesystem::path clip(const std::string& name, const std::string& metadata) {
    std::filesystem::path path = folder / name;
    EXPECT_EQ(core::run_command("ffmpeg -v error -y -f lavfi -i color=c=blue:s=32x32:d=0.1 " + metadata + " " +
                                core::shell_quoted(path))
                  .status,
              0)
        << name;
    return path;
  }

  core::TempFolder folder;
};

TEST_F(CaptureDates, PhotosAndClipsFromOtherToolsAreDatedToTheirCaptureInstant) {
  core::ScopedTimeZone zone("America/New_York");
  struct Case {
    std::filesystem::path path;
    MediaKind kind;
    double captured;
  };
  const Case cases[] = {
      {photo("offset.jpg", "2020:05:01 12:00:00", "+02:00"), MediaKind::Image, calendar_ms(2020, 5, 1, 10)},
      {photo("negative-offset.jpg", "2020:05:01 12:00:00", "-05:30"), MediaKind::Image,
       calendar_ms(2020, 5, 1, 17, 30)},
      // No offset: the computer's own clock, New York in May is UTC−4.
      {photo("local.jpg", "2020:05:01 12:00:00"), MediaKind::Image, calendar_ms(2020, 5, 1, 16)},
      {clip("header.mov", "-metadata creation_time=2021-06-01T08:00:00Z"), MediaKind::Video,
       calendar_ms(2021, 6, 1, 8)},
      {clip("keys.mp4", "-movflags use_metadata_tags -metadata com.apple.quicktime.creationdate=2021-06-01T10:00:00+0200"),
       MediaKind::Video, calendar_ms(2021, 6, 1, 8)},
  };
  std::vector<DateItem> items;
  for (const Case& c : cases) items.push_back(DateItem{c.path.string(), c.kind});
  std::vector<platform::files::FileTimes> before;
  for (const Case& c : cases) before.push_back(*platform::files::file_times_ms(c.path));

  DatesResult result = set_dates_from_capture(items);
  EXPECT_TRUE(result.errors.empty());
  ASSERT_EQ(result.dated.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const DatedFile& dated = result.dated[i];
    EXPECT_EQ(dated.path, cases[i].path.string());
    EXPECT_EQ(dated.new_modified, cases[i].captured) << dated.path;
    EXPECT_EQ(dated.old_modified, before[i].modified) << dated.path;
    EXPECT_EQ(stat_seconds(cases[i].path) * 1000.0, cases[i].captured) << dated.path;
    // The creation time cannot move on Linux; the record says what the file has.
    EXPECT_EQ(dated.old_created, before[i].created) << dated.path;
    EXPECT_EQ(dated.new_created, platform::files::file_times_ms(cases[i].path)->created) << dated.path;
  }

  DatesResult again = set_dates_from_capture(items);
  EXPECT_TRUE(again.dated.empty());
  EXPECT_TRUE(again.errors.empty());
}

TEST_F(CaptureDates, OnlyModifiedTimesMoreThanTwoSecondsAfterTheCaptureMove) {
  const double captured = calendar_ms(2020, 5, 1, 10);
  struct Case {
    const char* name;
    double modified;
    bool dated;
  };
  const Case cases[] = {
      {"two-seconds.jpg", captured + 2000, false},
      {"just-over.jpg", captured + 2001, true},
      {"earlier.jpg", captured - 60'000, false},
      {"same.jpg", captured, false},
  };
  std::vector<DateItem> items;
  for (const Case& c : cases) {
    std::filesystem::path path = photo(c.name, "2020:05:01 12:00:00", "+02:00");
    set_modified(path, c.modified);
    items.push_back(DateItem{path.string(), MediaKind::Image});
  }
  DatesResult result = set_dates_from_capture(items);
  std::vector<std::string> dated;
  for (const DatedFile& file : result.dated) dated.push_back(std::filesystem::path(file.path).filename());
  EXPECT_EQ(dated, std::vector<std::string>{"just-over.jpg"});
}

TEST_F(CaptureDates, FilesWithoutUsableCaptureTimesAreSkippedSilently) {
  std::filesystem::path plain = folder / "plain.jpg";
  ASSERT_EQ(core::run_command("convert -size 8x8 xc:red " + core::shell_quoted(plain)).status, 0);
  std::filesystem::path truncated = folder / "truncated.jpg";
  std::filesystem::copy_file(photo("whole.jpg", "2020:05:01 12:00:00"), truncated);
  std::filesystem::resize_file(truncated, 20);
  std::filesystem::path text = folder / "notes.jpg";
  std::ofstream(text) << "not a picture";
  const std::vector<DateItem> items = {
      {plain.string(), MediaKind::Image},
      {truncated.string(), MediaKind::Image},
      {text.string(), MediaKind::Image},
      {(folder / "gone.jpg").string(), MediaKind::Image},
      {photo("epoch.jpg", "1970:01:01 00:00:00", "+00:00").string(), MediaKind::Image},
      {photo("as-video.jpg", "2020:05:01 12:00:00").string(), MediaKind::Video},
      {photo("as-audio.jpg", "2020:05:01 12:00:00").string(), MediaKind::Audio},
  };
  DatesResult result = set_dates_from_capture(items);
  EXPECT_TRUE(result.dated.empty());
  EXPECT_TRUE(result.errors.empty());
}

TEST_F(CaptureDates, ARefusedFileIsOneErrorAndTheOthersAreStillDated) {
  std::filesystem::path first = photo("first.jpg", "2020:05:01 12:00:00", "+02:00");
  std::filesystem::path locked = photo("locked.jpg", "2020:05:01 12:00:00", "+02:00");
  std::filesystem::path last = photo("last.jpg", "2020:05:01 12:00:00", "+02:00");
  // An immutable file refuses new times even to its owner and to root.
  if (core::run_command("chattr +i " + core::shell_quoted(locked) + " 2>/dev/null").status != 0) {
    GTEST_SKIP() << "chattr +i is not available here";
  }
  DatesResult result = set_dates_from_capture({{first.string(), MediaKind::Image},
                                               {locked.string(), MediaKind::Image},
                                               {last.string(), MediaKind::Image}});
  core::run_command("chattr -i " + core::shell_quoted(locked));
  ASSERT_EQ(result.errors, std::vector<std::string>{locked.string() + ": Operation not permitted"});
  ASSERT_EQ(result.dated.size(), 2u);
  EXPECT_EQ(result.dated[0].path, first.string());
  EXPECT_EQ(result.dated[1].path, last.string());
}

// The application state as a list of what was asked of it.
struct RecordingTarget : DatesTarget {
  std::vector<std::pair<std::string, double>> modified;
  std::vector<std::string> forgotten;
  int changes = 0;
  std::vector<std::pair<std::string, FileDatesChange>> undo;
  std::vector<DatesNotice> notices;

  void set_file_modified(const std::string& path, double ms) override { modified.emplace_back(path, ms); }
  void forget_metadata(const std::string& path) override { forgotten.push_back(path); }
  void library_changed() override { ++changes; }
  void push_undo(const std::string& label, FileDatesChange change) override {
    undo.emplace_back(label, std::move(change));
  }
  void post_notice(DatesNotice notice) override { notices.push_back(std::move(notice)); }
};

TEST_F(CaptureDates, UndoPutsTheOldTimesBackAndRedoDatesAgain) {
  std::filesystem::path path = photo("undo.jpg", "2019:12:31 23:59:59", "+00:00");
  set_modified(path, calendar_ms(2024, 3, 3, 3, 3, 3, 333));
  const long long before = stat_seconds(path);
  DatesResult result = set_dates_from_capture({{path.string(), MediaKind::Image}});
  ASSERT_EQ(result.dated.size(), 1u);
  EXPECT_EQ(stat_seconds(path) * 1000.0, calendar_ms(2019, 12, 31, 23, 59, 59));

  RecordingTarget state;
  apply_dates_result(state, result);
  ASSERT_EQ(state.undo.size(), 1u);
  EXPECT_EQ(state.undo[0].first, "Set Dates to Capture Time");

  RecordingTarget undoing;
  FileDatesChange redo = undo_file_dates(undoing, state.undo[0].second);
  EXPECT_EQ(stat_seconds(path), before);
  EXPECT_EQ(platform::files::file_times_ms(path)->modified, calendar_ms(2024, 3, 3, 3, 3, 3, 333));
  EXPECT_EQ(undoing.modified, (std::vector<std::pair<std::string, double>>{
                                  {path.string(), calendar_ms(2024, 3, 3, 3, 3, 3, 333)}}));
  EXPECT_EQ(undoing.forgotten, std::vector<std::string>{path.string()});
  EXPECT_TRUE(undoing.notices.empty());

  RecordingTarget redoing;
  FileDatesChange undo_again = undo_file_dates(redoing, redo);
  EXPECT_EQ(stat_seconds(path) * 1000.0, calendar_ms(2019, 12, 31, 23, 59, 59));
  ASSERT_EQ(undo_again.size(), 1u);
  EXPECT_EQ(undo_again[0].modified, calendar_ms(2024, 3, 3, 3, 3, 3, 333));
}

TEST_F(CaptureDates, UndoSkipsFilesThatAreGoneAndReportsRefusals) {
  std::filesystem::path kept = photo("kept.jpg", "2020:01:01 00:00:00", "+00:00");
  std::filesystem::path locked = photo("locked.jpg", "2020:01:01 00:00:00", "+00:00");
  const FileDatesChange change = {
      {(folder / "gone.jpg").string(), 1'000'000, std::nullopt},
      {locked.string(), 2'000'000, std::nullopt},
      {kept.string(), 3'000'000, std::nullopt},
  };
  bool immutable = core::run_command("chattr +i " + core::shell_quoted(locked) + " 2>/dev/null").status == 0;
  RecordingTarget state;
  FileDatesChange inverse = undo_file_dates(state, change);
  if (immutable) core::run_command("chattr -i " + core::shell_quoted(locked));
  EXPECT_EQ(platform::files::file_times_ms(kept)->modified, 3'000'000);
  ASSERT_EQ(inverse.back().path, kept.string());
  if (!immutable) GTEST_SKIP() << "chattr +i is not available here";
  EXPECT_EQ(inverse.size(), 1u);
  ASSERT_EQ(state.notices.size(), 1u);
  EXPECT_EQ(state.notices[0], (DatesNotice{"file-dates", "Couldn’t change the dates back",
                                           locked.string() + ": Operation not permitted", true}));
}

TEST(ApplyDatesResult, CatalogueUndoStepAndNotice) {
  const DatedFile one{"/p/a.jpg", 5'000'000, 4'000'000, 1'000'000, 1'000'000};
  const DatedFile two{"/p/b.mov", 6'000'000, std::nullopt, 2'000'000, std::nullopt};

  RecordingTarget dated;
  apply_dates_result(dated, DatesResult{{one, two}, {}});
  EXPECT_EQ(dated.modified,
            (std::vector<std::pair<std::string, double>>{{"/p/a.jpg", 1'000'000}, {"/p/b.mov", 2'000'000}}));
  EXPECT_EQ(dated.forgotten, (std::vector<std::string>{"/p/a.jpg", "/p/b.mov"}));
  EXPECT_EQ(dated.changes, 1);
  ASSERT_EQ(dated.undo.size(), 1u);
  EXPECT_EQ(dated.undo[0].second,
            (FileDatesChange{{"/p/a.jpg", 5'000'000, 4'000'000}, {"/p/b.mov", 6'000'000, std::nullopt}}));
  EXPECT_EQ(dated.notices,
            (std::vector<DatesNotice>{{"file-dates", "2 files dated by their capture times", "", false}}));

  struct Case {
    DatesResult result;
    DatesNotice notice;
    bool undo;
  };
  const Case cases[] = {
      {{}, {"file-dates", "Their dates already are the capture times.", "", false}, false},
      {{{one}, {}}, {"file-dates", "1 file dated by its capture time", "", false}, true},
      {{std::vector<DatedFile>(1234, one), {}}, {"file-dates", "1,234 files dated by their capture times", "", false}, true},
      {{{one}, {"/p/c.jpg: Operation not permitted", "/p/d.jpg: Read-only file system"}},
       {"file-dates", "Some dates weren’t changed", "/p/c.jpg: Operation not permitted", true},
       true},
  };
  for (const Case& c : cases) {
    RecordingTarget state;
    apply_dates_result(state, c.result);
    EXPECT_EQ(state.notices, std::vector<DatesNotice>{c.notice}) << c.notice.title;
    EXPECT_EQ(state.undo.size(), c.undo ? 1u : 0u) << c.notice.title;
    EXPECT_EQ(state.changes, c.undo ? 1 : 0) << c.notice.title;
  }
}

TEST(CollectDateItems, PartnersKindsAndEachPathOnce) {
  std::vector<core::MediaFile> files(6);
  auto make = [&files](std::size_t i, const char* id, const char* path, MediaKind kind) {
    files[i].id = id;
    files[i].path = path;
    files[i].kind = kind;
  };
  make(0, "jpg", "/p/IMG_1.JPG", MediaKind::Image);
  make(1, "raw", "/p/IMG_1.CR2", MediaKind::Image);
  make(2, "doc", "/p/notes.pdf", MediaKind::Document);
  make(3, "song", "/p/song.mp3", MediaKind::Audio);
  make(4, "clip", "/p/clip.mov", MediaKind::Video);
  make(5, "again", "/p/clip.mov", MediaKind::Video);
  auto find = [&files](const std::string& id) -> const core::MediaFile* {
    for (const core::MediaFile& file : files) {
      if (file.id == id) return &file;
    }
    return nullptr;
  };
  const core::RawPartners partners = {{"jpg", "raw"}};
  const std::vector<std::string> ids = {"jpg", "doc", "missing", "song", "clip", "again"};
  EXPECT_EQ(collect_date_items(ids, partners, find),
            (std::vector<DateItem>{{"/p/IMG_1.JPG", MediaKind::Image},
                                   {"/p/clip.mov", MediaKind::Video},
                                   {"/p/IMG_1.CR2", MediaKind::Image}}));
  // Paths differing only in case are two files here.
  make(5, "again", "/p/CLIP.mov", MediaKind::Video);
  EXPECT_EQ(collect_date_items(std::vector<std::string>{"clip", "again"}, {}, find).size(), 2u);
  EXPECT_TRUE(collect_date_items(std::vector<std::string>{"doc", "song"}, {}, find).empty());
}

std::vector<DatesResult> wait_for_results(DatesJobs& jobs, std::size_t count) {
  std::vector<DatesResult> results;
  auto until = std::chrono::steady_clock::now() + 60s;
  while (results.size() < count && std::chrono::steady_clock::now() < until) {
    for (DatesResult& result : jobs.take_finished()) results.push_back(std::move(result));
    std::this_thread::sleep_for(5ms);
  }
  return results;
}

TEST_F(CaptureDates, AJobRunsOnAThreadOfItsOwnAndAsksForAFrame) {
  std::filesystem::path path = photo("job.jpg", "2020:05:01 12:00:00", "+02:00");
  DatesJobs jobs;
  std::atomic<int> repaints = 0;
  jobs.start({{path.string(), MediaKind::Image}}, [&repaints] { ++repaints; });
  jobs.start({}, [&repaints] { ++repaints; });  // nothing to date: no job
  std::vector<DatesResult> results = wait_for_results(jobs, 1);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].dated.size(), 1u);
  EXPECT_EQ(results[0].dated[0].path, path.string());
  EXPECT_EQ(repaints.load(), 1);
  EXPECT_EQ(jobs.pending(), 0u);
}

TEST_F(CaptureDates, ResultsReadyTogetherComeInStartOrderAndOnlyFinishedOnesLeave) {
  const std::string first = photo("first.jpg", "2020:05:01 12:00:00", "+02:00").string();
  const std::string third = photo("third.jpg", "2020:05:01 12:00:00", "+02:00").string();
  // The threads are held back and run by the test, the later-started job first.
  std::vector<std::function<void()>> bodies;
  DatesJobs jobs([&bodies](std::function<void()> body) {
    bodies.push_back(std::move(body));
    return true;
  });
  for (const std::string& path : {first, (folder / "second.jpg").string(), third}) {
    jobs.start({{path, MediaKind::Image}}, nullptr);
  }
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_TRUE(jobs.take_finished().empty());
  bodies[2]();
  bodies[0]();
  std::vector<DatesResult> ready = jobs.take_finished();
  ASSERT_EQ(ready.size(), 2u);
  ASSERT_EQ(ready[0].dated.size(), 1u);
  ASSERT_EQ(ready[1].dated.size(), 1u);
  EXPECT_EQ(ready[0].dated[0].path, first);
  EXPECT_EQ(ready[1].dated[0].path, third);
  EXPECT_EQ(jobs.pending(), 1u);
  bodies[1]();
  EXPECT_EQ(jobs.take_finished().size(), 1u);
  EXPECT_EQ(jobs.pending(), 0u);
}

TEST_F(CaptureDates, AJobWhoseThreadDidNotStartIsNotWaitedFor) {
  std::filesystem::path path = photo("never.jpg", "2020:05:01 12:00:00", "+02:00");
  const double modified = platform::files::file_times_ms(path)->modified;
  DatesJobs jobs([](std::function<void()>) { return false; });
  jobs.start({{path.string(), MediaKind::Image}}, [] {});
  EXPECT_EQ(jobs.pending(), 0u);
  EXPECT_TRUE(jobs.take_finished().empty());
  EXPECT_EQ(platform::files::file_times_ms(path)->modified, modified);
}

}  // namespace
}  // namespace fotarium::app
