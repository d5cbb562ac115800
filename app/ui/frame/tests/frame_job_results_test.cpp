#include "app/ui/frame/frame_job_results.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "core/scan/scan.h"
#include "media/quicktime_camera.h"
#include "testing/run_command.h"
#include "testing/temp_folder.h"

namespace fotarium::app::ui {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// A short movie with a QuickTime comment (none when empty).
void make_movie(const fs::path& path, const std::string& comment) {
  fs::create_directories(path.parent_path());
  std::string tag = comment.empty() ? "" : " -metadata comment=" + core::shell_quoted(comment);
  auto made = core::run_command("ffmpeg -v error -y -f lavfi -i color=c=black:s=16x16:d=0.1 -c:v mpeg4" + tag +
                                " -f mov " + core::shell_quoted(path) + " 2>&1");
  ASSERT_EQ(made.status, 0) << made.output;
}

core::MediaProject project_at(std::string id, const fs::path& path) {
  core::MediaProject project;
  project.id = id;
  project.name = id;
  project.path = path.string();
  return project;
}

bool catalogued(const AppState& state, const fs::path& path) {
  for (const core::MediaProject& project : state.library.projects)
    for (const core::MediaFile& file : project.files)
      if (file.path == path.string()) return true;
  return false;
}

struct Results {
  core::TempFolder temp;
  std::unique_ptr<AppState> state = std::make_unique<AppState>();
  std::vector<std::string> log;
  kit::Context ctx;

  Results() {
    state->library.projects.push_back(project_at("a", temp / "a"));
    state->current_project = "a";
    fs::create_directories(temp / "a");
    fs::create_directories(temp / "data");
  }
  FrameJobHooks hooks() {
    FrameJobHooks h;
    auto step = [this](std::string name) { return [this, name](AppState&) { log.push_back(name); }; };
    auto plain = [this](std::string name) { return [this, name]() { log.push_back(name); }; };
    h.resolve_pending_folder_drops = step("folder drops");
    h.watermark_step = step("watermark");
    h.release_watermark_state = plain("release watermark");
    h.cinematic_step = step("cinematic");
    h.cinematic_sheet_for_file = [](AppState&, const std::string& id) -> std::shared_ptr<void> {
      if (id.starts_with("photo")) return std::make_shared<std::string>(id);
      return nullptr;
    };
    h.open_cinematic_sheet = [this](AppState&, std::shared_ptr<void> sheet) {
      log.push_back("open cinematic " + *std::static_pointer_cast<std::string>(sheet));
    };
    h.cinematic_renders_running = [] { return false; };
    h.release_cinematic_state = plain("release cinematic");
    h.export_images_step = step("export");
    h.release_export_state = plain("release export");
    h.private_info_step = step("private info");
    h.conversions_cache_clear = plain("conversions cache");
    h.record_converted_output = [this](const fs::path& p) { log.push_back("converted " + p.filename().string()); };
    h.viewer_save_marks = step("viewer marks");
    h.copy_photo_step = step("copy photo");
    h.vault_sheet_failure = [this](std::string_view sheet, const std::string& text) {
      log.push_back(std::string(sheet) + ": " + text);
    };
    h.phone_receive_step = [this](AppState&, kit::Context&) { log.push_back("phones"); };
    h.data_dir = [this] { return temp / "data"; };
    return h;
  }
  void frame(Clock::time_point now = Clock::now()) { frame_job_results(*state, &ctx, hooks(), now); }
};

TEST(FrameJobResults, TheStepsRunInOrderAndRequestsOpenTheirSheets) {
  Results r;
  r.state->tool_requests = {{"private-info", {"p1"}},
                            {"export-images", {}},
                            {"watermark", {"w1", "w2"}},
                            {"cinematic", {"audio1"}},
                            {"watermark", {"w3"}}};
  r.frame();
  EXPECT_EQ(r.log, (std::vector<std::string>{"folder drops", "watermark", "cinematic", "release cinematic", "export",
                                             "release export", "private info", "viewer marks", "copy photo",
                                             "phones"}));
  EXPECT_EQ(sheet_id(r.state->sheet), "watermark");
  EXPECT_EQ(named_arguments(r.state->sheet), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_EQ(r.state->tool_requests,
            (std::vector<ToolRequest>{{"private-info", {"p1"}}, {"watermark", {"w3"}}}))
      << "one request of a kind per frame; others' requests stay";
  ASSERT_EQ(r.state->activities.notices.size(), 1u);
  EXPECT_EQ(r.state->activities.notices[0].title, "Make a Cinematic Clip");
  EXPECT_EQ(r.state->activities.notices[0].detail, "Choose one photo or video to make a cinematic clip from.");

  // The second watermark request replaces the open sheet; with it closed the editor's state goes.
  r.log.clear();
  r.frame();
  EXPECT_EQ(sheet_id(r.state->sheet), "watermark");
  r.state->sheet = sheet::None{};
  r.log.clear();
  r.frame();
  EXPECT_EQ(r.log[1], "watermark");
  EXPECT_EQ(r.log[2], "release watermark");
}

TEST(FrameJobResults, ACinematicClipIsMadeFromExactlyOneFile) {
  struct Case {
    std::vector<std::string> ids;
    std::string opened;  // empty: none
    std::string notice;  // empty: none
  } cases[] = {
      {{"photo1", "audio1"}, "open cinematic photo1", ""},
      {{"photo1", "photo2", "photo3"}, "", "Choose one photo or video: a cinematic clip is made from one."},
      {{}, "", ""},
  };
  for (const Case& c : cases) {
    Results r;
    r.state->tool_requests = {{"cinematic", c.ids}};
    r.frame();
    EXPECT_TRUE(r.state->tool_requests.empty());
    bool opened = std::find(r.log.begin(), r.log.end(), c.opened) != r.log.end();
    EXPECT_EQ(opened, !c.opened.empty());
    if (c.notice.empty()) EXPECT_TRUE(r.state->activities.notices.empty());
    else EXPECT_EQ(r.state->activities.notices.at(0).detail, c.notice);
  }
}

TEST(FrameJobResults, AConversionReplacesOnlyTheSourcesItConvertedAndTheOutputsTakeTheirNames) {
  Results r;
  const fs::path a = r.temp / "a";
  for (const char* name : {"one.MOV", "two.MOV", "three.MOV", "four.MOV", "five.MOV"}) write_file(a / name);
  make_movie(a / "one-converted.mp4", "Converted from DJI D-Log M");
  make_movie(a / "three-converted.mp4", "");
  make_movie(a / "four-converted.mp4", "Converted to Rec.709 by Velporas Fotarium");
  write_file(a / "four.mp4");  // the name the output would take is already there
  auto camera = media::read_quicktime_camera(a / "one-converted.mp4");
  ASSERT_TRUE(camera && camera->comment == "Converted from DJI D-Log M");

  ActivityHandle activity = activity_start(r.state->activities, "Converting", "", false);
  {
    SharedConversion& shared = conversion_job();
    std::lock_guard lock(shared.mutex);
    ConversionJob job;
    job.finished = true;
    job.activity_id = activity.id;
    job.inputs = {{a / "one.MOV"}, {a / "two.MOV"}, {a / "three.MOV"}, {a / "four.MOV"}, {a / "five.MOV"}};
    // The second conversion failed; the fifth's output is not on the disk.
    job.outputs = {ConversionFile{a / "one-converted.mp4"}, std::nullopt, ConversionFile{a / "three-converted.mp4"},
                   ConversionFile{a / "four-converted.mp4"}, ConversionFile{a / "five-converted.mp4"}};
    shared.job = job;
  }
  Clock::time_point start = Clock::now();
  r.frame(start);
  EXPECT_TRUE(fileops_snapshot(*r.state->file_jobs).empty()) << "its activity is still on the board";
  r.state->activities.activities.clear();
  r.frame(start);
  std::vector<FileJobView> jobs = fileops_snapshot(*r.state->file_jobs);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].kind, FileJobKind::Recycle);
  EXPECT_EQ(jobs[0].total_files, 3u) << "two.MOV failed and five.MOV has no output: both stay";
  EXPECT_EQ(pending_replacements().size(), 3u);
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "conversions cache"), r.log.end());

  r.log.clear();
  r.frame(start);
  EXPECT_EQ(fileops_snapshot(*r.state->file_jobs).size(), 1u) << "applied once";
  EXPECT_EQ(pending_replacements().size(), 3u) << "the sources are all still there";

  // The Trash takes one and four; three never goes.
  fs::remove(a / "one.MOV");
  fs::remove(a / "four.MOV");
  r.frame(start + std::chrono::seconds(5));
  EXPECT_TRUE(fs::exists(a / "one.mp4"));
  EXPECT_FALSE(fs::exists(a / "one-converted.mp4"));
  EXPECT_TRUE(catalogued(*r.state, a / "one.mp4"));
  EXPECT_TRUE(fs::exists(a / "four-converted.mp4")) << "four.mp4 was taken: the output keeps its name";
  EXPECT_TRUE(catalogued(*r.state, a / "four-converted.mp4"));
  EXPECT_EQ(pending_replacements().size(), 1u);
  std::vector<std::string> recorded;
  for (const std::string& line : r.log)
    if (line.starts_with("converted ")) recorded.push_back(line);
  EXPECT_EQ(recorded, (std::vector<std::string>{"converted one.mp4", "converted four-converted.mp4"}));

  r.frame(start + replacement_time_limit + std::chrono::seconds(1));
  EXPECT_EQ(pending_replacements().size(), 0u) << "given up after the time limit";
  EXPECT_TRUE(fs::exists(a / "three.MOV"));
  EXPECT_TRUE(catalogued(*r.state, a / "three-converted.mp4"));
  std::lock_guard lock(conversion_job().mutex);
  conversion_job().job.reset();
}

TEST(FrameJobResults, LockedFolderEventsReachTheProjectThatHoldsTheFolder) {
  Results r;
  r.state->library.projects.push_back(project_at("b", r.temp / "b"));
  const std::string secret = (r.temp / "b/secret").string();
  const auto excluded = [&] { return r.state->library.projects[1].excluded_paths; };
  {
    std::lock_guard lock(folders_in_work().mutex);
    folders_in_work().folders.insert(secret);
  }
  locked_folder_events().push({secret, true, std::nullopt, platform::secrets::SecretText("K-123-456")});
  r.frame();
  EXPECT_EQ(excluded(), std::vector<std::string>{secret}) << "locked while another project was current";
  EXPECT_TRUE(r.state->library.projects[0].excluded_paths.empty());
  EXPECT_TRUE(folders_in_work().folders.empty());
  EXPECT_EQ(sheet_id(r.state->sheet), "vault-key");
  ASSERT_TRUE(recovery_key_sheet());
  EXPECT_EQ(recovery_key_sheet()->folder, secret);
  EXPECT_EQ(recovery_key_sheet()->key.view(), "K-123-456");
  EXPECT_EQ(named_arguments(r.state->sheet), std::vector<std::string>{secret}) << "the key is not among the entries";
  EXPECT_TRUE(r.state->scanning.contains("a"));
  EXPECT_TRUE(r.state->scanning.contains("b"));
  recovery_key_sheet().reset();

  // An unlock takes the exclusion back unless vaults.json says it was excluded before.
  std::ofstream(r.temp / "data/vaults.json") << "{\n  \"" << secret << "\": {\"was_excluded\": true}\n}\n";
  locked_folder_events().push({secret, false, std::nullopt, std::nullopt});
  r.frame();
  EXPECT_EQ(excluded(), std::vector<std::string>{secret});
  std::ofstream(r.temp / "data/vaults.json") << "{ not json";
  locked_folder_events().push({secret, false, std::nullopt, std::nullopt});
  r.frame();
  EXPECT_TRUE(excluded().empty());

  locked_folder_events().push({secret, true, "The password is too short.", std::nullopt});
  locked_folder_events().push({secret, false, "Wrong password.", std::nullopt});
  r.log.clear();
  r.frame();
  EXPECT_TRUE(excluded().empty()) << "a failure changes nothing";
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "vault-lock: The password is too short."), r.log.end());
  EXPECT_NE(std::find(r.log.begin(), r.log.end(), "vault-unlock: Wrong password."), r.log.end());
}

TEST(FrameJobResults, ExportsCopiesAndTheFollowedActivity) {
  Results r;
  write_file(r.temp / "a/export.mp4");
  write_file(r.temp / "a/copy.jpg");
  {
    auto [tx, rx] = core::make_channel<ExportFiles>();
    editor_export_register(std::move(rx));
    tx.send({r.temp / "a/export.mp4"});
  }
  edited_copies().push(r.temp / "a/copy.jpg");
  ActivityHandle activity = activity_start(r.state->activities, "Working", "", false);
  tracked_activity() = activity;
  r.frame();
  EXPECT_TRUE(catalogued(*r.state, r.temp / "a/export.mp4"));
  EXPECT_TRUE(catalogued(*r.state, r.temp / "a/copy.jpg"));
  EXPECT_EQ(editor_exports_registered(), 0u) << "a channel whose exports ended is let go";
  EXPECT_TRUE(tracked_activity()) << "still running";
  activity_finish(activity, ActivityOutcome::done());
  r.frame();
  EXPECT_FALSE(tracked_activity());
}

TEST(FrameJobResults, WhatMustWaitGoesBackBehindWhatCameMeanwhile) {
  LockedList<int> list;
  list.push(1);
  list.push(2);
  std::vector<int> taken = list.take_all();
  EXPECT_EQ(taken, (std::vector<int>{1, 2}));
  list.push(3);  // a worker appends while the window works on what it took
  list.put_back({2});
  EXPECT_EQ(list.take_all(), (std::vector<int>{3, 2}));

  // A worker appending all the while loses nothing.
  std::atomic<bool> go = false;
  std::thread worker([&] {
    while (!go) std::this_thread::yield();
    for (int i = 0; i < 10000; ++i) list.push(i);
  });
  go = true;
  std::size_t fresh = 0;
  bool held = false;
  while (fresh < 10000) {
    std::vector<int> some = list.take_all();
    fresh += some.size() - (held ? 1 : 0);
    held = !some.empty();
    if (held) list.put_back({some.back()});
  }
  worker.join();
  EXPECT_EQ(fresh, 10000u);
  EXPECT_EQ(list.take_all().size(), 1u) << "the one waiting";
}

TEST(FrameJobResults, VaultsJsonRecordsReadExactly) {
  core::TempFolder temp;
  EXPECT_FALSE(vault_was_excluded(temp.path(), "/x")) << "no file";
  std::ofstream(temp / "vaults.json") << R"({"/x": {"was_excluded": true}, "/y": true, "/z": {"was_excluded": false}})";
  EXPECT_TRUE(vault_was_excluded(temp.path(), "/x"));
  EXPECT_TRUE(vault_was_excluded(temp.path(), "/y"));
  EXPECT_FALSE(vault_was_excluded(temp.path(), "/z"));
  EXPECT_FALSE(vault_was_excluded(temp.path(), "/X")) << "paths compare exactly";
}

}  // namespace
}  // namespace fotarium::app::ui
