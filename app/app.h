// The application object: the application state and the few values only the window
// needs (the look, the window size last seen, the automation runner, the frame times),
// with the hooks the window's loop calls: the frame logic before the user interface, the
// user-interface pass, the raw-input hook before the frame's input reaches the toolkit,
// and the exit hook once the window has closed.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "app/automation/runner.h"
#include "app/state/app_state.h"
#include "app/ui/frame/root_frame.h"
#include "app/ui/kit/repaint.h"
#include "app/ui/theme.h"

namespace fotarium::app {

class Window;

// The window's repaint request as workers and the updater's timer hold it. Workers that
// finish many results between two frames wake the window once, not once each; once the
// window has gone, a call does nothing.
struct WindowWaker {
  std::mutex mutex;
  ui::kit::Repaint* repaint = nullptr;  // none once the window has gone
  std::atomic<bool> pending{false};     // a wake is on its way
  void wake();
};

struct App {
  std::unique_ptr<AppState> state;
  std::optional<AutomationRunner> automation;
  std::optional<float> ui_scale;  // asked for by automation; the desktop's scale otherwise
  std::chrono::steady_clock::time_point frame_started = std::chrono::steady_clock::now();
  std::optional<std::pair<float, float>> last_inner_size;
  ui::ThemeStep theme;
  std::deque<float> frame_times;  // milliseconds, at most 240
  std::shared_ptr<ScreenshotSlot> screenshot;  // asked for by automation, filled after drawing
  AutomationPointer pointer;                   // where automation's input left the pointer
  bool close_now = false;                      // the window may close after this frame
  std::shared_ptr<WindowWaker> waker = std::make_shared<WindowWaker>();
  // What the root frame draws in its panels: the program's own, made with the state.
  std::unique_ptr<ui::LibraryPanels> panels = std::make_unique<ui::LibraryPanels>();
  // Wakes the window when an automatic update check is due; stopped before the state goes.
  std::jthread update_timer;

  App() = default;
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  // The state's threads are joined first; then the waker lets go of the window.
  ~App();
};

inline constexpr std::size_t frame_time_history = 240;

// Builds the application object on the window's thread: the looks, the state with its
// threads, automation and the update timer.
// `library` is library.json as read ahead while the window opened, if it was.
std::unique_ptr<App> app_new(Window& window, std::optional<core::Library> library = std::nullopt);
void app_logic(App& app, Window& window);
void app_ui(App& app, Window& window);
// Before the toolkit reads the frame's input: automation's events join it, and the pointer
// they moved stands in for the system's.
void app_raw_input_hook(App& app, Window& window, ImGuiIO& io);
// The open edit flushed, unlocked folders locked again, everything saved, and a staged
// update installed when no work runs.
void app_on_exit(App& app);

// Runs the window's frames with the application's hooks until it closes, then the exit
// hook.
void run_app(Window& window, App& app);

// The automatic update check of the frame logic: at the first check time, then hourly,
// started when a day has passed since the last completed check (`now_seconds` is the
// wall clock in Unix seconds); never in automation mode. Whether a check was started.
bool update_check_step(const core::Settings& settings, std::chrono::steady_clock::time_point now,
                       double now_seconds);

// The close handling of the frame logic, for a close the window asked for in this frame
// and a quit the state asked for (the quit guard's answer, automation's quit). True when
// the window closes after this frame, everything saved at once; a close that would
// interrupt work is cancelled and the quit-guard sheet opens instead.
bool close_step(AppState& state, bool close_requested, const std::function<void()>& cancel_close);

// The window size step of the frame logic: records a new size (only when wider than 200
// and not maximised) and the maximised flag, marking the settings changed.
void record_window_size(AppState& state, std::optional<std::pair<float, float>>& last, std::pair<float, float> size,
                        bool maximized);

// Appends a frame's time, keeping the newest 240.
void record_frame_time(std::deque<float>& history, float milliseconds);

}  // namespace fotarium::app
