// A connection of the window layer's own to the X server, through XCB: the clipboard's
// owner, the drag source and the main window's lookup each keep theirs, so that nothing they
// do waits on, or takes events from, the window's own connection (SDL's). An X error on such
// a connection comes back as a value, never through Xlib's process-wide error handler.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fotarium::platform::window {

class XConnection {
 public:
  // Connects to $DISPLAY; none when there is no X display to talk to.
  static std::optional<XConnection> open();
  XConnection(XConnection&& other) noexcept;
  XConnection& operator=(XConnection&& other) noexcept;
  ~XConnection();

  xcb_connection_t* get() const { return connection_; }
  xcb_window_t root() const { return root_; }
  int fd() const;
  // False once the server has gone or broken the connection.
  bool usable() const;

  // The atom of a name, made when the server does not know it yet; XCB_ATOM_NONE on failure.
  xcb_atom_t atom(std::string_view name) const;
  // A window property's bytes, when it exists with that type (XCB_ATOM_ANY for any) and
  // the given format; at most `max_bytes` of it.
  std::optional<std::string> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      std::uint8_t format, std::uint32_t max_bytes = 1 << 16) const;
  // The first 32-bit value of a property of that type.
  std::optional<std::uint32_t> property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const;

  // A new unmapped window of ours (for owning selections and sending drag messages) that
  // reports changes of its own properties.
  xcb_window_t make_hidden_window() const;
  // Answers a request for a selection we own: the answer stands in `property`, or the request
  // was refused (XCB_ATOM_NONE).
  void notify_selection(const xcb_selection_request_event_t& request, xcb_atom_t property) const;
  // Where a requestor wants its answer: clients from before ICCCM name no property, and get
  // the answer under the target's name.
  static xcb_atom_t answer_property(const xcb_selection_request_event_t& request) {
    return request.property != XCB_ATOM_NONE ? request.property : request.target;
  }

  // Asks for the server's time now: it comes back as the time of a PropertyNotify event for
  // `window` (a window of ours that reports changes of its own properties).
  void ask_server_time(xcb_window_t window) const;

 private:
  XConnection(xcb_connection_t* connection, xcb_window_t root) : connection_(connection), root_(root) {}
  void close();
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
};

// An event or reply that XCB allocated, freed when it goes.
struct XcbFree {
  void operator()(void* memory) const;
};
template <typename T>
using XcbPointer = std::unique_ptr<T, XcbFree>;

// The kind of an event without the bit that marks one sent by another client.
inline std::uint8_t event_kind(const xcb_generic_event_t* event) { return event->response_type & 0x7f; }

}  // namespace fotarium::platform::window
