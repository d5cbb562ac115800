#include "platform/window/main_window.h"

#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/x_connection.h"

namespace fotarium::platform::window {

namespace {

constexpr std::string_view kProductName = "Velporas Fotarium";
// Window managers put each top-level window into a frame of their own, a level or two deep.
constexpr int kFrameDepth = 3;

std::vector<xcb_window_t> children_of(const XConnection& x, xcb_window_t window) {
  XcbPointer<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr)};
  if (!tree) return {};
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

struct Atoms {
  xcb_atom_t pid, net_name, utf8;
};

// The client window at or below a top-level window: the first that names its process.
std::optional<xcb_window_t> client_window(const XConnection& x, const Atoms& atoms, xcb_window_t window, int depth) {
  if (x.property32(window, atoms.pid, XCB_ATOM_CARDINAL)) return window;
  if (depth == 0) return std::nullopt;
  for (xcb_window_t child : children_of(x, window)) {
    if (auto client = client_window(x, atoms, child, depth - 1)) return client;
  }
  return std::nullopt;
}

bool is_main_window(const XConnection& x, const Atoms& atoms, xcb_window_t window) {
  if (x.property32(window, atoms.pid, XCB_ATOM_CARDINAL) != static_cast<std::uint32_t>(::getpid())) return false;
  XcbPointer<xcb_get_window_attributes_reply_t> attributes{
      xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr)};
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) return false;
  if (x.property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32)) return false;
  std::optional<std::string> title = x.property(window, atoms.net_name, atoms.utf8, 8);
  if (!title) title = x.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 8);
  return title && title->starts_with(kProductName);
}

}  // namespace

std::optional<std::uint32_t> find_main_window() {
  std::optional<XConnection> x = XConnection::open();
  if (!x) return std::nullopt;
  const Atoms atoms{x->atom("_NET_WM_PID"), x->atom("_NET_WM_NAME"), x->atom("UTF8_STRING")};
  for (xcb_window_t top : children_of(*x, x->root())) {
    std::optional<xcb_window_t> client = client_window(*x, atoms, top, kFrameDepth);
    if (client && is_main_window(*x, atoms, *client)) return *client;
  }
  return std::nullopt;
}

}  // namespace fotarium::platform::window
