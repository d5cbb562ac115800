// The Android receiver as the rest of the window sees it: which project receives, whether
// receiving runs as the settings ask, the name phones see, and the receiver's process-wide
// state, whose blocked flag the receiver's own threads set.
//
// The receiver itself is not part of this version: a receiver that is switched on is
// refused at once, so the switch never claims that phones can send.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace fotarium::app {

struct AppState;

// The project that receives: "phones.receive.project" when it names a project of the
// library, else the current project, else none.
std::optional<std::string> phone_receive_project(const AppState& state);

// What starts (or restarts) the receiver for a project; the reason it could not. Unset
// where there is no receiver.
using PhoneReceiverStart = std::function<std::optional<std::string>(const std::string& project)>;
void set_phone_receiver_starter(PhoneReceiverStart start, std::function<void()> stop);

inline constexpr const char* receiver_unavailable_reason = "Receiving from Android isn’t available in this version.";

// Starts, restarts or stops the receiver to match "phones.receive.enabled" and the receive
// project. A start that fails posts "Receiving from Android couldn’t start" with the reason,
// stores false under "phones.receive.enabled" and marks the settings changed.
void phone_receiver_sync(AppState& state);

// The name this computer shows on phones: its host name.
std::string pc_device_name();

struct ReceiverShared {
  std::mutex mutex;
  bool blocked = false;  // a phone's connection was blocked
};
// The receiver's state, made on first use.
ReceiverShared& receiver_shared();
// The blocked flag, read under the lock; false while no receiver state exists.
bool receiver_blocked_flag();

}  // namespace fotarium::app
