// The desktop watcher against a private GSettings store (the memory backend and a schema of
// our own) and a stand-in portal on a private session bus: the first reading, then changes
// that arrive only through the desktop's own signals.
#include "app/desktop_watch.h"
#include "app/glib_loop_thread.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <fstream>

#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

constexpr const char* kSchema = R"(<schemalist>
  <enum id="org.gnome.desktop.GDesktopColorScheme">
    <value nick="default" value="0"/><value nick="prefer-dark" value="1"/><value nick="prefer-light" value="2"/>
  </enum>
  <schema id="org.gnome.desktop.interface" path="/org/gnome/desktop/interface/">
    <key name="color-scheme" enum="org.gnome.desktop.GDesktopColorScheme"><default>'default'</default></key>
    <key name="scaling-factor" type="u"><default>0</default></key>
    <key name="text-scaling-factor" type="d"><default>1.0</default></key>
  </schema>
</schemalist>
)";

constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
</node>)";

// Counts the watcher's change calls and lets a test wait for the next one.
struct Changes {
  std::mutex m;
  std::condition_variable cv;
  int count = 0;
  void note() {
    std::lock_guard l(m);
    ++count;
    cv.notify_all();
  }
  bool wait_for(int n) {
    std::unique_lock l(m);
    return cv.wait_for(l, std::chrono::seconds(5), [&] { return count >= n; });
  }
};

class DesktopWatchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder = new core::TempFolder();
    std::ofstream(*folder / "org.gnome.desktop.interface.gschema.xml") << kSchema;
    std::string compile = "glib-compile-schemas '" + folder->path().string() + "'";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    // The store must be chosen before GSettings is first used in the process.
    setenv("GSETTINGS_SCHEMA_DIR", folder->path().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("GDK_SCALE");
  }
  static void TearDownTestSuite() {
    delete folder;
    folder = nullptr;
  }
  void SetUp() override {
    // Neither an X display nor the user's own session bus takes part.
    for (const char* name : {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) {
      if (const char* v = std::getenv(name)) saved.emplace_back(name, v);
      unsetenv(name);
    }
    settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_reset(settings, "color-scheme");
    g_settings_reset(settings, "scaling-factor");
    g_settings_reset(settings, "text-scaling-factor");
  }
  void TearDown() override {
    g_object_unref(settings);
    for (auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }

  static core::TempFolder* folder;
  GSettings* settings = nullptr;
  std::vector<std::pair<std::string, std::string>> saved;
};

core::TempFolder* DesktopWatchTest::folder = nullptr;

TEST_F(DesktopWatchTest, GSettingsGivesTheLookAndTheScaleAndItsSignalTheirChanges) {
  g_settings_set_uint(settings, "scaling-factor", 2);
  Changes changes;
  DesktopWatch watch([&] { changes.note(); });
  ASSERT_TRUE(watch.wait_first_reading(std::chrono::seconds(5)));
  DesktopReading r = watch.reading();
  EXPECT_EQ(r.dark, false);
  EXPECT_EQ(r.scale.gnome_scaling_factor, 2u);
  EXPECT_EQ(r.scale.xft_dpi, std::nullopt);
  EXPECT_DOUBLE_EQ(desktop_scale(r.scale), 2.0);

  g_settings_set_string(settings, "color-scheme", "prefer-dark");
  ASSERT_TRUE(changes.wait_for(1));
  EXPECT_EQ(watch.reading().dark, true);
  g_settings_set_double(settings, "text-scaling-factor", 1.25);
  ASSERT_TRUE(changes.wait_for(2));
  EXPECT_DOUBLE_EQ(desktop_scale(watch.reading().scale), 2.5);
  EXPECT_EQ(watch.generation(), 2u);
  // Nothing is read again without a signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(changes.count, 2);
}

// A stand-in for the desktop portal's Settings interface on the private bus.
class StandInPortal {
 public:
  StandInPortal(std::uint32_t scheme, bool read_one) : scheme_(scheme), read_one_(read_one) {
    thread_ = std::make_unique<GLibLoopThread>([this] { serve(); }, [this] {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    });
    thread_->wait_set_up(std::chrono::seconds(5));
  }
  ~StandInPortal() { thread_.reset(); }
  void change(std::uint32_t scheme, const char* name_space = "org.freedesktop.appearance") {
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", name_space, "color-scheme", g_variant_new_uint32(scheme)),
                                  nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }
  int calls() const { return calls_; }

 private:
  void serve() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    bus_ = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kPortalXml, nullptr);
    static const GDBusInterfaceVTable vtable = {&StandInPortal::on_call, nullptr, nullptr, {}};
    g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                      nullptr, nullptr);
    g_dbus_node_info_unref(info);
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        nullptr);
    if (reply) g_variant_unref(reply);
  }

  static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                      GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<StandInPortal*>(data);
    ++self->calls_;
    GVariant* value = g_variant_new_uint32(self->scheme_);
    if (std::string_view(method) == "ReadOne" && !self->read_one_) {
      g_variant_unref(g_variant_ref_sink(value));
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "No ReadOne");
      return;
    }
    // Read answers the value wrapped once more.
    if (std::string_view(method) == "Read") value = g_variant_new_variant(value);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
  }

  std::uint32_t scheme_;
  bool read_one_;
  std::atomic<int> calls_{0};
  GDBusConnection* bus_ = nullptr;
  std::unique_ptr<GLibLoopThread> thread_;
};

TEST_F(DesktopWatchTest, ThePortalIsReadOnceAndFollowedThroughItsSignal) {
  GTestDBus* session = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(session);
  // GSettings says light; the portal, when there is one, is the one that counts.
  for (bool read_one : {true, false}) {
    SCOPED_TRACE(read_one ? "portal with ReadOne" : "older portal with Read only");
    StandInPortal portal(1, read_one);
    Changes changes;
    DesktopWatch watch([&] { changes.note(); });
    ASSERT_TRUE(watch.wait_first_reading(std::chrono::seconds(5)));
    EXPECT_EQ(watch.reading().dark, true);
    int calls = portal.calls();
    EXPECT_EQ(calls, read_one ? 1 : 2);

    // A setting of another namespace changes nothing; the look's own signal does.
    portal.change(2, "org.gnome.desktop.interface");
    portal.change(2);
    ASSERT_TRUE(changes.wait_for(1));
    EXPECT_EQ(watch.reading().dark, false);
    portal.change(1);
    ASSERT_TRUE(changes.wait_for(2));
    EXPECT_EQ(watch.reading().dark, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(portal.calls(), calls);  // followed by signals alone, never asked again
  }
  g_test_dbus_down(session);
  g_object_unref(session);
}

}  // namespace
}  // namespace fotarium::app
