#include "app/state/saving.h"

#include "app/state/metadata_results.h"
#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"
#include "core/scan/scan.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A state without threads over a library of `files` records in one project, saved to
// the data folder's library.json, with nothing unsaved.
std::unique_ptr<AppState> state_with_files(std::size_t files, const std::filesystem::path& data) {
  auto state = std::make_unique<AppState>();
  core::MediaProject project;
  project.id = "p";
  project.name = "Photos";
  project.path = "/photos";
  project.files.reserve(files);
  for (std::size_t i = 0; i < files; ++i) {
    project.files.push_back(core::make_media_file(project, "img" + std::to_string(i) + ".jpg", 1000 + i, 1.7e12));
  }
  state->library.projects.push_back(std::move(project));
  state->library.source_path = data / "library.json";
  state->saved_revision = library_save_revision(state->library);
  return state;
}

void rate(AppState& state, std::size_t index, std::uint8_t stars) {
  ASSERT_TRUE(core::project_apply_mark(state.library, "p", {state.library.projects[0].files[index].id}, true, stars));
}

std::optional<std::uint8_t> rating_on_disk(const TempStorage& storage, std::size_t index) {
  core::Library library = core::library_parse(storage.data() / "library.json");
  if (library.projects.empty() || library.projects[0].files.size() <= index) return std::nullopt;
  return library.projects[0].files[index].rating;
}

bool saver_idle(AppState& state) {
  std::lock_guard lock(state.saver->mutex);
  return !state.saver->running;
}

void wait_for_saver(AppState& state) {
  std::unique_lock lock(state.saver->mutex);
  state.saver->ended.wait(lock, [&] { return !state.saver->running; });
}

TEST(Saving, ASnapshotCopiesAtMost2500RecordsAFrameAndIsHandedOverWhenComplete) {
  TempStorage storage;
  auto state = state_with_files(6000, storage.data());
  rate(*state, 0, 3);
  Clock::time_point t = Clock::now();
  save_state(*state, false, t);
  ASSERT_TRUE(state->library_dirty_since);
  save_state(*state, false, t + 800ms);
  EXPECT_FALSE(state->snapshot) << "0.8 s exactly is not yet more than the debounce";
  std::vector<std::size_t> copied;
  for (int frame = 1; frame <= 3; ++frame) {
    save_state(*state, false, t + 801ms + frame * 16ms);
    copied.push_back(state->snapshot && state->snapshot->copying ? state->snapshot->copying->files.size() : 0);
  }
  EXPECT_EQ(copied, (std::vector<std::size_t>{2500, 5000, 0}));
  EXPECT_FALSE(state->snapshot) << "handed over in the third frame";
  wait_for_saver(*state);
  EXPECT_EQ(rating_on_disk(storage, 0), 3);
  EXPECT_EQ(state->saved_revision, library_save_revision(state->library));
}

TEST(Saving, AForcedSaveCopiesEverythingAndReturnsWithTheFileWritten) {
  TempStorage storage;
  auto state = state_with_files(6000, storage.data());
  rate(*state, 5999, 5);
  mark_library_dirty(*state);
  save_state(*state, true);
  EXPECT_TRUE(saver_idle(*state));
  EXPECT_EQ(rating_on_disk(storage, 5999), 5);
  EXPECT_FALSE(std::filesystem::exists(storage.data() / "settings.json")) << "no settings change, no settings write";
}

TEST(Saving, AStructureChangeRestartsTheCopyAndTheFileHoldsTheNewerState) {
  TempStorage storage;
  auto state = state_with_files(6000, storage.data());
  rate(*state, 1, 2);
  Clock::time_point t = Clock::now() + 1s;
  save_state(*state, false, t);
  save_state(*state, false, t + 900ms);
  ASSERT_EQ(state->snapshot->copying->files.size(), 2500u);
  state->library.projects[0].files.pop_back();
  core::note_structure_change(state->library);
  save_state(*state, false, t + 920ms);
  EXPECT_EQ(state->snapshot->copying->files.size(), 2500u) << "the copy began again";
  save_state(*state, true, t + 940ms);
  EXPECT_EQ(core::library_parse(storage.data() / "library.json").projects[0].files.size(), 5999u);
}

TEST(Saving, ALibraryOf100000FilesIsSavedWhileMetadataBatchesLandEveryHalfSecond) {
  TempStorage storage;
  auto state = state_with_files(100'000, storage.data());
  state->metadata.facts_in_flight.insert("reads are still going on");
  // Frames in real time, 60 a second; facts arrive every frame and are applied every
  // 0.5 s; a rating at 2 s.
  Clock::time_point t = Clock::now();
  state->metadata_applied_at = t;
  std::optional<Clock::time_point> rated_at;
  std::uint64_t rated_revision = 0;
  std::size_t next_fact = 0;
  for (int frame = 0; Clock::now() - t < 60s; ++frame) {
    std::this_thread::sleep_until(t + frame * 16667us);
    Clock::time_point now = Clock::now();
    for (int i = 0; i < 20; ++i, ++next_fact) {
      FileFacts facts;
      facts.path = state->library.projects[0].files[next_fact].path;
      facts.width = 4000;
      facts.height = 3000;
      facts.captured = {CapturedFact::Kind::time, 1.6e12};
      state->metadata_pending.push_back(facts);
    }
    apply_metadata_updates(*state, now);
    if (frame == 120) {
      rate(*state, 99'999, 4);
      mark_library_dirty(*state);
      rated_at = now;
      rated_revision = library_save_revision(state->library);
    }
    save_state(*state, false, now);
    if (rated_at && state->saved_revision >= rated_revision) {
      // How soon is the benchmark's business (bench_save_under_load); here: it is saved.
      wait_for_saver(*state);
      EXPECT_EQ(rating_on_disk(storage, 99'999), 4);
      return;
    }
  }
  FAIL() << "the change never reached library.json";
}

TEST(Saving, FactsAloneAreSavedFiveSecondsAfterTheyArriveAndAnEditStill0Point8) {
  TempStorage storage;
  auto state = state_with_files(10, storage.data());
  Clock::time_point t = Clock::now() + 1s;
  ++state->library.metadata_revision;
  mark_library_dirty_with_facts(*state, t);
  save_state(*state, false, t + 900ms);
  EXPECT_FALSE(state->snapshot);
  EXPECT_NE(state->saved_revision, library_save_revision(state->library)) << "not yet";
  save_state(*state, false, t + 5001ms);
  wait_for_saver(*state);
  EXPECT_EQ(state->saved_revision, library_save_revision(state->library));

  ++state->library.metadata_revision;
  mark_library_dirty_with_facts(*state, t + 6s);
  rate(*state, 2, 5);
  state->library_dirty_since = t + 6s;  // an edit of the user's: the short debounce
  save_state(*state, false, t + 6801ms);
  wait_for_saver(*state);
  EXPECT_EQ(rating_on_disk(storage, 2), 5);
}

// The data folder out of reach: a plain file stands where the folder was.
class DataFolderGone {
 public:
  explicit DataFolderGone(std::filesystem::path data) : data_(std::move(data)) {
    std::filesystem::rename(data_, away());
    std::ofstream(data_) << "not a folder";
  }
  void restore() {
    if (restored_) return;
    std::filesystem::remove(data_);
    std::filesystem::rename(away(), data_);
    restored_ = true;
  }
  ~DataFolderGone() { restore(); }

 private:
  std::filesystem::path away() const { return data_.string() + ".away"; }
  std::filesystem::path data_;
  bool restored_ = false;
};

bool has_notice(const AppState& state, std::string_view key) {
  return std::ranges::any_of(state.activities.notices, [&](const Notice& n) { return n.key == key; });
}

TEST(Saving, AFailedWriteIsRetriedByTheNextSaveAndByTheSaveAtExit) {
  TempStorage storage;
  auto state = state_with_files(10, storage.data());
  std::filesystem::create_directories(storage.data());
  save_state(*state, true);

  // The next debounced save.
  {
    DataFolderGone gone(storage.data());
    rate(*state, 3, 4);
    mark_library_dirty(*state);
    state->settings.library.sort = core::SortKey::Size;
    mark_settings_dirty(*state);
    Clock::time_point t = Clock::now();
    for (int frame = 0; frame < 200 && !has_notice(*state, "library-save"); ++frame) {
      save_state(*state, false, t + frame * 16ms);
      wait_for_saver(*state);
    }
    ASSERT_TRUE(has_notice(*state, "library-save"));
    EXPECT_TRUE(has_notice(*state, "settings-save"));
    const Notice& notice = *std::ranges::find(state->activities.notices, "library-save", &Notice::key);
    EXPECT_EQ(notice.title, "The library couldn’t be saved");
    EXPECT_TRUE(notice.error);
    EXPECT_FALSE(notice.detail.empty());
    gone.restore();
    for (int frame = 0; frame < 200 && rating_on_disk(storage, 3) != 4; ++frame) {
      save_state(*state, false, Clock::now() + 1s + frame * 16ms);
      wait_for_saver(*state);
    }
    EXPECT_EQ(rating_on_disk(storage, 3), 4) << "written again without a further change";
    EXPECT_EQ(core::settings_read_file(storage.data() / "settings.json").library.sort, core::SortKey::Size);
  }

  // The forced saves at exit: the window's close, then the exit hook's.
  {
    DataFolderGone gone(storage.data());
    rate(*state, 7, 2);
    mark_library_dirty(*state);
    save_state(*state, true);
    EXPECT_TRUE(has_notice(*state, "library-save"));
    gone.restore();
    save_state(*state, true);
    EXPECT_EQ(rating_on_disk(storage, 7), 2);
  }
}

TEST(Saving, ALibraryWithoutProjectsIsWrittenAndOneWithoutAFileIsNever) {
  TempStorage storage;
  AppState state;
  state.library.source_path = storage.data() / "library.json";
  core::note_change(state.library);
  save_state(state, true);
  ASSERT_TRUE(std::filesystem::exists(storage.data() / "library.json"));
  EXPECT_TRUE(core::library_parse(storage.data() / "library.json").projects.empty());

  AppState memory_only;
  core::note_change(memory_only.library);
  save_state(memory_only, true);
  EXPECT_EQ(memory_only.saved_revision, library_save_revision(memory_only.library));
  EXPECT_FALSE(save_pending(memory_only));
}

TEST(Saving, EachLibraryChangePostponesTheSaveButSettingsAreWrittenEveryEightTenths) {
  TempStorage storage;
  auto state = state_with_files(5, storage.data());
  Clock::time_point t = Clock::now();
  int library_writes = 0, settings_writes = 0;
  std::filesystem::file_time_type last_settings;
  for (int ms = 0; ms <= 3000; ms += 16) {
    Clock::time_point now = t + std::chrono::milliseconds(ms);
    if (ms % 304 == 0 && ms <= 1824) {
      rate(*state, ms % 5, static_cast<std::uint8_t>(1 + ms % 5));
      state->library_dirty_since = now;
      state->settings.window.width = static_cast<float>(1000 + ms);
      if (!state->settings_dirty_since) state->settings_dirty_since = now;
    }
    bool was_pending = state->snapshot.has_value() || state->library_dirty_since.has_value();
    save_state(*state, false, now);
    wait_for_saver(*state);
    if (was_pending && !state->snapshot && !state->library_dirty_since) ++library_writes;
    std::error_code error;
    auto written = std::filesystem::last_write_time(storage.data() / "settings.json", error);
    if (!error && written != last_settings) {
      ++settings_writes;
      last_settings = written;
    }
  }
  EXPECT_EQ(library_writes, 1) << "written once, after the last change";
  EXPECT_GE(settings_writes, 2);
  EXPECT_LE(settings_writes, 3);
}

}  // namespace
}  // namespace fotarium::app
