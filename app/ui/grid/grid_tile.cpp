#include "app/ui/grid/grid_tile.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/state/app_state.h"
#include "app/ui/job_cards.h"
#include "core/text/dates.h"
#include "core/text/numbers.h"

namespace fotarium::app::ui {

namespace {

constexpr Icon icon_star = 8, icon_flag = 9, icon_cross = 10, icon_image = 26, icon_video = 27, icon_warning = 34,
               icon_check = 36, icon_document = 47, icon_cloud = 53, icon_globe = 59;

constexpr Color hover_veil = kit::rgba(18, 18, 18, 18);
constexpr Color favorite_disc = kit::rgba(0, 0, 0, 110);
constexpr Color uploaded_disc = kit::rgba(46, 160, 67, 255);
constexpr Color probable_disc = kit::rgba(25, 88, 37, 140);
constexpr Color needs_place_disc = kit::rgba(240, 138, 0, 255);
constexpr Color marked_disc = kit::rgba(142, 68, 207, 255);
constexpr Color mark_ring_fill = kit::rgba(0, 0, 0, 40), mark_ring_fill_hovered = kit::rgba(0, 0, 0, 90);
constexpr Color badge_fill = kit::rgba(0, 0, 0, 150);
constexpr Color pick_glyph = kit::rgba(74, 224, 106, 255), reject_glyph = kit::rgba(255, 107, 94, 255);
constexpr Color rating_stars = kit::rgba(255, 210, 74, 255);
constexpr Color blurry_text = kit::rgba(230, 230, 230, 255), blurry_fill = kit::rgba(77, 77, 77, 217);
constexpr Color conversion_fill = kit::rgba(98, 56, 178, 235);
constexpr Color white = kit::rgba(255, 255, 255, 255);

// Clicks on the same tile this close together open it.
constexpr double double_click_seconds = 0.4;

struct TileClicks {
  kit::Id last = 0;
  double time = -1e9;
};

void paint_centered_text(const kit::Painter& p, kit::FontFamily family, float size, Vec2 center, Color color,
                         std::string_view text) {
  if (text.empty()) return;
  const auto& layout = p.fonts().layout(family, size, text);
  Vec2 s = layout.size();
  p.text_layout(layout, Vec2(center.x - s.x / 2, center.y - s.y / 2), color);
}

void paint_picture(Ui& ui, AppState& state, const core::MediaFile& file, const Rect& picture, const ThemeColors& c) {
  kit::Painter p = ui.painter();
  float wanted = std::max(picture.GetWidth(), picture.GetHeight()) * ui.ctx().pixels_per_point();
  std::optional<ThumbnailTexture> texture = request_thumbnail(state.thumbnails, file, wanted);
  if (texture && texture->texture) {
    auto [uv0, uv1] = thumbnail_crop_uv(Vec2(texture->width, texture->height), picture.GetSize());
    p.draw_list()->AddImageRounded(reinterpret_cast<ImTextureID>(texture->texture->id()), picture.Min, picture.Max,
                                   uv0, uv1, kit::paint_color(white), 6);
    return;
  }
  p.rect_filled(picture, 6, c.quiet);
  std::string label = placeholder_label(file.extension);
  Vec2 center = picture.GetCenter();
  bool visual = file.kind == core::MediaKind::Video || file.kind == core::MediaKind::Image;
  ThumbnailKey key{file.path, edit_recipe_hash(file), thumbnail_size_class(wanted)};
  if (state.thumbnails.pending.contains(key) || !visual) {
    Icon glyph = file.kind == core::MediaKind::Video   ? icon_video
                 : file.kind == core::MediaKind::Image ? icon_image
                                                       : icon_document;
    paint_icon(p, kit::centered_rect(Vec2(center.x, center.y - 10), Vec2(26, 26)), glyph, c.text_faint);
    paint_centered_text(p, kit::FontFamily::semibold, 12, Vec2(center.x, center.y + 18), c.text_faint, label);
  } else {
    paint_centered_text(p, kit::FontFamily::semibold, 12, center, c.text_faint, label);
  }
}

// A badge of the bottom-left row holding a text; returns its right edge.
float text_badge(const kit::Painter& p, float x, float y1, kit::FontFamily family, std::string_view text, Color color,
                 Color fill) {
  float width = kit::text_size(p.fonts(), family, 11, text).x + 14;
  Rect badge(x, y1 - 28, x + width, y1 - 6);
  p.rect_filled(badge, 11, fill);
  paint_centered_text(p, family, 11, badge.GetCenter(), color, text);
  return badge.Max.x;
}

void paint_badges(const kit::Painter& p, const core::MediaFile& file, const TileFacts& facts, const Rect& picture,
                  const ThemeColors& c) {
  const float x0 = picture.Min.x, y0 = picture.Min.y, x1 = picture.Max.x, y1 = picture.Max.y;
  if (file.favorite) {
    Vec2 center(x0 + 16, y0 + 16);
    p.circle_filled(center, 12, favorite_disc);
    paint_icon(p, kit::centered_rect(center, Vec2(11, 11)), icon_star, c.favorite);
  }
  if (facts.upload != UploadBadge::none) {
    Vec2 center = upload_badge_center(picture.Min, file.favorite);
    Color fill = facts.upload == UploadBadge::uploaded   ? uploaded_disc
                 : facts.upload == UploadBadge::probable ? probable_disc
                                                         : needs_place_disc;
    p.circle_filled(center, 10, fill);
    Icon glyph = facts.upload == UploadBadge::needs_place ? icon_warning : icon_cloud;
    paint_icon(p, kit::centered_rect(center, Vec2(11, 11)), glyph, white);
  }

  float x = x0 + 6;
  for (TileBadge badge : tile_badges(file, facts)) {
    switch (badge) {
      case TileBadge::flag: {
        Rect r(x, y1 - 28, x + 26, y1 - 6);
        p.rect_filled(r, 11, badge_fill);
        bool pick = file.flag == core::Flag::Pick;
        paint_icon(p, kit::centered_rect(r.GetCenter(), Vec2(12, 12)), pick ? icon_flag : icon_cross,
                   pick ? pick_glyph : reject_glyph);
        x = r.Max.x;
        break;
      }
      case TileBadge::rating: {
        std::string stars;
        for (std::uint8_t i = 0; i < file.rating.value_or(0); ++i) stars += "★";
        x = text_badge(p, x, y1, kit::FontFamily::text, stars, rating_stars, badge_fill);
        break;
      }
      case TileBadge::blurry:
        x = text_badge(p, x, y1, kit::FontFamily::text, "Blurry", blurry_text, blurry_fill);
        break;
      case TileBadge::conversion:
        x = text_badge(p, x, y1, kit::FontFamily::semibold, *facts.conversion_label, white, conversion_fill);
        break;
    }
    x += 4;
  }
  if (std::optional<CornerBadge> corner = tile_corner_badge(file, facts.paired)) {
    paint_badge(p, x1 - 6, y1 - 6, 2, 2, corner->text, corner->icon);
  }
}

void paint_mark_button(const kit::Painter& p, const core::MediaFile& file, const Rect& picture, bool hovered) {
  Vec2 center(picture.Max.x - 18, picture.Min.y + 18);
  if (file.marked) {
    p.circle_filled(center, 11, marked_disc);
    p.circle_stroke(center, 11, 1.5f, white);
    paint_icon(p, kit::centered_rect(center, Vec2(11, 11)), icon_check, white);
  } else {
    p.circle_filled(center, 11, hovered ? mark_ring_fill_hovered : mark_ring_fill);
    p.circle_stroke(center, 11, 2, white);
  }
}

void paint_caption(const kit::Painter& p, const core::MediaFile& file, const Rect& picture, const ThemeColors& c) {
  float max_width = picture.GetWidth() - 8;
  if (max_width <= 0) return;
  const auto& name = p.fonts().elided(kit::FontFamily::text, 13.5f, file.name, max_width);
  p.text_layout(name, Vec2(picture.Min.x + 4, picture.Max.y + 6), c.text);
  const auto& detail = p.fonts().elided(kit::FontFamily::text, 12, tile_detail_text(file), max_width);
  p.text_layout(detail, Vec2(picture.Min.x + 4, picture.Max.y + 25), c.text_dim);
}

}  // namespace

std::vector<TileBadge> tile_badges(const core::MediaFile& file, const TileFacts& facts) {
  std::vector<TileBadge> out;
  if (file.flag) out.push_back(TileBadge::flag);
  if (file.rating) out.push_back(TileBadge::rating);
  if (facts.blurry) out.push_back(TileBadge::blurry);
  if (file.kind == core::MediaKind::Video && facts.conversion_label) out.push_back(TileBadge::conversion);
  return out;
}

std::optional<std::string> video_length_text(std::optional<double> duration) {
  if (!duration || std::isnan(*duration) || !(*duration > 0)) return std::nullopt;
  std::uint64_t seconds = std::isinf(*duration) ? 0 : static_cast<std::uint64_t>(std::min(*duration, 1e15));
  if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
  return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::optional<CornerBadge> tile_corner_badge(const core::MediaFile& file, bool paired) {
  if (file.kind == core::MediaKind::Video) {
    if (std::optional<std::string> length = video_length_text(file.duration)) return CornerBadge{*length, icon_video};
    return CornerBadge{"Video", no_icon};
  }
  if (paired) return CornerBadge{"RAW+JPEG", no_icon};
  if (file.panorama.value_or(false)) return CornerBadge{"360°", icon_globe};
  return std::nullopt;
}

std::string placeholder_label(std::string_view extension) {
  while (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string label(extension);
  for (char& ch : label) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return label;
}

std::string tile_detail_text(const core::MediaFile& file) {
  double local = file.captured ? *file.captured : core::utc_to_local_ms(file.modified);
  return core::format_size(static_cast<std::int64_t>(std::min<std::uint64_t>(file.size, INT64_MAX))) + "  ·  " +
         core::format_date(local);
}

Color reject_veil(Color background) {
  auto scaled = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v * 0.55), 0L, 255L)); };
  return Color{scaled(background.r), scaled(background.g), scaled(background.b), scaled(background.a)};
}

Vec2 upload_badge_center(Vec2 tile_origin, bool favorite) {
  return Vec2(tile_origin.x + (favorite ? 44 : 16), tile_origin.y + 16);
}

void UploadedTileRegistry::add(std::uint64_t frame, const Rect& picture, const std::string& path) {
  std::lock_guard lock(mutex_);
  if (frame_ != frame) {
    entries_.clear();
    frame_ = frame;
  }
  entries_.emplace_back(picture, path);
}

std::optional<std::string> UploadedTileRegistry::at(Vec2 pos, std::uint64_t frame) const {
  std::lock_guard lock(mutex_);
  if (frame > frame_ + 2) return std::nullopt;
  for (const auto& [rect, path] : entries_) {
    if (rect.Contains(pos)) return path;
  }
  return std::nullopt;
}

UploadedTileRegistry& uploaded_tile_registry() {
  static UploadedTileRegistry registry;
  return registry;
}

void grid_tile(Ui& ui, AppState& state, const core::MediaFile& file, const TileFacts& facts, const Rect& picture,
               const Rect& visible, GridFrameEvents& events) {
  kit::Context& ctx = ui.ctx();
  const ThemeColors& c = theme_colors(ui);
  const Rect tile(picture.Min, Vec2(picture.Max.x, picture.Max.y + 44));
  kit::Id id = kit::id_combine(kit::id_combine(ui.id(), "tile"), file.id);
  // Only a selected tile senses drags, so dragging from an unselected one does nothing.
  Response r = ui.sense(id, tile, kit::Sense{true, true, facts.selected, false});
  // Registered after the tile, the mark button takes the clicks over its square.
  Rect mark_square(picture.Max.x - 36, picture.Min.y, picture.Max.x, picture.Min.y + 36);
  Response mark = ui.sense(kit::id_combine(id, "mark"), mark_square, kit::Sense::click_and_focus());
  ctx.tooltip(mark, mark_button_tooltip);

  kit::Painter p = ui.painter();
  p.push_clip(kit::grown(tile, 6));
  paint_picture(ui, state, file, picture, c);
  if (r.hovered && !facts.selected) p.rect_filled(picture, 6, hover_veil);
  if (file.flag == core::Flag::Reject) p.rect_filled(picture, 6, reject_veil(c.background));
  if (facts.selected) p.rect_stroke_outside(picture, 6.5f, 3, c.accent);
  if (r.focused) p.rect_stroke_outside(kit::grown(picture, 2.5f), 7.25f, 1.5f, focus_ring_color(ui.dark()));
  paint_badges(p, file, facts, picture, c);
  if (facts.upload == UploadBadge::uploaded && picture.Overlaps(visible)) {
    uploaded_tile_registry().add(ctx.frame_number(), picture, file.path);
  }
  if (file.marked || facts.selected || r.hovered || mark.hovered) paint_mark_button(p, file, picture, mark.hovered);
  paint_caption(p, file, picture, c);
  p.pop_clip();

  // A press that moves far enough becomes a drag, once per press; its release is no click.
  bool& dragging = ctx.memory().kept<bool>(id);
  const bool dragged_before = dragging;
  if (!r.pressed && !r.dragged) dragging = false;
  if (r.dragged && !dragging && GImGui && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) {
    dragging = true;
    events.drag = file.id;
  }

  TileClicks& clicks = ctx.memory().kept<TileClicks>(kit::id_combine(ui.id(), "tile-clicks"));
  if (mark.clicked) {
    events.mark_toggle = file.id;
  } else if (r.clicked && !dragged_before) {
    bool pointer = !r.keyboard_activated;
    if (pointer && clicks.last == id && ctx.time() - clicks.time < double_click_seconds) {
      events.open = file.id;
      clicks.last = 0;
    } else {
      if (pointer) clicks = {id, ctx.time()};
      bool ctrl = GImGui && ImGui::GetIO().KeyCtrl, shift = GImGui && ImGui::GetIO().KeyShift;
      events.click = GridFrameEvents::Click{file.id, ctrl, shift};
    }
  }
  if (r.secondary_clicked) events.context_click = file.id;
  events.tiles.emplace_back(r, file.id);
}

}  // namespace fotarium::app::ui
