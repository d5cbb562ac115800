#include "app/ui/frame/frame_job_results.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "app/fileops/file_ops.h"
#include "app/state/app_state.h"
#include "app/state/file_targets.h"
#include "app/state/library_edits.h"
#include "app/state/projects.h"
#include "app/state/saving.h"
#include "core/catalogue/library_folders.h"
#include "core/persist/data_folders.h"
#include "core/persist/file_io.h"
#include "core/persist/json.h"
#include "core/scan/paths.h"
#include "media/quicktime_camera.h"

namespace fotarium::app::ui {

namespace {

std::vector<core::Receiver<ExportFiles>>& export_channels() {
  thread_local std::vector<core::Receiver<ExportFiles>> channels;
  return channels;
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path, error)) && !error;
}

// Step 1: the files every export channel names, collected before any is added.
void collect_editor_exports(AppState& state) {
  std::vector<std::filesystem::path> files;
  auto& channels = export_channels();
  for (auto& channel : channels)
    while (std::optional<ExportFiles> message = channel.try_recv())
      files.insert(files.end(), message->begin(), message->end());
  std::erase_if(channels, [](const core::Receiver<ExportFiles>& c) { return c.status() == core::RecvStatus::disconnected; });
  for (const std::filesystem::path& file : files) library_add_new_file(state, file);
}

void follow_tracked_activity() {
  std::optional<ActivityHandle>& tracked = tracked_activity();
  if (!tracked) return;
  if (activity_snapshot(*tracked).outcome.kind != ActivityOutcome::Kind::running) tracked.reset();
}

// The first request with `key`, taken out of the list.
std::optional<ToolRequest> take_request(AppState& state, std::string_view key) {
  auto found = std::find_if(state.tool_requests.begin(), state.tool_requests.end(),
                            [&](const ToolRequest& r) { return r.sheet == key; });
  if (found == state.tool_requests.end()) return std::nullopt;
  ToolRequest request = std::move(*found);
  state.tool_requests.erase(found);
  return request;
}

void sheet_request(AppState& state, std::string_view key) {
  std::optional<ToolRequest> request = take_request(state, key);
  if (request && !request->ids.empty()) open_form_sheet(state, key, std::move(request->ids));
}

void cinematic_request(AppState& state, const FrameJobHooks& hooks) {
  std::optional<ToolRequest> request = take_request(state, "cinematic");
  if (!request || request->ids.empty()) return;
  std::vector<std::shared_ptr<void>> sheets;
  for (const std::string& id : request->ids)
    if (hooks.cinematic_sheet_for_file)
      if (std::shared_ptr<void> sheet = hooks.cinematic_sheet_for_file(state, id)) sheets.push_back(std::move(sheet));
  if (sheets.size() == 1) {
    if (hooks.open_cinematic_sheet) hooks.open_cinematic_sheet(state, std::move(sheets.front()));
    return;
  }
  std::string detail = sheets.empty() ? "Choose one photo or video to make a cinematic clip from."
                                      : "Choose one photo or video: a cinematic clip is made from one.";
  notice_post(state.activities, notice_error("cinematic", "Make a Cinematic Clip", detail));
}

void run(const std::function<void(AppState&)>& step, AppState& state) {
  if (step) step(state);
}
void run(const std::function<void()>& step) {
  if (step) step();
}

bool converted_comment(const std::string& comment) {
  return comment.find("Converted from DJI D-Log M") != std::string::npos ||
         (comment.find("Converted") != std::string::npos && comment.find("by Velporas Fotarium") != std::string::npos);
}

// The project whose folder holds `folder`, the innermost where projects nest.
const core::MediaProject* project_holding(const AppState& state, std::string_view folder) {
  const core::MediaProject* best = nullptr;
  for (const core::MediaProject& project : state.library.projects) {
    if (!core::relative_path_under(project.path, folder)) continue;
    if (!best || project.path.size() > best->path.size()) best = &project;
  }
  return best;
}

void set_excluded_in(AppState& state, const std::string& project_id, const std::string& folder, bool exclude) {
  auto changed = core::project_set_folder_excluded(state.library, project_id, folder, exclude);
  if (!changed) {
    notice_post(state.activities, notice_error("exclude", "The folder couldn’t be changed", changed.error()));
    return;
  }
  mark_library_dirty(state);
  state.watched_roots.clear();  // the next poll hands the watcher the new exclusions
  request_scan(state, project_id);
}

}  // namespace

void open_form_sheet(AppState& state, std::string_view id, std::vector<std::string> entries) {
  state.sheet = named_sheet(std::string(id), std::move(entries));
}

bool form_sheet_open(const AppState& state, std::string_view id) { return named_sheet_open(state.sheet, id); }

void editor_export_register(core::Receiver<ExportFiles> files) { export_channels().push_back(std::move(files)); }
std::size_t editor_exports_registered() { return export_channels().size(); }

std::optional<ActivityHandle>& tracked_activity() {
  thread_local std::optional<ActivityHandle> tracked;
  return tracked;
}

SharedConversion& conversion_job() {
  static SharedConversion shared;
  return shared;
}

LockedList<PendingReplacement>& pending_replacements() {
  static LockedList<PendingReplacement> list;
  return list;
}

LockedList<std::filesystem::path>& edited_copies() {
  static LockedList<std::filesystem::path> list;
  return list;
}

LockedList<LockedFolderEvent>& locked_folder_events() {
  static LockedList<LockedFolderEvent> list;
  return list;
}

FoldersInWork& folders_in_work() {
  static FoldersInWork set;
  return set;
}

std::optional<RecoveryKeySheet>& recovery_key_sheet() {
  thread_local std::optional<RecoveryKeySheet> sheet;
  return sheet;
}

bool vault_was_excluded(const std::filesystem::path& data_dir, std::string_view folder) {
  auto text = core::read_file(data_dir / "vaults.json", 16u << 20);
  if (!text) return false;
  auto json = core::parse_json(*text);
  if (!json || !json->is_object()) return false;
  const core::Json* entry = json->find(folder);
  if (!entry) return false;
  if (entry->is_bool()) return entry->as_bool();
  if (!entry->is_object()) return false;
  const core::Json* was = entry->find("was_excluded");
  return was && was->is_bool() && was->as_bool();
}

void open_tool_request_sheets(AppState& state, const FrameJobHooks& hooks) {
  run(hooks.watermark_step, state);
  sheet_request(state, "watermark");
  if (!form_sheet_open(state, "watermark")) run(hooks.release_watermark_state);

  run(hooks.cinematic_step, state);
  cinematic_request(state, hooks);
  if (!form_sheet_open(state, "cinematic") && !(hooks.cinematic_renders_running && hooks.cinematic_renders_running()))
    run(hooks.release_cinematic_state);

  run(hooks.export_images_step, state);
  sheet_request(state, "export-images");
  if (!form_sheet_open(state, "export-images")) run(hooks.release_export_state);
}

void apply_finished_conversion(AppState& state, const FrameJobHooks& hooks, SteadyTime now) {
  std::optional<ConversionJob> job;
  {
    SharedConversion& shared = conversion_job();
    std::lock_guard lock(shared.mutex);
    if (!shared.job || !shared.job->finished || shared.job->applied) return;
    std::uint64_t id = shared.job->activity_id;
    bool listed = std::any_of(state.activities.activities.begin(), state.activities.activities.end(),
                              [&](const ActivityHandle& a) { return a.id == id; });
    if (listed) return;
    shared.job->applied = true;
    job = *shared.job;
  }
  std::size_t pairs = std::min(job->inputs.size(), job->outputs.size());
  if (job->output_folder) {
    for (std::size_t i = 0; i < pairs; ++i)
      if (job->outputs[i]) library_add_new_file(state, job->outputs[i]->path);
  } else {
    // A source leaves only for an output that was written; one whose conversion failed or
    // was cancelled stays where it is.
    std::vector<std::filesystem::path> sources;
    for (std::size_t i = 0; i < pairs; ++i) {
      const std::optional<ConversionFile>& output = job->outputs[i];
      if (!output || !path_exists(output->path)) continue;
      const ConversionFile& source = job->inputs[i];
      sources.push_back(source.path);
      std::filesystem::path target = source.path;
      target.replace_extension("mp4");
      pending_replacements().push(PendingReplacement{target, *output, source, now});
    }
    if (!sources.empty()) fileops_queue_recycle(*state.file_jobs, std::move(sources));
  }
  run(hooks.conversions_cache_clear);
}

void apply_pending_replacements(AppState& state, const FrameJobHooks& hooks, SteadyTime now) {
  std::vector<PendingReplacement> entries = pending_replacements().take_all();
  std::vector<PendingReplacement> kept;
  for (PendingReplacement& entry : entries) {
    std::filesystem::path final_path = entry.output.path;
    if (path_exists(entry.source.path)) {
      // The source never reached the Trash (refused, undone): the output keeps its name.
      if (now - entry.since < replacement_time_limit) {
        kept.push_back(std::move(entry));
        continue;
      }
    } else if (!path_exists(entry.target)) {
      std::error_code error;
      std::filesystem::rename(entry.output.path, entry.target, error);
      if (!error) final_path = entry.target;
    }
    if (std::optional<media::QuickTimeCamera> camera = media::read_quicktime_camera(final_path))
      if (converted_comment(camera->comment) && hooks.record_converted_output) hooks.record_converted_output(final_path);
    library_add_new_file(state, final_path);
  }
  pending_replacements().put_back(std::move(kept));
}

void apply_locked_folder_events(AppState& state, const FrameJobHooks& hooks) {
  for (LockedFolderEvent& event : locked_folder_events().take_all()) {
    {
      FoldersInWork& work = folders_in_work();
      std::lock_guard lock(work.mutex);
      work.folders.erase(event.folder);
    }
    if (event.failure) {
      if (hooks.vault_sheet_failure) hooks.vault_sheet_failure(event.lock ? "vault-lock" : "vault-unlock", *event.failure);
      continue;
    }
    // The folder's project, current or not: the user may have switched projects while the
    // folder was being locked, and the exclusion belongs to the project that holds it.
    if (const core::MediaProject* holder = project_holding(state, event.folder)) {
      std::string id = holder->id;
      if (event.lock) {
        set_excluded_in(state, id, event.folder, true);
      } else {
        std::filesystem::path data = hooks.data_dir ? hooks.data_dir() : core::data_dir();
        if (!vault_was_excluded(data, event.folder)) set_excluded_in(state, id, event.folder, false);
      }
    }
    if (state.current_project) request_scan(state, *state.current_project);
    // The first lock's recovery key is shown once, whichever project is current.
    if (event.recovery_key) {
      recovery_key_sheet() = RecoveryKeySheet{event.folder, std::move(*event.recovery_key)};
      open_form_sheet(state, recovery_key_sheet_id, {event.folder});
    }
  }
}

void frame_job_results(AppState& state, kit::Context* ctx, const FrameJobHooks& hooks, SteadyTime now) {
  collect_editor_exports(state);
  follow_tracked_activity();
  run(hooks.resolve_pending_folder_drops, state);
  open_tool_request_sheets(state, hooks);
  run(hooks.private_info_step, state);
  apply_finished_conversion(state, hooks, now);
  apply_pending_replacements(state, hooks, now);
  run(hooks.viewer_save_marks, state);
  for (const std::filesystem::path& copy : edited_copies().take_all()) library_add_new_file(state, copy);
  run(hooks.copy_photo_step, state);
  apply_locked_folder_events(state, hooks);
  if (ctx && hooks.phone_receive_step) hooks.phone_receive_step(state, *ctx);
}

void frame_job_results(AppState& state, kit::Context& ctx, const FrameJobHooks& hooks) {
  frame_job_results(state, &ctx, hooks, std::chrono::steady_clock::now());
}

}  // namespace fotarium::app::ui
