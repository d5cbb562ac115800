#include "platform/window/drag_out.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <glib.h>

#include <algorithm>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/shell/absolute_path.h"
#include "platform/window/x_connection.h"
#include "platform/window/xdnd_source.h"

namespace fotarium::platform::window {

namespace {

// The program's window the drag started in, where the pointer is: SDL's, on X11.
struct DragWindow {
  SDL_Window* window = nullptr;
  SDL_SysWMinfo info{};
};

std::optional<DragWindow> drag_window() {
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return std::nullopt;
  DragWindow found;
  found.window = SDL_GetMouseFocus();
  if (!found.window) return std::nullopt;
  SDL_VERSION(&found.info.version);
  if (!SDL_GetWindowWMInfo(found.window, &found.info) || found.info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  return found;
}

// The window got the button's press and holds the pointer until its release, which the drag
// takes instead: it must let go of the pointer first.
void release_pointer(const DragWindow& from) {
  XUngrabPointer(from.info.info.x11.display, CurrentTime);
  XFlush(from.info.info.x11.display);
}

void give_back_release(const XConnection& x, const DragWindow& to) {
  XcbPointer<xcb_query_pointer_reply_t> pointer{xcb_query_pointer_reply(
      x.get(), xcb_query_pointer(x.get(), static_cast<xcb_window_t>(to.info.info.x11.window)), nullptr)};
  if (!pointer || (pointer->mask & XCB_BUTTON_MASK_1)) return;
  SDL_Event release{};
  release.button.type = SDL_MOUSEBUTTONUP;
  release.button.timestamp = SDL_GetTicks();
  release.button.windowID = SDL_GetWindowID(to.window);
  release.button.button = SDL_BUTTON_LEFT;
  release.button.state = SDL_RELEASED;
  release.button.clicks = 1;
  release.button.x = pointer->win_x;
  release.button.y = pointer->win_y;
  SDL_PushEvent(&release);
}

bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

}  // namespace

std::string uri_list(std::span<const std::filesystem::path> absolute_paths) {
  std::string list;
  for (const std::filesystem::path& path : absolute_paths) {
    std::unique_ptr<char, decltype(&g_free)> uri(g_filename_to_uri(path.c_str(), nullptr, nullptr), g_free);
    if (uri) list += std::string(uri.get()) + "\r\n";
  }
  return list;
}

DragOutcome drag_files_out(std::span<const std::filesystem::path> paths) {
  if (paths.empty()) return DragOutcome::NotDropped;
  std::vector<std::filesystem::path> absolute;
  for (const std::filesystem::path& path : paths) {
    auto made = shell::absolute_path(path);
    if (!made || !entry_exists(*made)) return DragOutcome::NotDropped;
    absolute.push_back(std::move(*made));
  }
  std::optional<XConnection> x = XConnection::open();
  if (!x) return DragOutcome::NotDropped;
  std::optional<DragWindow> from = drag_window();
  if (from) release_pointer(*from);
  DropEffect effect = run_xdnd_drag(*x, uri_list(absolute));
  if (from) give_back_release(*x, *from);
  switch (effect) {
    case DropEffect::none:
      return DragOutcome::NotDropped;
    case DropEffect::move:
      if (!std::all_of(absolute.begin(), absolute.end(), entry_exists)) return DragOutcome::Moved;
      return DragOutcome::Copied;
    case DropEffect::copy:
      return DragOutcome::Copied;
  }
  return DragOutcome::NotDropped;
}

}  // namespace fotarium::platform::window
