// Metadata workers: two threads ("metadata-0", "metadata-1") read what the catalogue and
// the information panel need from the files themselves. Facts jobs (capture time,
// picture size, place, duration, panorama shape) are queued by the state poll for
// catalogue files that lack them; details jobs (camera, lens, exposure, video summary,
// file times) by `metadata_for_file` when a view shows a file. Details go before facts;
// among facts the newest go first. Results come back over one channel.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "app/state/repaint.h"
#include "core/catalogue/model.h"
#include "core/channel.h"

namespace fotarium::app {

struct MetadataJob {
  enum class Kind : std::uint8_t { details, facts };
  Kind kind = Kind::facts;
  std::string key;  // facts only: "{id}|{size}|{modified}"
  std::string path;
  core::MediaKind media_kind = core::MediaKind::Other;
};

struct MetadataQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MetadataJob> details;  // first in, first out
  std::deque<MetadataJob> facts;    // newest first
  bool stop = false;
};

struct FileDetails {
  std::optional<double> frame_rate;
  std::optional<double> captured;  // UTC ms
  std::optional<double> created;   // UTC ms, where the file system keeps it
  std::optional<double> modified;  // UTC ms
  std::string format;
  std::optional<std::string> camera;
  std::optional<std::string> lens;
  std::optional<std::string> exposure;
  std::optional<std::string> video;
  std::optional<std::string> time_offset;
  friend bool operator==(const FileDetails&, const FileDetails&) = default;
};

// A capture time: none, local ms counted as UTC, or the file was unreadable.
struct CapturedFact {
  enum class Kind : std::uint8_t { none, time, unreadable };
  Kind kind = Kind::none;
  double ms = 0;
  friend bool operator==(const CapturedFact&, const CapturedFact&) = default;
};

enum class PanoramaFact : std::uint8_t { undetermined, yes, no };

struct FileFacts {
  CapturedFact captured;
  std::optional<double> duration;
  std::optional<core::GpsPosition> location;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  PanoramaFact panorama = PanoramaFact::undetermined;
  std::string key;
  std::string path;
  friend bool operator==(const FileFacts&, const FileFacts&) = default;
};

struct DetailsResult {
  std::string path;
  FileDetails details;
};

using MetadataResult = std::variant<DetailsResult, FileFacts>;

// The window's side.
struct MetadataState {
  core::Receiver<MetadataResult> results;
  std::shared_ptr<MetadataQueue> queue = std::make_shared<MetadataQueue>();
  std::unordered_set<std::string> facts_in_flight;
  std::unordered_set<std::string> facts_done;
  std::unordered_map<std::string, FileDetails> details;  // by path key
  std::unordered_set<std::string> details_requested;     // path keys

  MetadataState() = default;
  MetadataState(MetadataState&&) = default;
  MetadataState& operator=(MetadataState&&) = default;
  // Stops both workers.
  ~MetadataState();
};

// The cached details of the path, or none after making sure a details job is queued.
const FileDetails* metadata_for_file(MetadataState& state, std::string_view path, core::MediaKind kind);
// Forgets the path's details; the next request queues a new job.
void metadata_cache_forget(MetadataState& state, std::string_view path);

struct MetadataWorkerContext {
  core::Sender<MetadataResult> results;
  std::shared_ptr<MetadataQueue> queue;
  Repaint repaint;
  // Reads one job; empty: `read_metadata_job`.
  std::function<MetadataResult(const MetadataJob&)> read;
};
// Serves the queue until it stops. A job whose read throws still gets its result: facts
// marked unreadable, or details with nothing read.
void metadata_worker(MetadataWorkerContext context);
MetadataResult read_metadata_job(const MetadataJob& job);

// The jobs themselves (on a worker thread holding the media runtime).
FileFacts read_file_facts(const MetadataJob& job);
FileDetails read_file_details(std::string_view path, core::MediaKind kind);
// "H.264 · 29.97 fps · 15.2 Mbit/s · AAC" from the known parts; none without any.
std::optional<std::string> video_summary(const std::optional<std::string>& video_codec, double fps,
                                         std::uint64_t bitrate, const std::optional<std::string>& audio_codec);

}  // namespace fotarium::app
