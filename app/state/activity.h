// Activities and notices. An activity is the progress record of one long piece of work,
// written by its worker thread and read by the window's status bar; a notice is a short
// message that the toasts show for a few seconds. Both live on the `ActivityBoard` of the
// application state, which only the window's thread touches; the worker holds its own
// copy of the activity's handle.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/state/repaint.h"

namespace fotarium::app {

// Where a piece of work stands; `done` and `failed` carry a text.
struct ActivityOutcome {
  enum class Kind : std::uint8_t { running, done, failed, cancelled };
  Kind kind = Kind::running;
  std::string text;

  static ActivityOutcome running() { return {}; }
  static ActivityOutcome done(std::string text = {}) { return {Kind::done, std::move(text)}; }
  static ActivityOutcome failed(std::string text) { return {Kind::failed, std::move(text)}; }
  static ActivityOutcome cancelled() { return {Kind::cancelled, {}}; }
  friend bool operator==(const ActivityOutcome&, const ActivityOutcome&) = default;
};

struct Activity {
  ActivityOutcome outcome;
  std::string title;
  std::string message;
  std::optional<float> progress;  // none: indeterminate; else 0 to 1
  bool cancellable = false;
};

// A plain copy of an activity taken under its lock.
using ActivitySnapshot = Activity;

// The activity record with the lock that guards it.
struct SharedActivity {
  std::mutex mutex;
  Activity activity;
};

// What the worker and the board hold of one activity; copies share everything.
struct ActivityHandle {
  std::shared_ptr<SharedActivity> activity;
  std::shared_ptr<std::atomic<bool>> cancel;  // set by the status bar's Cancel
  Repaint repaint;
  std::uint64_t id = 0;
};

using SteadyTime = std::chrono::steady_clock::time_point;

struct Notice {
  std::string key;
  std::string title;
  std::string detail;
  SteadyTime time;
  bool error = false;
};

struct ActivityBoard {
  std::vector<ActivityHandle> activities;  // not yet collected, in start order
  std::vector<Notice> notices;             // oldest first
  Repaint repaint;
  std::uint64_t next_id = 1;
};

ActivityHandle activity_start(ActivityBoard& board, std::string title, std::string message, bool cancellable);
void activity_set_message(const ActivityHandle& handle, std::string message);
// The fraction is held within 0 to 1; an empty message keeps the present one.
void activity_set_progress(const ActivityHandle& handle, float fraction, std::string message);
void activity_finish(const ActivityHandle& handle, ActivityOutcome outcome);
ActivitySnapshot activity_snapshot(const ActivityHandle& handle);

Notice notice_info(std::string key, std::string title, std::string detail);
Notice notice_error(std::string key, std::string title, std::string detail);
// Replaces every notice with the same key by the new one, at the end.
void notice_post(ActivityBoard& board, Notice notice);

// Takes finished activities off the board as notices ("job-{id}"; done: information,
// failed: error, cancelled: none), then expires notices (information after 4 s, error
// after 8 s, counted in whole seconds from their making). Returns the (id, outcome) of
// each activity that left the board.
std::vector<std::pair<std::uint64_t, ActivityOutcome>> activities_collect_finished(
    ActivityBoard& board, SteadyTime now = std::chrono::steady_clock::now());

// Whether any activity of the board is still running (the quit guard, waits, the exit).
bool any_activity_running(const ActivityBoard& board);

}  // namespace fotarium::app
