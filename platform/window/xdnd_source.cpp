#include "platform/window/xdnd_source.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace fotarium::platform::window {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kOurVersion = 5;
constexpr std::uint32_t kOldestVersion = 3;
constexpr std::uint32_t kEscapeKeysym = 0xff1b;
// How long a target may take to answer the last position once the button is let go, and to
// take the data after the drop.
constexpr auto kStatusWait = std::chrono::seconds(1);
constexpr auto kFinishWait = std::chrono::seconds(15);
constexpr int kGrabAttempts = 50;

struct Atoms {
  xcb_atom_t aware, proxy, enter, position, status, leave, drop, finished, selection, copy, move, uri_list, targets,
      pid;
  explicit Atoms(const XConnection& x)
      : aware(x.atom("XdndAware")), proxy(x.atom("XdndProxy")), enter(x.atom("XdndEnter")),
        position(x.atom("XdndPosition")), status(x.atom("XdndStatus")), leave(x.atom("XdndLeave")),
        drop(x.atom("XdndDrop")), finished(x.atom("XdndFinished")), selection(x.atom("XdndSelection")),
        copy(x.atom("XdndActionCopy")), move(x.atom("XdndActionMove")), uri_list(x.atom("text/uri-list")),
        targets(x.atom("TARGETS")), pid(x.atom("_NET_WM_PID")) {}
};

// A drop target: the aware window, where its messages go, and the protocol version used.
struct Target {
  xcb_window_t window = 0;
  xcb_window_t messages_to = 0;
  std::uint32_t version = 0;
};

class Drag {
 public:
  Drag(const XConnection& x, const std::string& uri_list) : x_(x), atoms_(x), uri_list_(uri_list) {}

  DropEffect run() {
    window_ = x_.make_hidden_window();
    if (!start()) return finish(DropEffect::none);
    while (!ended_) {
      if (!next_event(std::nullopt)) return finish(DropEffect::none);
    }
    return finish(effect_);
  }

 private:
  bool start() {
    x_.ask_server_time(window_);
    xcb_flush(x_.get());
    while (time_ == XCB_CURRENT_TIME) {
      if (!next_event(Clock::now() + kStatusWait)) return false;
    }
    xcb_set_selection_owner(x_.get(), window_, atoms_.selection, time_);
    escape_keys_ = escape_keycodes();
    // The window the drag started in held the pointer until a moment ago; let it go first.
    const std::uint16_t events =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    bool grabbed = false;
    for (int attempt = 0; attempt < kGrabAttempts && !grabbed; ++attempt) {
      XcbPointer<xcb_grab_pointer_reply_t> grab{xcb_grab_pointer_reply(
          x_.get(),
          xcb_grab_pointer(x_.get(), 0, x_.root(), events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE,
                           XCB_NONE, time_),
          nullptr)};
      grabbed = grab && grab->status == XCB_GRAB_STATUS_SUCCESS;
      if (!grabbed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!grabbed) return false;
    XcbPointer<xcb_grab_keyboard_reply_t> keyboard{xcb_grab_keyboard_reply(
        x_.get(), xcb_grab_keyboard(x_.get(), 0, x_.root(), time_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr)};
    XcbPointer<xcb_query_pointer_reply_t> pointer{
        xcb_query_pointer_reply(x_.get(), xcb_query_pointer(x_.get(), x_.root()), nullptr)};
    // Let go before the drag began: there is nothing to drag.
    if (!pointer || !(pointer->mask & XCB_BUTTON_MASK_1)) {
      ended_ = true;
      return true;
    }
    moved_to(pointer->root_x, pointer->root_y);
    return true;
  }

  DropEffect finish(DropEffect effect) {
    xcb_ungrab_pointer(x_.get(), XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(x_.get(), XCB_CURRENT_TIME);
    xcb_destroy_window(x_.get(), window_);
    xcb_flush(x_.get());
    return effect;
  }

  // Handles the next event, waiting at most until `deadline`; false when the connection
  // broke or the deadline passed.
  bool next_event(std::optional<Clock::time_point> deadline) {
    xcb_flush(x_.get());
    XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(x_.get())};
    while (!event) {
      if (!x_.usable()) return false;
      int timeout = -1;
      if (deadline) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
        if (left <= 0) return false;
        timeout = static_cast<int>(left);
      }
      pollfd fd{x_.fd(), POLLIN, 0};
      ::poll(&fd, 1, timeout);
      event.reset(xcb_poll_for_event(x_.get()));
    }
    handle(event.get());
    return true;
  }

  void handle(const xcb_generic_event_t* event) {
    switch (event_kind(event)) {
      case XCB_PROPERTY_NOTIFY: {
        auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == window_) time_ = notify->time;
        break;
      }
      case XCB_MOTION_NOTIFY: {
        auto* motion = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
        time_ = motion->time;
        if (!dropping_) moved_to(motion->root_x, motion->root_y);
        break;
      }
      case XCB_BUTTON_RELEASE: {
        auto* release = reinterpret_cast<const xcb_button_release_event_t*>(event);
        time_ = release->time;
        if (release->detail == 1 && !dropping_) released();
        break;
      }
      case XCB_KEY_PRESS: {
        auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        if (!dropping_ && std::find(escape_keys_.begin(), escape_keys_.end(), key->detail) != escape_keys_.end()) {
          leave();
          end(DropEffect::none);
        }
        break;
      }
      case XCB_CLIENT_MESSAGE:
        message(*reinterpret_cast<const xcb_client_message_event_t*>(event));
        break;
      case XCB_SELECTION_REQUEST:
        answer(*reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
      default:
        // An error (a target that went away mid-drag) ends nothing but its own request.
        break;
    }
  }

  void moved_to(std::int16_t root_x, std::int16_t root_y) {
    root_x_ = root_x;
    root_y_ = root_y;
    std::optional<Target> under = target_at(root_x, root_y);
    if (!under || under->window != target_.window) {
      leave();
      if (under) {
        target_ = *under;
        send(atoms_.enter, {window_, target_.version << 24, atoms_.uri_list, XCB_ATOM_NONE, XCB_ATOM_NONE});
      }
    }
    if (!target_.window) return;
    // One position at a time: the next goes when the target has answered this one.
    if (waiting_for_status_) {
      position_changed_ = true;
      return;
    }
    send_position();
  }

  void send_position() {
    auto x = static_cast<std::uint32_t>(static_cast<std::uint16_t>(root_x_));
    auto y = static_cast<std::uint32_t>(static_cast<std::uint16_t>(root_y_));
    send(atoms_.position, {window_, 0, (x << 16) | y, time_, atoms_.copy});
    waiting_for_status_ = true;
    position_changed_ = false;
  }

  void leave() {
    if (target_.window) send(atoms_.leave, {window_, 0, 0, 0, 0});
    target_ = {};
    accepted_ = false;
    waiting_for_status_ = false;
    position_changed_ = false;
  }

  void released() {
    // The target may not have answered the last position yet; its answer decides.
    auto deadline = Clock::now() + kStatusWait;
    dropping_ = true;
    while (target_.window && waiting_for_status_ && !ended_) {
      if (!next_event(deadline)) break;
    }
    if (!target_.window || !accepted_) {
      leave();
      return end(DropEffect::none);
    }
    send(atoms_.drop, {window_, 0, time_, 0, 0});
    deadline = Clock::now() + kFinishWait;
    while (!ended_) {
      if (!next_event(deadline)) return end(DropEffect::none);
    }
  }

  void message(const xcb_client_message_event_t& message) {
    if (message.format != 32 || !target_.window || message.data.data32[0] != target_.window) return;
    if (message.type == atoms_.status) {
      waiting_for_status_ = false;
      accepted_ = (message.data.data32[1] & 1) != 0;
      action_ = accepted_ ? message.data.data32[4] : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
      if (position_changed_ && !dropping_) send_position();
    } else if (message.type == atoms_.finished && dropping_) {
      // Version 5 says whether the drop was taken and what was done; older targets took it
      // as their last answer said.
      bool taken = target_.version < 5 || (message.data.data32[1] & 1) != 0;
      xcb_atom_t done = target_.version < 5 ? action_ : message.data.data32[2];
      end(!taken ? DropEffect::none : done == atoms_.move ? DropEffect::move : DropEffect::copy);
    }
  }

  void answer(const xcb_selection_request_event_t& request) {
    xcb_atom_t property = XConnection::answer_property(request);
    bool answered = request.selection == atoms_.selection;
    if (answered && request.target == atoms_.targets) {
      const xcb_atom_t targets[] = {atoms_.targets, atoms_.uri_list};
      xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, targets);
    } else if (answered && request.target == atoms_.uri_list) {
      xcb_change_property(x_.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, atoms_.uri_list, 8,
                          static_cast<std::uint32_t>(uri_list_.size()), uri_list_.data());
    } else {
      answered = false;
    }
    x_.notify_selection(request, answered ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE));
  }

  void end(DropEffect effect) {
    ended_ = true;
    effect_ = effect;
  }

  void send(xcb_atom_t type, std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = target_.window;
    message.type = type;
    std::copy(data.begin(), data.end(), message.data.data32);
    xcb_send_event(x_.get(), 0, target_.messages_to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(x_.get());
  }

  // The aware window under the pointer, going down from the root.
  std::optional<Target> target_at(std::int16_t root_x, std::int16_t root_y) {
    xcb_window_t window = x_.root();
    for (int depth = 0; depth < 32; ++depth) {
      XcbPointer<xcb_translate_coordinates_reply_t> under{xcb_translate_coordinates_reply(
          x_.get(), xcb_translate_coordinates(x_.get(), x_.root(), window, root_x, root_y), nullptr)};
      if (!under || under->child == XCB_NONE) return std::nullopt;
      window = under->child;
      if (window == window_) return std::nullopt;
      if (std::optional<Target> target = aware(window)) return target;
    }
    return std::nullopt;
  }

  std::optional<Target> aware(xcb_window_t window) {
    // A window may hand its drops to a proxy, which must name itself as its own proxy.
    xcb_window_t messages_to = window;
    if (auto proxy = x_.property32(window, atoms_.proxy, XCB_ATOM_WINDOW)) {
      if (x_.property32(*proxy, atoms_.proxy, XCB_ATOM_WINDOW) == *proxy) messages_to = *proxy;
    }
    std::optional<std::uint32_t> version = x_.property32(messages_to, atoms_.aware, XCB_ATOM_ATOM);
    if (!version) return std::nullopt;
    if (*version < kOldestVersion) return std::nullopt;
    if (x_.property32(window, atoms_.pid, XCB_ATOM_CARDINAL) == static_cast<std::uint32_t>(::getpid())) {
      return std::nullopt;
    }
    return Target{window, messages_to, std::min(*version, kOurVersion)};
  }

  std::vector<xcb_keycode_t> escape_keycodes() {
    const xcb_setup_t* setup = xcb_get_setup(x_.get());
    std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    XcbPointer<xcb_get_keyboard_mapping_reply_t> mapping{xcb_get_keyboard_mapping_reply(
        x_.get(), xcb_get_keyboard_mapping(x_.get(), setup->min_keycode, count), nullptr)};
    std::vector<xcb_keycode_t> keys;
    if (!mapping) return keys;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    int per_key = mapping->keysyms_per_keycode;
    for (int key = 0; key < count; ++key) {
      for (int i = 0; i < per_key; ++i) {
        if (symbols[key * per_key + i] == kEscapeKeysym) {
          keys.push_back(static_cast<xcb_keycode_t>(setup->min_keycode + key));
          break;
        }
      }
    }
    return keys;
  }

  const XConnection& x_;
  const Atoms atoms_;
  const std::string& uri_list_;
  xcb_window_t window_ = 0;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  std::vector<xcb_keycode_t> escape_keys_;
  Target target_;
  std::int16_t root_x_ = 0, root_y_ = 0;
  bool waiting_for_status_ = false;
  bool position_changed_ = false;
  bool accepted_ = false;
  xcb_atom_t action_ = XCB_ATOM_NONE;
  bool dropping_ = false;
  bool ended_ = false;
  DropEffect effect_ = DropEffect::none;
};

}  // namespace

DropEffect run_xdnd_drag(const XConnection& x, const std::string& uri_list) { return Drag(x, uri_list).run(); }

}  // namespace fotarium::platform::window
