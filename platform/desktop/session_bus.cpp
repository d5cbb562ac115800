#include "platform/desktop/session_bus.h"

#include <cstdlib>

#include <gio/gio.h>

namespace fotarium::platform::desktop {

void SessionBusClose::operator()(GDBusConnection* connection) const {
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
}

SessionBus open_session_bus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (!address || !*address) return nullptr;
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return SessionBus(g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, nullptr));
}

}  // namespace fotarium::platform::desktop
