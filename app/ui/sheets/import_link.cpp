#include "app/ui/sheets/import_link.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "app/program_links.h"
#include "app/state/app_state.h"
#include "app/state/file_job_results.h"
#include "app/state/sheet.h"
#include "app/ui/sheet.h"
#include "app/ui/widgets/buttons.h"
#include "core/persist/data_folders.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"

namespace fotarium::app::ui {

namespace {

namespace fs = std::filesystem;

constexpr float kSheetWidth = 520;
constexpr float kBodyHeight = 560;
constexpr Color kAccent = kit::rgb(10, 100, 216);

// Whether `path` is `folder` or lies below it, compared part by part.
bool lies_in(const fs::path& path, const fs::path& folder) {
  if (folder.empty()) return false;
  auto [folder_end, path_at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
  // A trailing "/" of the folder leaves an empty last part.
  return folder_end == folder.end() || (std::next(folder_end) == folder.end() && folder_end->empty());
}

// The folder as links and ".." resolve it; also for folders that do not exist yet.
fs::path resolved(const fs::path& folder) {
  std::error_code error;
  fs::path path = fs::weakly_canonical(folder, error);
  return error ? folder.lexically_normal() : path;
}

std::string file_name_text(const fs::path& file) { return core::decode_utf8_lossy(file.filename().native()); }

std::int64_t file_size_now(const fs::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return 0;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace

std::vector<fs::path> import_link_files(const std::vector<std::string>& paths) {
  std::vector<fs::path> files;
  fs::path data = resolved(core::data_dir());
  fs::path cache = resolved(core::cache_dir());
  for (const std::string& text : paths) {
    fs::path path(text);
    // A relative path would name a file of whatever folder the program runs in.
    if (text.empty() || text.find('\0') != std::string::npos || !path.is_absolute()) continue;
    std::error_code error;
    // Regular files only: a pipe or a device would keep the copy reading forever.
    if (!fs::is_regular_file(fs::status(path, error)) || error) continue;
    // The program's own files stay out however the path reaches them (a link, "..").
    fs::path real = fs::weakly_canonical(path, error);
    if (error || lies_in(real, data) || lies_in(real, cache)) continue;
    files.push_back(std::move(path));
  }
  return files;
}

std::optional<std::string>& import_link_choice_slot() {
  thread_local std::optional<std::string> slot;
  return slot;
}

std::string import_link_source(const std::vector<std::string>& texts) {
  std::string source = texts.empty() ? std::string() : import_source_claim(texts.front());
  return source.empty() ? std::string("another app") : source;
}

std::string import_link_title(std::size_t accepted, std::string_view source) {
  if (accepted == 1) return "Add a File from " + std::string(source);
  return "Add " + core::format_integer_grouped(static_cast<std::int64_t>(accepted)) + " Files from " +
         std::string(source);
}

std::string import_link_add_label(std::size_t accepted) {
  if (accepted == 1) return "Add File";
  return "Add " + core::format_integer_grouped(static_cast<std::int64_t>(accepted)) + " Files";
}

void open_import_link_sheet(AppState& state, std::string_view source, const std::vector<std::string>& paths) {
  std::vector<std::string> texts;
  texts.reserve(paths.size() + 1);
  texts.emplace_back(source);
  texts.insert(texts.end(), paths.begin(), paths.end());
  state.sheet = named_sheet(std::string(import_link_sheet_id), std::move(texts));
}

// --- Body and footer ---------------------------------------------------------------------

void import_link_file_row(Ui& ui, const fs::path& file, const ThemeColors& colors) {
  float height = std::max(ui.style().interact_size.y, 28.0f);
  ui.child(kit::Direction::left_to_right, Vec2(ui.available_width(), height), [&](Ui& row) {
    Response name = text_label(row, file_name_text(file), 13.5f, colors.text);
    row.ctx().tooltip(name, core::decode_utf8_lossy(file.native()));
    row.child(kit::Direction::right_to_left, Vec2(row.available_width(), height), [&](Ui& right) {
      text_label(right, core::format_size(file_size_now(file)), 12.5f, colors.text_dim);
    }, [&](kit::Layout& l) { l.cross(kit::Align::center, height); });
  }, [&](kit::Layout& l) { l.cross(kit::Align::center, height); });
}

void import_link_file_list(Ui& ui, const std::vector<fs::path>& files, const ThemeColors& colors) {
  ui.scroll_area("import-link-files", 180, [&](Ui& list, Rect) {
    for (const fs::path& file : files) import_link_file_row(list, file, colors);
  });
}

void import_link_body(Ui& ui, float sheet_width, const std::vector<fs::path>& files, std::size_t handed_over,
                      const std::vector<ProjectChoice>& projects, std::optional<std::string>& chosen,
                      const ThemeColors& colors) {
  float width = sheet_width - 48;
  ui.child(kit::Direction::top_down, Vec2(width, 0), [&](Ui& body) {
    body.layout().spacing(Vec2(body.layout().spacing().x, 8));
    import_link_file_list(body, files, colors);
    if (files.size() < handed_over) {
      text_label(body,
                 core::format_count(handed_over - files.size(), "file") +
                     " can\u2019t be added: missing, a folder, or not readable.",
                 12.5f, colors.text_dim);
    }
    body.add_space(6);
    strong_label(body, "Project", 13.5f, colors.text);
    if (projects.empty()) text_label(body, "Add a project first: the files are copied into one.", 13, colors.text_dim);
    for (const ProjectChoice& project : projects) {
      Response row = body.allocate_and_sense(Vec2(body.available_width(), 44), kit::Sense::click_and_focus());
      bool selected = chosen && *chosen == project.id;
      if (selected) body.painter().rect_filled(row.rect, 8, colors.accent_soft);
      else if (row.hovered) body.painter().rect_filled(row.rect, 8, colors.hover);
      Vec2 size = kit::text_size(body.fonts(), kit::FontFamily::text, 14, project.name);
      body.painter().text(kit::FontFamily::text, 14, Vec2(row.rect.Min.x + 12, row.rect.GetCenter().y - size.y / 2),
                          colors.text, project.name);
      body.ctx().tooltip(row, project.path);
      if (row.clicked) chosen = project.id;
    }
  });
}

void import_link_footer(Ui& ui, std::size_t accepted, bool can_add, bool& add, bool& cancel) {
  std::tie(add, cancel) = sheet_footer_buttons(ui, import_link_add_label(accepted), can_add);
}

// --- The sheet ------------------------------------------------------------------------------

void import_link_sheet(AppState& state, kit::Context& ctx, const std::vector<std::string>& texts) {
  std::vector<std::string> handed(texts.empty() ? texts.end() : texts.begin() + 1, texts.end());
  std::vector<fs::path> files = import_link_files(handed);
  std::vector<ProjectChoice> projects;
  for (const core::MediaProject& project : state.library.projects) {
    projects.push_back(ProjectChoice{project.id, project.name, project.path});
  }
  std::optional<std::string>& chosen = import_link_choice_slot();
  if (!chosen) {
    if (state.current_project) chosen = *state.current_project;
    else if (!projects.empty()) chosen = projects.front().id;
  }
  bool can_add = !files.empty() && chosen.has_value();
  std::string source = import_link_source(texts);
  const ThemeColors& c = theme_colors(ctx.dark());
  SheetParams params;
  params.id = std::string(import_link_sheet_id);
  params.title = import_link_title(files.size(), source);
  params.subtitle = "Copies go into your project; the originals stay where they are";
  params.width = kSheetWidth;
  params.body_height = kBodyHeight;
  params.accent = kAccent;
  params.icon = 32;
  bool add = false, cancel = false;
  float width = sheet_geometry(kSheetWidth, kBodyHeight, ctx.screen_size()).width;
  bool close = show_sheet(
      ctx, params, [&](Ui& body) { import_link_body(body, width, files, handed.size(), projects, chosen, c); },
      [&](Ui& footer) { import_link_footer(footer, files.size(), can_add, add, cancel); });
  if (add) {
    if (!projects.empty() && chosen) {
      auto found = std::ranges::find(projects, *chosen, &ProjectChoice::id);
      if (found != projects.end()) start_copy_or_move(state, files, fs::path(found->path), false);
    }
  }
  if (add || close || cancel) {
    chosen.reset();
    state.sheet = sheet::None{};
  }
}

}  // namespace fotarium::app::ui
