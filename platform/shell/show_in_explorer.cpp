#include "platform/shell/show_in_explorer.h"

#include <gio/gio.h>

#include <algorithm>
#include <memory>
#include <string>
#include <system_error>

#include "platform/desktop/session_bus.h"
#include "platform/shell/absolute_path.h"
#include "platform/shell/opening.h"
#include "platform/shell/shell_thread.h"

namespace fotarium::platform::shell {

namespace {

struct GFree {
  void operator()(void* memory) const { g_free(memory); }
};

bool entry_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

bool ask_file_manager(GDBusConnection* bus, const std::vector<std::string>& uris) {
  if (!bus) return false;
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
  for (const std::string& uri : uris) g_variant_builder_add(&list, "s", uri.c_str());
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
      "ShowItems", g_variant_new("(ass)", &list, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (!reply) return false;
  g_variant_unref(reply);
  return true;
}

void show_group(GDBusConnection* bus, const ExplorerGroup& group) {
  std::error_code error;
  if (!std::filesystem::is_directory(group.folder, error)) return;
  std::vector<std::string> uris;
  for (const std::filesystem::path& item : group.items) {
    if (!entry_exists(item)) continue;
    std::unique_ptr<char, GFree> uri{g_filename_to_uri(item.c_str(), nullptr, nullptr)};
    if (uri) uris.emplace_back(uri.get());
  }
  // With nothing left to select the folder is shown selected in its own parent.
  if (uris.empty()) {
    std::unique_ptr<char, GFree> uri{g_filename_to_uri(group.folder.c_str(), nullptr, nullptr)};
    if (!uri) return;
    uris.emplace_back(uri.get());
  }
  if (ask_file_manager(bus, uris)) return;
  if (std::optional<std::string> uri = uri_to_open(group.folder.native())) {
    g_app_info_launch_default_for_uri(uri->c_str(), nullptr, nullptr);
  }
}

}  // namespace

std::vector<ExplorerGroup> explorer_groups(std::span<const std::filesystem::path> paths) {
  std::vector<ExplorerGroup> groups;
  for (const std::filesystem::path& path : paths) {
    if (path.empty()) continue;
    auto absolute = absolute_path(path);
    if (!absolute) continue;
    std::filesystem::path folder = absolute->has_relative_path() ? absolute->parent_path() : *absolute;
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const ExplorerGroup& g) { return g.folder.native() == folder.native(); });
    if (group == groups.end()) group = groups.insert(groups.end(), ExplorerGroup{std::move(folder), {}});
    group->items.push_back(std::move(*absolute));
  }
  return groups;
}

void show_in_explorer(std::span<const std::filesystem::path> paths) {
  std::vector<ExplorerGroup> groups = explorer_groups(paths);
  if (groups.empty()) return;
  start_shell_thread([groups = std::move(groups)] {
    desktop::SessionBus bus = desktop::open_session_bus();
    for (const ExplorerGroup& group : groups) show_group(bus.get(), group);
  });
}

}  // namespace fotarium::platform::shell
