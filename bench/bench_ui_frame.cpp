// One frame of the toolkit layer and Dear ImGui on the processor, without a window or a
// swap: a sheet whose body holds 200 option rows with switches and a virtual list of
// 100,000 rows (BENCH_SCALE shrinks the list), over its backdrop.
//
// Prints:
//   frame_ms        CPU time of one frame (layout, sensing, painting, ImGui's draw lists),
//                   best of several runs of a batch of frames, per frame
//   frame_ms_mean   the mean over every frame timed
//   option_rows     rows of the sheet body
//   list_rows       rows of the virtual list
//   draw_vertices   vertices Dear ImGui produced for the frame
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/ui/kit/context.h"
#include "app/ui/sheet.h"
#include "app/ui/theme.h"
#include "app/ui/widgets/buttons.h"
#include "app/ui/widgets/fields.h"
#include "app/ui/widgets/icons.h"
#include "app/ui/widgets/labels.h"
#include "app/ui/widgets/option_row.h"
#include "app/ui/widgets/virtual_list.h"
#include "bench/bench_support.h"

using namespace fotarium::app;

int main() {
  const std::size_t list_rows = static_cast<std::size_t>(100000 * fotarium::core::bench_scale(1.0));
  const int option_rows = 200;

  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1320, 820);
  ui::kit::Context ctx;
  std::string error;
  auto files = ui::kit::find_font_files(&error);
  if (!files) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  ctx.fonts().load(*files);
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ui::build_palette(ctx, false);
  ui::build_palette(ctx, true);
  ctx.use_dark(false);

  std::vector<char> switches(option_rows, 0);
  std::vector<std::string> titles;
  for (int i = 0; i < option_rows; ++i) titles.push_back(fmt::format("Option number {} of the sheet", i + 1));
  ui::SheetParams spec{"settings", "Settings", "Every option of the program", 600, ui::kit::rgb(10, 100, 216), 560, 31};
  double t = 0;
  int vertices = 0;

  auto frame = [&] {
    io.DeltaTime = 1.0f / 60;
    io.MousePos = ImVec2(660, 400);
    ImGui::NewFrame();
    ui::kit::PointerState pointer;
    pointer.known = true;
    pointer.pos = ImVec2(660, 400);
    ctx.begin_frame(t, pointer, true);
    ui::show_sheet(ctx, spec, [&](ui::kit::Ui& body) {
      const ui::ThemeColors& c = ui::theme_colors(body);
      for (int i = 0; i < option_rows; ++i) {
        ui::option_row(body, titles[i], "Fixed text that explains what the option changes.", [&](ui::kit::Ui& control) {
          bool on = switches[i] != 0;
          if (ui::toggle_switch(control, on).changed) switches[i] = on;
        });
      }
      ui::virtual_row_list(body, "files", 420, list_rows, [](std::size_t) { return 40.0f; },
                           [&](ui::kit::Ui& row, std::size_t i) {
                             ui::line_label(row, fmt::format("IMG_{:06}.JPG", i), 13.5f, c.text);
                           });
    }, [&](ui::kit::Ui& footer) { ui::sheet_footer_buttons(footer, "Save", true); });
    ctx.end_frame();
    ImGui::Render();
    vertices = ImGui::GetDrawData()->TotalVtxCount;
    t += 1.0 / 60;
  };

  for (int i = 0; i < 10; ++i) frame();  // layouts settle, atlas and caches warm
  const int batch = 20;
  double total_ms = 0;
  int frames = 0;
  double best = fotarium::core::best_ms(7, [&] {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) frame();
    std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    total_ms += took.count();
    frames += batch;
  });
  std::printf("frame_ms: %.3f ms\n", best / batch);
  std::printf("frame_ms_mean: %.3f ms\n", total_ms / frames);
  std::printf("option_rows: %d rows\n", option_rows);
  std::printf("list_rows: %zu rows\n", list_rows);
  std::printf("draw_vertices: %d vertices\n", vertices);
  ImGui::DestroyContext(imgui);
  return 0;
}
