#include "app/updater_status.h"

#include <mutex>

#include "app/updater.h"

namespace fotarium::app {

namespace {

struct Reported {
  std::mutex mutex;
  UpdateStatus status = update_status::Idle{};
  std::function<void()> download;
};

Reported& reported() {
  static Reported slot;
  return slot;
}

}  // namespace

std::string update_download_page() {
  return "https://" + std::string(update_site_host) + "/products/" + std::string(update_channel);
}

UpdateStatus updater_status() {
  UpdaterShared& updater = updater_shared();
  {
    std::lock_guard lock(updater.mutex);
    if (updater.check_running) return update_status::Checking{};
    if (updater.staged) return update_status::Ready{updater.staged->version, "", false};
  }
  std::lock_guard lock(reported().mutex);
  return reported().status;
}

void report_update_status(UpdateStatus status) {
  std::lock_guard lock(reported().mutex);
  reported().status = std::move(status);
}

void check_for_updates_now() {
  UpdaterShared& updater = updater_shared();
  std::function<void(bool)> start;
  {
    std::lock_guard lock(updater.mutex);
    updater.dialog_requested = true;
    if (!updater.check_running) start = updater.start_check;
  }
  if (start) start(true);
}

void start_update_download() {
  std::function<void()> download;
  {
    std::lock_guard lock(reported().mutex);
    download = reported().download;
  }
  {
    UpdaterShared& updater = updater_shared();
    std::lock_guard lock(updater.mutex);
    updater.dialog_requested = true;
  }
  if (download) download();
}

void set_update_download_starter(std::function<void()> starter) {
  std::lock_guard lock(reported().mutex);
  reported().download = std::move(starter);
}

std::optional<std::string> restart_to_update(bool busy) {
  if (busy) return std::string(restart_busy_error);
  UpdaterShared& updater = updater_shared();
  std::lock_guard lock(updater.mutex);
  if (!updater.staged || !updater.install) return std::string(nothing_staged_error);
  return std::nullopt;
}

void set_automatic_update_checks(bool on) {
  UpdaterShared& updater = updater_shared();
  std::lock_guard lock(updater.mutex);
  updater.automatic_checks = on;
}

}  // namespace fotarium::app
