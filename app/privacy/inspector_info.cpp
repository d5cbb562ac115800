#include "app/privacy/inspector_info.h"

#include <algorithm>
#include <cmath>

#include "app/privacy/info_rows.h"
#include "app/state/app_state.h"
#include "app/state/metadata.h"
#include "app/state/renames.h"
#include "app/state/view_cache.h"
#include "app/ui/folders/folder_menus.h"
#include "app/ui/inspector/inspector_summary.h"
#include "app/ui/widgets/buttons.h"
#include "core/scan/kinds.h"
#include "core/service_site.h"
#include "core/text/numbers.h"
#include "platform/shell/opening.h"

namespace fotarium::app::privacy {

using ui::Color;
using ui::Rect;
using ui::ThemeColors;
using ui::Ui;
using ui::Vec2;
namespace kit = ui::kit;

namespace {

constexpr Color orange = kit::rgb(240, 138, 0);

bool setting_on(const AppState& state, std::string_view key) {
  auto found = state.settings.extra.find(std::string(key));
  return found != state.settings.extra.end() && found->second.is_bool() && found->second.as_bool();
}

void row(Ui& ui, kit::Align align, float height, const std::function<void(Ui&)>& body) {
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), 0), body,
           [&](kit::Layout& layout) { layout.cross(align, height); });
}

void column(Ui& ui, float width, const std::function<void(Ui&)>& body, float gap = 0) {
  ui.child(kit::Direction::top_down, Vec2(width, 0), body,
           [&](kit::Layout& layout) { layout.spacing(Vec2(layout.spacing().x, gap)); });
}

void divider(Ui& ui, const ThemeColors& c) {
  Rect strip = ui.allocate(Vec2(ui.available_width(), 1));
  float y = strip.GetCenter().y;
  ui.painter().line(Vec2(strip.Min.x, y), Vec2(strip.Max.x, y), 1, c.separator);
}

void section_start(Ui& ui, const ThemeColors& c) {
  ui.add_space(8);
  divider(ui, c);
  ui.add_space(6);
}

void icon_text_row(Ui& ui, const ThemeColors& c, ui::Icon icon, std::string_view title, std::string_view note) {
  row(ui, kit::Align::start, 0, [&](Ui& r) {
    Rect at = r.layout().bounds();
    ui::paint_icon(r.painter(), Rect(at.Min.x + 2, at.Min.y, at.Min.x + 17, at.Min.y + 15), icon, c.text_dim);
    r.add_space(22);
    column(r, r.available_width(), [&](Ui& texts) {
      ui::text_label(texts, title, 13, c.text);
      texts.add_space(1);
      ui::text_label(texts, note, 11.5f, c.text_dim);
    });
  });
}

void service_part(Ui& ui, AppState& state, const ThemeColors& c, const core::MediaFile& file,
                  InspectorInfoHost& host) {
  if (!host.signed_in(state) && setting_on(state, "hideVelporasSignedOut")) return;
  std::optional<UploadRecord> record = host.uploaded_uses_of_file(file.path);
  if (!record) return;
  std::string domain = host.service_domain();
  section_start(ui, c);
  row(ui, kit::Align::center, 22, [&](Ui& r) { upload_section_header(r, *record, c.text, host); });
  if (record->needs_place) {
    ui::text_label(ui, needs_place_text(domain), 12.5f, orange);
    std::vector<std::optional<std::string>> deletes;
    for (const std::string& id : record->media_ids) deletes.push_back(host.media_deletes_at(id));
    if (std::optional<double> at = earliest_deletion(deletes)) {
      ui::text_label(ui, deletion_text(domain, *at), 12, c.text_dim);
    }
  } else if (record->probable) {
    ui::text_label(ui, probable_text(domain), 12.5f, c.text_dim);
  }
  if (record->uses.empty() && !record->needs_place && !record->probable) {
    ui::text_label(ui, uploaded_by_you_text, 12.5f, c.text_dim);
  }
  for (const UploadUse& use : record->uses) {
    UseKind kind = upload_use_kind(use.kind);
    row(ui, kit::Align::center, 36,
        [&](Ui& r) { upload_use_row(r, state, kind.color, use, c, kind.label, host); });
  }
}

void private_info_part(Ui& ui, AppState& state, const ThemeColors& c, const core::MediaFile& file,
                       InspectorInfoHost& host) {
  if (file.kind != core::MediaKind::Video && file.kind != core::MediaKind::Image) return;
  PrivateInfoStore* store = host.private_info();
  if (store == nullptr) return;
  std::optional<PrivateInfoOutcome> outcome;
  if (std::optional<std::string> key = private_info_file_key(file.path)) {
    // The worker asks for the repaint through the state's handle, which any thread may call.
    Repaint wake = state.repaint;
    outcome = store->look_up(*key, file.path, [wake] { request_repaint(wake); });
  }
  section_start(ui, c);
  ui::strong_label(ui, "Private Info", 15, c.text);
  ui.add_space(2);
  if (!outcome) {
    ui::text_label(ui, "Looking…", 13, c.text_dim);
  } else if (outcome->error) {
    ui::line_label(ui, *outcome->error, 12.5f, c.text_dim);
  } else if (!outcome->findings.empty()) {
    for (PrivacyCategory category : privacy_categories) {
      if (std::optional<std::string> text = private_info_category_text(*outcome, category)) {
        info_row(ui, c, privacy_category_label(category), *text, std::nullopt);
      }
    }
    row(ui, kit::Align::center, 36, [&](Ui& r) { private_info_remove_row(r, state, file); });
  } else {
    ui::text_label(ui, "No private info found.", 13, c.text_dim);
  }
}

}  // namespace

bool InspectorInfoHost::signed_in(AppState& state) {
  (void)state;
  return false;
}
std::optional<UploadRecord> InspectorInfoHost::uploaded_uses_of_file(const std::string& path) {
  (void)path;
  return std::nullopt;
}
std::optional<std::string> InspectorInfoHost::media_deletes_at(const std::string& media_id) {
  (void)media_id;
  return std::nullopt;
}
std::string InspectorInfoHost::service_domain() { return std::string(core::service_site_name); }
bool InspectorInfoHost::blurry_hint(AppState& state, const core::MediaFile& file) {
  (void)state, (void)file;
  return false;
}
PrivateInfoStore* InspectorInfoHost::private_info() { return nullptr; }
void InspectorInfoHost::paint_upload_badge(const kit::Painter& painter, Vec2 centre, int kind) {
  Color fill = kind == 3 ? orange : kind == 2 ? kit::rgb(142, 142, 147) : kit::rgb(40, 167, 69);
  painter.circle_filled(centre, 9, fill);
  ui::paint_icon(painter, kit::centered_rect(centre, Vec2(12, 12)), 36, kit::rgb(255, 255, 255));
}
void InspectorInfoHost::manage_page(AppState& state, const UploadUse& use) { (void)state, (void)use; }
void InspectorInfoHost::open_in_browser(const std::string& address) { platform::shell::open_link(address); }
std::string InspectorInfoHost::map_service_address() { return "https://www.google.com/maps/search/"; }

void info_row(Ui& ui, const ThemeColors& c, std::string_view label, std::string_view value,
              const std::optional<std::string>& note) {
  row(ui, kit::Align::start, 0, [&](Ui& r) {
    // A label longer than the column ("Camera and software") widens it for its own row
    // rather than running out of the panel on the left.
    float width = ui::label_width(r, kit::FontFamily::text, 13, label);
    Rect cell = r.allocate_exact(Vec2(std::max(84.0f, std::ceil(width)), 20));
    r.painter().text(kit::FontFamily::text, 13, Vec2(cell.Max.x - width, cell.Min.y), c.text_dim, label);
    r.add_space(12);
    column(r, r.available_width(), [&](Ui& values) {
      ui::text_label(values, value, 13.5f, c.text);
      if (note) {
        values.add_space(1);
        ui::text_label(values, *note, 11.5f, c.text_dim);
      }
    });
  });
}

void open_in_maps_row(Ui& ui, double latitude, double longitude, InspectorInfoHost& host) {
  ui.add_space(96);
  kit::Response r = ui::action_button(ui, 46, "Open in Maps", ui::ButtonLook::secondary, true);
  ui.ctx().tooltip(r, "Show the place in your browser");
  if (r.clicked) host.open_in_browser(map_address(host.map_service_address(), latitude, longitude));
}

void upload_section_header(Ui& ui, const UploadRecord& record, Color text, InspectorInfoHost& host) {
  Rect badge = ui.allocate_exact(Vec2(22, 22));
  host.paint_upload_badge(ui.painter(), badge.GetCenter(), record.needs_place ? 3 : record.probable ? 2 : 1);
  ui::strong_label(ui, "On " + host.service_domain(), 15, text);
}

void upload_use_row(Ui& ui, AppState& state, Color color, const UploadUse& use, const ThemeColors& c,
                    std::string_view label, InspectorInfoHost& host) {
  Rect dot = ui.allocate_exact(Vec2(10, 36));
  ui.painter().circle_filled(dot.GetCenter(), 4.5f, color);
  bool opens = !use.address.empty() && opens_as_https(use.address);
  bool manage = host.signed_in(state) && use.own_page;
  float width = std::max(80.0f, ui.available_width() - (manage ? 92.0f : opens ? 84.0f : 0.0f));
  ui.child(kit::Direction::top_down, Vec2(width, 36), [&](Ui& texts) {
    texts.layout().spacing(Vec2(texts.layout().spacing().x, 0));
    bool blank = std::ranges::all_of(use.title, [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; });
    ui::line_label(texts, blank ? std::string_view("Untitled") : std::string_view(use.title), 13.5f, c.text);
    ui::text_label(texts, label, 11.5f, c.text_dim);
  });
  if (manage) {
    kit::Response r = ui::action_button(ui, ui::no_icon, "Manage", ui::ButtonLook::quiet, true);
    ui.ctx().tooltip(r, "Its page here: order, options, photos");
    if (r.clicked) host.manage_page(state, use);
  }
  if (opens) {
    kit::Response r = ui::action_button(ui, ui::no_icon, "Open ↗", ui::ButtonLook::quiet, true);
    ui.ctx().tooltip(r, "Open on " + host.service_domain());
    if (r.clicked) host.open_in_browser(use.address);
  }
}

void private_info_remove_row(Ui& ui, AppState& state, const core::MediaFile& file) {
  ui.add_space(96);
  kit::Response r = ui::action_button(ui, 54, "Remove…", ui::ButtonLook::secondary, true);
  ui.ctx().tooltip(r, "Remove private info from this file or a copy of it");
  if (r.clicked) state.tool_requests.push_back({"private-info", {file.id}});
}

void info_file_row(Ui& ui, const ThemeColors& c, const core::MediaFile& file, std::string_view folder) {
  icon_text_row(ui, c, 26, file.name, folder);
}

void info_partner_row(Ui& ui, const ThemeColors& c, std::string_view name, std::uint64_t size) {
  icon_text_row(ui, c, 52, name,
                "RAW · " + core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX))));
}

void inspector_info(Ui& ui, AppState& state, const ThemeColors& c, const core::MediaFile& file,
                    InspectorInfoHost& host) {
  ui::strong_label(ui, "Info", 15, c.text);
  ui.add_space(2);
  const FileDetails* details = metadata_for_file(state.metadata, file.path, file.kind);
  for (const InfoRow& r : info_rows(file, details, host.blurry_hint(state, file))) {
    info_row(ui, c, r.label, r.value, r.note);
    if (r.label == "Location" && file.gps) {
      row(ui, kit::Align::center, 0, [&](Ui& maps) { open_in_maps_row(maps, file.gps->latitude, file.gps->longitude, host); });
    }
  }
  service_part(ui, state, c, file, host);
  std::vector<std::string> ids{file.id};
  ui::virtual_folder_membership(state, ui, ids, ui::folder_membership_summary(state, ids));
  private_info_part(ui, state, c, file, host);
  section_start(ui, c);
  ui::strong_label(ui, "Files", 15, c.text);
  info_file_row(ui, c, file, folder_of_path(file.path));
  if (std::optional<std::string> partner = pair_partner_id(state, file.id)) {
    // The partner of a RAW file is its picture, which the row would call RAW; only a RAW
    // partner is named.
    const core::MediaFile* other = current_project_file(state, *partner);
    if (other && core::is_raw_extension(other->extension)) {
      info_partner_row(ui, c, other->name, other->size);
    }
  }
}

}  // namespace fotarium::app::privacy
