// Files and folders dragged from the file manager onto the library window: what a drop
// does where it lands (folders become projects; files are copied, or moved with Shift, into
// a folder on disk or the current project's folder, join a virtual folder, or are added to
// an item of the online service), and the overlay that says so. The online service and the
// folders panel are reached through hooks; an empty hook does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/sidebar/sidebar_drop_targets.h"
#include "app/ui/kit/context.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// An item of the online service that holds a file, as a thumbnail's service badge lists it.
struct ServiceItem {
  std::string title;
  std::string page_kind;
  std::string id;
};

// A thumbnail's service badge: its rectangle and the items that hold the file.
struct ServiceBadge {
  kit::Rect rect;
  std::vector<ServiceItem> items;
};

struct WindowDropHooks {
  // Files already in the project join the folder at once; the others are copied into the
  // project's folder and join when they appear.
  std::function<void(AppState&, const std::string& folder_id, const std::vector<std::string>& paths)>
      drop_files_on_folder;
  // The thumbnail's service badge under a point; none when there is none (or signed out).
  std::function<std::optional<ServiceBadge>(kit::Context&, kit::Vec2)> service_badge_at;
  // Whether the service knows a page kind.
  std::function<bool(const std::string& page_kind)> page_kind_known;
  // Clears the upload form's stored state and presets it for adding to the item.
  std::function<void(const std::string& page_kind, const std::string& item_id)> preset_upload;
};

// The id of the upload form sheet that a drop on a service badge opens.
inline constexpr const char* upload_form_sheet = "velporas-upload";

// What one drop does, given the sidebar target and the service badge under the pointer.
void handle_drop(AppState& state, const kit::FileDrop& drop, const std::optional<SidebarDropTarget>& target,
                 const std::optional<ServiceBadge>& badge, const WindowDropHooks& hooks);
// The drops of this frame; each is shown by the overlay for a moment afterwards.
void handle_window_drops(AppState& state, kit::Context& ctx, const WindowDropHooks& hooks);

// The overlay's pill text for a drag at a sidebar target, a service badge or elsewhere;
// `move` when letting go would move the files.
std::string drop_overlay_label(AppState& state, const std::optional<SidebarDropTarget>& target,
                               const std::optional<ServiceBadge>& badge, bool move);
// Seconds the overlay stays after a drop.
inline constexpr double drop_overlay_linger = 0.9;
// While files are dragged over the window (or just after a drop): the pill saying what
// letting go does, and the target highlighted. Drawn last on the library screen.
void drop_overlay(AppState& state, kit::Context& ctx, const WindowDropHooks& hooks);

}  // namespace fotarium::app::ui
