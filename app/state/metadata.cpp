#include "app/state/metadata.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <sys/stat.h>

#include <exception>

#include "core/scan/capture_dates.h"
#include "core/scan/kinds.h"
#include "core/scan/paths.h"
#include "core/text/dates.h"
#include "core/text/picture_facts.h"
#include "core/text/numbers.h"
#include "core/text/unicode.h"
#include "media/media_metadata.h"
#include "media/quicktime.h"
#include "media/runtime.h"
#include "media/video_probe.h"

namespace fotarium::app {

namespace {

double statx_ms(const struct statx_timestamp& t) {
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec / 1'000'000);
}

// The file's creation and last-write times; the creation time only where the file
// system keeps one.
void read_file_times(std::string_view path, FileDetails& details) {
  struct statx st {};
  std::string text(path);
  if (::statx(AT_FDCWD, text.c_str(), 0, STATX_MTIME | STATX_BTIME, &st) != 0) return;
  if (st.stx_mask & STATX_MTIME) details.modified = statx_ms(st.stx_mtime);
  if (st.stx_mask & STATX_BTIME) details.created = statx_ms(st.stx_btime);
}

// The instant a video was made: its creation-date item with the offset it was written
// with (phones write one), read as UTC without one, else the movie header's UTC time.
std::optional<double> video_creation_instant(std::string_view path) {
  auto text = media::read_capture_date_text(std::filesystem::path(path));
  if (!text) return std::nullopt;
  return core::parse_time_with_zone(*text);
}

std::optional<MetadataJob> take_job(MetadataQueue& queue) {
  std::unique_lock lock(queue.mutex);
  while (true) {
    if (queue.stop) return std::nullopt;
    if (!queue.details.empty()) {
      MetadataJob job = std::move(queue.details.front());
      queue.details.pop_front();
      return job;
    }
    if (!queue.facts.empty()) {
      MetadataJob job = std::move(queue.facts.back());
      queue.facts.pop_back();
      return job;
    }
    queue.wake.wait(lock);
  }
}

std::optional<std::uint32_t> non_zero(std::uint32_t value) {
  return value == 0 ? std::nullopt : std::optional<std::uint32_t>(value);
}

MetadataResult failed_metadata_result(const MetadataJob& job) {
  if (job.kind == MetadataJob::Kind::details) return DetailsResult{job.path, {}};
  FileFacts facts;
  facts.key = job.key;
  facts.path = job.path;
  facts.captured.kind = CapturedFact::Kind::unreadable;
  return facts;
}

}  // namespace

MetadataState::~MetadataState() {
  if (!queue) return;
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
}

const FileDetails* metadata_for_file(MetadataState& state, std::string_view path, core::MediaKind kind) {
  std::string key = core::normalize_path_key(path);
  if (auto found = state.details.find(key); found != state.details.end()) return &found->second;
  if (!state.details_requested.insert(key).second) return nullptr;
  {
    std::lock_guard lock(state.queue->mutex);
    state.queue->details.push_back(MetadataJob{MetadataJob::Kind::details, {}, std::string(path), kind});
  }
  state.queue->wake.notify_all();
  return nullptr;
}

void metadata_cache_forget(MetadataState& state, std::string_view path) {
  std::string key = core::normalize_path_key(path);
  state.details.erase(key);
  state.details_requested.erase(key);
}

std::optional<std::string> video_summary(const std::optional<std::string>& video_codec, double fps,
                                         std::uint64_t bitrate, const std::optional<std::string>& audio_codec) {
  std::vector<std::string> parts;
  if (video_codec) parts.push_back(*video_codec);
  if (fps > 0) parts.push_back(core::format_decimal_trimmed(fps, 2) + " fps");
  if (bitrate != 0) parts.push_back(fmt::format("{:.1f} Mbit/s", static_cast<double>(bitrate) / 1'000'000.0));
  if (audio_codec) parts.push_back(*audio_codec);
  if (parts.empty()) return std::nullopt;
  return fmt::format("{}", fmt::join(parts, " · "));
}

FileFacts read_file_facts(const MetadataJob& job) {
  FileFacts facts;
  facts.key = job.key;
  facts.path = job.path;
  if (job.media_kind == core::MediaKind::Image) {
    auto metadata = media::read_media_metadata(job.path);
    if (!metadata) {
      facts.captured.kind = CapturedFact::Kind::unreadable;
      return facts;
    }
    // The camera's wall clock is the catalogue's capture time as it stands.
    if (metadata->captured) {
      if (auto ms = core::parse_date_time_text(*metadata->captured)) facts.captured = {CapturedFact::Kind::time, *ms};
    }
    facts.width = non_zero(metadata->width);
    facts.height = non_zero(metadata->height);
    facts.location = metadata->gps;
    std::optional<std::string_view> make, projection;
    if (metadata->camera_make) make = *metadata->camera_make;
    if (metadata->projection) projection = *metadata->projection;
    facts.panorama = core::is_panorama_picture(make, metadata->width, metadata->height, projection, metadata->panorama)
                         ? PanoramaFact::yes
                         : PanoramaFact::no;
    return facts;
  }
  if (job.media_kind == core::MediaKind::Video) {
    auto info = media::probe_video(job.path);
    if (!info) {
      facts.captured.kind = CapturedFact::Kind::unreadable;
      return facts;
    }
    if (auto utc = video_creation_instant(job.path)) facts.captured = {CapturedFact::Kind::time, core::utc_to_local_ms(*utc)};
    facts.width = non_zero(info->width);
    facts.height = non_zero(info->height);
    if (info->duration > 0) facts.duration = info->duration;
    if (info->gps) facts.location = core::GpsPosition{info->gps->first, info->gps->second};
    return facts;
  }
  facts.captured.kind = CapturedFact::Kind::unreadable;
  return facts;
}

FileDetails read_file_details(std::string_view path, core::MediaKind kind) {
  FileDetails details;
  if (kind == core::MediaKind::Image) {
    if (auto metadata = media::read_media_metadata(path)) {
      std::optional<std::string_view> make, model;
      if (metadata->camera_make) make = *metadata->camera_make;
      if (metadata->camera_model) model = *metadata->camera_model;
      details.camera = core::camera_label(make, model);
      details.lens = metadata->lens;
      std::string exposure = core::exposure_summary(metadata->exposure_time, metadata->f_number, metadata->iso,
                                                    metadata->focal_length_in_film
                                                        ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(
                                                              *metadata->focal_length_in_film + 0.5))
                                                        : std::nullopt,
                                                    metadata->focal_length);
      if (!exposure.empty()) details.exposure = std::move(exposure);
      details.time_offset = metadata->offset;
      if (metadata->captured) {
        std::optional<std::string_view> offset;
        if (metadata->offset) offset = *metadata->offset;
        details.captured = core::parse_capture_time(*metadata->captured, offset);
      }
    }
  } else if (kind == core::MediaKind::Video) {
    if (auto info = media::probe_video(path)) {
      if (info->fps > 0) details.frame_rate = info->fps;
      details.video = video_summary(info->video_codec, info->fps, info->bitrate, info->audio_codec);
      details.captured = video_creation_instant(path);
    }
  }
  std::string_view name = path.substr(path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1);
  std::string extension = core::file_extension_lower(name);
  details.format = core::file_format_label(extension);
  read_file_times(path, details);
  return details;
}

MetadataResult read_metadata_job(const MetadataJob& job) {
  if (job.kind == MetadataJob::Kind::details) {
    return DetailsResult{job.path, read_file_details(job.path, job.media_kind)};
  }
  return read_file_facts(job);
}

void metadata_worker(MetadataWorkerContext context) {
  auto runtime = media::media_runtime_start();
  while (std::optional<MetadataJob> job = take_job(*context.queue)) {
    std::optional<MetadataResult> result;
    try {
      result = context.read ? context.read(*job) : read_metadata_job(*job);
    } catch (const std::exception&) {
      // The job fails as an unreadable file does; without a result its facts would stay
      // in flight, and the file would never be asked again in this run.
      result = failed_metadata_result(*job);
    }
    if (!context.results.send(std::move(*result))) return;
    request_repaint(context.repaint);
  }
}

}  // namespace fotarium::app
