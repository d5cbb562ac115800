#include "app/app.h"

#include <SDL.h>

#include <cstdlib>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

#include "app/automation/automation_enabled.h"
#include "app/gl_texture.h"
#include "app/state/first_poll.h"
#include "app/state/locked_folders.h"
#include "app/state/metadata_results.h"
#include "app/state/poll.h"
#include "app/state/thumbnail_textures.h"
#include "app/ui/frame/app_panels.h"
#include "app/ui/frame/root_frame.h"
#include "app/ui/grid/grid_view.h"
#include "app/ui/quit_guard/quit_guard.h"
#include "app/ui/update_timer.h"
#include "app/ui/video_preview/viewer_video.h"
#include "app/updater.h"
#include "app/viewer/start_links.h"
#include "app/viewer/viewer_mode.h"
#include "app/window.h"
#include "platform/desktop/desktop_registration.h"
#include "platform/named_thread.h"
#include "video/player.h"

namespace fotarium::app {

namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> appearance_setting(const core::Settings& settings) {
  auto found = settings.extra.find(std::string("appearance"));
  if (found == settings.extra.end() || !found->second.is_string()) return std::nullopt;
  return found->second.as_string();
}

}  // namespace

bool update_check_step(const core::Settings& settings, Clock::time_point now, double now_seconds) {
  if (std::getenv("FOTARIUM_AUTOMATION")) return false;
  UpdaterShared& updater = updater_shared();
  std::function<void(bool)> start;
  {
    std::lock_guard lock(updater.mutex);
    if (!updater.automatic_checks || updater.check_running || !updater.start_check) return false;
    if (!updater.first_check_done) {
      if (now < updater.first_check_at) return false;
      updater.first_check_done = true;
    } else if (now < updater.next_check_at) {
      return false;
    }
    updater.next_check_at = now + std::chrono::hours(1);
    start = updater.start_check;
  }
  std::optional<double> last = settings.updates.last_check;
  if (last && std::max(0.0, now_seconds - *last) < 86400.0) return false;
  start(false);
  return true;
}

bool close_step(AppState& state, bool close_requested, const std::function<void()>& cancel_close) {
  bool close = false;
  if (close_requested) {
    if (state.quit_confirmed || !ui::quit_guard_reasons(state)) {
      save_state(state, true);
      close = true;
    } else {
      // The quit guard asks first.
      cancel_close();
      state.sheet = named_sheet(std::string(ui::quit_guard_sheet_id));
    }
  }
  if (state.quit_requested && !close) {
    save_state(state, true);
    close = true;
  }
  return close;
}

void record_window_size(AppState& state, std::optional<std::pair<float, float>>& last, std::pair<float, float> size,
                        bool maximized) {
  if (last == size) return;
  last = size;
  core::WindowSettings& window = state.settings.window;
  if (size.first > 200 && !maximized) {
    window.width = size.first;
    window.height = size.second;
  }
  window.maximized = maximized;
  mark_settings_dirty(state);
}

void record_frame_time(std::deque<float>& history, float milliseconds) {
  history.push_back(milliseconds);
  while (history.size() > frame_time_history) history.pop_front();
}

void WindowWaker::wake() {
  if (pending.exchange(true)) return;
  std::lock_guard lock(mutex);
  if (repaint) repaint->request();
}

App::~App() {
  update_timer.request_stop();
  if (update_timer.joinable()) update_timer.join();
  panels.reset();  // they hold the state
  state.reset();
  std::lock_guard lock(waker->mutex);
  waker->repaint = nullptr;
}

std::unique_ptr<App> app_new(Window& window, std::optional<core::Library> library) {
  auto app = std::make_unique<App>();
  ui::kit::Context& ctx = window.context();
  ui::build_palette(ctx, false);
  ui::build_palette(ctx, true);
  ctx.use_dark(false);
  app->theme.on_title_bar([&window](bool dark) { window.set_dark_title_bar(dark); });

  StateStartOptions options;
  app->waker->repaint = &ctx.repaint();
  options.repaint = [waker = app->waker] { waker->wake(); };
  options.upload = gl_texture_uploader();
  options.library = std::move(library);
  app->state = state_start(std::move(options));
  app->panels = std::make_unique<ui::AppPanels>(*app->state);
  app->automation = automation_load();
  register_with_desktop_at_start(app->state->threads, automation_enabled(), platform::desktop::register_file_types);
  start_link_listener([waker = app->state->repaint] { request_repaint(waker); });

  UpdaterShared& updater = updater_shared();
  Clock::time_point first_check;
  {
    std::lock_guard lock(updater.mutex);
    updater.repaint_waker = app->state->repaint;
    updater.automatic_checks = app->state->settings.updates.check_automatically;
    first_check = updater.first_check_at;
  }
  // Makes sure a frame runs when a check is due, also while the window sleeps.
  try {
    app->update_timer = platform::start_named_thread({}, [first_check, waker = app->state->repaint](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any never_notified;
      ui::run_update_timer(first_check, [&waker] { request_repaint(waker); }, [&](Clock::time_point at) {
        std::unique_lock lock(mutex);
        never_notified.wait_until(lock, stop, at, [] { return false; });
        return !stop.stop_requested();
      });
    });
  } catch (const std::system_error&) {
    // Without the timer a due check waits for the next frame the user causes.
  }
  app->frame_started = Clock::now();
  return app;
}

void app_raw_input_hook(App& app, Window& window, ImGuiIO& io) {
  if (!app.automation) return;
  feed_automation_input(&*app.automation, window.context().input(), app.pointer);
  apply_automation_pointer(app.pointer, io);
}

void app_logic(App& app, Window& window) {
  AppState& state = *app.state;
  ui::kit::Context& ctx = window.context();
  app.waker->pending.store(false);
  app.frame_started = Clock::now();
  upload_thumbnails(state.thumbnails, state.repaint);
  update_check_step(state.settings, app.frame_started, static_cast<double>(std::time(nullptr)));
  poll_state(state);
  if (take_up_pending_link(state)) {
    if (SDL_Window* sdl = SDL_GL_GetCurrentWindow()) SDL_RaiseWindow(sdl);
  }
  viewer_save_marks(state);

  // The desktop announces its look on its own; the choice follows it at once.
  app.theme.update(ctx, window.desktop_dark().value_or(false), appearance_setting(state.settings),
                   std::getenv("FOTARIUM_APPEARANCE"));

  if (SDL_Window* sdl = SDL_GL_GetCurrentWindow()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    bool maximized = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED) != 0;
    float scale = window.ui_scale() > 0 ? window.ui_scale() : 1.0f;
    record_window_size(state, app.last_inner_size, {w / scale, h / scale}, maximized);
  }

  if (app.automation) {
    AutomationWindow host;
    host.repaint_after = [&ctx](double seconds) { ctx.repaint_after(seconds); };
    host.request_screenshot = [&app, &window](std::shared_ptr<ScreenshotSlot> slot) {
      app.screenshot = std::move(slot);
      window.capture_next_frame();
      window.context().repaint().request();
    };
    host.resize = [&window](float width, float height) { window.resize(width, height); };
    host.screen_size = ctx.screen_size();
    host.grid_top = ui::recorded_grid_top(ctx);
    host.frame_times = &app.frame_times;
    if (auto scale = automation_step(*app.automation, state, host)) app.ui_scale = scale;
  }

  if (save_pending(state)) ctx.repaint_after(0.9);
  if (!state.scan_queue.empty() || metadata_work_pending(state)) {
    ctx.repaint_after(0.25);
  }

  app.close_now = close_step(state, window.close_requested(), [&window] { window.clear_close_request(); });
}

void app_ui(App& app, Window& window) {
  ui::kit::Context& ctx = window.context();
  ui::root_frame(*app.state, ctx, *app.panels);
  thumbnail_dispatch(app.state->thumbnails);
  std::chrono::duration<float, std::milli> took = Clock::now() - app.frame_started;
  record_frame_time(app.frame_times, took.count() >= 0 ? took.count() : 0.0f);
}

void app_on_exit(App& app) {
  AppState& state = *app.state;
  // The viewer's player lets its frame texture go while the window's context still exists,
  // and its thread ends before the program does.
  ui::viewer_video_stop();
  video::player_threads_wait(std::chrono::milliseconds(500));
  for (const std::string& folder : unlocked_folders_list()) {
    if (!state.vault.lock || !state.vault.lock(folder)) continue;
    if (state.keyring.remove) (void)state.keyring.remove(vault_credential_name(folder) + " (open)");
  }
  stop_link_listener();
  viewer_save_marks_at_exit(state);
  save_state(state, true);
  // A second forced save: a write that failed just before leaves the library dirty, and
  // this one writes it again.
  save_state(state, true);
  if (fileops_any_unfinished(*state.file_jobs) || any_activity_running(state.activities)) return;
  UpdaterShared& updater = updater_shared();
  std::optional<StagedUpdate> staged;
  std::function<std::optional<std::string>(const StagedUpdate&)> install;
  {
    std::lock_guard lock(updater.mutex);
    staged = updater.staged;
    install = updater.install;
  }
  if (!staged || !install) return;
  if (auto error = install(*staged)) {
    update_log("install at quit failed: " + *error);
  } else {
    update_log("installed " + staged->version + " (" + staged->build + ") at quit");
  }
}

void run_app(Window& window, App& app) {
  while (!app.close_now) {
    window.frame(
        [&](ui::kit::Context&) {
          app_logic(app, window);
          app_ui(app, window);
        },
        true, [&](ImGuiIO& io) { app_raw_input_hook(app, window, io); });
    if (app.screenshot) {
      const Screenshot& pixels = window.last_frame_pixels();
      if (!pixels.rgba.empty()) {
        std::lock_guard lock(app.screenshot->mutex);
        app.screenshot->rgba = pixels.rgba;
        app.screenshot->width = static_cast<std::uint32_t>(pixels.width);
        app.screenshot->height = static_cast<std::uint32_t>(pixels.height);
        app.screenshot.reset();
      }
    }
  }
  app_on_exit(app);
}

}  // namespace fotarium::app
