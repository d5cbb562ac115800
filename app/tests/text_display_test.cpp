// Text on the real window under a virtual X server, at 1×, 1.5× and 2×, light and dark: the
// script table as labels, the shared widgets with labels in several scripts, a text field with
// its caret and one with a selection, and a tooltip. Screenshots go to build/test-artifacts/;
// the pixels are checked: ink inside every label and none beside it, the text's colour, colour
// in the emoji, the caret in the accent colour and the selection's fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <SDL.h>
#include <stb/stb_image_write.h>
#include <string>
#include <vector>

#include "app/tests/screen_colors.h"
#include "app/ui/kit/tests/script_samples.h"
#include "app/ui/kit/tooltip.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"
#include "app/ui/widgets/progress.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

using testing::distance;
using testing::over;
using testing::Rgb;

Rgb rgb(ui::Color c) { return {c.r, c.g, c.b}; }

class Shot {
 public:
  Shot(const Screenshot& s, float scale) : s_(s), scale_(scale) {}
  Rgb at_pixel(int x, int y) const {
    x = std::clamp(x, 0, s_.width - 1);
    y = std::clamp(y, 0, s_.height - 1);
    const std::uint8_t* p = s_.rgba.data() + (static_cast<std::size_t>(y) * s_.width + x) * 4;
    return {p[0], p[1], p[2]};
  }
  Rgb at(Vec2 point) const {
    return at_pixel(static_cast<int>(std::floor(point.x * scale_)), static_cast<int>(std::floor(point.y * scale_)));
  }
  // Calls `fn` with every pixel whose centre lies inside the rectangle (points).
  void each(const Rect& r, const std::function<void(Rgb)>& fn) const {
    int x0 = static_cast<int>(std::ceil(r.Min.x * scale_ - 0.5f)), x1 = static_cast<int>(std::floor(r.Max.x * scale_ - 0.5f));
    int y0 = static_cast<int>(std::ceil(r.Min.y * scale_ - 0.5f)), y1 = static_cast<int>(std::floor(r.Max.y * scale_ - 0.5f));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) fn(at_pixel(x, y));
  }

 private:
  const Screenshot& s_;
  float scale_;
};

struct Drawn {
  std::vector<Rect> labels;  // the script table's labels, in table order
  Rect column;               // the column they stand in
  Rect caret;                // the focused field's caret
  Rect selected_field;       // the focused field, whose spaces are selected
};

constexpr ui::kit::Id kSelectedField = 5002;

void gallery(ui::kit::Context& ctx, Drawn& d) {
  const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
  ctx.area("text-gallery", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
    ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
    // The script table, one label each, in a column of 520 points.
    d.column = Rect(20, 20, 540, 20 + 30 * ui::kit::testing::script_samples.size());
    ui.layout() = ui::kit::Layout(d.column, ui::kit::Direction::top_down, Vec2(8, 11));
    d.labels.clear();
    for (const auto& sample : ui::kit::testing::script_samples)
      d.labels.push_back(ui::line_label(ui, sample.text, 14, c.text).rect);

    // The widgets with labels in several scripts.
    ui.layout() = ui::kit::Layout(Rect(580, 20, ctx.screen_size().x - 20, ctx.screen_size().y),
                                  ui::kit::Direction::top_down, Vec2(8, 10));
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      ui::action_button(row, 18, "Сохранить", ui::ButtonLook::primary, true);
      ui::action_button(row, ui::no_icon, "Ακύρωση", ui::ButtonLook::secondary, true);
      ui::action_button(row, 25, "حذف الملف", ui::ButtonLook::danger, true);
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      ui::toggle_chip(row, 63, "ループ", true);
      ui::filter_toggle(row, 7, 8, "즐겨찾기", false);
      ui::dropdown_button(row, 20, "מיון:", "שם", false);
    });
    ui.child(ui::kit::Direction::top_down, Vec2(300, 0), [&](Ui& menu) {
      ui::menu_heading(menu, "पुनः क्रमित करें");
      ui::menu_item(menu, 37, "Копировать", "Ctrl+C", true, true, true);
      ui::menu_item(menu, 25, "ลบโฟลเดอร์", "Delete", false, true, true);
    });
    ui.child(ui::kit::Direction::top_down, Vec2(440, 0), [&](Ui& col) {
      bool on = true;
      ui::toggle_row(col, c, on, "שמור דגלים ודירוגים של קובצי RAW בקובצי XMP נלווים");
      ui::show_tinted_note(col, c, c.success, 35, "12 個のファイルを移動しました › 写真 ★★★");
      col.child(ui::kit::Direction::top_down, Vec2(220, 0), [&](Ui& narrow) {
        ui::line_label(narrow, "Thành phố Hồ Chí Minh, Việt Nam — ảnh kỳ nghỉ 2024", 13, c.text_dim);
      });
      ui::strong_label(col, "Αθήνα · Москва · 東京 · القاهرة", 17, c.text);
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      static std::string name = "Zürich ★";
      static std::string spaced = "ab      cd";
      ui::text_field(row, 5001, name, 200, "Name", false);
      // The focused field with its spaces selected from the keyboard (Home, two Rights, six
      // Shift+Rights): the caret stands after them.
      ctx.interaction().request_focus(kSelectedField);
      auto key = [](ui::kit::Key k, bool shift) {
        ui::kit::KeyEvent e;
        e.key = k;
        e.pressed = true;
        e.modifiers.shift = shift;
        return e;
      };
      ctx.input().events.push_back(key(SDLK_HOME, false));
      for (int i = 0; i < 2; ++i) ctx.input().events.push_back(key(SDLK_RIGHT, false));
      for (int i = 0; i < 6; ++i) ctx.input().events.push_back(key(SDLK_RIGHT, true));
      d.selected_field = ui::text_field(row, kSelectedField, spaced, 200, "", false).rect;
      if (ctx.input().text_input_rect) d.caret = *ctx.input().text_input_rect;
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      static std::string query = "東京 タワー";
      ui::search_field(row, 5003, query, 200, "Search files");
      ui::list_row_button(row, c, "Μονόχρωμο", true);
      ui::flag_button(row, true, true);
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      std::vector<ui::SegmentedOption> options = {{"MP4", ""}, {"GIF", "小さい"}, {"WebM", "צר"}};
      ui::segmented_choice(row, "opt-format", options, 1);
      ui::stock_button(row, "Установить обновление…", true, true);
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      ui::link_button(row, "Открыть страницу");
      ui::link_button(row, "利用規約");
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(440, 44), [&](Ui& row) {
      double value = 0.5;
      ui::value_stepper(row, "Loudness", value, 0.1, {0.0, 1.0}, " dB", 1);
    });
    ui::section_caption(ui, "ΡΥΘΜΙΣΕΙΣ · 設定");
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 48);
      Rect tile = ui::icon_tile(row, 4, 48, c.accent_fill).rect;
      ui::paint_badge(row.painter(), tile.Max.x, tile.Max.y, 2, 2, "ВИДЕО", ui::no_icon);
      ui::progress_bar(row, 0.6f, 120);
      ui::spinner(row, 16);
    });
  });
  ui::kit::show_tooltip(ctx, "東京 — Αθήνα — القاهرة — मुंबई");
}

class TextOnScreen : public ::testing::TestWithParam<const char*> {};

TEST_P(TextOnScreen, ScriptsAndWidgetsDrawWithTheirColoursAtEveryScale) {
  setenv("FOTARIUM_SCALE", GetParam(), 1);
  WindowOptions options;
  options.width = 1100;
  options.height = 880;
  auto opened = Window::open(options);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  std::unique_ptr<Window> window = std::move(*opened);
  ui::build_palette(window->context(), false);
  ui::build_palette(window->context(), true);
  float scale = window->ui_scale();
  auto pointer = [](ImGuiIO& io) { io.MousePos = ImVec2(590, 790); };

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    const ui::kit::Style& st = window->context().style();
    Drawn d;
    auto frame = [&](ui::kit::Context& ctx) { gallery(ctx, d); };
    for (int i = 0; i < 3; ++i) window->frame(frame, false, pointer);
    window->capture_next_frame();
    window->frame(frame, false, pointer);
    const Screenshot& pixels = window->last_frame_pixels();
    ASSERT_GT(pixels.width, 0);
    std::string name = std::string("text-") + GetParam() + "x-" + (dark ? "dark" : "light") + ".png";
    std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
    std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + name;
    EXPECT_TRUE(stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4));
    Shot shot(pixels, scale);
    Rgb background = rgb(c.background);

    ASSERT_EQ(d.labels.size(), ui::kit::testing::script_samples.size());
    for (std::size_t i = 0; i < d.labels.size(); ++i) {
      const auto& sample = ui::kit::testing::script_samples[i];
      const Rect& label = d.labels[i];
      int ink = 0, total = 0, closest = 255, colourful = 0;
      shot.each(label, [&](Rgb p) {
        ++total;
        if (distance(p, background) > 48) ++ink;
        closest = std::min(closest, distance(p, rgb(c.text)));
        if (std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}) > 80) ++colourful;
      });
      // Text is there, in the text colour where a glyph covers whole pixels.
      EXPECT_GT(ink, total / 40) << sample.name << " at " << GetParam();
      EXPECT_LE(closest, 40) << sample.name << " at " << GetParam();
      if (sample.needs_family == "Noto Color Emoji") {
        EXPECT_GT(colourful, 20) << "emoji in colour";
      }
      // Nothing beside the label, to the column's edge.
      Rect beside(label.Max.x + 6, label.Min.y + 2, d.column.Max.x, label.Max.y - 2);
      int stray = 0;
      if (beside.Min.x < beside.Max.x) shot.each(beside, [&](Rgb p) { stray += distance(p, background) > 24; });
      EXPECT_EQ(stray, 0) << sample.name << " at " << GetParam();
    }
    // Between the column's labels the gap is empty too.
    for (std::size_t i = 0; i + 1 < d.labels.size(); ++i) {
      Rect gap(d.column.Min.x, d.labels[i].Max.y + 4, d.column.Max.x, d.labels[i + 1].Min.y - 4);
      int stray = 0;
      if (gap.Min.y < gap.Max.y) shot.each(gap, [&](Rgb p) { stray += distance(p, background) > 24; });
      EXPECT_EQ(stray, 0) << "between " << ui::kit::testing::script_samples[i].name << " and the next";
    }

    // The caret after the selection: the accent colour, 1.5 points wide.
    ASSERT_GT(d.caret.GetWidth(), 0);
    EXPECT_NEAR(d.caret.GetWidth(), 1.5f, 0.01f);
    Rgb caret = shot.at_pixel(static_cast<int>(std::round(d.caret.Min.x * scale)),
                              static_cast<int>(d.caret.GetCenter().y * scale));
    EXPECT_LE(distance(caret, rgb(st.accent)), 8) << "caret at " << GetParam();
    // The selection over the spaces: the selection fill over the field's fill.
    const ui::kit::text::TextLayout& field_text =
        window->context().fonts().layout(ui::kit::FontFamily::text, 14, "ab      cd");
    float middle = d.selected_field.Min.x + 8 + (field_text.caret(2).x + field_text.caret(8).x) / 2;
    Rgb selection = shot.at(Vec2(middle, d.selected_field.GetCenter().y));
    EXPECT_LE(distance(selection, over(st.selection_fill, st.idle_fill)), 6) << "selection at " << GetParam();
  }
}

// The window hands SDL's typed text and the input method's composition to the focused edit,
// runs the input method only while an edit has the focus, and reads the system clipboard.
TEST(TextInputOnScreen, TypedTextCompositionAndClipboardReachTheFocusedField) {
  setenv("FOTARIUM_SCALE", "1", 1);
  auto opened = Window::open(WindowOptions{});
  ASSERT_TRUE(opened.has_value()) << opened.error();
  std::unique_ptr<Window> window = std::move(*opened);
  ui::build_palette(window->context(), false);
  std::string text;
  bool focus = true;
  auto frame = [&](ui::kit::Context& ctx) {
    ctx.area("field", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
      if (focus) ctx.interaction().request_focus(kSelectedField);
      ui::text_field(ui, kSelectedField, text, 300, "Name", false);
    });
  };
  window->frame(frame);
  window->frame(frame);
  EXPECT_TRUE(SDL_IsTextInputActive());

  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.sym = SDLK_a;
  down.key.keysym.scancode = SDL_SCANCODE_A;
  push(down);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::snprintf(typed.text.text, sizeof typed.text.text, "%s", "a");
  push(typed);
  SDL_Event editing{};
  editing.type = SDL_TEXTEDITING;
  std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "\u304B\u306A");
  editing.edit.start = 2;
  push(editing);
  window->frame(frame);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(window->context().input().composition.text, "\u304B\u306A");
  EXPECT_EQ(window->context().input().composition.cursor, 6u);

  SDL_Event committed{};
  committed.type = SDL_TEXTINPUT;
  std::snprintf(committed.text.text, sizeof committed.text.text, "%s", "\u304B\u306A");
  push(committed);
  window->frame(frame);
  EXPECT_EQ(text, "a\u304B\u306A");
  EXPECT_TRUE(window->context().input().composition.text.empty());

  SDL_SetClipboardText(" \u6771\u4EAC");
  SDL_Event paste{};
  paste.type = SDL_KEYDOWN;
  paste.key.keysym.sym = SDLK_v;
  paste.key.keysym.mod = KMOD_LCTRL;
  push(paste);
  window->frame(frame);
  EXPECT_EQ(text, "a\u304B\u306A \u6771\u4EAC");

  // Without a focused edit the input method stops.
  focus = false;
  window->context().interaction().clear_focus();
  window->frame(frame);
  window->frame(frame);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

INSTANTIATE_TEST_SUITE_P(Scales, TextOnScreen, ::testing::Values("1", "1.5", "2"),
                         [](const auto& info) { return std::string(info.param) == "1.5" ? "OneAndAHalf" : std::string("Times") + info.param; });

}  // namespace
}  // namespace fotarium::app
