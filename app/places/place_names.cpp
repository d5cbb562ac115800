#include "app/places/place_names.h"

#include <fmt/format.h>

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "app/automation/automation_enabled.h"
#include "core/persist/atomic_write.h"
#include "core/persist/data_folders.h"
#include "core/persist/file_io.h"
#include "core/place_names.h"
#include "platform/named_thread.h"
#include "platform/system/program_version.h"

namespace fotarium::app {

namespace {

// A cache file larger than this is not ours to trust; it reads as damaged (empty).
constexpr std::size_t max_cache_file_bytes = 64u << 20;

}  // namespace

struct PlaceNames::Shared {
  explicit Shared(PlaceNamesOptions given) : options(std::move(given)) {}

  const PlaceNamesOptions options;

  std::mutex mutex;  // guards the fields up to `loaded`
  std::deque<std::string> queue;  // place keys not yet asked for, oldest first
  core::PlaceNameCache cache;
  std::unordered_set<std::string> requested;  // every key queued in this run; only grows
  std::optional<std::unordered_map<std::string, std::string>> fixture;
  bool loaded = false;

  std::atomic<bool> enabled{true};
  std::atomic<bool> worker{false};

  std::mutex hook_mutex;
  std::function<void()> repaint;

  std::filesystem::path file() const {
    return options.file.empty() ? core::cache_dir() / "place-names.json" : options.file;
  }

  // With `mutex` held.
  void load_once() {
    if (loaded) return;
    loaded = true;
    auto text = core::read_file(file(), max_cache_file_bytes + 1);
    if (!text || text->size() > max_cache_file_bytes) return;
    if (auto read = core::parse_place_names_file(*text)) cache = std::move(*read);
  }
};

namespace {

std::string default_user_agent() { return fmt::format("VelporasFotarium/{} (Linux)", platform::system::product_version()); }

// The service's name for the place, "" when it knows none, nothing when there is no
// usable answer (a failed request, a status other than 200, a body too large or not JSON).
std::optional<std::string> ask_service(const PlaceNamesOptions& options, const std::string& key) {
  std::string_view both = key;
  std::size_t comma = both.find(',');
  std::string url = fmt::format("{}/reverse?format=jsonv2&lat={}&lon={}&zoom=14&accept-language=en", options.service,
                                both.substr(0, comma), both.substr(comma + 1));
  std::string agent = options.user_agent.empty() ? default_user_agent() : options.user_agent;
  auto response = platform::http::http_get(url, agent, options.http);
  if (!response || response->status != 200) return std::nullopt;
  auto body = platform::http::http_read_body(*response);
  if (!body) return std::nullopt;
  return core::place_name_from_answer(*body);
}

void run_worker(const std::shared_ptr<PlaceNames::Shared>& shared) {
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> previous;
  for (;;) {
    std::string key;
    {
      std::lock_guard lock(shared->mutex);
      shared->load_once();
      if (shared->queue.empty()) {
        // Cleared under the lock: a lookup that queues after this sees the mark clear
        // and starts a new worker.
        shared->worker.store(false);
        return;
      }
      key = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    if (previous) {
      auto wait = shared->options.spacing - (Clock::now() - *previous);
      if (wait > Clock::duration::zero()) std::this_thread::sleep_for(wait);
    }
    std::optional<std::string> name = ask_service(shared->options, key);
    // Counted from the end of this request, not its start: the time a request takes to
    // leave (a connection, a handshake) varies, and the service must never see two
    // requests closer than the spacing.
    previous = Clock::now();
    if (!name) continue;
    {
      std::lock_guard lock(shared->mutex);
      shared->load_once();
      shared->cache[key] = std::move(*name);
      // A failed write leaves the answer in memory for this run.
      (void)core::write_file_atomically(shared->file(), core::place_names_file_text(shared->cache));
    }
    std::lock_guard hook(shared->hook_mutex);
    if (shared->repaint) shared->repaint();
  }
}

}  // namespace

bool start_place_names_thread(std::function<void()> body) {
  try {
    // Let go: the lookups are the process's, not a window's, and a request may wait on
    // the network for long; the worker ends by itself once the queue is empty.
    platform::start_named_thread("place-names", std::move(body)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

PlaceNames::PlaceNames(PlaceNamesOptions options) : shared_(std::make_shared<Shared>(std::move(options))) {}

std::optional<std::string> PlaceNames::lookup(double latitude, double longitude) {
  std::string key = core::place_key(latitude, longitude);
  bool want_worker = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->load_once();
    if (shared_->fixture) {
      auto found = shared_->fixture->find(key);
      if (found == shared_->fixture->end()) return std::nullopt;
      return found->second;
    }
    if (auto found = shared_->cache.find(key); found != shared_->cache.end()) {
      if (found->second.empty()) return std::nullopt;
      return found->second;
    }
    if (!shared_->options.automation && shared_->enabled.load()) {
      bool appended = shared_->requested.insert(key).second;
      if (appended) shared_->queue.push_back(key);
      // Requests left waiting with no worker mean that its thread could not start: this
      // lookup tries again.
      want_worker = appended || (!shared_->queue.empty() && !shared_->worker.load());
    }
  }
  if (want_worker && !shared_->worker.exchange(true)) {
    std::shared_ptr<Shared> shared = shared_;
    auto worker = [shared] {
      try {
        run_worker(shared);
      } catch (...) {
        // The next lookup starts a worker again for the requests left waiting.
        shared->worker.store(false);
        throw;
      }
    };
    if (!shared_->options.start_thread(worker)) shared_->worker.store(false);
  }
  return std::nullopt;
}

void PlaceNames::set_enabled(bool on) { shared_->enabled.store(on); }

bool PlaceNames::enabled() const { return shared_->enabled.load(); }

void PlaceNames::set_repaint(std::function<void()> repaint) {
  std::lock_guard lock(shared_->hook_mutex);
  shared_->repaint = std::move(repaint);
}

void PlaceNames::set_fixture(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::unordered_map<std::string, std::string> fixture;
  for (const auto& [key, name] : pairs) fixture[key] = name;
  std::lock_guard lock(shared_->mutex);
  shared_->load_once();
  shared_->fixture = std::move(fixture);
}

bool PlaceNames::worker_running() const { return shared_->worker.load(); }

PlaceNames& place_names() {
  static PlaceNames names([] {
    PlaceNamesOptions options;
    options.automation = automation_enabled();
    return options;
  }());
  return names;
}

std::optional<std::string> place_name(double latitude, double longitude) {
  return place_names().lookup(latitude, longitude);
}
void place_names_set_enabled(bool on) { place_names().set_enabled(on); }
bool place_names_enabled() { return place_names().enabled(); }
void place_names_set_repaint(std::function<void()> repaint) { place_names().set_repaint(std::move(repaint)); }
void place_names_set_fixture(const std::vector<std::pair<std::string, std::string>>& pairs) {
  place_names().set_fixture(pairs);
}

}  // namespace fotarium::app
