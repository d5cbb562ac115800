#include "app/ui/sheets/sheet_host.h"

#include <cstdio>
#include <string>
#include <type_traits>
#include <variant>

#include "app/state/app_state.h"
#include "app/ui/folders/folder_editor.h"
#include "app/ui/folders/folder_sheet.h"
#include "app/ui/quit_guard/quit_guard.h"
#include "app/ui/sheets/marked_question_sheet.h"
#include "app/ui/settings_view/settings_view.h"
#include "app/ui/sheets/dates.h"
#include "app/ui/sheets/duplicates_frame.h"
#include "app/ui/sheets/find_music_frame.h"
#include "app/ui/sheets/import_link.h"
#include "app/ui/sheets/optimize.h"
#include "app/ui/sheets/paste_edits.h"
#include "app/ui/sheets/radius.h"
#include "app/ui/sheets/reel_frame.h"
#include "app/ui/sheets/remove_project_sheet.h"
#include "app/ui/sheets/rename.h"
#include "app/ui/sheets/send_frame.h"
#include "app/ui/sheets/transfer.h"
#include "app/ui/sheets/trash.h"
#include "app/ui/sidebar/sidebar_menus.h"
#include "app/viewer/viewer_link_sheet.h"
#include "app/viewer/viewer_mode.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_settings = 31;

struct ExactRoute {
  std::string_view id;
  NamedSheetRoute route;
};

// The ids matched exactly, after the two prefixes and the vault key.
constexpr ExactRoute exact_routes[] = {
    {"watermark", NamedSheetRoute::watermark},
    {"cinematic", NamedSheetRoute::cinematic},
    {quit_guard_sheet_id, NamedSheetRoute::quit_guard},
    {"vault-lock", NamedSheetRoute::vault_lock},
    {"paste-edits", NamedSheetRoute::paste_edits},
    {"import-link", NamedSheetRoute::import_link},
    {"vault-unlock", NamedSheetRoute::vault_unlock},
    {"private-info", NamedSheetRoute::private_info},
    {"export-images", NamedSheetRoute::export_images},
    {kVirtualFolderSheet, NamedSheetRoute::virtual_folder},
    {"convert-videos", NamedSheetRoute::convert_videos},
    {"watermark-edit", NamedSheetRoute::watermark_edit},
    {"optimize", NamedSheetRoute::optimize},
    {"radius", NamedSheetRoute::radius},
    {viewer_link_sheet_id, NamedSheetRoute::viewer_link},
};

// The settings sheet keeps nothing of its own: the tab is in the value, and the close flag
// starts false on every frame.
void settings_sheet(AppState& state, kit::Context& ctx, const sheet::Settings& settings) {
  const SettingsTab tab = settings_tab(settings);
  bool close_requested = false;
  bool close = show_sheet(
      ctx, settings_sheet_params(),
      [&](Ui& body) { settings_sheet_body(body, body.available_width() + 48, static_cast<std::uint8_t>(tab), state); },
      [&](Ui& footer) { settings_sheet_footer(footer, close_requested); });
  if (close || close_requested) state.sheet = sheet::None{};
}

// A named sheet that nothing draws could never be closed: it is closed at once, and said so
// on the standard error, where the program reports what the user is not shown.
void close_unroutable(AppState& state, const sheet::Named& named) {
  std::size_t count = named.args ? named.args->size() : 0;
  std::fprintf(stderr, "Velporas Fotarium: closed the sheet \"%s\" (%zu arguments): no sheet is drawn for it\n",
               named.id.c_str(), count);
  state.sheet = sheet::None{};
}

// Each returns true when the host drew (or closed) the sheet itself, false when the sheet
// is left to the window's other sheets.
bool named(AppState& state, kit::Context& ctx, const sheet::Named& open) {
  switch (route_named_sheet(open.id, open.args ? open.args->size() : 0)) {
    case NamedSheetRoute::unknown:
      close_unroutable(state, open);
      return false;
    case NamedSheetRoute::quit_guard:
      quit_guard_sheet(state, ctx);
      return true;
    case NamedSheetRoute::virtual_folder:
      virtual_folder_sheet(state, ctx);
      return true;
    case NamedSheetRoute::radius:
      radius_sheet(state, ctx);
      return true;
    case NamedSheetRoute::paste_edits:
      paste_edits_sheet(state, ctx, named_arguments(state.sheet));
      return true;
    case NamedSheetRoute::import_link:
      import_link_sheet(state, ctx, open.args ? *open.args : std::vector<std::string>());
      return true;
    case NamedSheetRoute::optimize:
      draw_optimize_sheet(state, ctx, open.args ? *open.args : std::vector<std::string>());
      return true;
    case NamedSheetRoute::viewer_link:
      viewer_link_sheet(state, ctx);
      return true;
    // The sheets of features still to come, each to be routed here with what its row
    // receives. Until one draws, its sheet is closed as one that nothing draws.
    case NamedSheetRoute::phones:          // the phone sheets: the id and the arguments
    case NamedSheetRoute::service:         // the service sheets: the id and the arguments
    case NamedSheetRoute::vault_key:       // the vault key sheet: both arguments
    case NamedSheetRoute::watermark:       // the watermark sheet, not editing a preset: the arguments
    case NamedSheetRoute::cinematic:       // the cinematic clip sheet
    case NamedSheetRoute::vault_lock:      // the vault lock sheet: `first_argument(open)`
    case NamedSheetRoute::vault_unlock:    // the vault unlock sheet: `first_argument(open)`
    case NamedSheetRoute::private_info:    // the private-information sheet: the arguments
    case NamedSheetRoute::export_images:   // the export images sheet: the arguments
    case NamedSheetRoute::convert_videos:  // the video conversion sheet: the id
    case NamedSheetRoute::watermark_edit:  // the watermark sheet, editing a preset: the arguments
      close_unroutable(state, open);
      return false;
  }
  return false;
}

bool open_sheet(AppState& state, kit::Context& ctx, const SheetHostHooks& hooks, const Sheet& open) {
  return std::visit(
      [&](const auto& value) -> bool {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, sheet::None>) {
          state.sheet_memo.clear();
          // A link from outside waits for the question until no other sheet is open.
          if (!viewer_link_waiting()) return false;
          viewer_link_sheet(state, ctx);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::Settings>) {
          settings_sheet(state, ctx, value);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::AddProject>) {
          state.sheet = sheet::None{};
          if (hooks.add_project_from_picker) hooks.add_project_from_picker(state);
          else add_project_from_picker(state);
          return false;
        } else if constexpr (std::is_same_v<T, sheet::RemoveProject>) {
          remove_project_sheet(state, ctx, value.project_id);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::Dates>) {
          dates_sheet(state, ctx, value.range);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::Named>) {
          return named(state, ctx, value);
        } else if constexpr (std::is_same_v<T, sheet::MakeReel>) {
          reel_sheet_frame(state, ctx, value.request);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::MakeSmaller>) {
          send_sheet_frame(state, ctx, value.request);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::TrashRejects>) {
          trash_sheet(state, ctx, value.ids, value.ids ? value.ids->size() : 0, true);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::TrashFiles>) {
          trash_sheet(state, ctx, value.ids, value.ids ? value.ids->size() : 0, false);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::Rename>) {
          rename_sheet(state, ctx, value.file_id);
          return true;
        } else if constexpr (std::is_same_v<T, sheet::Transfer>) {
          transfer_sheet(state, ctx, value.ids, value.ids ? value.ids->size() : 0, value.move);
          return true;
        } else {
          static_assert(std::is_same_v<T, sheet::Duplicates>);
          duplicates_sheet_frame(state, ctx);
          return true;
        }
      },
      open);
}

}  // namespace

NamedSheetRoute route_named_sheet(std::string_view id, std::size_t argument_count) {
  if (id.starts_with("phones-") && id.size() > 6) return NamedSheetRoute::phones;
  if (id.starts_with("velporas")) return NamedSheetRoute::service;
  // The key sheet shows two texts; without both it has nothing to show.
  if (id == "vault-key") return argument_count == 2 ? NamedSheetRoute::vault_key : NamedSheetRoute::unknown;
  for (const ExactRoute& route : exact_routes) {
    if (route.id == id) return route.route;
  }
  return NamedSheetRoute::unknown;
}

SheetParams settings_sheet_params() {
  SheetParams params;
  params.id = "settings";
  params.title = "Settings";
  params.subtitle = "Velporas Fotarium";
  params.width = 600;
  params.body_height = 560;
  params.accent = kit::rgb(0x0A, 0x64, 0xD8);
  params.icon = icon_settings;
  return params;
}

void draw_sheets(AppState& state, kit::Context& ctx, const SheetHostHooks& hooks) {
  // The question hides the open sheet, which waits undrawn (and unclosed) until it is answered.
  if (state.marked_question) return draw_marked_question(state, ctx);
  {
    // A copy: the sheet's own code may replace the value while it draws.
    const Sheet open = state.sheet;
    if (!open_sheet(state, ctx, hooks, open) && hooks.other_sheets) hooks.other_sheets(ctx);
  }
  // The Find Music sheet stands over the sheet it serves.
  find_music_frame(state, ctx);
}

void draw_sheets(AppState& state, kit::Context& ctx) { draw_sheets(state, ctx, SheetHostHooks{}); }

}  // namespace fotarium::app::ui
