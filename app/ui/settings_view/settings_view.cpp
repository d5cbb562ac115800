#include "app/ui/settings_view/settings_view.h"

#include <vector>

#include "app/state/app_state.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "platform/desktop/file_pickers.h"
#include "platform/shell/opening.h"

namespace fotarium::app::ui {

namespace {

void general_tab(Ui& ui, AppState& state) {
  const Palette& P = theme_colors(ui);
  settings_card(ui, [&](Ui& card) { updates_card(card, state); });
  settings_card(ui, [&](Ui& card) { cull_options_card(card, state); });
  settings_card(ui, [&](Ui& card) { library_options_card(card, state); });
  settings_card(ui, [&](Ui& card) { after_upload_card(card, P.text, P.text_dim, state); });
  settings_card(ui, [&](Ui& card) { appearance_card(card, state); });
}

void library_tab(Ui& ui, AppState& state, const SettingsActions& actions) {
  settings_card(ui, [&](Ui& card) { thumbnails_card(card, state); });
  settings_card(ui, [&](Ui& card) { storage_card(card, state, actions); });
}

void phones_tab(Ui& ui, AppState& state, const SettingsActions& actions) {
  settings_card(ui, [&](Ui& card) { phone_auto_import_card(card, state, actions); });
  settings_card(ui, [&](Ui& card) { android_receive_card(card, state); });
  settings_card(ui, [&](Ui& card) { phone_firewall_card(card, state); });
  settings_card(ui, [&](Ui& card) { iphone_card(card, state, actions); });
}

}  // namespace

const SettingsActions& default_settings_actions() {
  static const SettingsActions actions{
      [](const std::filesystem::path& folder) { platform::shell::open_with_default_app(folder); },
      [](std::string_view link) { platform::shell::open_link(link); },
      [](std::string_view title) { return platform::desktop::pick_folder(title); },
      {},
  };
  return actions;
}

namespace {
using ControlRects = std::map<std::string, Rect, std::less<>>;
constexpr kit::Id control_rects_id = kit::id_combine(0, std::string_view("settings-control-rects"));
}  // namespace

void note_settings_control(Ui& ui, std::string_view name, const Rect& rect) {
  ui.ctx().memory().frame<ControlRects>(control_rects_id).insert_or_assign(std::string(name), rect);
}

std::optional<Rect> settings_control_rect(kit::Context& ctx, std::string_view name) {
  ControlRects* rects = ctx.memory().find_frame<ControlRects>(control_rects_id);
  if (!rects) return std::nullopt;
  auto found = rects->find(name);
  if (found == rects->end()) return std::nullopt;
  return found->second;
}

Color settings_card_fill(bool dark) { return dark ? kit::rgb(0x2E, 0x2E, 0x30) : kit::rgb(0xFF, 0xFF, 0xFF); }
Color settings_card_outline(bool dark) { return dark ? kit::rgb(0x3A, 0x3A, 0x3C) : kit::rgb(0xE2, 0xE2, 0xE4); }

void settings_card(Ui& ui, const std::function<void(Ui&)>& content, float margin) {
  // The fill goes under the content, which is laid out first: the card paints into an earlier
  // channel of a splitter of its own (a sheet has split the draw list already).
  ImDrawList* list = ui.painter().draw_list();
  ImDrawListSplitter splitter;
  splitter.Split(list, 2);
  splitter.SetCurrentChannel(list, 1);
  float width = ui.available_width();
  Rect frame = ui.child(
      kit::Direction::top_down, Vec2(width, 0),
      [&](Ui& card) {
        card.add_space(margin);
        card.child(kit::Direction::top_down, Vec2(width - 2 * margin, 0), [&](Ui& inner) {
          inner.layout().spacing(Vec2(inner.layout().spacing().x, 2));
          content(inner);
        });
        card.add_space(margin);
      },
      [&](kit::Layout& l) {
        Rect b = l.bounds();
        l = kit::Layout(Rect(b.Min.x + margin, b.Min.y, b.Max.x - margin, b.Max.y), kit::Direction::top_down, Vec2(l.spacing().x, 0));
      });
  frame = Rect(frame.Min.x, frame.Min.y, frame.Min.x + width, frame.Max.y);
  splitter.SetCurrentChannel(list, 0);
  kit::Painter p = ui.painter();
  p.rect_filled(frame, 12, settings_card_fill(ui.dark()));
  p.rect_stroke_inside(frame, 12, 1, settings_card_outline(ui.dark()));
  splitter.Merge(list);
}

void settings_row_separator(Ui& ui) {
  Rect strip = ui.allocate(Vec2(ui.available_width(), 1));
  float y = strip.GetCenter().y;
  ui.painter().line(Vec2(strip.Min.x, y), Vec2(strip.Max.x, y), 1, settings_card_outline(ui.dark()));
}

void settings_sheet_body(Ui& ui, float content_width, std::uint8_t tab, AppState& state,
                         const SettingsActions& actions) {
  SettingsTab shown = settings_tab(sheet::Settings{tab});
  float width = std::max(0.0f, content_width - 48);
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    std::vector<SegmentedOption> labels;
    for (const char* label : settings_tab_labels) labels.push_back({label, ""});
    std::optional<std::size_t> picked;
    Rect bar = body.child(kit::Direction::left_to_right, Vec2(width, 0), [&](Ui& row) {
      picked = segmented_choice(row, "settings-tabs", labels, static_cast<std::size_t>(shown));
    });
    note_settings_control(body, "settings-tabs", bar);
    // The old value is dropped; this frame still draws the tab it began with.
    if (picked) state.sheet = sheet::Settings{static_cast<std::uint8_t>(*picked)};
    body.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& cards) {
      cards.layout().spacing(Vec2(cards.layout().spacing().x, 6));
      switch (shown) {
        case SettingsTab::general:
          general_tab(cards, state);
          break;
        case SettingsTab::library:
          library_tab(cards, state, actions);
          break;
        case SettingsTab::conversions:
          cards.layout().spacing(Vec2(cards.layout().spacing().x, 8));
          conversions_tab(cards);
          break;
        case SettingsTab::phones:
          phones_tab(cards, state, actions);
          break;
        case SettingsTab::about:
          about_tab(cards, actions);
          break;
      }
    });
  });
}

void settings_sheet_footer(Ui& ui, bool& close) {
  ui.child(kit::Direction::right_to_left, Vec2(ui.available_width(), 0), [&](Ui& row) {
    Response done = action_button(row, no_icon, "Done", ButtonLook::primary, true);
    note_settings_control(row, "done", done.rect);
    if (done.clicked) close = true;
  });
}

}  // namespace fotarium::app::ui
