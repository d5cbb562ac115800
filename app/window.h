// The main window: SDL2 with an OpenGL 3.3 core context and Dear ImGui's SDL2 and OpenGL 3
// back ends. The loop sleeps until input arrives, a repaint is requested (from any thread) or
// the earliest repaint deadline passes; nothing wakes it periodically. Layout is in points:
// the UI scale is the desktop's scale times FOTARIUM_SCALE, followed as the desktop changes
// it, and glyphs are rasterised for it as they are first drawn. Typed text, the input
// method's composition, the clipboard, wheel turns and dropped files reach the kit's input.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/desktop_scale.h"
#include "app/desktop_watch.h"
#include "app/ui/kit/context.h"

struct SDL_Window;
union SDL_Event;

namespace fotarium::app {

struct WindowOptions {
  std::string title = "Velporas Fotarium";
  int width = 1320;   // inner size in points
  int height = 820;
  bool maximized = false;
  bool hidden = false;  // for tests that only read pixels back
};

struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
};

class Window {
 public:
  using FrameFn = std::function<void(ui::kit::Context&)>;

  // Opens the window or says why it could not ("No display is available…").
  static std::expected<std::unique_ptr<Window>, std::string> open(const WindowOptions& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  ui::kit::Context& context() { return ctx_; }
  // The title bar dark or light (X11); a failure is ignored.
  void set_dark_title_bar(bool dark);
  // The title bar variant last set ("dark", "light"; empty when none).
  std::string title_bar() const;
  float ui_scale() const { return scale_; }
  // The desktop's light or dark preference as last announced; none when it says nothing.
  std::optional<bool> desktop_dark() const { return desktop_.dark; }

  // Runs frames until the window is closed and `may_close` (when set) agrees.
  void run(const FrameFn& frame, const std::function<bool()>& may_close = {});
  // One frame: takes the pending events (waiting when `wait` is set), draws, swaps.
  // `before_frame` may adjust Dear ImGui's input (tests inject the pointer there).
  void frame(const FrameFn& frame, bool wait = false, const std::function<void(ImGuiIO&)>& before_frame = {});
  bool close_requested() const { return close_requested_; }
  void clear_close_request() { close_requested_ = false; }

  // The last drawn frame as RGBA pixels (read before the swap).
  const Screenshot& last_frame_pixels() const { return last_pixels_; }
  void capture_next_frame() { capture_ = true; }
  // Leaves the maximised state and sets the inner size, in points.
  void resize(float width, float height);
  // Wakes the loop from any thread.
  void wake();

 private:
  Window() = default;
  bool init(const WindowOptions& options, std::string& error);
  void handle_event(const SDL_Event& event);
  // Takes a new reading of the desktop when there is one: a new scale costs new glyphs only.
  void follow_desktop();
  void update_scale();
  // Starts or stops the input method with the focused text edit and places its candidate
  // window at the edit's caret.
  void follow_text_input();
  // Hands the files of a finished drop to the frame's input.
  void finish_drop();
  // Follows files dragged over the window from the source's messages.
  void follow_drag(const SDL_Event& event);

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  ui::kit::Context ctx_;
  std::unique_ptr<ui::kit::text::GlyphTextures> glyph_textures_;
  float scale_ = 1;
  bool close_requested_ = false;
  bool capture_ = false;
  bool window_focused_ = true;
  bool pointer_down_[2] = {false, false};  // last frame's buttons, for press and release edges
  Screenshot last_pixels_;
  std::uint32_t wake_event_ = 0;
  std::vector<ui::kit::KeyEvent> pending_keys_;
  bool text_input_ = false;
  ui::kit::Rect text_input_rect_;
  std::optional<ui::kit::FileDrop> pending_drop_;  // between the start and the end of a drop
  bool shift_at_release_ = false;  // Shift when a drag over the window was let go
  DesktopReading desktop_;
  std::uint64_t desktop_generation_ = 0;
  std::unique_ptr<DesktopWatch> watch_;  // last: it stops before the context it wakes goes
};

}  // namespace fotarium::app
