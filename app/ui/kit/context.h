// The toolkit layer's frame: the styles, the input queue, sensing and focus, per-id memory,
// animations, repaint requests, fonts, tooltips and the layers of floating areas; and `Ui`,
// the layout region that widgets draw into.
//
// A surface whose size or place comes from the previous frame (a sheet, a popup, a child in a
// centred row) is laid out but not shown in the first frame it has no such size: it senses
// nothing, its painting is dropped, and the next frame, asked for at once, shows it in place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ui/kit/animation.h"
#include "app/ui/kit/color.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/kit/input.h"
#include "app/ui/kit/interaction.h"
#include "app/ui/kit/layout.h"
#include "app/ui/kit/memory.h"
#include "app/ui/kit/painter.h"
#include "app/ui/kit/repaint.h"

namespace fotarium::app::ui::kit {

struct ShadowSpec {
  Vec2 offset;
  float blur = 0;
  Color color;
};

struct TextStyle {
  float size = 14;
  FontFamily family = FontFamily::text;
};

// One theme's toolkit style: Dear ImGui's style plus what ImGui has no place for.
struct Style {
  ImGuiStyle imgui;
  bool dark = false;
  float tooltip_delay = 0.6f;
  float animation_time = 1.0f / 12.0f;
  float widget_radius = 6;
  float window_radius = 10;
  float menu_margin = 6;
  float slider_width = 120;
  float text_field_width = 160;
  Vec2 interact_size{32, 32};
  ShadowSpec window_shadow, popup_shadow;
  float text_cursor_width = 1.5f;
  bool selectable_labels = false;
  TextStyle small, body, button, monospace, heading;
  // The palette's colours by role (premultiplied), for what ImGui's style cannot hold.
  Color text, panel_fill, window_fill, border, idle_fill, idle_weak_fill, idle_outline, hovered_fill,
      hovered_outline, pressed_fill, accent, selection_fill, extreme_fill, faint_fill, warning, error, shadow;
  // The scroll bar's grab: idle, under the pointer, dragged.
  Color scroll_grab, scroll_grab_hovered, scroll_grab_active;
};

// Widget states forced for drawing a gallery of every state (tests, screenshots).
struct ForcedState {
  bool hovered = false;
  bool pressed = false;
  bool focused = false;
};

class Ui;

class Context {
 public:
  Context();

  // Styles: two slots, light and dark; `use_dark` picks the one in use.
  Style& style_slot(bool dark) { return styles_[dark ? 1 : 0]; }
  const Style& style() const { return styles_[dark_ ? 1 : 0]; }
  void use_dark(bool dark);
  bool dark() const { return dark_; }

  FrameInput& input() { return input_; }
  Interaction& interaction() { return interaction_; }
  Memory& memory() { return memory_; }
  Animations& animations() { return animations_; }
  Repaint& repaint() { return repaint_; }
  FontSet& fonts() { return fonts_; }
  const FontSet& fonts() const { return fonts_; }

  // Seconds on the steady clock since the toolkit started (the frame's input time).
  double time() const { return time_; }
  Vec2 screen_size() const { return screen_; }
  Rect screen_rect() const { return Rect(Vec2(0, 0), screen_); }
  std::uint64_t frame_number() const { return frame_; }
  // Pixels per point; anti-aliased edges are kept one pixel wide at any scale.
  void set_pixels_per_point(float scale) { pixels_per_point_ = scale; }
  float pixels_per_point() const { return pixels_per_point_; }

  // Frame boundaries; begin after ImGui::NewFrame, end before ImGui::Render.
  void begin_frame(double now, const PointerState& pointer, bool window_focused);
  void end_frame();

  // A floating or fixed area (a borderless ImGui window) in a layer, laid out top down. A
  // hidden area is laid out but neither shown nor sensed.
  void area(std::string_view name, Layer layer, const Rect& rect, const std::function<void(Ui&)>& body,
            bool takes_pointer = true, bool hidden = false);

  // A surface that holds the keyboard while it is the topmost one (a sheet, a popup): what is
  // drawn between begin and end belongs to it. With `arrow_keys`, Up and Down move the focus
  // through its widgets as Tab does (menus).
  void begin_scope(Id id, Layer layer, bool arrow_keys = false);
  void end_scope();

  // Shows `text` as the tooltip of a widget once the pointer has rested on it for the
  // style's delay; works for disabled widgets too.
  void tooltip(const Response& response, std::string_view text);
  void repaint_after(double seconds) { repaint_.request_after(seconds, time_); }
  // The tooltip shown in the frame that ended last, if any.
  const std::optional<std::string>& shown_tooltip() const { return shown_tooltip_; }

  // Popups (menus): open while their id is in the stack; drawn in the popup layer.
  bool popup_open(Id id) const;
  bool any_popup_open() const { return !popups_.empty(); }
  void open_popup(Id id);
  void close_popup(Id id);
  // Closes the innermost popup being drawn (a menu row that was activated).
  void close_current_popup();
  // Draws the popup `id` below `anchor` while it is open: a menu frame of at least
  // `min_width`, with `body` laid out top down inside its margins. It holds the keyboard
  // (Up and Down move through its rows); Escape closes it, and so does a press outside it,
  // which goes no further.
  void popup(Id id, const Rect& anchor, float min_width, const std::function<void(Ui&)>& body);
  // Toggles the popup when its opener was activated: a second click closes it.
  void toggle_popup_on(Id id, const Response& opener);

  std::optional<ForcedState> forced;

  // A draw list whose painting is thrown away (surfaces laid out but not shown).
  ImDrawList* scratch_draw_list();

 private:
  struct PopupState {
    Id id;
    Rect rect;
    bool close = false;
    bool shown = false;  // drawn in place at least once since it opened
  };
  void close_popups_clicked_outside(const PointerState& pointer);
  void reset_scratch();
  std::unique_ptr<ImDrawList> scratch_;
  std::vector<PopupState> popups_;
  std::vector<Id> drawing_popups_;
  friend class Ui;
  struct AreaRecord {
    Layer layer;
    int order;
    ImGuiWindow* window;
  };
  Style styles_[2];
  bool dark_ = false;
  FrameInput input_;
  Interaction interaction_;
  Memory memory_;
  Animations animations_;
  Repaint repaint_;
  FontSet fonts_;
  double time_ = 0;
  float pixels_per_point_ = 1;
  Vec2 screen_{0, 0};
  std::uint64_t frame_ = 0;
  std::vector<AreaRecord> areas_;
  std::optional<std::string> pending_tooltip_;
  std::optional<std::string> shown_tooltip_;
};

// A layout region: where widgets take their rectangles, how they get their automatic ids,
// their layer, whether they are enabled, and the painter they draw with.
class Ui {
 public:
  Ui(Context& ctx, Layout layout, Id id, Layer layer, ImDrawList* draw_list);

  Context& ctx() { return *ctx_; }
  const Style& style() const { return ctx_->style(); }
  bool dark() const { return ctx_->dark(); }
  Layout& layout() { return layout_; }
  Painter painter() const { return Painter(draw_list_, &ctx_->fonts()); }
  const FontSet& fonts() const { return ctx_->fonts(); }
  Layer layer() const { return layer_; }
  Id id() const { return id_; }
  bool enabled() const { return enabled_; }
  // Laid out only: what is drawn here is not shown and senses nothing.
  bool hidden() const { return hidden_; }
  void set_hidden(bool hidden) { hidden_ = hidden; }

  // The next automatic id of this region: the same calls give the same ids every frame.
  Id next_auto_id() { return id_combine(id_, ++auto_counter_); }
  Id make_id(std::string_view text) const { return id_combine(id_, text); }
  Id make_id(std::uint64_t value) const { return id_combine(id_, value); }

  // A rectangle of `size` placed by the layout (and counted in the enclosing window's content).
  Rect allocate(Vec2 size);
  // Exactly `size`, aligned inside what the layout gives (no widening by a justified layout).
  Rect allocate_exact(Vec2 size);
  void add_space(float amount) { layout_.add_space(amount); }
  float available_width() const { return layout_.available_width(); }

  // Senses `sense_rect` under `id` in this region's layer, clipped to the visible area.
  Response sense(Id id, const Rect& rect, const Rect& sense_rect, Sense sense);
  Response sense(Id id, const Rect& rect, Sense sense) { return this->sense(id, rect, rect, sense); }
  // Takes `size` (exactly when asked), senses it grown by `grow_y` above and below.
  Response allocate_and_sense(Vec2 size, Sense sense, float grow_y = 0, bool exact = false);

  // A child region at the next position: its items are placed by `layout`, then the parent
  // takes the space they used. `max_size` bounds the child (0 = what is available).
  Rect child(Direction direction, Vec2 max_size, const std::function<void(Ui&)>& body,
             const std::function<void(Layout&)>& configure = {});
  // Everything drawn by `body` is disabled (senses nothing, painted faded) when `disabled`.
  void disabled_scope(bool disabled, const std::function<void(Ui&)>& body);
  // A vertical scroll area at the next position: `max_height` at most, as high as its content
  // otherwise; `body` gets the content region and the visible part of it in content coordinates.
  // The wheel scrolls it while the pointer is over it (precise deltas: a wheel line is 50 pt),
  // and its bar, shown while the content is taller than the area, can be dragged.
  void scroll_area(std::string_view id, float max_height, const std::function<void(Ui&, Rect viewport)>& body,
                   float fixed_content_height = -1);
  // The next scroll area of this region scrolls just enough to show content from `top` to
  // `bottom` (content coordinates) in this frame.
  void reveal_in_next_scroll_area(float top, float bottom) { reveal_ = Vec2(top, bottom); }

  // Draws the focus ring of a widget: `reference` grown by 2.5 pt, a 1.5-pt stroke outside.
  void focus_ring(const Response& response, const Rect& reference, float radius, Color color);

 private:
  void note_content(const Rect& r);
  Rect next_child_bounds(Vec2 max_size) const;

  Context* ctx_;
  Layout layout_;
  Id id_;
  Layer layer_;
  ImDrawList* draw_list_;
  bool enabled_ = true;
  bool hidden_ = false;
  std::optional<Vec2> reveal_;
  std::uint64_t auto_counter_ = 0;
};

}  // namespace fotarium::app::ui::kit
