#include "app/ui/sheets/transfer.h"

#include <sys/stat.h>

#include <algorithm>

#include <fmt/format.h>

#include "app/automation/automation_enabled.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/state/transfers.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "core/catalogue/model.h"
#include "core/scan/paths.h"
#include "core/settings_lists.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
#include "platform/desktop/file_pickers.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon kCopyIcon = 37;
constexpr Icon kMoveIcon = 38;
constexpr Icon kDiskOrProjectIcon = 3;
constexpr Icon kFolderIcon = 1;
constexpr Icon kOtherFolderIcon = 2;
constexpr double kDoubleClickSeconds = 0.4;

std::optional<TransferServices>& services_slot() {
  static std::optional<TransferServices> slot;
  return slot;
}

std::optional<std::filesystem::path>& scripted_folder() {
  static std::optional<std::filesystem::path> folder;
  return folder;
}

TransferServices services() { return services_slot() ? *services_slot() : desktop_transfer_services(); }

// A folder of its own: a link to one (or anything else) is not offered as a target.
bool plain_folder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string recent_label(std::string_view path) {
  std::string name = core::folder_name_of_path(path);
  std::string_view base = core::without_trailing_separators(path);
  std::string parent;
  if (std::size_t slash = base.rfind('/'); slash != std::string_view::npos && !name.empty()) {
    parent = std::string(slash == 0 ? std::string_view("/") : base.substr(0, slash));
  }
  return core::decode_utf8_lossy(name.empty() ? std::string(path) : name) + " \u2014 " +
         core::decode_utf8_lossy(parent);
}

std::vector<std::string> recent_folders(const AppState& state) {
  return core::settings_string_list(state.settings, recent_folders_key).value_or(std::vector<std::string>{});
}

std::string stamp_text(const std::vector<std::string>& recent) {
  std::string text;
  for (const std::string& entry : recent) {
    text += entry;
    text += '\0';
  }
  return text;
}

struct TransferFrame {
  std::optional<std::string> target;
  bool confirmed = false;
  bool other_folder = false;
  bool cancel = false;
};

struct LastClick {
  std::string path;
  double time = -1e9;
};

void transfer_places_list(Ui& ui, const std::vector<TransferPlace>& places, TransferFrame& frame) {
  const ThemeColors& c = theme_colors(ui);
  kit::Context& ctx = ui.ctx();
  LastClick& last = ctx.memory().kept<LastClick>(kit::id_combine(transfer_target_key(), "click"));
  std::optional<unsigned> heading;
  float width = ui.available_width();
  for (std::size_t i = 0; i < places.size(); ++i) {
    const TransferPlace& place = places[i];
    if (place.kind >= recent_place_kind && heading != place.kind) {
      ui.add_space(6);
      text_label(ui, place.kind == recent_place_kind ? "Recent Folders" : "Disks", 12.5f, c.text_dim);
      ui.add_space(2);
      heading = place.kind;
    }
    Response row = ui.allocate_and_sense(Vec2(width, 40), kit::Sense::click_and_focus());
    bool selected = frame.target && core::paths_equal(*frame.target, place.path);
    kit::Painter p = ui.painter();
    if (selected) {
      p.rect_filled(row.rect, 6, c.accent);
    } else if (row.hovered) {
      p.rect_filled(row.rect, 6, c.hover);
    }
    float indent = place.kind < recent_place_kind ? static_cast<float>(place.kind) : 0.0f;
    float cy = row.rect.GetCenter().y;
    float left = row.rect.Min.x + 10 + 16 * indent;
    Icon icon = place.kind == 0 || place.kind == disk_place_kind ? kDiskOrProjectIcon : kFolderIcon;
    Color white = kit::rgb(255, 255, 255);
    paint_icon(p, kit::centered_rect(Vec2(left + 9, cy), Vec2(16, 16)), icon, selected ? white : c.accent);
    paint_label(p, kit::FontFamily::text, 14, left + 28, cy, selected ? white : c.text, place.label);
    draw_focus_ring(ui, row, row.rect, 6);
    if (!row.clicked) continue;
    frame.target = place.path;
    bool pointer_click = !row.keyboard_activated;
    if (pointer_click && last.path == place.path && ctx.time() - last.time < kDoubleClickSeconds) {
      frame.confirmed = true;
      last = LastClick{};
    } else if (pointer_click) {
      last = LastClick{place.path, ctx.time()};
    }
  }
}

void transfer_sheet_body(Ui& ui, const std::vector<TransferPlace>& places, TransferFrame& frame) {
  ui.scroll_area("transfer-places", 340, [&](Ui& list, Rect) { transfer_places_list(list, places, frame); });
}

void transfer_sheet_footer(Ui& ui, TransferFrame& frame, bool move) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), [&](Ui& row) {
    if (action_button(row, kOtherFolderIcon, "Other Folder\u2026", ButtonLook::quiet, true).clicked) {
      frame.other_folder = true;
    }
    row.child(kit::Direction::right_to_left, Vec2(row.available_width(), 0), [&](Ui& right) {
      auto [primary, cancel] = sheet_footer_buttons(right, move ? "Move" : "Copy", frame.target.has_value());
      frame.confirmed |= primary;
      frame.cancel = cancel;
    });
  });
}

}  // namespace

void script_picked_folder(std::optional<std::filesystem::path> folder) { scripted_folder() = std::move(folder); }

TransferServices desktop_transfer_services() {
  return TransferServices{[](std::string_view title) -> std::optional<std::filesystem::path> {
                            if (automation_enabled()) return std::exchange(scripted_folder(), std::nullopt);
                            return platform::desktop::pick_folder(title);
                          },
                          [] { return platform::files::writable_disks(); }};
}

void set_transfer_services(std::optional<TransferServices> services) { services_slot() = std::move(services); }

std::string disk_place_label(const platform::files::MountedFileSystem& disk) {
  std::string name = disk.label;
  if (name.empty()) name = disk.remote ? "Network Drive" : disk.removable ? "Removable Disk" : "Local Disk";
  return fmt::format("{} ({})", core::decode_utf8_lossy(name), core::decode_utf8_lossy(disk.mount_point));
}

std::vector<TransferPlace> transfer_places(const core::Library& library, const std::vector<std::string>& recent,
                                           const std::vector<platform::files::MountedFileSystem>& disks) {
  std::vector<TransferPlace> places;
  for (const core::MediaProject& project : library.projects) {
    places.push_back({project.path, project.name, 0});
    std::string_view base = core::without_trailing_separators(project.path);
    for (const std::string& folder : project.disk_folders) {
      if (folder.empty()) continue;  // the project's own folder, already listed
      std::size_t slash = folder.rfind('/');
      std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
      auto depth = static_cast<unsigned>(1 + std::ranges::count(folder, '/'));
      places.push_back({std::string(base) + "/" + folder, core::decode_utf8_lossy(name), std::min(depth, 99u)});
    }
  }
  for (const std::string& path : recent) {
    if (plain_folder(path)) places.push_back({path, recent_label(path), recent_place_kind});
  }
  for (const platform::files::MountedFileSystem& disk : disks) {
    places.push_back({disk.mount_point, disk_place_label(disk), disk_place_kind});
  }
  return places;
}

std::string transfer_sheet_title(std::size_t count, bool move) {
  return fmt::format("{} {} To", move ? "Move" : "Copy", core::format_count(count, "file"));
}

bool inside_a_project(const core::Library& library, std::string_view folder) {
  return std::ranges::any_of(library.projects,
                             [&](const core::MediaProject& p) { return core::path_is_inside(p.path, folder); });
}

std::optional<std::vector<std::string>> remember_recent_folder(const core::Library& library,
                                                               std::vector<std::string> recent,
                                                               const std::string& target) {
  if (inside_a_project(library, target)) return std::nullopt;
  std::erase_if(recent, [&](const std::string& entry) { return core::paths_equal(entry, target); });
  recent.insert(recent.begin(), target);
  if (recent.size() > max_recent_folders) recent.resize(max_recent_folders);
  return recent;
}

kit::Id transfer_target_key() { return kit::id_combine(0, "transfer-target"); }

void transfer_sheet(AppState& state, kit::Context& ctx, const SharedIds& ids, std::size_t count, bool move) {
  std::vector<std::string> recent = recent_folders(state);
  SheetMemoStamp stamp = sheet_memo_stamp(state, ids.get(), count, stamp_text(recent));
  std::shared_ptr<const std::vector<TransferPlace>> places =
      state.sheet_memo.get_or<std::vector<TransferPlace>>("transfer-places", stamp, [&] {
        return transfer_places(state.library, recent, services().disks());
      });

  kit::Memory& memory = ctx.memory();
  TransferFrame frame;
  if (const auto* kept = memory.find_kept<std::optional<std::string>>(transfer_target_key())) frame.target = *kept;

  SheetParams params;
  params.id = "transfer";
  params.title = transfer_sheet_title(count, move);
  params.subtitle = "Choose a project or folder. Files with the same name get a number; nothing is replaced.";
  params.width = 520;
  params.body_height = 560;
  params.accent = kit::rgb(10, 100, 216);
  params.icon = move ? kMoveIcon : kCopyIcon;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { transfer_sheet_body(body, *places, frame); },
      [&](Ui& footer) { transfer_sheet_footer(footer, frame, move); });

  if (frame.other_folder) {
    // The picker is modal: the frame waits for it. A cancel leaves the sheet as it was.
    if (std::optional<std::filesystem::path> folder = services().pick_folder(move ? "Move to a Folder"
                                                                                  : "Copy to a Folder")) {
      frame.target = folder->native();
      frame.confirmed = true;
    }
  }
  auto finish = [&] {
    // The rows keep their ids from one opening to the next; the keyboard starts afresh.
    ctx.interaction().clear_focus();
    memory.forget<std::optional<std::string>>(transfer_target_key());
    memory.forget<LastClick>(kit::id_combine(transfer_target_key(), "click"));
    state.sheet = sheet::None{};
  };
  if (frame.confirmed) {
    if (frame.target) {
      // The list keeps text; a name that isn't UTF-8 is remembered as shown.
      std::string remembered = core::decode_utf8_lossy(*frame.target);
      if (auto list = remember_recent_folder(state.library, recent_folders(state), remembered)) {
        core::set_settings_string_list(state.settings, recent_folders_key, *list);
        mark_settings_dirty(state);
      }
      static const std::vector<std::string> kNone;
      const std::vector<std::string>& list = ids ? *ids : kNone;
      copy_or_move_selected(state, std::span<const std::string>(list.data(), std::min(count, list.size())),
                            std::filesystem::path(*frame.target), move);
    }
    finish();
  } else if (frame.cancel || close) {
    finish();
  } else {
    memory.kept<std::optional<std::string>>(transfer_target_key()) = frame.target;
  }
}

}  // namespace fotarium::app::ui
