#include "app/phones/phone_receiver.h"

#include <algorithm>
#include <atomic>

#include "app/state/activity.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "core/settings_keys.h"
#include "platform/system/host_name.h"

namespace fotarium::app {

namespace {

struct Starter {
  std::mutex mutex;
  PhoneReceiverStart start;
  std::function<void()> stop;
};

Starter& starter() {
  static Starter slot;
  return slot;
}

std::atomic<ReceiverShared*> receiver_made{nullptr};

}  // namespace

std::optional<std::string> phone_receive_project(const AppState& state) {
  const auto& projects = state.library.projects;
  if (auto chosen = core::settings_text(state.settings, "phones.receive.project")) {
    bool known = std::any_of(projects.begin(), projects.end(), [&](const auto& p) { return p.id == *chosen; });
    if (known) return chosen;
  }
  return state.current_project;
}

void set_phone_receiver_starter(PhoneReceiverStart start, std::function<void()> stop) {
  std::lock_guard lock(starter().mutex);
  starter().start = std::move(start);
  starter().stop = std::move(stop);
}

void phone_receiver_sync(AppState& state) {
  bool enabled = core::settings_flag(state.settings, "phones.receive.enabled").value_or(false);
  PhoneReceiverStart start;
  std::function<void()> stop;
  {
    std::lock_guard lock(starter().mutex);
    start = starter().start;
    stop = starter().stop;
  }
  if (!enabled) {
    if (stop) stop();
    return;
  }
  std::optional<std::string> error;
  std::optional<std::string> project = phone_receive_project(state);
  if (!start) {
    error = receiver_unavailable_reason;
  } else if (!project) {
    error = "Open a project first: received photos go into it.";
  } else {
    error = start(*project);
  }
  if (!error) return;
  notice_post(state.activities, notice_error("phones-receive", "Receiving from Android couldn’t start", *error));
  core::set_settings_value(state.settings, "phones.receive.enabled", false);
  mark_settings_dirty(state);
}

std::string pc_device_name() { return platform::system::host_name().value_or("this computer"); }

ReceiverShared& receiver_shared() {
  static ReceiverShared shared;
  receiver_made.store(&shared);
  return shared;
}

bool receiver_blocked_flag() {
  ReceiverShared* shared = receiver_made.load();
  if (!shared) return false;
  std::lock_guard lock(shared->mutex);
  return shared->blocked;
}

}  // namespace fotarium::app
