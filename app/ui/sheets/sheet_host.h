// The sheet host: once per frame, after the screen and before the toasts, it draws the
// pending marked-files question, or else the open sheet that the state's `Sheet` value names.
// Named sheets are routed by their id to the feature that draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/ui/sheet.h"

namespace fotarium::app {
struct AppState;
}

namespace fotarium::app::ui {

// Which feature draws a `Named` sheet; `unknown` for an id no feature names, or for a
// "vault-key" sheet without its two arguments.
enum class NamedSheetRoute : std::uint8_t {
  unknown,
  phones,          // any id "phones-…" longer than 6 characters
  service,         // any id beginning with "velporas"
  vault_key,       // exactly two arguments
  watermark,
  cinematic,
  quit_guard,
  vault_lock,
  paste_edits,
  import_link,
  vault_unlock,
  private_info,
  export_images,
  virtual_folder,
  convert_videos,
  watermark_edit,
  optimize,
  radius,
  viewer_link,
};

// The route of a named sheet with this id and this many arguments; the first matching rule
// wins, in the order of the enumeration above.
NamedSheetRoute route_named_sheet(std::string_view id, std::size_t argument_count);

// The frame of the settings sheet, which the host draws itself.
SheetParams settings_sheet_params();

// What the host reaches outside the sheets: the folder picker of "Add Project", and the
// sheets the rest of the window still draws itself (called on every frame on which the host
// drew no sheet of its own, so that those sheets can also let go of their state).
struct SheetHostHooks {
  std::function<void(AppState&)> add_project_from_picker;
  std::function<void(kit::Context&)> other_sheets;
};

// The sheets of one frame: the pending marked-files question and nothing else, or else the
// open sheet. Without hooks "Add Project" uses the system's folder picker.
void draw_sheets(AppState& state, kit::Context& ctx, const SheetHostHooks& hooks);
void draw_sheets(AppState& state, kit::Context& ctx);

}  // namespace fotarium::app::ui
