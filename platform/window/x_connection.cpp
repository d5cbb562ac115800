#include "platform/window/x_connection.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace fotarium::platform::window {

void XcbFree::operator()(void* memory) const { std::free(memory); }

std::optional<XConnection> XConnection::open() {
  int screen_number = 0;
  xcb_connection_t* connection = xcb_connect(nullptr, &screen_number);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return std::nullopt;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  if (!screens.rem) {
    xcb_disconnect(connection);
    return std::nullopt;
  }
  return XConnection(connection, screens.data->root);
}

XConnection::XConnection(XConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)), root_(other.root_) {}

XConnection& XConnection::operator=(XConnection&& other) noexcept {
  if (this != &other) {
    close();
    connection_ = std::exchange(other.connection_, nullptr);
    root_ = other.root_;
  }
  return *this;
}

XConnection::~XConnection() { close(); }

void XConnection::close() {
  if (!connection_) return;
  // The server may drop what it has not read yet when the connection closes: a message
  // sent last (a drag's leave) would never arrive. A round trip makes sure it has.
  if (usable()) std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  xcb_disconnect(std::exchange(connection_, nullptr));
}

int XConnection::fd() const { return xcb_get_file_descriptor(connection_); }

bool XConnection::usable() const { return xcb_connection_has_error(connection_) == 0; }

xcb_atom_t XConnection::atom(std::string_view name) const {
  auto cookie = xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(name.size()), name.data());
  XcbPointer<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection_, cookie, nullptr)};
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::optional<std::string> XConnection::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                 std::uint8_t format, std::uint32_t max_bytes) const {
  auto cookie = xcb_get_property(connection_, 0, window, property, type, 0, (max_bytes + 3) / 4);
  XcbPointer<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection_, cookie, nullptr)};
  if (!reply || reply->type == XCB_ATOM_NONE || reply->format != format) return std::nullopt;
  if (type != XCB_ATOM_ANY && reply->type != type) return std::nullopt;
  auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

std::optional<std::uint32_t> XConnection::property32(xcb_window_t window, xcb_atom_t property,
                                                     xcb_atom_t type) const {
  std::optional<std::string> bytes = this->property(window, property, type, 32, 4);
  if (!bytes || bytes->size() < 4) return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, bytes->data(), 4);
  return value;
}

xcb_window_t XConnection::make_hidden_window() const {
  xcb_window_t window = xcb_generate_id(connection_);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, root_, -10, -10, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  return window;
}

void XConnection::notify_selection(const xcb_selection_request_event_t& request, xcb_atom_t property) const {
  xcb_selection_notify_event_t notify{};
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request.time;
  notify.requestor = request.requestor;
  notify.selection = request.selection;
  notify.target = request.target;
  notify.property = property;
  xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

void XConnection::ask_server_time(xcb_window_t window) const {
  // Appending nothing changes nothing, but the server still reports the change with its time.
  xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
  xcb_flush(connection_);
}

}  // namespace fotarium::platform::window
