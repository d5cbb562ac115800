#include "app/desktop_watch.h"

#include <cstdlib>
#include <cstring>

#include <gio/gio.h>
#include <glib-unix.h>

#include "app/ui/theme.h"
#include "app/x11_resources.h"

namespace fotarium::app {

namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kPortalSettings = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterfaceSchema = "org.gnome.desktop.interface";

// Portals answer a variant inside a variant (Read) or one level less (ReadOne, signals).
std::optional<bool> color_scheme_value(GVariant* value) {
  GVariant* v = value ? g_variant_ref(value) : nullptr;
  while (v && g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  std::optional<bool> dark;
  if (v && g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) dark = ui::portal_color_scheme_is_dark(g_variant_get_uint32(v));
  if (v) g_variant_unref(v);
  return dark;
}

std::optional<bool> read_portal(GDBusConnection* bus) {
  for (const char* method : {"ReadOne", "Read"}) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kPortalName, kPortalPath, kPortalSettings, method,
                                                  g_variant_new("(ss)", kAppearance, "color-scheme"),
                                                  G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, 1000,
                                                  nullptr, &error);
    if (reply) {
      GVariant* value = nullptr;
      g_variant_get(reply, "(v)", &value);
      g_variant_unref(reply);
      std::optional<bool> dark = color_scheme_value(value);
      if (value) g_variant_unref(value);
      return dark;
    }
    // Portals older than ReadOne have Read only; any other failure means no portal.
    bool older = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    g_clear_error(&error);
    if (!older) return std::nullopt;
  }
  return std::nullopt;
}

bool schema_key_has_type(GSettingsSchema* schema, const char* key, const char* type) {
  if (!g_settings_schema_has_key(schema, key)) return false;
  GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
  bool same = g_variant_type_equal(g_settings_schema_key_get_value_type(k), G_VARIANT_TYPE(type));
  g_settings_schema_key_unref(k);
  return same;
}

}  // namespace

// What the watcher thread holds; touched on that thread only.
struct DesktopWatch::Sources {
  DesktopWatch* watch = nullptr;
  GDBusConnection* bus = nullptr;
  guint portal_signal = 0;
  std::optional<bool> portal_dark;
  GSettings* interface = nullptr;
  bool has_color_scheme = false, has_scaling = false, has_text_scaling = false;
  std::optional<XResources> x;
  GSource* x_source = nullptr;
  std::optional<double> gdk_scale;
  std::optional<double> xft_dpi;

  DesktopReading read() const {
    DesktopReading r;
    r.dark = portal_dark;
    if (!r.dark && interface && has_color_scheme) {
      gchar* text = g_settings_get_string(interface, "color-scheme");
      r.dark = ui::gsettings_color_scheme_is_dark(text ? text : "");
      g_free(text);
    }
    r.scale.gdk_scale = gdk_scale;
    r.scale.xft_dpi = xft_dpi;
    if (interface && has_scaling) r.scale.gnome_scaling_factor = g_settings_get_uint(interface, "scaling-factor");
    if (interface && has_text_scaling)
      r.scale.gnome_text_scaling_factor = g_settings_get_double(interface, "text-scaling-factor");
    return r;
  }

  static void on_portal_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                               GVariant* parameters, gpointer data) {
    auto* self = static_cast<Sources*>(data);
    const gchar* space = nullptr;
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
    if (std::strcmp(space, kAppearance) == 0 && std::strcmp(key, "color-scheme") == 0) {
      if (auto dark = color_scheme_value(value)) self->portal_dark = dark;
      self->watch->publish(self->read());
    }
    if (value) g_variant_unref(value);
  }

  static void on_settings_changed(GSettings*, const gchar*, gpointer data) {
    auto* self = static_cast<Sources*>(data);
    self->watch->publish(self->read());
  }

  static gboolean on_x_event(gint, GIOCondition, gpointer data) {
    auto* self = static_cast<Sources*>(data);
    if (self->x->take_changes()) {
      // Events that come while the database is read wait in Xlib's queue, not on the socket.
      do self->xft_dpi = self->x->xft_dpi();
      while (self->x->take_changes());
      self->watch->publish(self->read());
    }
    return G_SOURCE_CONTINUE;
  }

  void open() {
    gdk_scale = parse_gdk_scale(std::getenv("GDK_SCALE"));
    // Without a session bus GIO would try to start one through X11: there is nothing to ask.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
      GError* error = nullptr;
      gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      if (address) {
        bus = g_dbus_connection_new_for_address_sync(
            address,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        g_free(address);
      }
      g_clear_error(&error);
    }
    if (bus) {
      // Subscribed before reading, so that no change falls between the two.
      portal_signal = g_dbus_connection_signal_subscribe(bus, kPortalName, kPortalSettings, "SettingChanged",
                                                         kPortalPath, kAppearance, G_DBUS_SIGNAL_FLAGS_NONE,
                                                         on_portal_signal, this, nullptr);
      portal_dark = read_portal(bus);
    }
    if (GSettingsSchemaSource* source = g_settings_schema_source_get_default()) {
      if (GSettingsSchema* schema = g_settings_schema_source_lookup(source, kInterfaceSchema, TRUE)) {
        // Older desktops lack some keys; asking for a missing one would abort.
        has_color_scheme = g_settings_schema_has_key(schema, "color-scheme");
        has_scaling = schema_key_has_type(schema, "scaling-factor", "u");
        has_text_scaling = schema_key_has_type(schema, "text-scaling-factor", "d");
        g_settings_schema_unref(schema);
        interface = g_settings_new(kInterfaceSchema);
        g_signal_connect(interface, "changed", G_CALLBACK(on_settings_changed), this);
      }
    }
    x = XResources::open();
    if (x) {
      xft_dpi = x->xft_dpi();
      x->take_changes();
      x_source = g_unix_fd_source_new(x->fd(), G_IO_IN);
      g_source_set_callback(x_source, G_SOURCE_FUNC(on_x_event), this, nullptr);
      g_source_attach(x_source, g_main_context_get_thread_default());
    }
  }

  void close() {
    if (x_source) {
      g_source_destroy(x_source);
      g_source_unref(x_source);
    }
    x.reset();
    if (interface) {
      g_signal_handlers_disconnect_by_data(interface, this);
      g_object_unref(interface);
    }
    if (bus) {
      if (portal_signal) g_dbus_connection_signal_unsubscribe(bus, portal_signal);
      g_dbus_connection_close_sync(bus, nullptr, nullptr);
      g_object_unref(bus);
    }
  }
};

DesktopWatch::DesktopWatch(std::function<void()> changed)
    : changed_(std::move(changed)), sources_(std::make_unique<Sources>()) {
  sources_->watch = this;
  thread_ = std::make_unique<GLibLoopThread>(
      [this] {
        sources_->open();
        std::lock_guard lock(mutex_);
        reading_ = sources_->read();
      },
      [this] { sources_->close(); }, "desktop-watch");
}

DesktopWatch::~DesktopWatch() { thread_.reset(); }

void DesktopWatch::publish(const DesktopReading& reading) {
  {
    std::lock_guard lock(mutex_);
    if (reading == reading_) return;
    reading_ = reading;
    ++generation_;
  }
  if (changed_) changed_();
}

bool DesktopWatch::wait_first_reading(std::chrono::milliseconds timeout) { return thread_->wait_set_up(timeout); }

DesktopReading DesktopWatch::reading() const {
  std::lock_guard lock(mutex_);
  return reading_;
}

std::uint64_t DesktopWatch::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

}  // namespace fotarium::app
