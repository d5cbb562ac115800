// The state poll: once per frame, on the window's thread, the state takes in what the
// background threads finished and hands them new work, in a fixed order. It never waits
// for a worker: channels are read until empty without blocking, and shared locks are
// held only while a list is taken out or put in.
#pragma once

#include <functional>

namespace fotarium::app {

struct AppState;

// The per-frame work of the features that plug into the poll: the online service's client
// (sign-in results, the upload queue and history, their notices) and the culling stage's
// hints. Each feature sets its own when it starts; an unset one is skipped.
struct PollHooks {
  std::function<void(AppState&)> service;
  std::function<void(AppState&)> cull_hints;
};

void poll_state(AppState& state);

void service_poll(AppState& state);
void cull_hints_poll(AppState& state);

}  // namespace fotarium::app
