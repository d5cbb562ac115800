#include "app/state/app_state.h"

#include <string>

#include "app/places/place_names.h"
#include "core/catalogue/library.h"
#include "core/persist/data_folders.h"

namespace fotarium::app {

namespace {

// How long a folder stays quiet before its changes are reported.
constexpr std::chrono::milliseconds folder_watch_quiet{800};

template <class Queue>
void stop_queue(const std::shared_ptr<Queue>& queue) {
  if (!queue) return;
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
}

}  // namespace

AppState::AppState() = default;

AppState::~AppState() {
  stopping->store(true);
  // A copy in progress is abandoned with its temporary file removed, never left
  // half-written under its final name; waiting jobs never start.
  fileops_shutdown(*file_jobs);
  // Every watch thread, then the timer.
  folder_watch.reset();
  // The place-name lookup outlives the state: it must not call a window that is gone.
  place_names_set_repaint({});
  stop_queue(metadata.queue);
  stop_queue(thumbnails.queue);
  // A write in progress ends before the state goes: nothing handed to the saver is lost.
  {
    std::unique_lock lock(saver->mutex);
    saver->ended.wait(lock, [&] { return !saver->running; });
  }
  if (save_thread.joinable()) save_thread.join();
  threads.join_all();
}

std::unique_ptr<AppState> state_start(StateStartOptions options) {
  auto state = std::make_unique<AppState>();
  AppState& s = *state;
  s.repaint = options.repaint;
  s.keyring = std::move(options.keyring);
  s.vault = std::move(options.vault);
  s.settings = core::settings_load();
  s.library = options.library ? std::move(*options.library) : core::library_load();
  auto [scan_tx, scan_rx] = core::make_channel<ScanResult>();
  s.scan_results_tx = std::move(scan_tx);
  s.scan_results_rx = std::move(scan_rx);

  std::optional<std::string> first_project;
  if (s.settings.library.last_project && core::find_project(s.library, *s.settings.library.last_project)) {
    first_project = s.settings.library.last_project;
  } else if (!s.library.projects.empty()) {
    first_project = s.library.projects.front().id;
  }
  std::optional<std::string> warning = s.library.load_notice;
  s.activities.repaint = s.repaint;
  s.file_jobs = fileops_start(s.repaint);
  s.folder_watch = platform::watch::watcher_new(folder_watch_quiet, s.repaint);

  // Metadata: two threads on one queue, one result channel.
  auto [metadata_tx, metadata_rx] = core::make_channel<MetadataResult>();
  s.metadata.results = std::move(metadata_rx);
  for (int i = 0; i < 2; ++i) {
    MetadataWorkerContext context{metadata_tx, s.metadata.queue, s.repaint, {}};
    s.threads.start("metadata-" + std::to_string(i),
                    [context = std::move(context)]() mutable { metadata_worker(std::move(context)); });
  }

  // Thumbnails: the cache folder, its trim, and the workers on one queue.
  auto [thumbs_tx, thumbs_rx] = core::make_channel<ThumbnailResult>();
  s.thumbnails.results = std::move(thumbs_rx);
  s.thumbnails.upload = std::move(options.upload);
  std::filesystem::path cache = core::thumbnails_dir();
  create_thumbnail_folder(cache);
  s.threads.start("thumbs-trim", [cache, stop = s.stopping] { thumbnail_cache_trim(cache, *stop); });
  unsigned count = thumbnail_thread_count(options.processors);
  for (unsigned i = 0; i < count; ++i) {
    ThumbnailWorkerContext context{thumbs_tx, s.thumbnails.queue, s.thumbnails.frame, cache, s.repaint, options.render};
    s.threads.start("thumbs-" + std::to_string(i),
                    [context = std::move(context)]() mutable { thumbnail_worker(std::move(context)); });
  }

  s.metadata_applied_at = std::chrono::steady_clock::now();
  s.saved_revision = library_save_revision(s.library);

  if (warning) {
    notice_post(s.activities, notice_error("library-load", "The library was started again", *warning));
  }
  if (first_project) select_project(s, *first_project);
  request_scan_all(s);
  return state;
}

}  // namespace fotarium::app
