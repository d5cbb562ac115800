#include "app/automation/tests/state_fixture.h"
#include "app/automation/commands.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <fstream>
#include <tuple>

#include "app/automation/input_commands.h"
#include "app/automation/state_report.h"
#include "core/catalogue/library_records.h"
#include "app/state/app_state.h"
#include "core/catalogue/library.h"
#include "core/scan/scan.h"
#include "core/text/unicode.h"
#include "testing/temp_folder.h"

namespace fotarium::app {
namespace {

using Kind = AutomationEvent::Kind;

std::pair<float, float> xy(ui::kit::Vec2 v) { return {v.x, v.y}; }

std::deque<AutomationFrame> take_queued_frames() {
  std::lock_guard lock(automation_queues().input_mutex);
  return std::exchange(automation_queues().input, {});
}

TEST(AutomationCommands, BadArgumentsGiveTheirPhraseAndLeaveNothingBehind) {
  struct Case {
    std::string_view word;
    std::string_view argument;
    std::string_view error;
  } cases[] = {
      {"tap", "", "tap <x> <y> [touch] [double] (points)"},
      {"tap", "10 touch", "tap <x> <y> [touch] [double] (points)"},
      {"drag", "1 2 3", "drag <x1> <y1> <x2> <y2> [touch] (points)"},
      {"scroll", "down", "scroll <points, + down> [<x> <y>]"},
      {"pinch", "", "pinch <factor>"},
      {"pinch", "2x", "pinch <factor>"},
      {"scale", "", "scale <pixels per point>"},
      {"scale", "0", "scale <pixels per point>"},
      {"scale", "-1.5", "scale <pixels per point>"},
      {"scale", "nan", "scale <pixels per point>"},
      {"scale", "inf", "scale <pixels per point>"},
      {"wait", "0", "wait <seconds above 0>"},
      {"wait", "-2", "wait <seconds above 0>"},
      {"wait", "inf", "wait <seconds above 0>"},
      {"wait", "NaN", "wait <seconds above 0>"},
      {"wait", "1e30", "wait <seconds above 0>"},
      {"wait-thumbnails", "-0.5", "wait-thumbnails <seconds above 0>"},
      {"wait-thumbnails", "infinity", "wait-thumbnails <seconds above 0>"},
      {"window", "800", "window <w> <h>"},
      {"window", "800 tall", "window <w> <h>"},
      {"window", "800 nan", "window <w> <h>"},
      {"window", "0 600", "window <w> <h>"},
      {"key", "ctrl", "unknown key ctrl"},
      {"key", "a+nosuchkey", "unknown key a+nosuchkey"},
      {"filter", "", "filter kind|date|flag|stars|favorites|format|subfolders|uploaded|clear …"},
      {"filter", "Kind images", "filter kind|date|flag|stars|favorites|format|subfolders|uploaded|clear …"},
      {"filter", "date 14d", "filter date any|today|yesterday|24h|7d|30d|week|month|year"},
      {"filter", "flag Picks", "filter flag any|picks|rejects|unflagged"},
      {"filter", "stars", "filter stars 0…5"},
      {"filter", "stars -1", "filter stars 0…5"},
      {"filter", "stars 256", "filter stars 0…5"},
      {"filter", "stars +", "filter stars 0…5"},
      {"filter", "stars 3.0", "filter stars 0…5"},
      {"filter", "uploaded yes", "filter uploaded any|on|nearby|not"},
      {"Echo", "hi", "unknown command"},
      {"Sort", "name", "unknown command"},
  };
  for (const Case& c : cases) {
    AppState state;
    add_project(state, {"a.jpg"});
    core::Settings settings_before = state.settings;
    AutomationRunner runner = automation_from_text("");
    take_queued_frames();
    AutomationOutcome outcome = run_automation_command(runner, state, c.word, c.argument);
    std::string what = std::string(c.word) + " " + std::string(c.argument);
    ASSERT_FALSE(outcome) << what;
    EXPECT_EQ(outcome.error(), c.error) << what;
    EXPECT_FALSE(runner.wait) << what;
    EXPECT_TRUE(runner.pending_events.empty()) << what;
    EXPECT_TRUE(take_queued_frames().empty()) << what;
    EXPECT_EQ(state.settings, settings_before) << what;
    EXPECT_FALSE(state.settings_dirty_since) << what;
  }
}

TEST(AutomationCommands, WaitsTakeTheirDefaultForTextThatIsNoNumber) {
  AppState state;
  AutomationRunner runner = automation_from_text("");
  runner.now = SteadyClock::now();
  for (auto [word, argument, seconds] : {std::tuple{"wait", "", 1.0}, std::tuple{"wait", "soon", 1.0},
                                         std::tuple{"wait", "+2.5", 2.5}, std::tuple{"wait-thumbnails", "", 30.0}}) {
    ASSERT_TRUE(run_automation_command(runner, state, word, argument)) << word << " " << argument;
    ASSERT_TRUE(runner.wait);
    EXPECT_EQ(runner.wait->at - runner.now,
              std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)))
        << word << " " << argument;
  }
  ASSERT_TRUE(run_automation_command(runner, state, "scale", "1.25"));
  EXPECT_EQ(*run_automation_command(runner, state, "scale", "1.25"), 1.25f);
  EXPECT_EQ(runner.wait->at - runner.now, std::chrono::milliseconds(400));
}

TEST(AutomationCommands, KeysScrollAndPinchWaitForTheNextFrameInOrder) {
  AppState state;
  AutomationRunner runner = automation_from_text("");
  runner.window.screen_size = ui::kit::Vec2(1320, 820);
  ASSERT_TRUE(run_automation_command(runner, state, "key", "ctrl+a b shift+Escape ,"));
  struct Expect {
    ui::kit::Key key;
    bool pressed;
    bool ctrl, shift;
  } keys[] = {{SDLK_a, true, true, false},      {SDLK_a, false, true, false}, {SDLK_b, true, false, false},
              {SDLK_b, false, false, false},    {SDLK_ESCAPE, true, false, true}, {SDLK_ESCAPE, false, false, true},
              {SDLK_COMMA, true, false, false}, {SDLK_COMMA, false, false, false}};
  ASSERT_EQ(runner.pending_events.size(), std::size(keys));
  for (std::size_t i = 0; i < std::size(keys); ++i) {
    const ui::kit::KeyEvent& k = runner.pending_events[i].key;
    EXPECT_EQ(k.key, keys[i].key) << i;
    EXPECT_EQ(k.pressed, keys[i].pressed) << i;
    EXPECT_EQ(k.modifiers, (ui::kit::Modifiers{false, keys[i].ctrl, keys[i].shift, keys[i].ctrl})) << i;
  }
  // The last key named wins; a failing word keeps the events of the words before it.
  EXPECT_EQ(key_combination("nosuch+x")->first.key, SDLK_x);
  runner.pending_events.clear();
  EXPECT_FALSE(run_automation_command(runner, state, "key", "a ctrl"));
  EXPECT_EQ(runner.pending_events.size(), 2u);
  runner.pending_events.clear();

  ASSERT_TRUE(run_automation_command(runner, state, "scroll", "120 50"));
  ASSERT_TRUE(run_automation_command(runner, state, "scroll", "-40 100 200"));
  ASSERT_TRUE(run_automation_command(runner, state, "pinch", "1.5"));
  ASSERT_EQ(runner.pending_events.size(), 6u);
  EXPECT_EQ(xy(runner.pending_events[0].pos), (std::pair<float, float>{660, 410}))
      << "two numbers still scroll at the centre";
  EXPECT_EQ(xy(runner.pending_events[1].delta), (std::pair<float, float>{0, -120}));
  EXPECT_EQ(xy(runner.pending_events[2].pos), (std::pair<float, float>{100, 200}));
  EXPECT_EQ(xy(runner.pending_events[3].delta), (std::pair<float, float>{0, 40}));
  EXPECT_EQ(runner.pending_events[5].kind, Kind::zoom);
  EXPECT_EQ(runner.pending_events[5].factor, 1.5f);

  // All of them reach one frame's input; the pointer stands where the last one put it.
  ui::kit::FrameInput input;
  AutomationPointer pointer;
  feed_automation_input(&runner, input, pointer);
  ASSERT_EQ(input.wheel.size(), 2u);
  EXPECT_EQ(xy(input.wheel[1].points()), (std::pair<float, float>{0, 40}));
  EXPECT_EQ(input.zoom, 1.5f);
  EXPECT_EQ(xy(pointer.pos), (std::pair<float, float>{660, 410}));
  EXPECT_TRUE(runner.pending_events.empty());
}

// The frames a gesture queued, as a line per frame: "m" moved, "p"/"r" primary press and
// release, "P"/"R" secondary, "ts"/"tm"/"te" touch phases, "g" pointer gone.
std::vector<std::string> frame_letters(const std::deque<AutomationFrame>& frames) {
  std::vector<std::string> out;
  for (const AutomationFrame& frame : frames) {
    std::string letters;
    for (const AutomationEvent& e : frame) {
      switch (e.kind) {
        case Kind::pointer_moved: letters += "m"; break;
        case Kind::button: letters += e.button == 0 ? (e.pressed ? "p" : "r") : (e.pressed ? "P" : "R"); break;
        case Kind::touch:
          letters += e.touch == AutomationEvent::Touch::start  ? "ts"
                     : e.touch == AutomationEvent::Touch::move ? "tm"
                                                               : "te";
          break;
        case Kind::pointer_gone: letters += "g"; break;
        default: letters += "?";
      }
    }
    out.push_back(letters);
  }
  return out;
}

TEST(AutomationCommands, TapsDragsAndClicksQueueTheirFramesInOrder) {
  AppState state;
  AutomationRunner runner = automation_from_text("");
  take_queued_frames();
  ASSERT_TRUE(run_automation_command(runner, state, "tap", "10 touch 20 double"));
  auto tap = take_queued_frames();
  EXPECT_EQ(frame_letters(tap), (std::vector<std::string>{"tsmp", "ter", "tsmp", "ter", ""}));
  EXPECT_EQ(xy(tap[0][1].pos), (std::pair<float, float>{10, 20}));

  ASSERT_TRUE(run_automation_command(runner, state, "tap", "10 20 right double"));
  EXPECT_EQ(frame_letters(take_queued_frames()), (std::vector<std::string>{"mP", "R", ""}));

  ASSERT_TRUE(run_automation_command(runner, state, "drag", "0 0 120 -24 touch"));
  auto drag = take_queued_frames();
  std::vector<std::string> expected = {"tsm", "p"};
  for (int j = 0; j < 12; ++j) expected.push_back("tmm");
  expected.insert(expected.end(), {"terg", ""});
  EXPECT_EQ(frame_letters(drag), expected);
  EXPECT_EQ(xy(drag[2][1].pos), (std::pair<float, float>{10, -2}));
  EXPECT_EQ(xy(drag[13][1].pos), (std::pair<float, float>{120, -24}));

  inject_drag(5, 5, 6, 6, false, true, 3);
  auto held = take_queued_frames();
  EXPECT_EQ(held.size(), 2u + 3u + 12u + 2u);
  EXPECT_TRUE(held[1][0].modifiers.alt);
  EXPECT_TRUE(held[2].empty());
}

TEST(AutomationCommands, FrameTimesTakeNearestRanksWithHalvesAwayFromZero) {
  std::vector<float> ring;
  for (int i = 239; i >= 0; --i) ring.push_back(static_cast<float>(i) + 0.25f);
  EXPECT_EQ(frame_times_summary(ring), "frame times over 240 frames: median 120.2 ms, 95% 227.2 ms, max 239.2 ms");
  EXPECT_EQ(frame_times_summary({}), "frame times over 0 frames: median 0.0 ms, 95% 0.0 ms, max 0.0 ms");
  EXPECT_EQ(frame_times_summary({4.0f, 2.0f}), "frame times over 2 frames: median 4.0 ms, 95% 4.0 ms, max 4.0 ms");

  std::deque<float> times = {1, 2, 3};
  AppState state;
  AutomationRunner runner = automation_from_text("");
  runner.window.frame_times = &times;
  ASSERT_TRUE(run_automation_command(runner, state, "frame-times", "ignored"));
  EXPECT_TRUE(times.empty()) << "each report starts a new measurement";
}

TEST(AutomationCommands, FilterChangesOneFieldOfTheCurrentProject) {
  using R = core::DateRange;
  struct Case {
    std::string_view argument;
    std::function<void(core::ProjectFilters&)> change;
  } cases[] = {
      {"kind images", [](auto& f) { f.kind = core::FilterKind::Images; }},
      {"kind photos", [](auto&) {}},
      {"date 7d", [](auto& f) { f.dates = R{R::Last{7, core::DateUnit::Days}}; }},
      {"flag rejects", [](auto& f) { f.cull = core::CullFilter::Rejects; }},
      {"stars 7", [](auto& f) { f.min_rating = 5; }},
      {"stars +3", [](auto& f) { f.min_rating = 3; }},
      {"stars 0", [](auto&) {}},
      {"favorites", [](auto& f) { f.favorites_only = true; }},
      {"favorites no", [](auto& f) { f.favorites_only = true; }},
      {"panoramas yes", [](auto& f) { f.panoramas = true; }},
      {"subfolders off", [](auto& f) { f.this_folder_only = true; }},
      {"format JPG,heic,,", [](auto& f) { f.types = {"jpg", "heic"}; }},
      {"format JPG, heic", [](auto& f) { f.types = {"jpg"}; }},
      {"uploaded nearby", [](auto& f) { f.uploaded = true, f.nearby = true; }},
      {"uploaded not", [](auto& f) { f.uploaded = false; }},
  };
  for (const Case& c : cases) {
    AppState state;
    add_project(state, {"a.jpg"});
    AutomationRunner runner = automation_from_text("");
    std::uint64_t revision = state.view_revision;
    ASSERT_TRUE(run_automation_command(runner, state, "filter", c.argument)) << c.argument;
    core::ProjectFilters expected;
    c.change(expected);
    auto stored = state.settings.library.filters.find("p1");
    core::ProjectFilters got = stored == state.settings.library.filters.end() ? core::ProjectFilters{} : stored->second;
    EXPECT_EQ(got, expected) << c.argument;
    EXPECT_GT(state.view_revision, revision) << c.argument;
    EXPECT_TRUE(state.settings_dirty_since) << c.argument;
  }

  // Clearing empties the search even without a project; other fields then change nothing.
  AppState none;
  none.search = "beach";
  AutomationRunner runner = automation_from_text("");
  ASSERT_TRUE(run_automation_command(runner, none, "filter", "kind videos"));
  EXPECT_TRUE(none.settings.library.filters.empty());
  ASSERT_TRUE(run_automation_command(runner, none, "filter", "clear"));
  EXPECT_EQ(none.search, "");
}

TEST(AutomationCommands, PrintStateIsOneCompactLineWithKeysInByteOrder) {
  AppState state;
  EXPECT_EQ(state_report(state, {}),
            R"({"ascending":true,"collection":"all","counts":{"all":0,"images":0,"nearby":0,"notUploaded":0,)"
            R"("onVelporas":0,"picks":0,"rejects":0,"videos":0},"gridTop":null,"group":"none","groups":[],"marked":0,)"
            R"("metadataPending":0,"preview":null,"project":null,"projects":0,"search":"","selected":[],)"
            R"("sheet":"None","shown":0,"shownNames":[],"sort":"name","status":"0 files · 0 bytes",)"
            R"("thumbnailsPending":0,"undo":null,)"
            R"("uploadedFilter":"velporas.com","view":"grid"})");

  add_project(state, {"b.jpg", "a \"q\".png", "clip.mp4", "d\xc3\xa9j\xc3\xa0.jpg", "bad\xff.mp4"});
  AutomationRunner runner = automation_from_text("");
  ASSERT_TRUE(run_automation_command(runner, state, "filter", "kind images"));
  state.settings.library.group = core::GroupBy::Kind;
  ++state.view_revision;
  select_by_names(state, {"b.jpg"});
  state.sheet = sheet::Rename{"x"};
  AutomationWindow window;
  window.grid_top = 12.5f;
  std::string line = state_report(state, window);
  EXPECT_NE(line.find(R"("gridTop":12.5,"group":"kind",)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("project":"Holiday","projects":1,)"), std::string::npos) << line;
  EXPECT_NE(line.find(R"("selected":["b.jpg"],"sheet":"Rename",)"), std::string::npos) << line;
  ASSERT_TRUE(run_automation_command(runner, state, "filter", "kind videos"));
  EXPECT_NE(state_report(state, window).find("\"shownNames\":[\"bad\xef\xbf\xbd.mp4\",\"clip.mp4\"]"), std::string::npos)
      << "a name that is no UTF-8 shows with a replacement character";
  ASSERT_TRUE(run_automation_command(runner, state, "filter", "kind images"));
  EXPECT_NE(line.find("\"shown\":3,\"shownNames\":[\"a \\\"q\\\".png\",\"b.jpg\",\"d\xc3\xa9j\xc3\xa0.jpg\"],"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find(R"("uploadedFilter":"velporas.com")"), std::string::npos) << line;
  EXPECT_NE(line.find(R"x("group":"kind","groups":["Images (3)"],)x"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_TRUE(core::is_valid_utf8(line));
  ASSERT_TRUE(run_automation_command(runner, state, "filter", "uploaded nearby"));
  EXPECT_NE(state_report(state, window).find(R"("uploadedFilter":"On velporas.com + Nearby")"), std::string::npos);
  ASSERT_TRUE(run_automation_command(runner, state, "filter", "uploaded not"));
  EXPECT_NE(state_report(state, window).find(R"("uploadedFilter":"Not Uploaded Yet")"), std::string::npos);
}

TEST(AutomationCommands, PrintStateKeepsTheNamesOfTheSameViewAndListsThemAgainAfterAChange) {
  AppState state;
  add_project(state, {"b.jpg", "a.jpg"});
  AutomationRunner runner = automation_from_text("");
  auto names_in = [&] {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(run_automation_command(runner, state, "print-state", ""));
    std::string line = testing::internal::GetCapturedStdout();
    std::size_t from = line.find(R"("shownNames":)");
    return line.substr(from, line.find(']', from) - from + 1);
  };
  EXPECT_EQ(names_in(), R"("shownNames":["a.jpg","b.jpg"])");
  ASSERT_TRUE(run_automation_command(runner, state, "select", "a.jpg"));
  ASSERT_TRUE(run_automation_command(runner, state, "mark", ""));
  EXPECT_EQ(names_in(), R"("shownNames":["a.jpg","b.jpg"])");
  core::take_files_by_paths(state.library, {"/photos/holiday/b.jpg"});
  EXPECT_EQ(names_in(), R"("shownNames":["a.jpg"])") << "a file gone lists the names again";
  ASSERT_TRUE(run_automation_command(runner, state, "collection", "marked"));
  EXPECT_EQ(names_in(), R"("shownNames":["a.jpg"])");
  ASSERT_TRUE(run_automation_command(runner, state, "select", "a.jpg"));
  ASSERT_TRUE(run_automation_command(runner, state, "mark", ""));
  EXPECT_EQ(names_in(), R"("shownNames":[])") << "unmarked, it leaves the marked files";
}

TEST(AutomationCommands, HelpListsTheRegistryAndEchoPrintsItsArgument) {
  AutomationRunner runner = automation_from_text("");
  runner.registry = {{"zeta", "zeta <n>", {}}, {"alpha", "alpha", {}}};
  AppState state;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(run_automation_command(runner, state, "help", ""));
  ASSERT_TRUE(run_automation_command(runner, state, "echo", "a  # b"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "zeta — zeta <n>\nalpha — alpha\na  # b\n");
  for (std::string_view word : automation_builtin_words()) {
    for (const AutomationCommand& command : automation_registry()) {
      EXPECT_TRUE(command.name != word || word == "rescan" || word == "favorite" || word == "marked-answer")
          << "registry entry " << command.name << " hides behind a built-in";
    }
  }
  EXPECT_EQ(automation_builtin_words().size(), 52u);
}

// The PNG's chunks, in order, as (type, data).
std::vector<std::pair<std::string, std::string>> png_chunks(const std::string& png) {
  std::vector<std::pair<std::string, std::string>> chunks;
  std::size_t at = 8;
  auto u32 = [&](std::size_t i) {
    return (std::uint32_t(std::uint8_t(png[i])) << 24) | (std::uint32_t(std::uint8_t(png[i + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[i + 2])) << 8) | std::uint32_t(std::uint8_t(png[i + 3]));
  };
  while (at + 12 <= png.size()) {
    std::uint32_t length = u32(at);
    std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), 4 + length);
    EXPECT_EQ(crc, u32(at + 8 + length)) << type;
    chunks.emplace_back(type, data);
    at += 12 + length;
  }
  EXPECT_EQ(at, png.size());
  return chunks;
}

TEST(AutomationCommands, ScreenshotPngUnpremultipliesIntoOneIdatChunk) {
  // 3 × 2: half-transparent, opaque, transparent with colour; the second row opaque black.
  std::vector<std::uint8_t> rgba = {64, 32, 16, 128, 10, 20, 30, 255, 7, 8, 9, 0, 1, 1, 1, 1,
                                    0,  0,  0,  255, 0,  0,  0,  255};
  std::string png = screenshot_png_bytes(rgba, 3, 2);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  auto chunks = png_chunks(png);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].first, "IHDR");
  EXPECT_EQ(chunks[0].second, std::string("\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 13));
  EXPECT_EQ(chunks[1].first, "IDAT");
  EXPECT_EQ(chunks[2], (std::pair<std::string, std::string>{"IEND", ""}));
  EXPECT_EQ(std::uint8_t(chunks[1].second[0]) & 0x0F, 8) << "a zlib stream";
  std::vector<std::uint8_t> lines(2 * (1 + 12));
  uLongf size = lines.size();
  ASSERT_EQ(uncompress(lines.data(), &size, reinterpret_cast<const Bytef*>(chunks[1].second.data()),
                       chunks[1].second.size()),
            Z_OK);
  EXPECT_EQ(lines, (std::vector<std::uint8_t>{0, 128, 64, 32, 128, 10, 20, 30, 255, 7, 8, 9, 0,
                                              0, 255, 255, 255, 1, 0, 0, 0, 255, 0, 0, 0, 255}));

  core::TempFolder folder;
  EXPECT_TRUE(save_screenshot_png(folder / "deep/shot.png", rgba, 3, 2));
  std::ofstream(folder / "file") << "x";
  auto failed = save_screenshot_png(folder / "file/shot.png", rgba, 3, 2);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), std::error_code(ENOTDIR, std::generic_category()).message());
}

}  // namespace
}  // namespace fotarium::app
