// Thumbnails of catalogue files. Views ask for a file's picture every frame in one of
// three size classes; the frame's requests go to a shared queue; worker threads
// ("thumbs-0", ...) take the newest first, read the JPEG cache file or make the picture
// and write the cache file, and send the picture back; the frame logic turns results
// into textures (thumbnail_textures.h). Requests not renewed for 30 frames are dropped.
// Nothing is decoded on the window's thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/state/repaint.h"
#include "core/catalogue/model.h"
#include "core/channel.h"
#include "core/persist/json.h"
#include "media/image.h"

namespace fotarium::app {

inline constexpr std::uint32_t thumbnail_size_classes[] = {256, 512, 1280};
// Frames a request may wait without being asked for again.
inline constexpr std::uint64_t thumbnail_request_max_age = 30;
// The disk cache's limits, kept once per run.
inline constexpr std::size_t thumbnail_cache_max_files = 30'000;
inline constexpr std::uint64_t thumbnail_cache_max_bytes = 2'147'483'648ull;

struct ThumbnailKey {
  std::string path;
  std::uint64_t edit_hash = 0;
  std::uint32_t size_class = 256;
  friend bool operator==(const ThumbnailKey&, const ThumbnailKey&) = default;
};

struct ThumbnailKeyHash {
  std::size_t operator()(const ThumbnailKey& key) const noexcept;
};

struct ThumbnailRequest {
  std::string path;
  std::uint64_t edit_hash = 0;
  std::uint32_t size_class = 256;
  std::string version;               // "{size}|{modified ms as integer}"
  std::optional<core::Json> recipe;  // only with an edit
  std::uint64_t stamp = 0;           // the frame it was asked in
  ThumbnailKey key() const { return {path, edit_hash, size_class}; }
};

// A picture in the window's colours: RGBA rows with premultiplied alpha.
struct ColorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct ThumbnailResult {
  ThumbnailKey key;
  std::optional<ColorImage> image;
  bool dropped = false;  // given up unmade after waiting 30 frames
};

// Shared by the window and every worker.
struct ThumbnailQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<ThumbnailRequest> waiting;  // the newest at the back
  bool stop = false;
};

// A texture of the window; dropping the last handle frees it (on the window's thread).
class Texture {
 public:
  virtual ~Texture() = default;
  virtual std::uintptr_t id() const = 0;
  // Puts a picture of the texture's own size in place of its contents; false when this
  // texture can't be changed, and the caller makes a new one.
  virtual bool replace(const ColorImage&) const { return false; }
};
using TextureHandle = std::shared_ptr<const Texture>;
// Makes a texture named `name` from a picture; none when it cannot.
using TextureUploader = std::function<TextureHandle(const std::string& name, const ColorImage& image)>;

struct CachedTexture {
  TextureHandle texture;
  float width = 0;
  float height = 0;
  std::uint64_t last_used = 0;
};

// A texture found for a request, possibly of another size class.
struct ThumbnailTexture {
  TextureHandle texture;
  float width = 0;
  float height = 0;
};

// Renders a picture through an edit recipe (the photo edit model); none when it cannot.
using RecipeRender = std::function<std::optional<media::RgbaImage>(const media::RgbaImage&, const core::Json&)>;

// The window's side; only its queue and frame number are shared with the workers.
struct ThumbnailState {
  core::Receiver<ThumbnailResult> results;
  std::vector<ThumbnailRequest> frame_requests;
  TextureUploader upload;
  std::shared_ptr<ThumbnailQueue> queue = std::make_shared<ThumbnailQueue>();
  std::shared_ptr<std::atomic<std::uint64_t>> frame = std::make_shared<std::atomic<std::uint64_t>>(0);
  std::unordered_map<ThumbnailKey, CachedTexture, ThumbnailKeyHash> textures;
  std::unordered_set<ThumbnailKey, ThumbnailKeyHash> pending;
  std::unordered_set<ThumbnailKey, ThumbnailKeyHash> failed;

  ThumbnailState() = default;
  ThumbnailState(ThumbnailState&&) = default;
  ThumbnailState& operator=(ThumbnailState&&) = default;
  // Stops the workers: they end at their next look at the queue.
  ~ThumbnailState();
};

// 256 up to a displayed size of 256, 512 up to 512, else 1280.
std::uint32_t thumbnail_size_class(float displayed_size);
// "{size}|{modified}" with the modified time truncated toward zero and saturated.
std::string thumbnail_version(const core::MediaFile& file);
// 64-bit FNV-1a with the standard offset basis and prime.
std::uint64_t fnv1a_64(std::string_view bytes);
// The cache file's name: FNV-1a of "{lower-cased path}|{version}|{size class}" (and
// "|edit{hash}" with an edit) in lower-case hexadecimal, then ".jpg".
std::string thumbnail_cache_name(const ThumbnailRequest& request);
// The edit hash of a file: 0 without visible edits, else SipHash-1-3 (zero keys) of the
// recipe's JSON text and a 0xff byte, with the lowest bit set.
std::uint64_t edit_recipe_hash(const core::MediaFile& file);

// The texture of the file at that size, marked as used; else another size of the same
// picture (1280, 512, then 256) while the asked one is requested.
std::optional<ThumbnailTexture> request_thumbnail(ThumbnailState& state, const core::MediaFile& file,
                                                  float displayed_size);
// Forgets every texture and failure of the path (a file renamed or moved).
void thumbnails_forget_path(ThumbnailState& state, std::string_view path);
// Hands the frame's requests to the workers: this frame's requests replace waiting ones of
// the same keys and go to the back, the first asked last.
void thumbnail_dispatch(ThumbnailState& state);

struct ThumbnailWorkerContext {
  core::Sender<ThumbnailResult> results;
  std::shared_ptr<ThumbnailQueue> queue;
  std::shared_ptr<std::atomic<std::uint64_t>> frame;
  std::filesystem::path cache_folder;
  Repaint repaint;
  RecipeRender render;  // empty: edited thumbnails are made unedited and not cached
};
void thumbnail_worker(ThumbnailWorkerContext context);
// Makes one result: from the cache file when it decodes, else from the file itself.
std::optional<ColorImage> make_thumbnail_picture(const ThumbnailRequest& request,
                                                 const std::filesystem::path& cache_folder,
                                                 const RecipeRender& render);
// Straight RGBA to the window's premultiplied colours; none when the buffer is short.
std::optional<ColorImage> to_color_image(const media::RgbaImage& image);
// Deletes the oldest cache files down to 30,000 files and 2 GiB; once per run. Stops
// early when `stop` is set.
void thumbnail_cache_trim(const std::filesystem::path& folder, const std::atomic<bool>& stop,
                          std::size_t max_files = thumbnail_cache_max_files,
                          std::uint64_t max_bytes = thumbnail_cache_max_bytes);
// Creates the cache folder and every missing folder above it, private to the user (mode
// 0700), so that no other account can plant pictures in it. False when it cannot.
bool create_thumbnail_folder(const std::filesystem::path& folder);
// How many worker threads for the processor count: 0 gives 4, 1 gives 2, 2 and 3
// themselves, 4 or more 4.
unsigned thumbnail_thread_count(unsigned processors);

}  // namespace fotarium::app
