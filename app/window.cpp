#include "app/window.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include <GL/gl.h>
#include <SDL.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include "app/glyph_textures.h"
#include "app/title_bar.h"
#include "app/x11_pointer.h"
#include "app/ui/kit/color.h"

namespace fotarium::app {

namespace {

double steady_seconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

ui::kit::Modifiers modifiers_from(Uint16 mod) {
  ui::kit::Modifiers m;
  m.alt = (mod & KMOD_ALT) != 0;
  m.ctrl = (mod & KMOD_CTRL) != 0;
  m.shift = (mod & KMOD_SHIFT) != 0;
  m.command = m.ctrl;
  return m;
}

// Removes the characters a consumed key press typed from Dear ImGui's text queue.
void drop_typed_text(ImGuiIO& io, const std::string& text) {
  if (text.empty()) return;
  unsigned int c = 0;
  ImTextCharFromUtf8(&c, text.c_str(), text.c_str() + text.size());
  for (int i = io.InputQueueCharacters.Size - 1; i >= 0; --i) {
    if (io.InputQueueCharacters[i] == static_cast<ImWchar>(c)) {
      io.InputQueueCharacters.erase(io.InputQueueCharacters.Data + i);
      break;
    }
  }
}

// The input method's composition: SDL counts its cursor in characters.
void set_composition(ui::kit::Composition& composition, const char* text, int cursor_characters) {
  composition.text = text;
  std::size_t at = 0;
  for (int n = 0; n < cursor_characters && at < composition.text.size(); ++n) {
    ++at;
    while (at < composition.text.size() && (static_cast<unsigned char>(composition.text[at]) & 0xC0) == 0x80) ++at;
  }
  composition.cursor = at;
}

}  // namespace

std::expected<std::unique_ptr<Window>, std::string> Window::open(const WindowOptions& options) {
  std::unique_ptr<Window> window(new Window());
  std::string error;
  if (!window->init(options, error)) return std::unexpected(error);
  return window;
}

bool Window::init(const WindowOptions& options, std::string& error) {
  // Without a desktop session SDL may fall back to a console driver and never show a window.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    error = "No display is available: start it from a desktop session (DISPLAY or WAYLAND_DISPLAY is not set).";
    return false;
  }
  // The desktop is read on the watcher's thread while SDL starts.
  watch_ = std::make_unique<DesktopWatch>([this] { ctx_.repaint().request(); });
  // Compositions longer than SDL's fixed event buffer arrive whole.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("No display is available (") + SDL_GetError() + ").";
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

  // The first look and scale are the desktop's; a desktop that does not answer in time is
  // followed once it does.
  watch_->wait_first_reading(std::chrono::milliseconds(1000));
  desktop_generation_ = watch_->generation();
  desktop_ = watch_->reading();
  scale_ = ui_scale_from(desktop_scale(desktop_.scale), std::getenv("FOTARIUM_SCALE"));

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  int width = std::max(options.width, 900), height = std::max(options.height, 560);
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             static_cast<int>(std::lround(width * scale_)),
                             static_cast<int>(std::lround(height * scale_)), flags);
  if (!window_) {
    error = std::string("The window couldn’t be created (") + SDL_GetError() + ").";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, static_cast<int>(std::lround(900 * scale_)),
                           static_cast<int>(std::lround(560 * scale_)));
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    error = std::string("OpenGL 3.3 isn’t available (") + SDL_GetError() + ").";
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(1);

  wake_event_ = SDL_RegisterEvents(1);
  ctx_.repaint().set_waker([type = wake_event_] {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);  // thread-safe: wakes SDL_WaitEvent
  });

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  // Our focus manager owns Tab, Space, Enter and the arrows; ImGui's navigation stays off.
  io.ConfigFlags &= ~(ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad);
  ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  ctx_.input().on_consumed = [](const ui::kit::KeyEvent& e) {
    ImGuiIO& io = ImGui::GetIO();
    if (e.scancode > 0 && e.scancode < IM_ARRAYSIZE(io.KeysDown)) {
      io.KeysDown[e.scancode] = false;
      io.KeysDownDuration[e.scancode] = -1.0f;
    }
    drop_typed_text(io, e.text);
  };

  // The drag-and-drop source's messages show where files are being dragged over the window.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  // Typed text reaches the window only while a text edit has the focus.
  SDL_StopTextInput();
  ctx_.input().read_clipboard = [] {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    SDL_free(text);
    return copy;
  };
  ctx_.input().write_clipboard = [](const std::string& text) { SDL_SetClipboardText(text.c_str()); };

  // Faces only: glyphs are made when first drawn.
  auto files = ui::kit::find_font_files(&error);
  if (!files || !ctx_.fonts().load(*files, &error)) return false;
  glyph_textures_ = std::make_unique<GlGlyphTextures>();
  ctx_.fonts().set_textures(glyph_textures_.get());
  return true;
}

Window::~Window() {
  watch_.reset();
  // The glyph pages are textures of the context: they go before it.
  ctx_.fonts().set_textures(nullptr);
  if (imgui_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui_);
  }
  if (gl_) SDL_GL_DeleteContext(gl_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_Quit();
}

void Window::follow_desktop() {
  if (!watch_ || watch_->generation() == desktop_generation_) return;
  desktop_generation_ = watch_->generation();
  desktop_ = watch_->reading();
  update_scale();
}

void Window::update_scale() {
  float scale = ui_scale_from(desktop_scale(desktop_.scale), std::getenv("FOTARIUM_SCALE"));
  if (std::fabs(scale - scale_) < 1e-3f) return;
  scale_ = scale;
  SDL_SetWindowMinimumSize(window_, static_cast<int>(std::lround(900 * scale_)),
                           static_cast<int>(std::lround(560 * scale_)));
}

void Window::resize(float width, float height) {
  SDL_RestoreWindow(window_);
  SDL_SetWindowSize(window_, static_cast<int>(std::lround(width * scale_)),
                    static_cast<int>(std::lround(height * scale_)));
}

void Window::wake() {
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

void Window::handle_event(const SDL_Event& e) {
  if (e.type == wake_event_) return;
  switch (e.type) {
    case SDL_QUIT:
      close_requested_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) close_requested_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) window_focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) window_focused_ = false;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      ui::kit::KeyEvent k;
      k.key = e.key.keysym.sym;
      k.scancode = e.key.keysym.scancode;
      k.pressed = e.type == SDL_KEYDOWN;
      k.repeat = e.key.repeat != 0;
      k.modifiers = modifiers_from(e.key.keysym.mod);
      ctx_.input().events.push_back(k);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // The kit scrolls; Dear ImGui never sees the wheel. SDL's precise deltas keep the
      // fractions of a notch that touchpads and high-resolution wheels give.
      ui::kit::WheelEvent w;
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      w.delta = ImVec2(-e.wheel.preciseX * flip, e.wheel.preciseY * flip);
      w.unit = ui::kit::WheelUnit::lines;
      w.modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
      ctx_.input().wheel.push_back(w);
      return;
    }
    case SDL_SYSWMEVENT:
      follow_drag(e);
      return;
    case SDL_MOUSEBUTTONDOWN:
      // No press reaches the window while a source holds the pointer for its drag: a drag
      // still showing is one whose source went away without a word.
      ctx_.input().drag_over.reset();
      break;
    case SDL_DROPBEGIN:
      pending_drop_.emplace();
      return;
    case SDL_DROPFILE: {
      bool alone = !pending_drop_;
      if (alone) pending_drop_.emplace();
      if (e.drop.file) pending_drop_->paths.emplace_back(e.drop.file);
      SDL_free(e.drop.file);
      if (alone) finish_drop();
      return;
    }
    case SDL_DROPTEXT:
      SDL_free(e.drop.file);  // dropped text has no path
      return;
    case SDL_DROPCOMPLETE:
      if (pending_drop_) finish_drop();
      return;
    case SDL_TEXTINPUT: {
      // The characters belong to the press that typed them, so consuming the press drops
      // them too; text an input method commits comes without a press.
      auto& events = ctx_.input().events;
      if (!events.empty() && events.back().pressed && events.back().key != 0 && events.back().text.empty()) {
        events.back().text = e.text.text;
      } else {
        ui::kit::KeyEvent k;
        k.pressed = true;
        k.text = e.text.text;
        events.push_back(std::move(k));
      }
      ctx_.input().composition = {};
      break;
    }
    case SDL_TEXTEDITING:
      set_composition(ctx_.input().composition, e.edit.text, e.edit.start);
      break;
    case SDL_TEXTEDITING_EXT:
      set_composition(ctx_.input().composition, e.editExt.text ? e.editExt.text : "", e.editExt.start);
      SDL_free(e.editExt.text);
      break;
    default:
      break;
  }
  ImGui_ImplSDL2_ProcessEvent(&e);
}

void Window::follow_drag(const SDL_Event& e) {
  std::optional<XdndNotice> notice = xdnd_notice(window_, e.syswm.msg);
  if (!notice) return;
  std::optional<ui::kit::DragOver>& over = ctx_.input().drag_over;
  switch (notice->kind) {
    case XdndNotice::Kind::enter:
      over = ui::kit::DragOver{};
      break;
    case XdndNotice::Kind::position:
      over = ui::kit::DragOver{ImVec2(notice->x / scale_, notice->y / scale_), true, notice->move};
      break;
    case XdndNotice::Kind::leave:
      over.reset();
      break;
    case XdndNotice::Kind::drop:
      // The files follow once they are read, when the keys may have been let go: Shift
      // counts as it is now, at the release.
      if (std::optional<PointerQuery> query = query_x11_pointer(window_)) shift_at_release_ = query->shift;
      break;
  }
}

void Window::finish_drop() {
  ui::kit::FileDrop drop = std::move(*pending_drop_);
  pending_drop_.reset();
  // The drag that brought the files is over; the overlay shows what the drop did instead.
  // Shift held when the files were let go, or the move the source asked for because of it,
  // counts: the keys may well be up by the time the files arrive.
  bool source_moves = (ctx_.input().drag_over && ctx_.input().drag_over->move) || shift_at_release_;
  ctx_.input().drag_over.reset();
  shift_at_release_ = false;
  if (drop.paths.empty()) return;
  if (auto query = query_x11_pointer(window_)) {
    drop.pos = ImVec2(query->x / scale_, query->y / scale_);
    drop.pos_known = true;
    drop.modifiers = {query->alt, query->ctrl, query->shift, query->ctrl};
  } else {
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    drop.pos = ImVec2(x / scale_, y / scale_);
    drop.pos_known = SDL_GetMouseFocus() == window_;
    drop.modifiers = modifiers_from(static_cast<Uint16>(SDL_GetModState()));
  }
  drop.modifiers.shift = drop.modifiers.shift || source_moves;
  ctx_.input().drops.push_back(std::move(drop));
}

void Window::run(const FrameFn& fn, const std::function<bool()>& may_close) {
  for (;;) {
    frame(fn, true);
    if (close_requested_) {
      if (!may_close || may_close()) return;
      close_requested_ = false;
    }
  }
}

void Window::frame(const FrameFn& fn, bool wait, const std::function<void(ImGuiIO&)>& before_frame) {
  SDL_Event e;
  if (wait) {
    double seconds = ctx_.repaint().wait_seconds(steady_seconds());
    if (std::isinf(seconds)) {
      if (SDL_WaitEvent(&e)) handle_event(e);
    } else if (seconds > 0) {
      if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(seconds * 1000)))) handle_event(e);
    }
  }
  while (SDL_PollEvent(&e)) handle_event(e);
  follow_desktop();
  double now = steady_seconds();
  ctx_.repaint().frame_started(now);

  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Lay out in points: ImGui sees the window in points and renders at the scale.
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(io.DisplaySize.x / scale_, io.DisplaySize.y / scale_);
  io.DisplayFramebufferScale = ImVec2(io.DisplayFramebufferScale.x * scale_, io.DisplayFramebufferScale.y * scale_);
  if (io.MousePos.x > -FLT_MAX / 2) io.MousePos = ImVec2(io.MousePos.x / scale_, io.MousePos.y / scale_);
  if (before_frame) before_frame(io);

  bool* previous = pointer_down_;
  ui::kit::PointerState pointer;
  pointer.known = io.MousePos.x > -FLT_MAX / 2 && io.MousePos.y > -FLT_MAX / 2;
  pointer.pos = io.MousePos;
  for (int b = 0; b < 2; ++b) {
    pointer.down[b] = io.MouseDown[b];
    pointer.went_down[b] = io.MouseDown[b] && !previous[b];
    pointer.went_up[b] = !io.MouseDown[b] && previous[b];
    previous[b] = io.MouseDown[b];
  }

  ImGui::NewFrame();
  ctx_.set_pixels_per_point(scale_);
  ctx_.begin_frame(now, pointer, window_focused_);
  fn(ctx_);
  ctx_.end_frame();
  follow_text_input();
  ImGui::Render();

  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glViewport(0, 0, w, h);
  ImVec4 clear = ui::kit::to_straight_vec4(ctx_.style().panel_fill);
  glClearColor(clear.x, clear.y, clear.z, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (capture_) {
    capture_ = false;
    last_pixels_.width = w;
    last_pixels_.height = h;
    last_pixels_.rgba.assign(static_cast<std::size_t>(w) * h * 4, 0);
    std::vector<std::uint8_t> rows(last_pixels_.rgba.size());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL's first row is the bottom one.
    for (int y = 0; y < h; ++y)
      std::copy_n(rows.data() + static_cast<std::size_t>(h - 1 - y) * w * 4, static_cast<std::size_t>(w) * 4,
                  last_pixels_.rgba.data() + static_cast<std::size_t>(y) * w * 4);
  }
  SDL_GL_SwapWindow(window_);
  ctx_.input().clear();
}

void Window::follow_text_input() {
  std::optional<ui::kit::Rect>& rect = ctx_.input().text_input_rect;
  if (rect) {
    if (!text_input_) {
      SDL_StartTextInput();
      text_input_ = true;
    }
    if (rect->Min.x != text_input_rect_.Min.x || rect->Min.y != text_input_rect_.Min.y ||
        rect->Max.y != text_input_rect_.Max.y) {
      text_input_rect_ = *rect;
      SDL_Rect pixels{static_cast<int>(std::lround(rect->Min.x * scale_)), static_cast<int>(std::lround(rect->Min.y * scale_)),
                      std::max(1, static_cast<int>(std::lround(rect->GetWidth() * scale_))),
                      std::max(1, static_cast<int>(std::lround(rect->GetHeight() * scale_)))};
      SDL_SetTextInputRect(&pixels);
    }
  } else if (text_input_) {
    SDL_StopTextInput();
    text_input_ = false;
    text_input_rect_ = ui::kit::Rect();
    ctx_.input().composition = {};
  }
  rect.reset();
}

void Window::set_dark_title_bar(bool dark) { set_title_bar_variant(window_, dark); }

std::string Window::title_bar() const { return title_bar_variant(window_); }

}  // namespace fotarium::app
