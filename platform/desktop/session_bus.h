// A connection of the caller's own to the desktop's session bus. GLib's shared session
// connection would end the whole program when the bus goes away; a private one only fails
// the call that was using it, and it is closed when its owner is done.
#pragma once

#include <memory>

typedef struct _GDBusConnection GDBusConnection;

namespace fotarium::platform::desktop {

struct SessionBusClose {
  void operator()(GDBusConnection* connection) const;
};
using SessionBus = std::unique_ptr<GDBusConnection, SessionBusClose>;

// A new connection to the bus named by DBUS_SESSION_BUS_ADDRESS; none when that is unset
// (GIO would otherwise start a bus of its own through X11) or the bus does not answer.
// Signals subscribed on it are delivered in the thread-default main context of the thread
// that subscribes.
SessionBus open_session_bus();

}  // namespace fotarium::platform::desktop
