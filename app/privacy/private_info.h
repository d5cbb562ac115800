// The inspector's look at the private information a photo or video holds: what a check of
// one file found, per category; the store of the results, keyed by the file's exact path,
// size and modification time, so that a changed file is looked at again; and the one
// "private-info" worker that serves the waiting requests, newest first, off the window's
// thread. The check itself is handed in: it reads whole files.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fotarium::app::privacy {

enum class PrivacyCategory : std::uint8_t { location, serials, names, dates, camera, previews, other };
inline constexpr std::array<PrivacyCategory, 7> privacy_categories = {
    PrivacyCategory::location, PrivacyCategory::serials,  PrivacyCategory::names, PrivacyCategory::dates,
    PrivacyCategory::camera,   PrivacyCategory::previews, PrivacyCategory::other};

// "Location", "Serial numbers", "Names", "Dates and times", "Camera and software",
// "Embedded previews", "Everything else".
std::string_view privacy_category_label(PrivacyCategory category);

// One piece of private information: its category and what it is ("lens", "owner", or for
// a location the position found).
struct PrivacyFinding {
  PrivacyCategory category = PrivacyCategory::other;
  std::string what;
  friend bool operator==(const PrivacyFinding&, const PrivacyFinding&) = default;
};

// What a check of one file gave: its findings, or the error text when it could not read the file.
struct PrivateInfoOutcome {
  std::vector<PrivacyFinding> findings;
  std::optional<std::string> error;
  friend bool operator==(const PrivateInfoOutcome&, const PrivateInfoOutcome&) = default;
};

// Reads the file at the path and tells what private information it holds.
using PrivateInfoCheck = std::function<PrivateInfoOutcome(const std::string& path)>;

// None when the check found nothing of the category; for previews "Embedded preview", else
// what was found of it, each once, in the order found, joined by ", ".
std::optional<std::string> private_info_category_text(const PrivateInfoOutcome& outcome, PrivacyCategory category);

// "{path}|{size}|{modified ms}" from the file system now (the path exactly as given); none
// when the file cannot be read or its time lies before 1970.
std::optional<std::string> private_info_file_key(const std::filesystem::path& path);

// One per process: the outcomes by file key, the waiting requests (newest last) and the
// worker that serves them. Every member is reached under the store's lock; the check
// runs without it.
class PrivateInfoStore {
 public:
  static constexpr std::size_t kept_waiting = 3;   // the oldest requests kept before a new one
  static constexpr std::size_t results_limit = 2000;  // emptied when a result would go past it

  explicit PrivateInfoStore(PrivateInfoCheck check);
  // Stops taking requests, drops the waiting ones and waits for the check under way.
  ~PrivateInfoStore();
  PrivateInfoStore(const PrivateInfoStore&) = delete;
  PrivateInfoStore& operator=(const PrivateInfoStore&) = delete;

  // The window's look-up for one frame: a copy of the outcome for the key, or none while it
  // is being looked at; then the request is waiting (the three oldest kept before it) and
  // the worker runs, calling `repaint` after each check it finishes.
  std::optional<PrivateInfoOutcome> look_up(const std::string& key, const std::string& path,
                                           std::function<void()> repaint);

  // Forgets the outcomes of these paths (files put back from the trash keep their size and
  // time, yet may not be the file that was looked at).
  void forget(const std::vector<std::string>& paths);

  // For tests and reports: the keys waiting (oldest first), the number of results, and
  // whether a worker is running.
  std::vector<std::string> waiting_keys();
  std::size_t result_count();
  bool worker_running();

 private:
  struct Request {
    std::string key;
    std::string path;
  };
  void work();

  PrivateInfoCheck check_;
  std::mutex mutex_;
  std::map<std::string, PrivateInfoOutcome> results_;
  std::vector<Request> waiting_;
  bool worker_running_ = false;
  bool stopping_ = false;
  std::function<void()> repaint_;
  std::jthread worker_;
};

}  // namespace fotarium::app::privacy
