// The text engine under a frame of 2,000 one-line labels in mixed scripts (file names and
// place names: Latin, Cyrillic, Greek, Arabic, Hebrew, Devanagari, Thai, Korean, Japanese,
// Chinese, emoji), on the processor without a window, at 1× and 2×.
//
// Prints, per scale (times are the window thread's CPU time):
//   fonts_load_ms            finding the families and opening their faces (start-up's share)
//   first_frame_ms           the process's first frame of the labels: the text engine's work
//                            plus one-time costs outside it (ICU's and HarfBuzz's tables, Dear
//                            ImGui's draw lists growing from nothing)
//   cold_frame_ms            the frame with a fresh text engine (no glyph, no shaped text): shaping,
//                            laying out, cutting and rasterising every glyph into the atlas pages;
//                            the best of five fresh engines
//   warm_frame_ms            a later frame of the same labels, best of several batches
//   rescaled_frame_ms        the frame after a change of the UI scale: every label laid out and
//                            every glyph rasterised anew, in faces already in use (what a change
//                            of the desktop's scale costs the window thread); best of three scales
//   layout_us_per_label      shaping and layout of one label with nothing cached (the second of
//                            two fresh engines)
//   glyph_cache_mb           atlas pages and their index after the frames
//   glyphs, glyph_pages      glyphs rasterised and pages holding them
//   layout_cache_mb          laid-out texts kept for the next frames
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/ui/kit/context.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/labels.h"
#include "bench/bench_support.h"

using namespace fotarium::app;

namespace {

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<std::string> labels(std::size_t count) {
  const char* places[] = {
      "Москва",       "Санкт-Петербург", "Новосибирск", "Київ",        "Сочи",        "Αθήνα",
      "Θεσσαλονίκη",  "Ηράκλειο",        "東京都渋谷区", "京都市",      "名古屋",      "横浜 みなとみらい",
      "札幌",         "大阪 なんば",     "北京市朝阳区", "上海市",      "广州",        "香港",
      "台北市",       "서울특별시",      "부산광역시",   "인천",        "대구",        "القاهرة",
      "الإسكندرية",   "الرياض",          "دبي",          "مراكش",       "بيروت",       "תל אביב-יפו",
      "ירושלים",      "חיפה",            "באר שבע",      "मुंबई",        "दिल्ली",       "कोलकाता",
      "चेन्नई",        "बेंगलुरु",         "กรุงเทพมหานคร", "เชียงใหม่",    "ภูเก็ต",       "ไชยปราการ",
      "Hà Nội",       "Đà Nẵng",         "Huế",          "Thành phố Hồ Chí Minh", "São Paulo", "Zürich",
      "Kraków",       "Łódź",            "Reykjavík",    "İstanbul",    "München",     "Göteborg",
      "Ålesund",      "Brașov",          "Ciudad de México", "Ōsaka",   "Αλεξανδρούπολη", "Tbilisi"};
  const char* patterns[] = {"IMG_2023{:04}.JPG", "{} {}.jpg",     "DSC{:05}.ARW",    "{} — 2024 ★",
                            "Urlaub in {} {}.heic", "家族写真_{1}.heic", "🎉 {} {}.mp4", "صورة {1} من {0}.png"};
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) {
    const char* place = places[i % std::size(places)];
    const char* pattern = patterns[(i / std::size(places)) % std::size(patterns)];
    std::string text = pattern[0] == 'I' || pattern[0] == 'D' ? fmt::format(fmt::runtime(pattern), i)
                                                              : fmt::format(fmt::runtime(pattern), place, i);
    out.push_back(std::move(text));
  }
  return out;
}

// Dear ImGui's context outlives the toolkit contexts drawn into it, so that a fresh text engine
// can be measured in draw lists that have grown before.
struct Bench {
  ImGuiContext* imgui = nullptr;
  std::unique_ptr<ui::kit::Context> ctx;
  double t = 0;
  float scale;

  explicit Bench(float s) : scale(s) {
    imgui = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(2000, 4200);
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~Bench() {
    ctx.reset();
    ImGui::DestroyContext(imgui);
  }

  // A fresh toolkit context with its fonts loaded; false with the reason on failure.
  bool fresh_context(const ui::kit::FontFiles& files, std::string& error) {
    ctx = std::make_unique<ui::kit::Context>();
    ui::build_palette(*ctx, false);
    ui::build_palette(*ctx, true);
    ctx->use_dark(false);
    ctx->set_pixels_per_point(scale);
    if (!ctx->fonts().load(files, &error)) return false;
    // The fallback lists are sorted while the window opens; the first frame finds them ready.
    ctx->fonts().layout(ui::kit::FontFamily::text, 10, "\u0627 \u05D0 \u0915 \u0E01 \uAC00 \u6771 \U0001F600");
    ctx->fonts().layout(ui::kit::FontFamily::semibold, 10, "\u0627");
    return true;
  }

  // 2,000 labels in ten columns of 190 points, each cut with "…" where it does not fit.
  void frame(const std::vector<std::string>& texts) {
    ImGui::GetIO().DeltaTime = 1.0f / 60;
    ImGui::NewFrame();
    ctx->begin_frame(t, ui::kit::PointerState{}, true);
    ctx->area("labels", ui::kit::Layer::background, ctx->screen_rect(), [&](ui::kit::Ui& ui) {
      const ui::ThemeColors& c = ui::theme_colors(ui);
      std::size_t per_column = (texts.size() + 9) / 10;
      for (std::size_t column = 0; column < 10; ++column) {
        ui.child(ui::kit::Direction::top_down, ImVec2(190, 0), [&](ui::kit::Ui& col) {
          col.layout().spacing(ImVec2(0, 1));
          for (std::size_t i = column * per_column; i < std::min(texts.size(), (column + 1) * per_column); ++i)
            ui::line_label(col, texts[i], 13.5f, c.text);
        });
        ui.layout() = ui::kit::Layout(ui::kit::Rect(static_cast<float>(column + 1) * 198, 0, 2000, 4200),
                                      ui::kit::Direction::top_down);
      }
    });
    ctx->end_frame();
    ImGui::Render();
    t += 1.0 / 60;
  }

  double timed_frame(const std::vector<std::string>& texts) {
    double start = thread_cpu_ms();
    frame(texts);
    return thread_cpu_ms() - start;
  }
};

}  // namespace

int main() {
  const auto texts = labels(2000);
  for (float scale : {1.0f, 2.0f}) {
    Bench bench(scale);
    std::string error;
    double load_start = thread_cpu_ms();
    auto wall_start = std::chrono::steady_clock::now();
    auto files = ui::kit::find_font_files(&error);
    if (!files || !bench.fresh_context(*files, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    double load_cpu = thread_cpu_ms() - load_start;
    double load_wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count();
    double first = bench.timed_frame(texts);
    double cold = 1e9;
    for (int run = 0; run < 5; ++run) {
      if (!bench.fresh_context(*files, error)) return 1;
      cold = std::min(cold, bench.timed_frame(texts));
    }
    const int batch = 10;
    double warm = fotarium::core::best_ms(7, [&] {
      for (int i = 0; i < batch; ++i) bench.frame(texts);
    }) / batch;
    double rescaled = 1e9;
    for (float change : {1.25f, 1.5f, 1.75f}) {
      bench.ctx->set_pixels_per_point(scale * change);
      rescaled = std::min(rescaled, bench.timed_frame(texts));
    }
    bench.ctx->set_pixels_per_point(scale);

    // Shaping and layout alone, in a fresh engine (the same labels, nothing cached), once the
    // process has laid them out before: the figure is the engine's, not the heap's growth.
    double layout_us = 0;
    for (int round = 0; round < 2; ++round) {
      ui::kit::FontSet fresh;
      fresh.load(*files);
      fresh.begin_frame(1, scale);
      fresh.layout(ui::kit::FontFamily::text, 10, "\u0627 \u05D0 \u0915 \u0E01 \uAC00 \u6771 \U0001F600");
      double layout_start = thread_cpu_ms();
      for (const std::string& text : texts) fresh.layout(ui::kit::FontFamily::text, 13.5f, text);
      layout_us = (thread_cpu_ms() - layout_start) * 1000.0 / static_cast<double>(texts.size());
    }

    auto& engine = bench.ctx->fonts().engine();
    fmt::print("scale: {:.0f}x\n", scale);
    fmt::print("fonts_load_ms: {:.1f} ms ({:.1f} ms wall)\n", load_cpu, load_wall);
    fmt::print("first_frame_ms: {:.1f} ms\n", first);
    fmt::print("cold_frame_ms: {:.1f} ms\n", cold);
    fmt::print("warm_frame_ms: {:.3f} ms\n", warm);
    fmt::print("rescaled_frame_ms: {:.1f} ms\n", rescaled);
    fmt::print("layout_us_per_label: {:.1f} us\n", layout_us);
    fmt::print("glyph_cache_mb: {:.2f} MB\n", static_cast<double>(engine.glyphs().bytes()) / (1 << 20));
    fmt::print("glyphs: {}\n", engine.glyphs().glyph_count());
    fmt::print("glyph_pages: {}\n", engine.glyphs().page_count());
    fmt::print("layout_cache_mb: {:.2f} MB\n", static_cast<double>(engine.layout_bytes()) / (1 << 20));
    fmt::print("labels: {}\n", texts.size());
  }
  return 0;
}
