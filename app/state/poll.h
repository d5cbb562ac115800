// The state poll: once per frame, on the window's thread, the state takes in what the
// background threads finished and hands them new work, in a fixed order. It never waits
// for a worker: channels are read until empty without blocking, and shared locks are
// held only while a list is taken out or put in.
#pragma once

namespace fotarium::app {

struct AppState;

void poll_state(AppState& state);

}  // namespace fotarium::app
