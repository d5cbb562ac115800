#include "platform/desktop/portal_file_chooser.h"

#include <gio/gio.h>

#include <atomic>
#include <string>

#include <fmt/format.h>

#include "platform/desktop/session_bus.h"

namespace fotarium::platform::desktop {

namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kRequest = "org.freedesktop.portal.Request";

GVariant* filter_variant(const FileType& type) {
  GVariantBuilder globs;
  g_variant_builder_init(&globs, G_VARIANT_TYPE("a(us)"));
  for (const std::string& glob : chooser_globs(type.pattern)) g_variant_builder_add(&globs, "(us)", 0u, glob.c_str());
  return g_variant_new("(sa(us))", type.name.c_str(), &globs);
}

GVariant* options_variant(const OpenDialog& dialog, const std::string& token) {
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(dialog.multiple));
  g_variant_builder_add(&options, "{sv}", "directory", g_variant_new_boolean(dialog.folders));
  if (!dialog.types.empty()) {
    GVariantBuilder filters;
    g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
    for (const FileType& type : dialog.types) g_variant_builder_add_value(&filters, filter_variant(type));
    g_variant_builder_add(&options, "{sv}", "filters", g_variant_builder_end(&filters));
    g_variant_builder_add(&options, "{sv}", "current_filter", filter_variant(dialog.types.front()));
  }
  if (dialog.start_folder) {
    g_variant_builder_add(&options, "{sv}", "current_folder", g_variant_new_bytestring(dialog.start_folder->c_str()));
  }
  return g_variant_builder_end(&options);
}

// What the thread waits for, filled by the signal handlers on its own main context.
struct Waiting {
  // The request whose answer counts, known once the portal has replied.
  std::string request;
  bool done = false;
  ChooserAnswer answer;
};

void on_response(GDBusConnection*, const gchar*, const gchar* object_path, const gchar*, const gchar*,
                 GVariant* parameters, gpointer data) {
  auto* waiting = static_cast<Waiting*>(data);
  if (waiting->done || waiting->request != object_path) return;
  waiting->done = true;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return;
  guint32 response = 1;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  GVariant* uris = response == 0 ? g_variant_lookup_value(results, "uris", G_VARIANT_TYPE_STRING_ARRAY) : nullptr;
  if (uris) {
    std::vector<std::filesystem::path> paths;
    gsize count = 0;
    const gchar** list = g_variant_get_strv(uris, &count);
    for (gsize i = 0; i < count; ++i) {
      // Only local files have a path; anything else the portal offers is left out.
      if (gchar* path = g_filename_from_uri(list[i], nullptr, nullptr)) {
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_free(list);
    g_variant_unref(uris);
    waiting->answer = std::move(paths);
  }
  g_variant_unref(results);
}

void on_portal_gone(GDBusConnection*, const gchar*, gpointer data) { static_cast<Waiting*>(data)->done = true; }

void on_closed(GDBusConnection*, gboolean, GError*, gpointer data) { static_cast<Waiting*>(data)->done = true; }

// Errors that mean nobody on the bus offers a file chooser.
bool no_chooser(const GError* error) {
  return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_INTERFACE) ||
         g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
         g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CLOSED);
}

}  // namespace

std::optional<ChooserAnswer> portal_open_file(const OpenDialog& dialog) {
  // Signals are delivered to the main context that is the thread's default when they are
  // subscribed: a context of this call's own, which only this call runs.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  std::optional<ChooserAnswer> result;
  if (SessionBus bus = open_session_bus()) {
    static std::atomic<unsigned> requests = 0;
    const std::string token = fmt::format("fotarium{}", ++requests);
    Waiting waiting;
    // Every request's answer is taken from before asking, and only this call's counts: a
    // portal older than handle_token names a path of its own, and may answer before its
    // reply is read. Signals wait in this call's context until it runs, by which time the
    // path is known.
    guint subscription = g_dbus_connection_signal_subscribe(bus.get(), kPortal, kRequest, "Response", nullptr,
                                                            nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_response, &waiting,
                                                            nullptr);
    std::string parent = dialog.owner ? fmt::format("x11:{:x}", *dialog.owner) : std::string();
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus.get(), kPortal, kPortalPath, "org.freedesktop.portal.FileChooser", "OpenFile",
        g_variant_new("(ss@a{sv})", parent.c_str(), dialog.title.c_str(), options_variant(dialog, token)),
        G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (reply) {
      const gchar* handle = nullptr;
      g_variant_get(reply, "(&o)", &handle);
      waiting.request = handle;
      g_variant_unref(reply);
      guint watch = g_bus_watch_name_on_connection(bus.get(), kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
                                                   on_portal_gone, &waiting, nullptr);
      gulong closed = g_signal_connect(bus.get(), "closed", G_CALLBACK(on_closed), &waiting);
      while (!waiting.done) g_main_context_iteration(context, TRUE);
      g_signal_handler_disconnect(bus.get(), closed);
      g_bus_unwatch_name(watch);
      result = std::move(waiting.answer);
    } else if (!no_chooser(error)) {
      result = ChooserAnswer();
    }
    g_clear_error(&error);
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
  }
  g_main_context_pop_thread_default(context);
  // What the handlers left behind (the unsubscriptions' own callbacks) is let go with it.
  while (g_main_context_iteration(context, FALSE)) {
  }
  g_main_context_unref(context);
  return result;
}

}  // namespace fotarium::platform::desktop
