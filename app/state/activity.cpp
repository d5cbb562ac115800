#include "app/state/activity.h"

#include <algorithm>

namespace fotarium::app {

namespace {

template <class Change>
void change_activity(const ActivityHandle& handle, Change change) {
  {
    std::lock_guard lock(handle.activity->mutex);
    change(handle.activity->activity);
  }
  request_repaint(handle.repaint);
}

}  // namespace

ActivityHandle activity_start(ActivityBoard& board, std::string title, std::string message, bool cancellable) {
  ActivityHandle handle;
  handle.id = board.next_id++;
  handle.activity = std::make_shared<SharedActivity>();
  handle.activity->activity.title = std::move(title);
  handle.activity->activity.message = std::move(message);
  handle.activity->activity.cancellable = cancellable;
  handle.cancel = std::make_shared<std::atomic<bool>>(false);
  handle.repaint = board.repaint;
  board.activities.push_back(handle);
  request_repaint(board.repaint);
  return handle;
}

void activity_set_message(const ActivityHandle& handle, std::string message) {
  change_activity(handle, [&](Activity& a) { a.message = std::move(message); });
}

void activity_set_progress(const ActivityHandle& handle, float fraction, std::string message) {
  // A fraction that is not a number counts as nothing done yet.
  float held = fraction >= 0 ? std::min(fraction, 1.0f) : 0.0f;
  change_activity(handle, [&](Activity& a) {
    a.progress = held;
    if (!message.empty()) a.message = std::move(message);
  });
}

void activity_finish(const ActivityHandle& handle, ActivityOutcome outcome) {
  change_activity(handle, [&](Activity& a) { a.outcome = std::move(outcome); });
}

ActivitySnapshot activity_snapshot(const ActivityHandle& handle) {
  std::lock_guard lock(handle.activity->mutex);
  return handle.activity->activity;
}

Notice notice_info(std::string key, std::string title, std::string detail) {
  return Notice{std::move(key), std::move(title), std::move(detail), std::chrono::steady_clock::now(), false};
}

Notice notice_error(std::string key, std::string title, std::string detail) {
  return Notice{std::move(key), std::move(title), std::move(detail), std::chrono::steady_clock::now(), true};
}

void notice_post(ActivityBoard& board, Notice notice) {
  std::erase_if(board.notices, [&](const Notice& n) { return n.key == notice.key; });
  board.notices.push_back(std::move(notice));
  request_repaint(board.repaint);
}

std::vector<std::pair<std::uint64_t, ActivityOutcome>> activities_collect_finished(ActivityBoard& board,
                                                                                 SteadyTime now) {
  std::vector<std::pair<std::uint64_t, ActivityOutcome>> finished;
  std::vector<ActivityHandle> kept;
  for (ActivityHandle& handle : std::exchange(board.activities, {})) {
    ActivitySnapshot snapshot = activity_snapshot(handle);
    std::string key = "job-" + std::to_string(handle.id);
    switch (snapshot.outcome.kind) {
      case ActivityOutcome::Kind::running:
        kept.push_back(std::move(handle));
        continue;
      case ActivityOutcome::Kind::done: {
        std::string title = snapshot.outcome.text.empty() ? snapshot.title : snapshot.outcome.text;
        board.notices.push_back(notice_info(key, std::move(title), {}));
        break;
      }
      case ActivityOutcome::Kind::failed:
        board.notices.push_back(notice_error(key, snapshot.title, snapshot.outcome.text));
        break;
      case ActivityOutcome::Kind::cancelled:
        break;
    }
    finished.emplace_back(handle.id, std::move(snapshot.outcome));
  }
  board.activities = std::move(kept);

  std::erase_if(board.notices, [&](const Notice& n) {
    if (n.time > now) return false;
    auto age = std::chrono::duration_cast<std::chrono::seconds>(now - n.time).count();
    return age >= (n.error ? 8 : 4);
  });
  return finished;
}

bool any_activity_running(const ActivityBoard& board) {
  return std::ranges::any_of(board.activities, [](const ActivityHandle& h) {
    return activity_snapshot(h).outcome.kind == ActivityOutcome::Kind::running;
  });
}

}  // namespace fotarium::app
