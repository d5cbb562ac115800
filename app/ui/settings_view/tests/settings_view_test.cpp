// The settings view on a window-less toolkit context: which tab shows, what each control
// writes, that the written settings come back from settings.json in a fresh state, and the
// texts of the updates card.
#include "app/ui/settings_view/settings_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "app/conversions/conversion_cards.h"
#include "app/phones/phone_receiver.h"
#include "app/state/app_state.h"
#include "app/state/saving.h"
#include "app/state/tests/state_fixtures.h"
#include "app/ui/tests/ui_harness.h"
#include "app/updater.h"
#include "core/settings_keys.h"
#include "core/upload_options.h"
#include "media/video_probe.h"
#include "media/video_writer.h"
#include "testing/run_command.h"
#include "testing/scoped_env.h"

namespace fotarium::app::ui {
namespace {

using testing::UiHarness;

core::MediaProject project(std::string id, std::string name, std::string path = {}) {
  core::MediaProject p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.path = std::move(path);
  return p;
}

class SettingsView : public ::testing::Test {
 protected:
  void SetUp() override {
    conversions_reset();
    actions.open_folder = [this](const std::filesystem::path& folder) { opened.push_back(folder); };
    actions.open_link = [this](std::string_view link) { links.emplace_back(link); };
    actions.pick_folder = [this](std::string_view title) {
      picker_titles.emplace_back(title);
      return picked;
    };
    actions.probe_formats = [] { return std::string("Pictures: HEIC no"); };
  }
  void TearDown() override {
    std::lock_guard lock(updater_shared().mutex);
    updater_shared().staged.reset();
    updater_shared().install = nullptr;
  }

  // One frame of the body on the tab the open sheet holds (General when none is open).
  void frame() {
    std::uint8_t tab = 0;
    if (const auto* open = std::get_if<sheet::Settings>(&state.sheet)) tab = open->tab;
    h.frame([&](Ui& ui) {
      ui.add_space(10);
      settings_sheet_body(ui, settings_sheet_width, tab, state, actions);
      bool close = false;
      settings_sheet_footer(ui, close);
      if (close) closed = true;
    });
  }
  bool drawn(std::string_view name) { return settings_control_rect(h.ctx, name).has_value(); }
  // A click in the middle of a named control of the last frame.
  void click(std::string_view name) {
    auto rect = settings_control_rect(h.ctx, name);
    if (!rect) {
      ADD_FAILURE() << "no control " << name;
      return;
    }
    click_at(rect->GetCenter());
  }
  void click_at(Vec2 at) {
    h.move_to(at);
    frame();
    h.press();
    frame();
    h.release();
    frame();
    h.move_to(Vec2(-100, -100));
    frame();
  }
  // The middle of one cell of a segmented choice drawn at `bar` with these labels.
  Vec2 segment(std::string_view name, std::span<const char* const> labels, std::size_t index) {
    auto bar = settings_control_rect(h.ctx, name);
    if (!bar) {
      ADD_FAILURE() << "no control " << name;
      return {};
    }
    float x = bar->Min.x + 2;
    Vec2 middle;
    h.frame([&](Ui& ui) {
      for (std::size_t i = 0; i < labels.size(); ++i) {
        float w = label_width(ui, kit::FontFamily::semibold, 14, labels[i]) + 24;
        if (i == index) middle = Vec2(x + w / 2, bar->GetCenter().y);
        x += w;
      }
    });
    return middle;
  }
  void open_tab(SettingsTab tab) {
    state.sheet = sheet::Settings{static_cast<std::uint8_t>(tab)};
    frame();
    frame();
  }

  app::testing::TempStorage storage;
  AppState state;
  UiHarness h{false, Vec2(1280, 2600)};
  SettingsActions actions;
  std::vector<std::filesystem::path> opened;
  std::vector<std::string> links, picker_titles;
  std::optional<std::filesystem::path> picked;
  bool closed = false;
};

TEST(SettingsTexts, LastCheckFollowsTheAgeInWholeSeconds) {
  const double now = 1'800'000'000;
  struct Case {
    std::optional<double> last;
    double now;
    const char* text;
  } cases[] = {
      {std::nullopt, now, "Not checked yet"},
      {now, now, "Last checked just now"},
      {now - 59, now, "Last checked just now"},
      {now - 60, now, "Last checked 1 minute ago"},
      {now - 119, now, "Last checked 1 minute ago"},
      {now - 120, now, "Last checked 2 minutes ago"},
      {now - 3599, now, "Last checked 59 minutes ago"},
      {now - 3600, now, "Last checked 1 hour ago"},
      {now - 7199, now, "Last checked 1 hour ago"},
      {now - 86399, now, "Last checked 23 hours ago"},
      {now - 86400, now, "Last checked yesterday"},
      {now - 172799, now, "Last checked yesterday"},
      {now - 172800, now, "Last checked 2 days ago"},
      {now - 86400 * 40, now, "Last checked 40 days ago"},
      // A stored time after now, and a clock before 1970, give an age of 0.
      {now + 5000, now, "Last checked just now"},
      {now - 3600, -10, "Last checked just now"},
      // The present is taken in whole seconds: 59.9 s reads as 59.
      {now - 59, now + 0.9, "Last checked just now"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_check_text(c.last, c.now), c.text) << (c.last ? *c.last : -1) << " at " << c.now;
  }
}

TEST(SettingsTexts, StatusLineNamesTheUpdatersState) {
  using namespace update_status;
  struct Case {
    UpdateStatus status;
    const char* text;
  } cases[] = {
      {Checking{}, "Checking…"},
      {UpToDate{}, "Up to date"},
      {Available{"1.7.0", std::nullopt, std::nullopt, false}, "1.7.0 is available"},
      {Downloading{"1.7.0", 0.427f}, "Downloading 1.7.0… 42 %"},
      {Downloading{"1.7.0", 1.0f}, "Downloading 1.7.0… 100 %"},
      {Ready{"1.7.0", "", false}, "1.7.0 is ready to install"},
      {Failed{"no network"}, "Check failed"},
      {Idle{}, "Last checked 2 minutes ago"},
  };
  for (const Case& c : cases) EXPECT_EQ(update_status_text(c.status, 1000, 1120), c.text);
}

TEST(SettingsTexts, AppearanceIsOneOfThreeExactWords) {
  core::Settings settings;
  EXPECT_EQ(appearance_setting(settings), "light");
  for (auto [stored, read] : {std::pair<core::Json, const char*>{"dark", "dark"},
                              {"system", "system"},
                              {"light", "light"},
                              {"Dark", "light"},
                              {" dark", "light"},
                              {"", "light"},
                              {core::Json(true), "light"},
                              {core::Json(2), "light"}}) {
    core::set_settings_value(settings, "appearance", stored);
    EXPECT_EQ(appearance_setting(settings), read);
  }
}

TEST_F(SettingsView, AStoredTabOutsideTheFiveShowsGeneralAndAPickedTabShowsFromTheNextFrame) {
  state.sheet = sheet::Settings{7};
  frame();
  frame();
  EXPECT_TRUE(drawn("cull-hints"));
  EXPECT_FALSE(drawn("auto-import:ask"));

  Vec2 phones = segment("settings-tabs", settings_tab_labels, 3);
  h.move_to(phones);
  frame();
  h.press();
  frame();
  h.release();
  frame();
  // The sheet now holds the Phones tab, and this frame still drew the General cards.
  ASSERT_TRUE(std::holds_alternative<sheet::Settings>(state.sheet));
  EXPECT_EQ(std::get<sheet::Settings>(state.sheet).tab, 3);
  EXPECT_TRUE(drawn("cull-hints"));
  frame();
  EXPECT_TRUE(drawn("auto-import:ask"));
  EXPECT_FALSE(drawn("cull-hints"));
}

TEST_F(SettingsView, DoneClosesWithoutUndoingAnything) {
  frame();
  click("cull-hints");
  EXPECT_FALSE(closed);
  click("done");
  EXPECT_TRUE(closed);
  EXPECT_EQ(core::settings_flag(state.settings, "cullHints"), true);
}

TEST_F(SettingsView, EveryOptionWrittenThroughTheViewComesBackAfterARestart) {
  state.library.projects.push_back(project("p-rome", "Rome", "/photos/rome"));
  state.library.projects.push_back(project("p-oslo", "Осло", "/photos/oslo"));
  core::TypeOptions gallery{core::MoveAfterFolder{"p-rome", "done"}, false};
  core::TypeOptions sight{core::MoveAfterDisk{"/srv/sights"}, true};
  core::store_upload_move_option(state.settings, "gallery", gallery);
  core::store_upload_move_option(state.settings, "sight", sight);

  // General.
  frame();
  frame();
  for (const char* name : {"auto-advance", "xmp-sidecars", "cull-hints", "place-names", "hide-signed-out",
                           "check-automatically", "only-when-creating:gallery", "leave-in-place:sight"}) {
    click(name);
  }
  click_at(segment("appearance", std::array<const char*, 3>{"Light", "Dark", "System"}, 1));
  // Library.
  open_tab(SettingsTab::library);
  std::uint64_t views = state.view_revision;
  click("stack-raw-pairs");
  EXPECT_EQ(state.view_revision, views + 1);
  auto slider = settings_control_rect(h.ctx, "thumbnail-size");
  ASSERT_TRUE(slider);
  // A drag that goes on past the end stores the end.
  h.move_to(slider->GetCenter());
  frame();
  h.press();
  frame();
  h.move_to(Vec2(slider->Max.x + 80, slider->GetCenter().y));
  frame();
  frame();
  h.release();
  frame();
  // Phones.
  open_tab(SettingsTab::phones);
  click("auto-import:automatic");
  picked = storage.root() / "Телефон 2026";
  click("auto-import-folder");
  EXPECT_EQ(picker_titles, std::vector<std::string>{"Import Phones Automatically into"});
  click("auto-import-by-month");
  core::set_settings_value(state.settings, "phones.receive.enabled", true);
  frame();
  click("receive-project:p-oslo");

  save_state(state, true);
  AppState fresh;
  fresh.settings = core::settings_load();
  const core::Settings& s = fresh.settings;
  EXPECT_FALSE(s.cull.auto_advance);
  EXPECT_TRUE(s.cull.xmp_sidecars);
  EXPECT_EQ(core::settings_flag(s, "cullHints"), true);
  EXPECT_EQ(core::settings_flag(s, "placeNames"), false);
  EXPECT_EQ(core::settings_flag(s, "hideVelporasSignedOut"), true);
  EXPECT_FALSE(s.updates.check_automatically);
  EXPECT_EQ(appearance_setting(s), "dark");
  EXPECT_FALSE(s.library.stack_raw_pairs);
  EXPECT_EQ(s.library.thumbnail_size, max_thumbnail_size);
  EXPECT_EQ(core::settings_text(s, "phones.autoImport"), "automatic");
  EXPECT_EQ(core::settings_text(s, "phones.autoImport.folder"), (storage.root() / "Телефон 2026").string());
  EXPECT_EQ(core::settings_flag(s, "phones.autoImport.byMonth"), false);
  EXPECT_EQ(core::settings_text(s, "phones.receive.project"), "p-oslo");
  core::UploadOptions uploads = core::read_upload_options(s);
  EXPECT_EQ(uploads["gallery"], (core::TypeOptions{core::MoveAfterFolder{"p-rome", "done"}, true}));
  // "Leave in Place" keeps the flag, so the entry stays without a target.
  EXPECT_EQ(uploads["sight"], (core::TypeOptions{std::nullopt, true}));
  EXPECT_EQ(uploads.size(), 2u);
}

TEST_F(SettingsView, SwitchingOffRemovesTheKeysThatOnlyExistWhileOnAndPlaceNamesStaysWritten) {
  frame();
  frame();
  // Missing "placeNames" reads as on: the first click turns it off.
  for (int i = 0; i < 2; ++i) {
    click("cull-hints");
    click("hide-signed-out");
    click("place-names");
  }
  EXPECT_FALSE(state.settings.extra.contains("cullHints"));
  EXPECT_FALSE(state.settings.extra.contains("hideVelporasSignedOut"));
  EXPECT_EQ(core::settings_flag(state.settings, "placeNames"), true);
  // A value of another type reads as missing and is replaced by the next change.
  core::set_settings_value(state.settings, "cullHints", "yes");
  frame();
  click("cull-hints");
  EXPECT_EQ(core::settings_flag(state.settings, "cullHints"), true);
}

TEST_F(SettingsView, ChangesInABurstAreWrittenOnceFromTheFirstChange) {
  frame();
  frame();
  click("cull-hints");
  ASSERT_TRUE(state.settings_dirty_since);
  auto first = *state.settings_dirty_since;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  click("xmp-sidecars");
  EXPECT_EQ(state.settings_dirty_since, first);
  std::filesystem::path file = storage.data() / "settings.json";
  save_state(state, false, first + std::chrono::milliseconds(700));
  EXPECT_FALSE(std::filesystem::exists(file));
  save_state(state, false, first + std::chrono::milliseconds(801));
  ASSERT_TRUE(std::filesystem::exists(file));
  core::Settings written = core::settings_read_file(file);
  EXPECT_EQ(core::settings_flag(written, "cullHints"), true);
  EXPECT_TRUE(written.cull.xmp_sidecars);
  EXPECT_FALSE(state.settings_dirty_since);
}

TEST_F(SettingsView, ARefusedRestartIsShownAndASuccessfulOneAsksTheWindowToClose) {
  {
    std::lock_guard lock(updater_shared().mutex);
    updater_shared().staged = StagedUpdate{"1.7.0", "202701010000"};
    updater_shared().install = nullptr;  // nothing can install it
  }
  frame();
  frame();
  EXPECT_FALSE(drawn("update-restart-error"));
  click("update-action");
  EXPECT_FALSE(state.quit_requested);
  EXPECT_TRUE(drawn("update-restart-error"));
  EXPECT_EQ(restart_to_update(false), std::string(nothing_staged_error));
  EXPECT_EQ(restart_to_update(true), std::string(restart_busy_error));

  {
    std::lock_guard lock(updater_shared().mutex);
    updater_shared().install = [](const StagedUpdate&) { return std::optional<std::string>(); };
  }
  click("update-action");
  EXPECT_TRUE(state.quit_requested);
  EXPECT_FALSE(drawn("update-restart-error"));
}

TEST_F(SettingsView, ShowCreatesTheDataFolderAndOpensIt) {
  std::filesystem::path data = storage.root() / "not yet" / "data";
  core::ScopedEnv env("FOTARIUM_DATA_DIR", data.string());
  open_tab(SettingsTab::library);
  click("show-data-folder");
  EXPECT_TRUE(std::filesystem::is_directory(data));
  EXPECT_EQ(opened, std::vector<std::filesystem::path>{data});
}

TEST_F(SettingsView, AutomaticImportShowsItsFolderRowOnlyForTheExactWord) {
  struct Case {
    std::optional<const char*> stored;
    bool folder_row;
  } cases[] = {{std::nullopt, false}, {"off", false}, {"ask", false}, {"Automatic", false}, {"automatic", true}};
  for (const Case& c : cases) {
    if (c.stored)
      core::set_settings_value(state.settings, "phones.autoImport", *c.stored);
    else
      core::settings_remove_extra(state.settings, "phones.autoImport");
    open_tab(SettingsTab::phones);
    EXPECT_EQ(drawn("auto-import-folder"), c.folder_row) << c.stored.value_or("(none)");
    EXPECT_EQ(drawn("auto-import-by-month"), c.folder_row);
  }
}

TEST_F(SettingsView, SwitchingReceivingOnWithoutAReceiverIsRefusedAndSaysWhy) {
  open_tab(SettingsTab::phones);
  click("receive-enabled");
  EXPECT_EQ(core::settings_flag(state.settings, "phones.receive.enabled"), false);
  ASSERT_FALSE(state.activities.notices.empty());
  EXPECT_EQ(state.activities.notices.back().title, "Receiving from Android couldn’t start");
  EXPECT_TRUE(state.settings_dirty_since);
}

TEST(PhoneReceiveProject, TheChosenProjectWhileItExistsElseTheCurrentOne) {
  AppState state;
  state.library.projects.push_back(project("a", "A"));
  state.library.projects.push_back(project("b", "B"));
  struct Case {
    std::optional<const char*> chosen;
    std::optional<std::string> current;
    std::optional<std::string> receives;
  } cases[] = {
      {"b", "a", "b"},
      {"gone", "a", "a"},
      {"gone", std::nullopt, std::nullopt},
      {std::nullopt, "a", "a"},
  };
  for (const Case& c : cases) {
    if (c.chosen)
      core::set_settings_value(state.settings, "phones.receive.project", *c.chosen);
    else
      core::settings_remove_extra(state.settings, "phones.receive.project");
    state.current_project = c.current;
    EXPECT_EQ(phone_receive_project(state), c.receives);
  }
}

TEST(FormatsProbe, StoresTheTextOrWhyThereIsNone) {
  struct Case {
    std::function<std::string()> probe;
    std::string text;
  } cases[] = {
      {[] { return std::string("H.264 encoders: none"); }, "H.264 encoders: none"},
      {[]() -> std::string { throw std::runtime_error("no codecs"); }, "The formats couldn’t be listed: no codecs."},
      {[]() -> std::string { throw 3; }, "The formats couldn’t be listed."},
  };
  for (const Case& c : cases) {
    auto slot = std::make_shared<FormatsSlot>();
    formats_probe(slot, c.probe);
    EXPECT_EQ(slot->text, c.text);
  }
}

TEST_F(SettingsView, TheFormatsAreFoundOncePerRunOnAThreadOfTheirOwn) {
  std::mutex mutex;
  std::condition_variable go;
  bool release = false;
  int probes = 0;
  actions.probe_formats = [&] {
    std::unique_lock lock(mutex);
    ++probes;
    go.wait(lock, [&] { return release; });
    return std::string("Pictures: HEIC yes");
  };
  open_tab(SettingsTab::about);
  std::shared_ptr<FormatsSlot> slot = formats_slot(h.ctx, actions);
  {
    std::lock_guard lock(slot->mutex);
    EXPECT_FALSE(slot->text);  // the spinner shows
  }
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  go.notify_all();
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(slot->mutex);
      if (slot->text) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    std::lock_guard lock(slot->mutex);
    EXPECT_EQ(slot->text, "Pictures: HEIC yes");
  }
  // The second visit finds the same slot and starts nothing.
  state.sheet = sheet::None{};
  frame();
  open_tab(SettingsTab::about);
  EXPECT_EQ(formats_slot(h.ctx, actions), slot);
  std::lock_guard probes_lock(mutex);
  EXPECT_EQ(probes, 1);
}

TEST_F(SettingsView, TheDownloadPageAndTheIphoneHelpOpenTheirLinks) {
  open_tab(SettingsTab::about);
  click("open-download-page");
  open_tab(SettingsTab::phones);
  click("iphone-help");
  EXPECT_EQ(links, (std::vector<std::string>{"https://velporas.com/products/velporas-fotarium-linux",
                                             "https://packages.debian.org/stable/usbmuxd"}));
}

}  // namespace
}  // namespace fotarium::app::ui

namespace fotarium::app::ui {
namespace {

// ffmpeg's list of its coders: each line's description (after the name column) for those
// of the codec, e.g. "libx264 H.264 / AVC / …" for "(codec h264)".
std::vector<std::string> ffmpeg_coders(const char* which, std::string_view codec) {
  std::vector<std::string> found;
  auto run = core::run_command(std::string("ffmpeg -hide_banner -") + which + " 2>/dev/null");
  std::string tag = " (codec " + std::string(codec) + ")";
  for (const std::string& line : core::lines_of(run.output)) {
    // " V....D libx264              libx264 H.264 / … (codec h264)"
    std::size_t name = line.find_first_not_of(' ', 8);
    std::size_t description = line.find_first_not_of(' ', line.find(' ', name == std::string::npos ? 0 : name));
    if (name == std::string::npos || description == std::string::npos) continue;
    std::string rest = line.substr(description);
    if (rest.size() > tag.size() && rest.ends_with(tag))
      found.push_back(rest.substr(0, rest.size() - tag.size()));
    else if (line.substr(name, line.find(' ', name) - name) == codec)
      found.push_back(rest);
  }
  return found;
}

TEST(FormatsText, TheCodersNamedAreOnesThisSystemsFfmpegKnows) {
  if (core::run_command("ffmpeg -hide_banner -version >/dev/null 2>&1").status != 0) {
    GTEST_SKIP() << "ffmpeg is not installed";
  }
  media::MediaSupport support = media::encoder_info();
  std::vector<std::string> encoders = ffmpeg_coders("encoders", "h264");
  ASSERT_FALSE(encoders.empty());
  for (const media::EncoderEntry& entry : support.h264_encoders) {
    EXPECT_NE(std::find(encoders.begin(), encoders.end(), entry.name), encoders.end()) << entry.name;
  }
  bool ffmpeg_software =
      std::any_of(encoders.begin(), encoders.end(), [](const std::string& e) { return e.starts_with("libx264 "); });
  bool reported_software = std::any_of(support.h264_encoders.begin(), support.h264_encoders.end(),
                                       [](const media::EncoderEntry& e) { return !e.hardware; });
  EXPECT_EQ(reported_software, ffmpeg_software);
  // A decoder ffmpeg has for HEVC, AV1 or VP9 is one the text says yes to.
  EXPECT_EQ(support.hevc_decoder, !ffmpeg_coders("decoders", "hevc").empty());
  EXPECT_EQ(support.vp9_decoder, !ffmpeg_coders("decoders", "vp9").empty());
  std::string text = media::media_support_text(support);
  EXPECT_NE(text.find(reported_software ? "(software)" : "H.264 encoders: "), std::string::npos) << text;
}

}  // namespace
}  // namespace fotarium::app::ui

namespace fotarium::app::ui {
namespace {

TEST(AfterUploadHint, NamesTheTargetOrSaysItsProjectIsGone) {
  std::vector<core::MediaProject> projects = {project("p1", "Trips", "/photos/trips")};
  struct Case {
    core::TypeOptions options;
    const char* hint;
  } cases[] = {
      {{}, "Leave in place"},
      {{std::nullopt, true}, "Leave in place"},
      {{core::MoveAfterDisk{"/srv/Ελλάδα"}, false}, "Move to /srv/Ελλάδα"},
      {{core::MoveAfterFolder{"p1", ""}, false}, "Move to Trips"},
      {{core::MoveAfterFolder{"p1", "A/B"}, true}, "Move to Trips › A › B"},
      {{core::MoveAfterFolder{"gone", "A"}, false},
       "Its project was removed: files stay where they are until a folder is chosen again"},
  };
  for (const Case& c : cases) EXPECT_EQ(upload_move_hint(c.options, projects), c.hint);
}

}  // namespace
}  // namespace fotarium::app::ui
