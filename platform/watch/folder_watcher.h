// The folder watcher: tells the application state which project folders changed on disk,
// so that their catalogues are scanned again without the user asking. Every folder is
// watched with its whole subtree through inotify on a thread "folder-watch" of its own
// (which also adds the watches of the subtree, so a large tree never holds the caller);
// changes that do not matter are dropped (the program's own temporary files, the shell's
// housekeeping files, excluded folders, muted paths), and the rest is reported per folder
// once it has been quiet for the quiet time, never later than 5 s after its first change.
// A lost burst (the kernel's queue overflowed) reports the whole folder.
//
// Every failure inside the watcher is silent to the user: a folder that cannot be watched
// is simply not reported, and one that goes away is reported once and no longer watched.
// A fault that ends a watch thread is written to standard error.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/watch/watch_shared.h"

namespace fotarium::platform::watch {

struct WatchEntry {
  std::filesystem::path folder;  // as passed in
  int stop_event = -1;           // an eventfd; a write ends the thread
  std::jthread thread;
};

struct FolderWatcher {
  FolderWatcher() = default;
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;
  // Stops every watch thread, then the timer.
  ~FolderWatcher();

  std::shared_ptr<WatchShared> shared;
  std::mutex entry_lock;  // never held together with the shared lock
  std::vector<std::unique_ptr<WatchEntry>> entries;
  std::jthread timer;  // not joinable when it failed to start: nothing is ever reported then
};

// A watcher of no folders, with its timer "folder-watch-timer" started.
std::unique_ptr<FolderWatcher> watcher_new(std::chrono::steady_clock::duration quiet, std::function<void()> waker);

// Watches exactly these folders (a folder given twice, or with a trailing "/", once), and
// ignores changes below the excluded paths. Folders already watched keep their threads;
// those no longer listed are stopped before this returns.
void watcher_set_folders(FolderWatcher& watcher, std::span<const std::filesystem::path> folders,
                         std::span<const std::string> excluded);

// The folders reported since the last call, each once.
std::vector<std::filesystem::path> watcher_take_changed(FolderWatcher& watcher);

// Changes of these paths are ignored for `window` from now.
void watcher_mute_paths(FolderWatcher& watcher, std::span<const std::filesystem::path> paths,
                        std::chrono::steady_clock::duration window);

// Ends the entry's thread and collects it.
void watch_stop_entry(WatchEntry& entry);

// The body of a "folder-watch" thread.
void watch_thread(const std::filesystem::path& folder, int stop_event, std::shared_ptr<WatchShared> shared);

}  // namespace fotarium::platform::watch
