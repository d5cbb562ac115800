#include "app/ui/frame/photo_editor_host.h"

#include <gtest/gtest.h>

#include "app/state/app_state.h"
#include "app/ui/tests/ui_harness.h"
#include "core/recipe.h"
#include "core/scan/scan.h"

namespace fotarium::app::ui {
namespace {

using core::Json;
using core::JsonObject;

std::vector<std::uint8_t> pixels(std::initializer_list<std::array<std::uint8_t, 3>> rgb) {
  std::vector<std::uint8_t> bytes;
  for (const auto& p : rgb) bytes.insert(bytes.end(), {p[0], p[1], p[2], 255});
  return bytes;
}

TEST(PhotoEditorHost, TheHistogramCountsEveryFourthPixelAndScalesEachTableByItsOwnLargest) {
  // Pixels 0, 4 and 8 are counted; the others are noise that must not show.
  std::vector<std::uint8_t> bytes = pixels({{255, 0, 0},
                                            {1, 1, 1},
                                            {1, 1, 1},
                                            {1, 1, 1},
                                            {255, 200, 30},
                                            {1, 1, 1},
                                            {1, 1, 1},
                                            {1, 1, 1},
                                            {10, 200, 0},
                                            {1, 1, 1},
                                            {1, 1, 1},
                                            {1, 1, 1}});
  Histogram h = picture_histogram(bytes);
  auto nonzero = [](const std::array<float, 256>& table) {
    std::vector<std::pair<int, float>> out;
    for (int i = 0; i < 256; ++i)
      if (table[i] != 0) out.emplace_back(i, table[i]);
    return out;
  };
  using Bins = std::vector<std::pair<int, float>>;
  EXPECT_EQ(nonzero(h.tables[0]), (Bins{{10, 0.5f}, {255, 1.0f}}));
  EXPECT_EQ(nonzero(h.tables[1]), (Bins{{0, 0.5f}, {200, 1.0f}}));
  EXPECT_EQ(nonzero(h.tables[2]), (Bins{{0, 1.0f}, {30, 0.5f}}));
  // (54 R + 183 G + 19 B) / 256, rounded down: 53, 198 and 145.
  EXPECT_EQ(nonzero(h.tables[3]), (Bins{{53, 1.0f}, {145, 1.0f}, {198, 1.0f}}));

  // A last step shorter than 16 bytes is not counted: 9 pixels count pixels 0 and 4 only.
  bytes.resize(9 * 4);
  EXPECT_EQ(nonzero(picture_histogram(bytes).tables[0]), (Bins{{255, 1.0f}}));
  bytes.resize(47);
  EXPECT_EQ(nonzero(picture_histogram(bytes).tables[0]), (Bins{{255, 1.0f}}));
  Histogram none = picture_histogram({});
  for (const auto& table : none.tables) EXPECT_TRUE(nonzero(table).empty());
}

Json recipe_with_crop() {
  JsonObject crop{{"x", Json(0.1)}, {"y", Json(0.2)}};
  JsonObject window{{"id", Json("w1")}, {"mask", Json(JsonObject{{"shape", Json("ellipse")}})}};
  return Json(JsonObject{{"crop", Json(crop)}, {"light", Json(5)}, {"windows", Json(core::JsonArray{Json(window)})}});
}

struct Editor {
  PhotoEditorState state;
  core::Sender<EditorMessage> to_editor;
  core::Receiver<EditorRenderRequest> requests;
  std::vector<std::string> uploads;
  PhotoEditorHooks hooks;

  Editor() {
    auto [tx, rx] = core::make_channel<EditorMessage>();
    auto [req_tx, req_rx] = core::make_channel<EditorRenderRequest>();
    to_editor = std::move(tx);
    requests = std::move(req_rx);
    state.results = std::move(rx);
    state.requests = std::move(req_tx);
    state.recipe = recipe_with_crop();
    hooks.upload_texture = [this](const std::string& name, const media::RgbaImage&) -> TextureHandle {
      uploads.push_back(name);
      return nullptr;
    };
    hooks.render_request_key = [](const PhotoEditorState& s) {
      Json prepared = s.recipe;
      prepared.as_object()["prepared"] = Json(true);
      return prepared;
    };
  }
  std::vector<RenderKey> sent() {
    std::vector<RenderKey> keys;
    while (auto request = requests.try_recv()) keys.push_back(request->key);
    return keys;
  }
};

SharedPicture picture(std::uint32_t w, std::uint32_t h) {
  auto image = std::make_shared<media::RgbaImage>();
  image->width = w;
  image->height = h;
  image->pixels.assign(static_cast<std::size_t>(w) * h * 4, 128);
  return image;
}

TEST(PhotoEditorHost, TheRenderKeyFollowsTheCropToolAndTheMask) {
  Editor e;
  e.state.selected_window = "w1";
  struct Case {
    bool crop, mask;
    bool cropped_recipe, prepared;
    std::optional<std::string> window;
  } cases[] = {
      {true, true, false, false, std::nullopt},
      {false, true, true, true, "w1"},
      {false, false, true, true, std::nullopt},
  };
  for (const Case& c : cases) {
    e.state.crop_tool_open = c.crop;
    e.state.mask_shown = c.mask;
    RenderKey key = editor_render_key(e.state, e.hooks);
    EXPECT_EQ(key.recipe.find("crop") != nullptr, c.cropped_recipe);
    EXPECT_EQ(key.recipe.find("prepared") != nullptr, c.prepared);
    EXPECT_EQ(key.window, c.window);
  }
}

TEST(PhotoEditorHost, RendersAreAskedOnlyWhenTheKeyChanges) {
  Editor e;
  e.to_editor.send(EditorFailure{"not a JPEG file"});
  editor_take_results(e.state, e.hooks);
  EXPECT_EQ(e.state.error, "The photo couldn’t be read: not a JPEG file");
  EXPECT_TRUE(e.sent().empty()) << "no source picture, no render";

  e.to_editor.send(EditorSource{picture(4, 4)});
  editor_take_results(e.state, e.hooks);
  std::vector<RenderKey> first = e.sent();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(e.uploads, std::vector<std::string>{"editor-original"});
  editor_take_results(e.state, e.hooks);
  EXPECT_TRUE(e.sent().empty()) << "an idle editor asks for nothing";

  e.state.crop_tool_open = true;
  editor_take_results(e.state, e.hooks);
  std::vector<RenderKey> uncropped = e.sent();
  ASSERT_EQ(uncropped.size(), 1u);
  EXPECT_EQ(uncropped[0].recipe.find("crop"), nullptr);
  e.state.crop_tool_open = false;
  editor_take_results(e.state, e.hooks);
  EXPECT_EQ(e.sent(), first) << "the cropped render again";

  e.to_editor.send(EditorRendered{picture(8, 2)});
  editor_take_results(e.state, e.hooks);
  EXPECT_EQ(e.uploads.back(), "editor-render");
  ASSERT_TRUE(e.state.histogram);
  EXPECT_EQ(e.state.histogram->tables[0][128], 1.0f);

  // A selected window the recipe no longer holds (undone) is let go.
  e.state.selected_window = "w1";
  editor_take_results(e.state, e.hooks);
  EXPECT_EQ(e.state.selected_window, "w1");
  e.state.recipe.as_object().erase("windows");
  editor_take_results(e.state, e.hooks);
  EXPECT_FALSE(e.state.selected_window);

  // A render thread that has ended: the request is dropped, nothing fails.
  e.requests = core::Receiver<EditorRenderRequest>();
  e.state.recipe.as_object()["light"] = Json(9);
  editor_take_results(e.state, e.hooks);
  EXPECT_EQ(e.state.last_render_key->recipe.find("light")->as_uint(), 9u);
}

TEST(PhotoEditorHost, TheControlsAskedForRevertCopyAndDoneWhichRunOutsideTheLock) {
  AppState app;
  core::MediaProject project;
  project.id = "p";
  project.path = "/p";
  project.files.push_back(core::make_media_file(project, "a.jpg", 1, 1));
  app.library.projects.push_back(project);
  app.current_project = "p";
  std::string file_id = project.files[0].id;

  Editor e;
  e.state.file_id = file_id;
  {
    std::lock_guard lock(photo_editor().mutex);
    photo_editor().state = std::move(e.state);
  }
  ASSERT_TRUE(photo_editor_is_open());
  std::vector<std::string> log;
  float panel = 0;
  e.hooks.editor_ui = [&](kit::Ui&, const kit::Rect&, float width, PhotoEditorState&, EditorActions& actions) {
    panel = width;
    actions.revert = true;
    actions.copy = EditorCopy::with_edits;
    actions.close = EditorClose::done;
  };
  e.hooks.copy_to_clipboard = [&](AppState&, const core::MediaFile& file, std::optional<Json> recipe) {
    bool free = photo_editor().mutex.try_lock();
    if (free) photo_editor().mutex.unlock();
    log.push_back("copy " + file.name + (recipe && *recipe == core::recipe_new() ? " fresh" : " other") +
                  (free ? " unlocked" : " locked"));
  };
  e.hooks.done = [&](AppState&) {
    std::lock_guard lock(photo_editor().mutex);
    photo_editor().state.reset();
    log.push_back("done");
  };
  testing::UiHarness ui(false, {1000, 700});
  ui.raw_frame([&](kit::Context& c) { photo_editor_frame(app, c, e.hooks); });
  EXPECT_EQ(log, (std::vector<std::string>{"copy a.jpg fresh unlocked", "done"}));
  EXPECT_EQ(panel, 340.0f);
  EXPECT_FALSE(photo_editor_is_open());
  EXPECT_EQ(editor_panel_width(600), 270.0f);
}

}  // namespace
}  // namespace fotarium::app::ui
