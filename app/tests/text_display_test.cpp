// Text on the real window under a virtual X server, at 1×, 1.5× and 2×, light and dark, on
// three pages: the script table as labels with the shared widgets labelled in several scripts,
// a text field with its caret and one with a selection, and a tooltip; the rest of the widgets
// (icon buttons, switches, sliders, wrapping text, an option row, a row list, a multi-line and
// a right-to-left edit, the sheets' footers); and a sheet in several scripts. Screenshots go to
// build/test-artifacts/; the pixels are checked: ink inside every label and none beside it, the
// text's colour, colour in the emoji, the caret in the accent colour and the selection's fill,
// wrapped text within its width.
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

#include "app/tests/display_window.h"
#include "app/tests/screen_colors.h"
#include "app/ui/kit/tests/script_samples.h"
#include "app/ui/kit/text_edit.h"
#include "app/ui/kit/tooltip.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/chips.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/menus.h"
#include "app/ui/widgets/option_row.h"
#include "app/ui/widgets/progress.h"
#include "app/ui/widgets/virtual_list.h"
#include "app/window.h"

namespace fotarium::app {
namespace {

using testing::distance;
using testing::over;
using testing::Rgb;
using ui::kit::Rect;
using ui::kit::Ui;
using ui::kit::Vec2;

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
  // The pixels of the rectangle that stand out from its most common colour (its ground).
  int ink(const Rect& r) const {
    std::vector<Rgb> seen;
    std::vector<int> counts;
    each(r, [&](Rgb p) {
      for (std::size_t i = 0; i < seen.size(); ++i)
        if (distance(seen[i], p) == 0) return void(++counts[i]);
      seen.push_back(p);
      counts.push_back(1);
    });
    if (seen.empty()) return 0;
    Rgb ground = seen[static_cast<std::size_t>(std::max_element(counts.begin(), counts.end()) - counts.begin())];
    int n = 0;
    each(r, [&](Rgb p) { n += distance(p, ground) > 48; });
    return n;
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
      ui::menu_separator(menu);
      ui::menu_item(menu, 25, "ลบโฟลเดอร์", "Delete", false, true, true);
      ui::submenu_item(menu, ui::no_icon, "Отправить уменьшенную копию", true, 200, [](Ui&) {});
    });
    ui.child(ui::kit::Direction::top_down, Vec2(440, 0), [&](Ui& col) {
      bool on = true;
      ui::toggle_row(col, c, on, "שמור דגלים ודירוגים של קובצי RAW בקובצי XMP נלווים");
      ui::show_tinted_note(col, c, c.success, 35, "12 個のファイルを移動しました › 写真 ★★★");
      col.child(ui::kit::Direction::top_down, Vec2(220, 0), [&](Ui& narrow) {
        ui::line_label(narrow, "Thành phố Hồ Chí Minh, Việt Nam — ảnh kỳ nghỉ 2024", 13, c.text_dim);
        ui::strong_line_label(narrow, "東京の夏休み・家族旅行の写真とビデオ", 15, c.text);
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

// The second page: what the first has no room for.
struct More {
  Rect wrapped;                // a paragraph wrapped in a column of `wrap_width` points
  float wrap_width = 300;
  Rect multi;                  // the multi-line edit
  std::vector<Rect> texts;     // labels and fields that must show their text
};

void more_widgets(ui::kit::Context& ctx, More& m) {
  const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
  ctx.area("more-gallery", ui::kit::Layer::background, ctx.screen_rect(), [&](Ui& ui) {
    ui.painter().rect_filled(ctx.screen_rect(), 0, c.background);
    ui.layout() = ui::kit::Layout(Rect(20, 20, 540, ctx.screen_size().y), ui::kit::Direction::top_down, Vec2(8, 12));
    m.texts.clear();
    ui.child(ui::kit::Direction::top_down, Vec2(m.wrap_width, 0), [&](Ui& col) {
      m.wrapped = ui::text_label(col, "Fotos aus القاهرة und תל אביב, 東京 und Москва: 1 284 Dateien in 12 Ordnern, "
                                      "zuletzt geändert am 3. März 2024 — Hà Nội, मुंबई",
                                 13.5f, c.text).rect;
    });
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      ui::icon_button(row, 41, "Показать инспектор", false);
      ui::icon_button(row, 40, "", true);
      ui::small_icon_button(row, 17, "前のキー");
      ui::favorite_button(row, true, "إزالة من المفضلة");
      bool on = true, off = false;
      ui::toggle_switch(row, on);
      ui::toggle_switch(row, off);
      float v = 0.3f;
      ui::slider_f32(row, 6001, v, 0, 1, 120);
    });
    ui::option_row(ui, "Αυτόματη αναπαραγωγή", "動画はカーソルを合わせると再生されます。音声はミュートのままです。",
                   [&](Ui& control) {
                     bool on = true;
                     ui::toggle_switch(control, on);
                   });
    static const char* const names[] = {"IMG_0001 — Москва.jpg", "صورة العائلة ٢٠٢٣.heic", "東京タワー 夜景.mov",
                                        "नई दिल्ली 2024.png",    "Hà Nội — phố cổ.jpg",    "서울 야경.dng"};
    ui::virtual_row_list(ui, "files", 130, 60, [](std::size_t) { return 26.0f; }, [&](Ui& row, std::size_t i) {
      Rect r = ui::line_label(row, names[i % 6], 13, c.text).rect;
      if (i < 4) m.texts.push_back(r);
    });
    // A multi-line edit, and a single line in Arabic.
    static std::string lines = "Notizen: שלום עולם\n第二行 — вторая строка\nΤρίτη γραμμή";
    m.multi = ui.allocate(Vec2(360, 84));
    ui.painter().rect_filled(m.multi, 6, ctx.style().idle_fill);
    ui.painter().rect_stroke_inside(m.multi, 6, 1, ctx.style().idle_outline);
    ui::kit::text_edit(ui, 6002, lines, m.multi, {ui::kit::FontFamily::text, 14, true, Vec2(8, 7), c.text_faint, ""});
    static std::string arabic = "ألبوم الصيف ٢٠٢٤";
    m.texts.push_back(ui::text_field(ui, 6003, arabic, 300, "", false).rect);
    static std::string wrong = "Имя/файла";
    m.texts.push_back(ui::text_field(ui, 6004, wrong, 300, "", true).rect);
    ui.child(ui::kit::Direction::left_to_right, Vec2(0, 0), [&](Ui& row) {
      row.layout().cross(ui::kit::Align::center, 44);
      bool done = false, cancel = false;
      ui::footer_done_button(row, done);
      ui::footer_cancel_button(row, cancel);
      const ui::Color colors[] = {c.text_dim, c.warning};
      row.child(ui::kit::Direction::top_down, Vec2(250, 0), [&](Ui& status) {
        ui::footer_status_text(status, "Обработано 12 из 40 файлов — осталось около двух минут", 1, colors);
      });
    });
  });
}

// The third page: a sheet in several scripts over the window.
struct SheetDrawn {
  std::vector<Rect> texts;  // the body's labels and field
  Rect body;                // the body's column
};

void sheet_in_scripts(ui::kit::Context& ctx, SheetDrawn& d) {
  const ui::ThemeColors& c = ui::theme_colors(ctx.dark());
  ctx.area("behind-sheet", ui::kit::Layer::background, ctx.screen_rect(),
           [&](Ui& ui) { ui.painter().rect_filled(ctx.screen_rect(), 0, c.background); });
  ui::SheetParams spec{"scripts", "Μετονομασία 12 αρχείων", "سيتم تغيير أسماء الملفات المحددة فقط.", 520,
                     ui::kit::rgb(10, 100, 216), 560, 39};
  d.texts.clear();
  ui::show_sheet(ctx, spec, [&](Ui& body) {
    d.body = body.layout().bounds();
    d.texts.push_back(ui::line_label(body, "नया नाम: छुट्टियाँ 2024 — 東京", 14, c.text).rect);
    static std::string name = "서울 여행 ★";
    d.texts.push_back(ui::text_field(body, 7001, name, 300, "名前", false).rect);
    ui::option_row(body, "Сохранить исходные имена", "ชื่อเดิมจะถูกเก็บไว้ในข้อมูลเมตา", [&](Ui& control) {
      bool on = false;
      ui::toggle_switch(control, on);
    });
  }, [&](Ui& footer) { ui::sheet_footer_buttons(footer, "Переименовать", true); });
}

class TextOnScreen : public ::testing::TestWithParam<const char*> {};

// Draws a page until it settles, then once more into a screenshot saved under `name`.
Screenshot capture(Window& window, const Window::FrameFn& page, const std::string& name) {
  auto pointer = [](ImGuiIO& io) { io.MousePos = ImVec2(590, 790); };
  for (int i = 0; i < 3; ++i) window.frame(page, false, pointer);
  window.capture_next_frame();
  window.frame(page, false, pointer);
  Screenshot pixels = window.last_frame_pixels();
  std::filesystem::create_directories(FOTARIUM_TEST_ARTIFACTS);
  std::string path = std::string(FOTARIUM_TEST_ARTIFACTS) + "/" + name;
  EXPECT_TRUE(stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4));
  return pixels;
}

TEST_P(TextOnScreen, ScriptsAndWidgetsDrawWithTheirColoursAtEveryScale) {
  std::unique_ptr<Window> window = testing::open_test_window(1100, 880, GetParam());
  ASSERT_TRUE(window);
  float scale = window->ui_scale();

  for (bool dark : {false, true}) {
    window->context().use_dark(dark);
    const ui::ThemeColors& c = ui::theme_colors(dark);
    const ui::kit::Style& st = window->context().style();
    std::string suffix = std::string(GetParam()) + "x-" + (dark ? "dark" : "light") + ".png";
    Drawn d;
    Screenshot pixels = capture(*window, [&](ui::kit::Context& ctx) { gallery(ctx, d); }, "text-" + suffix);
    ASSERT_GT(pixels.width, 0);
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

    // The second page: wrapped text stays in its column, and every text shows.
    More m;
    Screenshot more_pixels = capture(*window, [&](ui::kit::Context& ctx) { more_widgets(ctx, m); }, "text-more-" + suffix);
    Shot more(more_pixels, scale);
    float line = window->context().fonts().layout(ui::kit::FontFamily::text, 13.5f, "x").line_height_points();
    EXPECT_GE(m.wrapped.GetHeight(), 3 * line - 0.5f) << "wrapped at " << GetParam();
    EXPECT_LE(m.wrapped.GetWidth(), m.wrap_width + 0.01f);
    for (int i = 0; i < 3; ++i) {
      Rect band(m.wrapped.Min.x, m.wrapped.Min.y + i * line, m.wrapped.Max.x, m.wrapped.Min.y + (i + 1) * line);
      EXPECT_GT(more.ink(band), 20) << "wrapped line " << i << " at " << GetParam();
    }
    Rect right_of_column(m.wrapped.Min.x + m.wrap_width + 2, m.wrapped.Min.y, 540, m.wrapped.Max.y);
    int stray = 0;
    more.each(right_of_column, [&](Rgb p) { stray += distance(p, background) > 24; });
    EXPECT_EQ(stray, 0) << "wrapped text beyond its column at " << GetParam();
    float edit_line = window->context().fonts().layout(ui::kit::FontFamily::text, 14, "x").line_height_points();
    for (int i = 0; i < 3; ++i) {
      float top = m.multi.Min.y + 7 + i * edit_line;
      EXPECT_GT(more.ink(Rect(m.multi.Min.x + 4, top, m.multi.Max.x - 4, top + edit_line)), 20)
          << "multi-line edit, line " << i << " at " << GetParam();
    }
    ASSERT_EQ(m.texts.size(), 6u);
    for (const Rect& r : m.texts) EXPECT_GT(more.ink(Rect(r.Min.x + 4, r.Min.y + 4, r.Max.x - 4, r.Max.y - 4)), 20);

    // The third page: a sheet whose body shows its texts and nothing beside them.
    SheetDrawn sd;
    Screenshot sheet_pixels =
        capture(*window, [&](ui::kit::Context& ctx) { sheet_in_scripts(ctx, sd); }, "text-sheet-" + suffix);
    Shot sheet(sheet_pixels, scale);
    ASSERT_EQ(sd.texts.size(), 2u);
    for (const Rect& r : sd.texts) EXPECT_GT(sheet.ink(Rect(r.Min.x + 4, r.Min.y + 4, r.Max.x - 4, r.Max.y - 4)), 20);
    Rect after_label(sd.texts[0].Max.x + 6, sd.texts[0].Min.y + 2, sd.body.Max.x, sd.texts[0].Max.y - 2);
    EXPECT_EQ(sheet.ink(after_label), 0) << "beside the sheet's label at " << GetParam();
  }
}

// The window hands SDL's typed text and the input method's composition to the focused edit,
// runs the input method only while an edit has the focus, and reads the system clipboard.
TEST(TextInputOnScreen, TypedTextCompositionAndClipboardReachTheFocusedField) {
  std::unique_ptr<Window> window = testing::open_test_window(1100, 880, "1");
  ASSERT_TRUE(window);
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
