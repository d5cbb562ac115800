// The photo loader: large pictures of library photos for the culling stage and the photo
// viewer. Each frame the window's thread says which photos it wants and at which quality;
// two worker threads ("photo-loader-0", "photo-loader-1") open and decode them (and render
// edited ones through their recipe), and send the pixels back over a channel. The window
// thread takes them in `cull_loader_poll`, keeps them as pixels until a view first draws
// them (`loader_texture`), and keeps a small cache trimmed by last use. Nothing is decoded
// on the window's thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/state/repaint.h"
#include "app/state/threads.h"
#include "app/state/thumbnails.h"
#include "core/catalogue/model.h"
#include "core/channel.h"
#include "core/persist/json.h"

namespace fotarium::app {

// How large a picture is wanted. Thumbnails come from the thumbnail service; wishes for
// them are ignored here.
enum class Quality : std::uint8_t { Thumbnail = 0, Display = 1, Full = 2 };

// "Thumbnail", "Display" or "Full": the name used in texture names.
std::string_view quality_name(Quality quality);

// A photo's cache key: "{path}|{size}|{modified as i64}|{edit hash}". Any change of the
// file's size, time or edits gives a new key.
std::string photo_key(const core::MediaFile& file);

// A cached or queued picture: photo key and quality.
struct PhotoPair {
  std::string key;
  Quality quality = Quality::Display;
  friend bool operator==(const PhotoPair&, const PhotoPair&) = default;
};

struct PhotoPairHash {
  std::size_t operator()(const PhotoPair& pair) const noexcept;
};

struct LoaderJob {
  std::string key;
  Quality quality = Quality::Display;
  std::string path;
  std::optional<core::Json> recipe;  // only when the photo has visible edits
  std::uint32_t target_size = 0;     // the long side to decode to
  // Display jobs of camera RAW files take the embedded preview when it is large enough.
  bool allow_preview = false;
  PhotoPair pair() const { return {key, quality}; }
};

struct LoaderResult {
  std::string key;
  Quality quality = Quality::Display;
  std::string path;
  std::optional<ColorImage> pixels;  // premultiplied; none on failure
  std::string failure;               // the failure text when there are no pixels
  std::uint32_t source_width = 0;    // the photo's upright size in the file (or of its edit)
  std::uint32_t source_height = 0;
};

// Shared with the workers; one mutex guards all of it.
struct LoaderShared {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<LoaderJob> queue;  // most wanted first
  std::unordered_set<PhotoPair, PhotoPairHash> in_flight;
  bool stop = false;
};

struct CachedPhoto {
  TextureHandle texture;
  std::string texture_name;  // "photo-{quality name}-{photo key}"
  std::optional<ColorImage> pending;  // pixels not uploaded yet
  std::uint32_t width = 0;  // the picture's size in pixels
  std::uint32_t height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::uint64_t last_used = 0;  // a `frame` stamp
};

// What a view draws: the best cached picture of a photo.
struct LoadedPhoto {
  TextureHandle texture;
  std::uintptr_t texture_id = 0;
  float width = 0;  // the texture's size in pixels
  float height = 0;
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  Quality quality = Quality::Display;
};

// One wish of a frame: a photo and the quality wanted.
using LoaderWish = std::pair<core::MediaFile, Quality>;

// One per window thread, owned by it; only `shared` is touched by the workers.
struct PhotoLoader {
  core::Receiver<LoaderResult> results;
  core::Sender<LoaderResult> sender;  // cloned into each worker
  // Milliseconds from request to arrival of Display pictures; at most 500 kept.
  std::vector<float> decode_timings;
  TextureUploader upload;
  Repaint repaint;
  RecipeRender render;  // empty: edited photos are decoded unedited
  std::shared_ptr<LoaderShared> shared = std::make_shared<LoaderShared>();
  std::unordered_map<PhotoPair, CachedPhoto, PhotoPairHash> textures;
  std::unordered_map<PhotoPair, std::string, PhotoPairHash> failures;
  std::unordered_map<std::string, std::pair<std::uint32_t, std::uint32_t>> photo_sizes;  // by path
  std::unordered_map<PhotoPair, std::chrono::steady_clock::time_point, PhotoPairHash> requested_at;
  std::uint64_t frame = 0;
  std::uint32_t reduced_size = 2560;  // the long side of Display pictures; views set it
  std::uint32_t max_texture_side = 8192;
  bool threads_started = false;
  ThreadSet threads;  // the two workers, once started

  PhotoLoader() = default;
  PhotoLoader(const PhotoLoader&) = delete;
  PhotoLoader& operator=(const PhotoLoader&) = delete;
  // Stops the workers and joins them; a worker in the middle of a decode ends after it.
  ~PhotoLoader();
};

// A loader without threads yet; they start with the first request that queues anything.
// `upload` makes the window's textures, `repaint` asks for a frame after each result,
// `render` renders edited photos (empty: they are decoded unedited).
std::unique_ptr<PhotoLoader> cull_loader_new(TextureUploader upload, Repaint repaint = {}, RecipeRender render = {});

// Takes every result that has arrived. Call once per frame before the other calls.
void cull_loader_poll(PhotoLoader& loader);

// Replaces the loader's wishes with these, most wanted first. Set `reduced_size` first.
void cull_loader_request(PhotoLoader& loader, std::span<const LoaderWish> wishes);

// The best cached picture of the photo (Full before Display), uploaded on first use.
std::optional<LoadedPhoto> loader_texture(PhotoLoader& loader, const core::MediaFile& file);

// The record's size when it has both sides, else the size of a decoded picture of its path.
std::optional<std::pair<float, float>> loader_photo_size(const PhotoLoader& loader, const core::MediaFile& file);

// The failure text of the photo at Display quality.
std::optional<std::string> loader_failure(const PhotoLoader& loader, const core::MediaFile& file);

bool loader_failed(const PhotoLoader& loader, const std::string& key, Quality quality);

// Whether a Full picture of the photo is queued or being decoded.
bool loader_full_pending(const PhotoLoader& loader, const core::MediaFile& file);

// Queued jobs and pictures being decoded.
std::size_t loader_pending_count(const PhotoLoader& loader);

// Polls until the photo is cached at that quality (or at Full) or failed there: true;
// false once `limit` has passed.
bool loader_wait(PhotoLoader& loader, const core::MediaFile& file, Quality quality,
                 std::chrono::milliseconds limit = std::chrono::seconds(10));

// The long side a wish is decoded to.
std::uint32_t loader_target_size(const PhotoLoader& loader, const core::MediaFile& file, Quality quality);

}  // namespace fotarium::app
