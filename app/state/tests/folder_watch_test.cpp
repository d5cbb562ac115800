#include "app/state/folder_watch.h"

#include <fstream>

#include "app/state/tests/state_fixtures.h"
#include "core/catalogue/library.h"

namespace fotarium::app {
namespace {

using namespace testing;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

void write_file(const fs::path& path, std::string_view bytes = "bytes") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A state with the real watcher (a short quiet time) and no other thread.
struct WatchFixture {
  TempStorage storage;
  AppState state;
  WatchFixture() { state.folder_watch = platform::watch::watcher_new(100ms, [] {}); }

  std::string add(const char* name) {
    fs::create_directories(storage / name);
    return *core::add_project(state.library, (storage / name).string());
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> ids;
    for (const ScanRequest& request : state.scan_queue) ids.push_back(request.project_id);
    return ids;
  }
  // Polls as the frames would until a scan is queued or `limit` passes.
  std::vector<std::string> poll_for(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    do {
      sync_folder_watch(state);
      if (!state.scan_queue.empty()) break;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
    return queued();
  }
  void clear_scans() {
    state.scan_queue.clear();
    state.scanning.clear();
  }
};

TEST(FolderWatch, AChangeInAProjectFolderScansThatProjectOnceAndFoldersCompareExactly) {
  WatchFixture f;
  std::string upper = f.add("Case");
  std::string lower = f.add("case");
  sync_folder_watch(f.state);
  EXPECT_EQ(f.state.watched_roots.size(), 2u);
  EXPECT_TRUE(f.poll_for(300ms).empty()) << "arming reports nothing";

  // Three bursts before the next poll: three reports, one scan.
  for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
    write_file(f.storage / "case" / name);
    std::this_thread::sleep_for(250ms);
  }
  EXPECT_EQ(f.poll_for(5s), (std::vector<std::string>{lower})) << "\"Case\" is another folder";
  sync_folder_watch(f.state);
  EXPECT_EQ(f.queued().size(), 1u);

  f.clear_scans();
  write_file(f.storage / "Case/sub/deep.jpg");
  EXPECT_EQ(f.poll_for(5s), (std::vector<std::string>{upper})) << "the whole subtree is watched";
}

TEST(FolderWatch, AddingAProjectReArmsTheWatcherAndExcludedFoldersAloneDoNot) {
  WatchFixture f;
  std::string a = f.add("a");
  sync_folder_watch(f.state);
  std::string b = f.add("b");
  sync_folder_watch(f.state);
  EXPECT_EQ(f.state.watched_roots.size(), 2u);
  std::this_thread::sleep_for(300ms);  // the new watch thread sets its watches up
  write_file(f.storage / "b/new.jpg");
  EXPECT_EQ(f.poll_for(5s), (std::vector<std::string>{b}));

  f.clear_scans();
  f.state.library.projects[0].excluded_paths.push_back((f.storage / "a/private").string());
  sync_folder_watch(f.state);
  fs::create_directories(f.storage / "a/private");
  std::this_thread::sleep_for(300ms);
  f.clear_scans();
  sync_folder_watch(f.state);
  f.clear_scans();
  write_file(f.storage / "a/private/x.jpg");
  EXPECT_EQ(f.poll_for(5s), (std::vector<std::string>{a}))
      << "the exclusion reaches the watcher only when the folders change";

  // Removing every project hands the watcher empty lists: nothing is watched any more.
  f.clear_scans();
  f.state.library.projects.clear();
  sync_folder_watch(f.state);
  EXPECT_TRUE(f.state.watched_roots.empty());
  EXPECT_TRUE(f.state.folder_watch->entries.empty());
}

TEST(FolderWatch, SidecarWritesOfTheProgramStartNoScan) {
  WatchFixture f;
  std::string id = f.add("raw");
  write_file(f.storage / "raw/x.CR2");
  write_file(f.storage / "raw/x.CR2.xmp");
  sync_folder_watch(f.state);
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(f.poll_for(300ms).empty());

  std::vector<fs::path> files{f.storage / "raw/x.CR2"};
  mute_sidecar_writes(f.state, files);
  write_file(f.storage / "raw/x.CR2.xmp", "found sidecar");
  write_file(f.storage / "raw/x.xmp", "stem sidecar");
  EXPECT_TRUE(f.poll_for(800ms).empty()) << "both sidecar paths were muted";

  write_file(f.storage / "raw/other.jpg");
  EXPECT_EQ(f.poll_for(5s), (std::vector<std::string>{id}));
}

}  // namespace
}  // namespace fotarium::app
