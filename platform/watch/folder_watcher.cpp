#include "platform/watch/folder_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "core/persist/file_io.h"
#include "platform/named_thread.h"
#include "platform/watch/watch_keys.h"

namespace fotarium::platform::watch {

namespace fs = std::filesystem;

namespace {

// Names, sizes and last writes of everything below: what the scan would see change.
constexpr std::uint32_t kChangeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE |
                                      IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::size_t kEventBufferBytes = 65536;

bool stop_requested(int stop_event) {
  pollfd stop{stop_event, POLLIN, 0};
  return ::poll(&stop, 1, 0) > 0;
}

// The watches of one folder's subtree: watch descriptor → path below the folder ("" for
// the folder itself).
class WatchTree {
 public:
  WatchTree(int inotify, fs::path folder) : inotify_(inotify), folder_(std::move(folder)) {}

  bool add_root() {
    int wd = ::inotify_add_watch(inotify_, folder_.c_str(), kChangeMask | IN_ONLYDIR);
    if (wd < 0) return false;
    root_ = wd;
    paths_[wd] = "";
    return true;
  }
  int root() const { return root_; }

  // Watches the folder at `relative` and every folder below it, links not followed.
  // False when a stop came in on the way.
  bool add_subtree(const std::string& relative, int stop_event) {
    std::vector<std::string> todo = {relative};
    std::size_t added = 0;
    while (!todo.empty()) {
      std::string next = std::move(todo.back());
      todo.pop_back();
      const fs::path absolute = next.empty() ? folder_ : folder_ / next;
      if (!next.empty()) {
        int wd = ::inotify_add_watch(inotify_, absolute.c_str(), kChangeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
        // Out of watches, or the folder went away already: watched in part, silently.
        if (wd < 0) continue;
        paths_[wd] = next;
      }
      if (++added % 64 == 0 && stop_requested(stop_event)) return false;
      std::error_code error;
      for (fs::directory_iterator it(absolute, error), end; !error && it != end; it.increment(error)) {
        std::error_code ignored;
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
          const std::string name = it->path().filename().native();
          todo.push_back(next.empty() ? name : next + "/" + name);
        }
      }
    }
    return true;
  }

  // Stops watching the folder at `relative` and below: it has moved away.
  void remove_subtree(const std::string& relative) {
    for (auto it = paths_.begin(); it != paths_.end();) {
      const std::string& path = it->second;
      if (path == relative || (path.size() > relative.size() && path.starts_with(relative) &&
                               path[relative.size()] == '/')) {
        ::inotify_rm_watch(inotify_, it->first);
        it = paths_.erase(it);
      } else {
        ++it;
      }
    }
  }

  void forget(int wd) { paths_.erase(wd); }
  const std::string* path_of(int wd) const {
    auto found = paths_.find(wd);
    return found == paths_.end() ? nullptr : &found->second;
  }

 private:
  int inotify_;
  fs::path folder_;
  int root_ = -1;
  std::unordered_map<int, std::string> paths_;
};

enum class BatchEnd : std::uint8_t { GoOn, FolderGone };

// Judges one read's events; keeps the tree in step with folders made, moved and removed.
BatchEnd handle_events(const char* buffer, std::size_t length, WatchTree& tree, WatchShared& shared,
                       const fs::path& folder, int stop_event, bool& relevant) {
  BatchEnd end = BatchEnd::GoOn;
  for (std::size_t offset = 0; offset + sizeof(inotify_event) <= length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
    offset += sizeof(inotify_event) + event->len;
    const std::uint32_t mask = event->mask;
    if (mask & IN_Q_OVERFLOW) {
      relevant = true;
      continue;
    }
    if (event->wd == tree.root() && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT))) {
      relevant = true;
      end = BatchEnd::FolderGone;
      continue;
    }
    if (mask & IN_IGNORED) {
      tree.forget(event->wd);
      continue;
    }
    const std::string* parent = tree.path_of(event->wd);
    // A subfolder's own events reach its parent's watch too, with its name.
    if (parent == nullptr || event->len == 0) continue;
    const std::string_view name(event->name, ::strnlen(event->name, event->len));
    const std::string relative = parent->empty() ? std::string(name) : *parent + "/" + std::string(name);
    if (mask & IN_ISDIR) {
      if (mask & IN_MOVED_FROM) tree.remove_subtree(relative);
      if (mask & (IN_CREATE | IN_MOVED_TO)) tree.add_subtree(relative, stop_event);
    }
    if (!relevant && watch_change_is_relevant(shared, folder, relative, name)) relevant = true;
  }
  return end;
}

void run_watch(const fs::path& folder, int stop_event, WatchShared& shared) {
  core::FileDescriptor inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (inotify.get() < 0) return;
  WatchTree tree(inotify.get(), folder);
  if (!tree.add_root()) return;
  if (!tree.add_subtree("", stop_event)) return;

  std::unique_ptr<char[]> buffer(new char[kEventBufferBytes]);
  for (;;) {
    pollfd waits[2] = {{inotify.get(), POLLIN, 0}, {stop_event, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    ssize_t got = ::read(inotify.get(), buffer.get(), kEventBufferBytes);
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      watch_note_change(shared, folder);
      return;
    }
    bool relevant = false;
    BatchEnd end = handle_events(buffer.get(), static_cast<std::size_t>(got), tree, shared, folder, stop_event, relevant);
    if (relevant) watch_note_change(shared, folder);
    if (end == BatchEnd::FolderGone) return;
  }
}

}  // namespace

void watch_thread(const fs::path& folder, int stop_event, std::shared_ptr<WatchShared> shared) {
  // A fault ends this folder's watch only (written to standard error by the thread's start).
  run_watch(folder, stop_event, *shared);
}

std::unique_ptr<FolderWatcher> watcher_new(std::chrono::steady_clock::duration quiet, std::function<void()> waker) {
  auto watcher = std::make_unique<FolderWatcher>();
  watcher->shared = std::make_shared<WatchShared>(quiet, std::move(waker));
  try {
    // Stopped by the shared flag under the shared lock, which its wait also watches.
    watcher->timer = start_named_thread("folder-watch-timer", [shared = watcher->shared] { watch_timer(*shared); });
  } catch (const std::system_error&) {
    // Without a timer nothing is reported; the program goes on without watching.
  }
  return watcher;
}

void watch_stop_entry(WatchEntry& entry) {
  const std::uint64_t one = 1;
  if (entry.stop_event >= 0) (void)!::write(entry.stop_event, &one, sizeof one);
  if (entry.thread.joinable()) entry.thread.join();
  if (entry.stop_event >= 0) ::close(entry.stop_event);
  entry.stop_event = -1;
}

void watcher_set_folders(FolderWatcher& watcher, std::span<const fs::path> folders,
                         std::span<const std::string> excluded) {
  {
    std::vector<std::string> keys;
    for (const std::string& path : excluded) keys.push_back(watch_path_key(path));
    std::lock_guard lock(watcher.shared->mutex);
    watcher.shared->excluded = std::move(keys);
  }

  std::lock_guard entries_lock(watcher.entry_lock);
  std::vector<std::string> wanted;
  for (const fs::path& folder : folders) wanted.push_back(watch_path_key(folder));
  auto is_wanted = [&](const std::string& key) { return std::find(wanted.begin(), wanted.end(), key) != wanted.end(); };

  std::vector<std::unique_ptr<WatchEntry>> kept;
  for (std::unique_ptr<WatchEntry>& entry : watcher.entries) {
    if (is_wanted(watch_path_key(entry->folder))) {
      kept.push_back(std::move(entry));
    } else {
      watch_stop_entry(*entry);
    }
  }
  watcher.entries = std::move(kept);

  for (const fs::path& folder : folders) {
    const std::string key = watch_path_key(folder);
    bool watched = std::any_of(watcher.entries.begin(), watcher.entries.end(),
                               [&](const auto& entry) { return watch_path_key(entry->folder) == key; });
    if (watched) continue;
    auto entry = std::make_unique<WatchEntry>();
    entry->folder = folder;
    entry->stop_event = ::eventfd(0, EFD_CLOEXEC);
    if (entry->stop_event < 0) continue;
    try {
      entry->thread = start_named_thread("folder-watch", [folder, stop_event = entry->stop_event,
                                                          shared = watcher.shared] { watch_thread(folder, stop_event, shared); });
    } catch (const std::system_error&) {
      ::close(entry->stop_event);
      continue;
    }
    watcher.entries.push_back(std::move(entry));
  }
}

std::vector<fs::path> watcher_take_changed(FolderWatcher& watcher) {
  std::lock_guard lock(watcher.shared->mutex);
  return std::exchange(watcher.shared->changed, {});
}

void watcher_mute_paths(FolderWatcher& watcher, std::span<const fs::path> paths,
                        std::chrono::steady_clock::duration window) {
  const WatchClock::time_point now = WatchClock::now();
  std::lock_guard lock(watcher.shared->mutex);
  std::erase_if(watcher.shared->muted, [now](const auto& entry) { return entry.second <= now; });
  for (const fs::path& path : paths) watcher.shared->muted[watch_path_key(path)] = now + window;
}

FolderWatcher::~FolderWatcher() {
  {
    std::lock_guard lock(entry_lock);
    for (std::unique_ptr<WatchEntry>& entry : entries) watch_stop_entry(*entry);
    entries.clear();
  }
  if (shared) {
    {
      std::lock_guard lock(shared->mutex);
      shared->stop = true;
    }
    shared->wake_up.notify_all();
  }
  if (timer.joinable()) timer.join();
}

}  // namespace fotarium::platform::watch
