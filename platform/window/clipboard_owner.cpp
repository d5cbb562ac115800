#include "platform/window/clipboard_owner.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/named_thread.h"
#include "platform/window/x_connection.h"

namespace fotarium::platform::window {

namespace {

using Clock = std::chrono::steady_clock;

// How often, and how long apart, the clipboard is asked for again when another program
// keeps it.
constexpr int kClaimAttempts = 10;
constexpr auto kClaimPause = std::chrono::milliseconds(30);
// The largest piece sent in one property; larger answers go in pieces of this size.
constexpr std::size_t kLargestPiece = 1 << 20;
// A receiver that stops taking pieces for this long is given up.
constexpr auto kStalledTransfer = std::chrono::seconds(10);

// One answer going out in pieces to a receiver that reads each and deletes the property.
struct Transfer {
  xcb_window_t requestor = 0;
  xcb_atom_t property = 0;
  xcb_atom_t type = 0;
  std::shared_ptr<const std::string> bytes;
  std::size_t sent = 0;
  bool finished = false;  // the closing empty piece is out
  Clock::time_point last_step;
};

struct Claim {
  ClipboardOffer offer;
  std::promise<ClaimOutcome> outcome;
};

class ClipboardOwner {
 public:
  ~ClipboardOwner() { stop(); }

  ClaimOutcome claim(ClipboardOffer offer) {
    std::unique_lock lock(mutex_);
    if (!running_ && !start(lock)) return ClaimOutcome::no_display;
    Claim claim{std::move(offer), {}};
    std::future<ClaimOutcome> outcome = claim.outcome.get_future();
    pending_ = std::move(claim);
    lock.unlock();
    wake();
    return outcome.get();
  }

 private:
  struct Atoms {
    xcb_atom_t clipboard, targets, timestamp, incr;
  };

  // Starts the thread and waits for its connection; false without a display.
  bool start(std::unique_lock<std::mutex>& lock) {
    if (thread_.joinable()) thread_.join();
    std::optional<XConnection> x = XConnection::open();
    if (!x) return false;
    if (wake_fd_ < 0) wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake_fd_ < 0) return false;
    running_ = true;
    stopping_ = false;
    try {
      thread_ = start_named_thread("clipboard", [this, x = std::move(*x)]() mutable {
        try {
          serve(x);
        } catch (...) {
          // A copy waiting for its claim must learn that it failed, and the next copy
          // must start a new thread.
          end_serving();
          throw;
        }
      });
    } catch (...) {
      running_ = false;
      return false;
    }
    (void)lock;
    return true;
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
    if (thread_.joinable()) thread_.join();
    if (wake_fd_ >= 0) ::close(wake_fd_);
  }

  void wake() {
    if (wake_fd_ < 0) return;
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(wake_fd_, &one, sizeof one);
  }

  void serve(XConnection& x) {
    atoms_ = {x.atom("CLIPBOARD"), x.atom("TARGETS"), x.atom("TIMESTAMP"), x.atom("INCR")};
    window_ = x.make_hidden_window();
    std::size_t largest_request = static_cast<std::size_t>(xcb_get_maximum_request_length(x.get())) * 4;
    piece_ = std::min(kLargestPiece, largest_request > 1024 ? largest_request - 1024 : largest_request / 2);
    xcb_flush(x.get());
    while (x.usable()) {
      while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(x.get())}) handle(x, event.get());
      drop_stalled_transfers();
      xcb_flush(x.get());
      {
        std::unique_lock lock(mutex_);
        if (stopping_) break;
        if (pending_ && !claiming_) {
          claiming_ = std::move(pending_);
          pending_.reset();
          lock.unlock();
          // The owner must name the server's time; the claim goes on when it comes back.
          x.ask_server_time(window_);
          continue;
        }
      }
      pollfd fds[2] = {{x.fd(), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
      int timeout = transfers_.empty() ? -1 : 1000;
      if (::poll(fds, 2, timeout) < 0 && errno != EINTR) break;
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] ssize_t got = ::read(wake_fd_, &count, sizeof count);
      }
    }
    end_serving();
  }

  // The connection is gone, the program ends or serving failed: a waiting copy learns it
  // did not happen.
  void end_serving() {
    std::lock_guard lock(mutex_);
    for (std::optional<Claim>* claim : {&pending_, &claiming_}) {
      if (*claim) (*claim)->outcome.set_value(ClaimOutcome::no_display);
      claim->reset();
    }
    running_ = false;
    offer_.clear();
    transfers_.clear();
  }

  void handle(XConnection& x, const xcb_generic_event_t* event) {
    switch (event_kind(event)) {
      case XCB_PROPERTY_NOTIFY: {
        auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->window == window_ && claiming_) {
          finish_claim(x, notify->time);
        } else if (notify->state == XCB_PROPERTY_DELETE) {
          send_next_piece(x, notify->window, notify->atom);
        }
        break;
      }
      case XCB_SELECTION_REQUEST:
        answer(x, *reinterpret_cast<const xcb_selection_request_event_t*>(event));
        break;
      case XCB_SELECTION_CLEAR: {
        auto* clear = reinterpret_cast<const xcb_selection_clear_event_t*>(event);
        // Another program took the clipboard: what we offered is nobody's any more.
        if (clear->selection == atoms_.clipboard) offer_.clear();
        break;
      }
      default:
        // Errors (a receiver's window that went away) end nothing but their own request.
        break;
    }
  }

  void finish_claim(XConnection& x, xcb_timestamp_t time) {
    Claim claim = std::move(*claiming_);
    claiming_.reset();
    ClaimOutcome outcome = ClaimOutcome::busy;
    for (int attempt = 0; attempt < kClaimAttempts; ++attempt) {
      xcb_set_selection_owner(x.get(), window_, atoms_.clipboard, time);
      XcbPointer<xcb_get_selection_owner_reply_t> owner{
          xcb_get_selection_owner_reply(x.get(), xcb_get_selection_owner(x.get(), atoms_.clipboard), nullptr)};
      if (owner && owner->owner == window_) {
        outcome = ClaimOutcome::owned;
        break;
      }
      std::this_thread::sleep_for(kClaimPause);
    }
    if (outcome == ClaimOutcome::owned) {
      offer_.clear();
      for (auto& [name, bytes] : claim.offer) offer_.emplace_back(x.atom(name), std::move(bytes));
      owned_since_ = time;
    }
    claim.outcome.set_value(outcome);
  }

  void answer(XConnection& x, const xcb_selection_request_event_t& request) {
    xcb_atom_t property = XConnection::answer_property(request);
    bool answered = false;
    bool too_early = request.time != XCB_CURRENT_TIME && request.time < owned_since_;
    if (request.selection == atoms_.clipboard && request.owner == window_ && !offer_.empty() && !too_early) {
      answered = true;
      if (request.target == atoms_.targets) {
        std::vector<xcb_atom_t> targets{atoms_.targets, atoms_.timestamp};
        for (const auto& [target, bytes] : offer_) targets.push_back(target);
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(targets.size()), targets.data());
      } else if (request.target == atoms_.timestamp) {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_INTEGER, 32, 1,
                            &owned_since_);
      } else {
        auto offered =
            std::find_if(offer_.begin(), offer_.end(), [&](const auto& o) { return o.first == request.target; });
        answered = offered != offer_.end();
        if (answered) send(x, request.requestor, property, offered->first, offered->second);
      }
    }
    x.notify_selection(request, answered ? property : static_cast<xcb_atom_t>(XCB_ATOM_NONE));
  }

  void send(XConnection& x, xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type,
            const std::shared_ptr<const std::string>& bytes) {
    if (bytes->size() <= piece_) {
      xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, requestor, property, type, 8,
                          static_cast<std::uint32_t>(bytes->size()), bytes->data());
      return;
    }
    // In pieces: the receiver learns the size, then deletes the property for each next piece.
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(x.get(), requestor, XCB_CW_EVENT_MASK, &events);
    auto size = static_cast<std::uint32_t>(std::min<std::size_t>(bytes->size(), UINT32_MAX));
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, requestor, property, atoms_.incr, 32, 1, &size);
    std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    transfers_.push_back({requestor, property, type, bytes, 0, false, Clock::now()});
  }

  void send_next_piece(XConnection& x, xcb_window_t requestor, xcb_atom_t property) {
    auto transfer = std::find_if(transfers_.begin(), transfers_.end(),
                                 [&](const Transfer& t) { return t.requestor == requestor && t.property == property; });
    if (transfer == transfers_.end()) return;
    if (transfer->finished) {
      // The closing empty piece has been read.
      transfers_.erase(transfer);
      bool more = std::any_of(transfers_.begin(), transfers_.end(),
                              [&](const Transfer& t) { return t.requestor == requestor; });
      const std::uint32_t none = 0;
      if (!more) xcb_change_window_attributes(x.get(), requestor, XCB_CW_EVENT_MASK, &none);
      return;
    }
    std::size_t length = std::min(piece_, transfer->bytes->size() - transfer->sent);
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, requestor, property, transfer->type, 8,
                        static_cast<std::uint32_t>(length), transfer->bytes->data() + transfer->sent);
    transfer->sent += length;
    transfer->finished = length == 0;
    transfer->last_step = Clock::now();
  }

  void drop_stalled_transfers() {
    auto now = Clock::now();
    std::erase_if(transfers_, [&](const Transfer& t) { return now - t.last_step > kStalledTransfer; });
  }

  std::mutex mutex_;
  bool running_ = false;   // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  std::optional<Claim> pending_;  // guarded by mutex_
  int wake_fd_ = -1;
  std::jthread thread_;
  // The serving thread's own.
  std::optional<Claim> claiming_;
  Atoms atoms_{};
  xcb_window_t window_ = 0;
  std::size_t piece_ = kLargestPiece;
  std::vector<std::pair<xcb_atom_t, std::shared_ptr<const std::string>>> offer_;
  xcb_timestamp_t owned_since_ = 0;
  std::vector<Transfer> transfers_;
};

}  // namespace

ClaimOutcome claim_clipboard(ClipboardOffer offer) {
  static ClipboardOwner owner;
  return owner.claim(std::move(offer));
}

}  // namespace fotarium::platform::window
