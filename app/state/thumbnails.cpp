#include "app/state/thumbnails.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "core/persist/file_io.h"
#include "core/persist/json.h"
#include "core/persist/siphash.h"
#include "core/recipe.h"
#include "core/text/numbers.h"
#include "media/encode.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"
#include "media/thumbnail.h"
#include "platform/imaging/factory.h"

namespace fotarium::app {

namespace {

ThumbnailResult dropped_result(const ThumbnailRequest& request) { return {request.key(), std::nullopt, true}; }

// Writes the cache file as JPEG (quality 0.85, no alpha) under a temporary name and
// renames it into place. Not flushed to the disk: the cache can always be made again, and
// a file that a crash left damaged does not decode and is made again.
void write_cache_file(const media::RgbaImage& picture, const std::filesystem::path& path) {
  auto factory = media::wic_factory();
  if (!factory) return;
  auto encoded = (*factory)->encode_picture(media::ContainerFormat::jpeg, std::span<const std::uint8_t>(picture.pixels),
                                            {picture.width, picture.height}, media::PixelFormat::bgr24, 0.85f);
  if (!encoded || encoded->empty()) return;
  std::filesystem::path temporary = path;
  temporary += ".part-" + std::to_string(::gettid());
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool written = core::write_all(fd, std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size())).has_value();
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) ::unlink(temporary.c_str());
}

// Takes the newest request, after dropping those nobody asked for in 30 frames; none when
// the queue is stopped.
std::optional<ThumbnailRequest> take_request(ThumbnailWorkerContext& context) {
  ThumbnailQueue& queue = *context.queue;
  std::unique_lock lock(queue.mutex);
  while (true) {
    if (queue.stop) return std::nullopt;
    std::uint64_t frame = context.frame->load(std::memory_order_acquire);
    std::erase_if(queue.waiting, [&](const ThumbnailRequest& request) {
      std::uint64_t age = frame >= request.stamp ? frame - request.stamp : 0;
      if (age < thumbnail_request_max_age) return false;
      context.results.send(dropped_result(request));
      return true;
    });
    if (!queue.waiting.empty()) {
      ThumbnailRequest request = std::move(queue.waiting.back());
      queue.waiting.pop_back();
      return request;
    }
    queue.wake.wait(lock);
  }
}

}  // namespace

std::size_t ThumbnailKeyHash::operator()(const ThumbnailKey& key) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(key.path);
  h ^= std::hash<std::uint64_t>{}(key.edit_hash) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  h ^= std::hash<std::uint32_t>{}(key.size_class) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

ThumbnailState::~ThumbnailState() {
  if (!queue) return;
  {
    std::lock_guard lock(queue->mutex);
    queue->stop = true;
  }
  queue->wake.notify_all();
}

std::uint32_t thumbnail_size_class(float displayed_size) {
  if (displayed_size <= 256) return 256;
  if (displayed_size <= 512) return 512;
  return 1280;
}

std::string thumbnail_version(const core::MediaFile& file) {
  return fmt::format("{}|{}", file.size, core::saturating_i64(file.modified));
}

std::uint64_t fnv1a_64(std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : bytes) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

std::string thumbnail_cache_name(const ThumbnailRequest& request) {
  // The path as it is: two files whose names differ only in letter case are two files.
  std::string identity = fmt::format("{}|{}|{}", request.path, request.version, request.size_class);
  if (request.edit_hash != 0) identity += fmt::format("|edit{:x}", request.edit_hash);
  return fmt::format("{:x}.jpg", fnv1a_64(identity));
}

std::uint64_t edit_recipe_hash(const core::MediaFile& file) {
  if (!file.image_edit || !core::recipe_has_visible_edits(*file.image_edit)) return 0;
  std::string text = core::json_to_compact_text(*file.image_edit);
  text += '\xff';
  return core::siphash13(text) | 1;
}

std::optional<ThumbnailTexture> request_thumbnail(ThumbnailState& state, const core::MediaFile& file,
                                                  float displayed_size) {
  std::uint32_t size_class = thumbnail_size_class(displayed_size);
  std::uint64_t edit_hash = edit_recipe_hash(file);
  std::uint64_t frame = state.frame->load(std::memory_order_relaxed);
  ThumbnailKey key{file.path, edit_hash, size_class};
  if (auto found = state.textures.find(key); found != state.textures.end()) {
    found->second.last_used = frame;
    return ThumbnailTexture{found->second.texture, found->second.width, found->second.height};
  }
  if (!state.failed.contains(key)) {
    ThumbnailRequest request{file.path, edit_hash, size_class, thumbnail_version(file), std::nullopt, frame};
    if (edit_hash != 0) request.recipe = file.image_edit;
    state.frame_requests.push_back(std::move(request));
  }
  for (std::uint32_t other : {1280u, 512u, 256u}) {
    if (other == size_class) continue;
    key.size_class = other;
    if (auto found = state.textures.find(key); found != state.textures.end()) {
      found->second.last_used = frame;
      return ThumbnailTexture{found->second.texture, found->second.width, found->second.height};
    }
  }
  return std::nullopt;
}

void thumbnails_forget_path(ThumbnailState& state, std::string_view path) {
  std::erase_if(state.textures, [&](const auto& entry) { return entry.first.path == path; });
  std::erase_if(state.failed, [&](const ThumbnailKey& key) { return key.path == path; });
}

void thumbnail_dispatch(ThumbnailState& state) {
  if (state.frame_requests.empty()) return;
  {
    std::lock_guard lock(state.queue->mutex);
    std::vector<ThumbnailRequest> taken = std::exchange(state.frame_requests, {});
    std::unordered_set<ThumbnailKey, ThumbnailKeyHash> keys;
    for (const ThumbnailRequest& request : taken) keys.insert(request.key());
    std::erase_if(state.queue->waiting, [&](const ThumbnailRequest& r) { return keys.contains(r.key()); });
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
      state.pending.insert(it->key());
      state.queue->waiting.push_back(std::move(*it));
    }
  }
  state.queue->wake.notify_all();
}

std::optional<ColorImage> to_color_image(const media::RgbaImage& image) {
  std::size_t bytes = static_cast<std::size_t>(image.width) * image.height * 4;
  if (image.pixels.size() < bytes) return std::nullopt;
  ColorImage color{image.width, image.height, std::vector<std::uint8_t>(image.pixels.begin(), image.pixels.begin() + bytes)};
  for (std::size_t i = 0; i < bytes; i += 4) {
    unsigned a = color.pixels[i + 3];
    if (a == 255) continue;
    for (std::size_t c = 0; c < 3; ++c) color.pixels[i + c] = static_cast<std::uint8_t>((color.pixels[i + c] * a + 127) / 255);
  }
  return color;
}

std::optional<ColorImage> make_thumbnail_picture(const ThumbnailRequest& request,
                                                 const std::filesystem::path& cache_folder,
                                                 const RecipeRender& render) {
  std::filesystem::path cache_file = cache_folder / thumbnail_cache_name(request);
  if (auto cached = media::wic_open_picture(cache_file)) {
    auto picture = media::wic_decode_frame(*cached, media::DecodeSize::full(), false);
    if (picture && picture->width != 0) return to_color_image(*picture);
  }
  auto made = media::make_thumbnail(request.path, request.size_class);
  if (!made || made->width == 0 || made->height == 0) return std::nullopt;
  media::RgbaImage picture = std::move(*made);
  bool cacheable = true;
  if (request.recipe) {
    // Without the edit rendered, the picture must not be kept under the edit's name.
    std::optional<media::RgbaImage> rendered = render ? render(picture, *request.recipe) : std::nullopt;
    if (rendered) {
      picture = std::move(*rendered);
    } else {
      cacheable = false;
    }
  }
  if (cacheable) write_cache_file(picture, cache_file);
  return to_color_image(picture);
}

void thumbnail_worker(ThumbnailWorkerContext context) {
  auto runtime = media::media_runtime_start();
  while (std::optional<ThumbnailRequest> request = take_request(context)) {
    ThumbnailResult result{request->key(), std::nullopt, false};
    try {
      result.image = make_thumbnail_picture(*request, context.cache_folder, context.render);
    } catch (const std::exception&) {
      // Short of memory for this picture, most likely: it is shown as failed, and the
      // next request may well fit.
      result.image.reset();
    }
    if (!context.results.send(std::move(result))) return;
    request_repaint(context.repaint);
  }
}

void thumbnail_cache_trim(const std::filesystem::path& folder, const std::atomic<bool>& stop, std::size_t max_files,
                          std::uint64_t max_bytes) {
  struct CacheFile {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
    std::uint64_t size;
  };
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return;
  std::vector<CacheFile> files;
  std::uint64_t total = 0;
  for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
    if (error || stop.load(std::memory_order_relaxed)) return;
    std::error_code e1, e2, e3;
    auto status = it->symlink_status(e1);
    if (e1 || !std::filesystem::is_regular_file(status)) continue;
    auto written = it->last_write_time(e2);
    auto size = it->file_size(e3);
    if (e2 || e3) continue;
    files.push_back({it->path(), written, size});
    total += size;
  }
  std::size_t count = files.size();
  if (count <= max_files && total <= max_bytes) return;
  std::ranges::stable_sort(files, {}, &CacheFile::written);
  for (const CacheFile& file : files) {
    if (count <= max_files && total <= max_bytes) break;
    if (stop.load(std::memory_order_relaxed)) return;
    std::error_code removed;
    if (!std::filesystem::remove(file.path, removed) || removed) continue;
    --count;
    total -= file.size;
  }
}

bool create_thumbnail_folder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> missing;
  std::error_code error;
  for (std::filesystem::path p = folder; !p.empty() && !std::filesystem::exists(p, error); p = p.parent_path()) {
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return std::filesystem::is_directory(folder, error);
}

unsigned thumbnail_thread_count(unsigned processors) {
  if (processors == 0) return 4;
  if (processors == 1) return 2;
  return std::min(processors, 4u);
}

}  // namespace fotarium::app
