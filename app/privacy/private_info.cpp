#include "app/privacy/private_info.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "core/scan/paths.h"
#include "platform/named_thread.h"

namespace fotarium::app::privacy {

std::string_view privacy_category_label(PrivacyCategory category) {
  switch (category) {
    case PrivacyCategory::location:
      return "Location";
    case PrivacyCategory::serials:
      return "Serial numbers";
    case PrivacyCategory::names:
      return "Names";
    case PrivacyCategory::dates:
      return "Dates and times";
    case PrivacyCategory::camera:
      return "Camera and software";
    case PrivacyCategory::previews:
      return "Embedded previews";
    case PrivacyCategory::other:
      break;
  }
  return "Everything else";
}

std::optional<std::string> private_info_category_text(const PrivateInfoOutcome& outcome, PrivacyCategory category) {
  std::vector<std::string_view> found;
  for (const PrivacyFinding& finding : outcome.findings) {
    if (finding.category != category) continue;
    if (std::ranges::find(found, std::string_view(finding.what)) == found.end()) found.push_back(finding.what);
  }
  if (found.empty()) return std::nullopt;
  if (category == PrivacyCategory::previews) return std::string("Embedded preview");
  std::string text;
  for (std::string_view what : found) {
    if (what.empty()) continue;
    if (!text.empty()) text += ", ";
    text += what;
  }
  return text;
}

std::optional<std::string> private_info_file_key(const std::filesystem::path& path) {
  std::error_code error;
  std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  std::filesystem::file_time_type written = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  auto since_1970 = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::file_clock::to_sys(written).time_since_epoch());
  if (since_1970.count() < 0) return std::nullopt;
  return core::normalize_path_key(path.string()) + "|" + std::to_string(size) + "|" + std::to_string(since_1970.count());
}

PrivateInfoStore::PrivateInfoStore(PrivateInfoCheck check) : check_(std::move(check)) {}

PrivateInfoStore::~PrivateInfoStore() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  if (worker_.joinable()) worker_.join();
}

std::optional<PrivateInfoOutcome> PrivateInfoStore::look_up(const std::string& key, const std::string& path,
                                                           std::function<void()> repaint) {
  std::lock_guard lock(mutex_);
  if (auto found = results_.find(key); found != results_.end()) return found->second;
  if (stopping_) return std::nullopt;
  bool queued = std::ranges::any_of(waiting_, [&](const Request& r) { return r.key == key; });
  if (!queued) {
    if (waiting_.size() >= kept_waiting) waiting_.resize(kept_waiting);
    waiting_.push_back({key, path});
  }
  repaint_ = std::move(repaint);
  if (!worker_running_) {
    // The last worker has cleared its flag and is ending or gone; its thread is joined
    // before the next one takes its place.
    if (worker_.joinable()) worker_.join();
    worker_running_ = true;
    try {
      worker_ = platform::start_named_thread("private-info", [this] { work(); });
    } catch (const std::system_error&) {
      // No thread now: the request waits, and the next frame tries again.
      worker_running_ = false;
    }
  }
  return std::nullopt;
}

void PrivateInfoStore::work() {
  for (;;) {
    Request request;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty() || stopping_) {
        worker_running_ = false;
        return;
      }
      request = std::move(waiting_.back());
      waiting_.pop_back();
    }
    PrivateInfoOutcome outcome;
    try {
      outcome = check_ ? check_(request.path) : PrivateInfoOutcome{{}, std::string("This file can’t be checked.")};
    } catch (const std::exception& e) {
      outcome = PrivateInfoOutcome{{}, std::string(e.what())};
    }
    std::function<void()> repaint;
    {
      std::lock_guard lock(mutex_);
      if (results_.size() > results_limit) results_.clear();
      results_[request.key] = std::move(outcome);
      repaint = repaint_;
    }
    if (repaint) repaint();
  }
}

void PrivateInfoStore::forget(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  for (const std::string& path : paths) {
    std::string prefix = core::normalize_path_key(path) + "|";
    std::erase_if(results_, [&](const auto& entry) {
      const std::string& key = entry.first;
      // The key's path is followed by exactly two more fields.
      return key.starts_with(prefix) && std::count(key.begin() + prefix.size(), key.end(), '|') == 1;
    });
  }
}

std::vector<std::string> PrivateInfoStore::waiting_keys() {
  std::lock_guard lock(mutex_);
  std::vector<std::string> keys;
  for (const Request& r : waiting_) keys.push_back(r.key);
  return keys;
}

std::size_t PrivateInfoStore::result_count() {
  std::lock_guard lock(mutex_);
  return results_.size();
}

bool PrivateInfoStore::worker_running() {
  std::lock_guard lock(mutex_);
  return worker_running_;
}

}  // namespace fotarium::app::privacy
