#include "app/state/app_state.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <thread>

#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/catalogue/library_json.h"
#include "core/parallel.h"
#include "core/persist/data_folders.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;

const core::MediaProject* project_of(const AppState& state) {
  return state.current_project ? core::find_project(state.library, *state.current_project) : nullptr;
}

TEST(AppState, ItsThreadsScanReadMakeThumbnailsAndSaveThenStopWithNothingLost) {
  TempStorage storage;
  std::filesystem::path photos = storage / "Photos";
  make_jpeg(photos / "a.jpg", 64, 48, "-DateTimeOriginal='2021:07:04 18:30:00'");
  make_jpeg(photos / "b.jpg", 80, 40);
  make_jpeg(photos / "sub/c.jpg", 30, 60);
  make_jpeg(photos / "sub/C.jpg", 31, 60);  // differs from c.jpg in letter case only
  // The data-parallel pool keeps its threads for the life of the process: they are all
  // started here, so that the threads counted afterwards are the state's own.
  core::parallel_indices(256, std::max(std::thread::hardware_concurrency(), 1u),
                         [](std::size_t) { std::this_thread::sleep_for(2ms); });
  std::size_t threads_before = thread_count();
  {
    std::unique_ptr<AppState> state = state_start(test_options(3));
    std::multiset<std::string> names = thread_names();
    for (const char* name : {"metadata-0", "metadata-1", "thumbs-0", "thumbs-1", "thumbs-2"}) {
      EXPECT_EQ(names.count(name), 1u) << name;
    }
    EXPECT_EQ(names.count("thumbs-3"), 0u) << "three processors give three thumbnail threads";
    auto added = add_project_folder(*state, photos.string());
    ASSERT_TRUE(added) << added.error();

    auto all_done = [&] {
      const core::MediaProject* project = project_of(*state);
      if (!project || project->files.size() != 4 || !state->scanning.empty()) return false;
      for (const core::MediaFile& file : project->files) {
        if (!file.width || !request_thumbnail(state->thumbnails, file, 200)) return false;
      }
      return state->metadata.facts_in_flight.empty() && state->metadata_pending.empty() &&
             state->thumbnails.pending.empty();
    };
    ASSERT_TRUE(run_frames_until(*state, all_done));

    const core::MediaProject& project = *project_of(*state);
    for (const core::MediaFile& file : project.files) {
      if (file.name == "a.jpg") {
        EXPECT_EQ(file.width, 64u);
        EXPECT_EQ(file.height, 48u);
        EXPECT_EQ(file.captured, 1625423400000.0) << "2021-07-04 18:30:00 on the camera's clock";
      }
      if (file.name == "C.jpg") {
        EXPECT_EQ(file.width, 31u);
      }
    }
    auto marked = core::project_apply_mark(state->library, project.id, {project.files[0].id}, true, 4);
    ASSERT_TRUE(marked);
    mark_library_dirty(*state);
    // The debounced save, not a forced one: frames run until library.json holds the rating.
    std::string first_id = project.files[0].id;
    ASSERT_TRUE(run_frames_until(*state, [&] {
      core::Library on_disk = core::library_parse(storage.data() / "library.json");
      const core::MediaFile* file = on_disk.projects.empty() ? nullptr
                                                             : core::find_project_file(on_disk, on_disk.projects[0].id, first_id);
      return file && file->rating == 4 && file->width;
    }));
    // One more change, left to the save at exit.
    auto favourite = core::project_set_favorite(state->library, project.id, {first_id}, true);
    ASSERT_TRUE(favourite);
    mark_library_dirty(*state);
    save_state(*state, true);
  }
  for (const std::string& name : thread_names()) {
    for (const char* ours : {"metadata-", "thumbs-", "scan", "save", "drop"}) {
      EXPECT_FALSE(name.starts_with(ours)) << name << " is still running";
    }
  }
#ifndef __SANITIZE_THREAD__
  // (ThreadSanitizer's runtime starts a thread of its own with the first thread.)
  EXPECT_EQ(thread_count(), threads_before) << "every thread of the state was joined";
#endif

  core::Library on_disk = core::library_parse(storage.data() / "library.json");
  ASSERT_EQ(on_disk.projects.size(), 1u);
  const core::MediaProject& saved = on_disk.projects[0];
  ASSERT_EQ(saved.files.size(), 4u);
  for (const core::MediaFile& file : saved.files) {
    EXPECT_TRUE(file.width) << file.name << ": the facts were saved";
  }
  EXPECT_TRUE(saved.files[0].favorite);
  EXPECT_EQ(saved.files[0].rating, 4);

  std::size_t cached = 0;
  for (const auto& entry : std::filesystem::directory_iterator(core::thumbnails_dir())) {
    EXPECT_EQ(entry.path().extension(), ".jpg");
    ++cached;
  }
  EXPECT_EQ(cached, 4u) << "one cache file per picture, C.jpg and c.jpg apart";
  for (std::filesystem::path p = core::thumbnails_dir(); p != storage.root(); p = p.parent_path()) {
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
  }
}

TEST(AppState, FileJobsAndTheWatcherFollowTheDiskAndStopWithTheStateLeavingNoHalfCopy) {
  TempStorage storage;
  std::filesystem::path photos = storage / "Photos";
  make_jpeg(photos / "a.jpg", 64, 48);
  std::filesystem::create_directories(storage / "Big");
  auto made = core::run_command("head -c 400M /dev/zero > " + core::shell_quoted(storage / "Big/clip.mov"));
  ASSERT_EQ(made.status, 0);
  {
    std::unique_ptr<AppState> state = state_start(test_options(2));
    // Both threads name themselves once they run.
    auto named = [](const char* name) { return thread_names().count(name) == 1; };
    ASSERT_TRUE(run_frames_until(*state, [&] { return named("file-jobs") && named("folder-watch-ti"); }, 10s))
        << "the timer's name is cut to 15 bytes";
    ASSERT_TRUE(add_project_folder(*state, photos.string()));
    auto files = [&] { return project_of(*state) ? project_of(*state)->files.size() : 0u; };
    ASSERT_TRUE(run_frames_until(*state, [&] { return files() == 1 && state->scanning.empty(); }));
    EXPECT_EQ(thread_names().count("folder-watch"), 1u) << "the project folder is watched";

    // A file that another program writes is found by the scan the watcher asks for.
    make_jpeg(photos / "b.jpg", 32, 32);
    ASSERT_TRUE(run_frames_until(*state, [&] { return files() == 2 && state->scanning.empty(); }, 20s));

    // A copy into the project is catalogued by the poll.
    std::filesystem::create_directories(photos / "copies");
    fileops_queue_copy(*state->file_jobs, {photos / "a.jpg"}, photos / "copies", "copies");
    ASSERT_TRUE(run_frames_until(*state, [&] {
      return files() == 3 && fileops_snapshot(*state->file_jobs).empty();
    }));

    save_state(*state, true);

    // Dropped while a large copy runs: the copy is abandoned.
    std::uint64_t big = fileops_queue_copy(*state->file_jobs, {storage / "Big/clip.mov"}, photos, "Photos");
    auto until = std::chrono::steady_clock::now() + 30s;
    while (state->file_jobs->current_file_bytes.load() == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::yield();
    }
    std::vector<FileJobView> jobs = fileops_snapshot(*state->file_jobs);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].id, big);
    EXPECT_EQ(jobs[0].state, FileJobState::Running) << "the copy should still be running when the state goes";
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(photos)) {
    std::string name = entry.path().filename().string();
    EXPECT_FALSE(name.starts_with(".fotarium-")) << name << ": a temporary file was left";
    EXPECT_NE(name, "clip.mov") << "a half copy under the final name";
  }
  core::Library on_disk = core::library_parse(storage.data() / "library.json");
  ASSERT_EQ(on_disk.projects.size(), 1u);
  EXPECT_EQ(on_disk.projects[0].files.size(), 3u) << "the watched and the copied file were saved";
  // (Not "scan": the pool of the parallel view evaluation lives on with the name of the
  // thread that made it.)
  for (const std::string& name : thread_names()) {
    for (const char* ours : {"file-jobs", "folder-watch", "metadata-", "thumbs-", "save"}) {
      EXPECT_FALSE(name.starts_with(ours)) << name << " is still running";
    }
  }
}

TEST(AppState, StartsOnTheLastProjectOrTheFirstAndScansEveryProject) {
  TempStorage storage;
  std::filesystem::create_directories(storage / "one");
  std::filesystem::create_directories(storage / "two");
  core::Library library;
  ASSERT_TRUE(core::add_project(library, (storage / "one").string()));
  auto two = core::add_project(library, (storage / "two").string());
  ASSERT_TRUE(two);
  ASSERT_TRUE(core::library_write_json(storage.data() / "library.json", library));
  struct Case {
    std::optional<std::string> last_project;
    std::string expected;
  } cases[] = {{*two, *two}, {"gone", library.projects[0].id}, {std::nullopt, library.projects[0].id}};
  for (const Case& c : cases) {
    core::Settings settings = core::default_settings();
    settings.library.last_project = c.last_project;
    ASSERT_TRUE(core::settings_save(settings));
    auto state = state_start(test_options());
    EXPECT_EQ(state->current_project, c.expected);
    EXPECT_EQ(state->settings.library.last_project, c.expected) << "a stale lastProject is corrected";
    EXPECT_EQ(state->scanning.size(), 2u);
    EXPECT_EQ(state->scan_queue.size(), 2u);
  }
}

TEST(AppState, ABrokenLibraryOrSettingsFileStillStartsAndTheLibraryIsKept) {
  TempStorage storage;
  std::filesystem::create_directories(storage.data());
  {
    std::ofstream(storage.data() / "library.json") << "{\"version\": 1, \"projects\": [";
    std::ofstream(storage.data() / "settings.json") << "{\"library\": {\"sort\": \"bogus\"}, \"window\": ";
  }
  auto state = state_start(test_options());
  ASSERT_EQ(state->activities.notices.size(), 1u);
  const Notice& notice = state->activities.notices[0];
  EXPECT_EQ(notice.key, "library-load");
  EXPECT_EQ(notice.title, "The library was started again");
  EXPECT_TRUE(notice.error);
  EXPECT_NE(notice.detail.find("It was kept as library.unreadable-"), std::string::npos) << notice.detail;
  EXPECT_TRUE(state->library.projects.empty());
  EXPECT_EQ(state->settings, core::default_settings());
  // The next save writes a new library and leaves the kept copy alone.
  std::filesystem::create_directories(storage / "p");
  ASSERT_TRUE(add_project_folder(*state, (storage / "p").string()));
  save_state(*state, true);
  EXPECT_EQ(core::library_parse(storage.data() / "library.json").projects.size(), 1u);
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(storage.data())) {
    kept += entry.path().filename().string().starts_with("library.unreadable-");
  }
  EXPECT_EQ(kept, 1u);
}

}  // namespace
}  // namespace fotarium::app
