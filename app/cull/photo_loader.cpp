#include "app/cull/photo_loader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/text/numbers.h"
#include "media/picture_decoding.h"
#include "media/runtime.h"

namespace fotarium::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kDecodeTimingsMax = 500;
constexpr std::size_t kDecodeTimingsTrim = 100;
constexpr std::size_t kDisplayLimit = 10;
constexpr std::size_t kFullLimit = 1;
constexpr std::size_t kDecodedSizeCacheMax = 20'000;
constexpr auto kWaitStep = std::chrono::milliseconds(5);
constexpr std::string_view kEmptyPhoto = "The photo is empty.";

using PictureSize = std::pair<std::uint32_t, std::uint32_t>;

// The oriented size of pictures already opened, for every loader of the process: a
// photo seen before is not opened a second time just to learn its size.
struct DecodedSizeCache {
  std::mutex mutex;
  std::unordered_map<std::string, PictureSize> sizes;
};

DecodedSizeCache& decoded_size_cache() {
  static DecodedSizeCache cache;
  return cache;
}

// Held through a full-resolution decode: one at a time in the process bounds the memory
// of the largest pictures.
std::mutex& full_decode_lock() {
  static std::mutex lock;
  return lock;
}

std::optional<PictureSize> cached_source_size(const std::string& key) {
  DecodedSizeCache& cache = decoded_size_cache();
  std::lock_guard lock(cache.mutex);
  auto found = cache.sizes.find(key);
  if (found == cache.sizes.end()) return std::nullopt;
  return found->second;
}

void remember_source_size(const std::string& key, PictureSize size) {
  DecodedSizeCache& cache = decoded_size_cache();
  std::lock_guard lock(cache.mutex);
  if (cache.sizes.size() > kDecodedSizeCacheMax) cache.sizes.clear();
  cache.sizes[key] = size;
}

PictureSize oriented_size(const media::WicPicture& picture) {
  if (picture.orientation > 4) return {picture.height, picture.width};
  return {picture.width, picture.height};
}

std::uint32_t clamp_u32(double value) {
  if (!(value > 0)) return 0;
  if (value >= 4294967295.0) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// An edit may crop or turn the picture: its size in the file's resolution.
PictureSize edited_source_size(PictureSize source, const media::RgbaImage& decoded, const media::RgbaImage& rendered) {
  double across = static_cast<double>(source.first) / std::max<std::uint32_t>(decoded.width, 1);
  double down = static_cast<double>(source.second) / std::max<std::uint32_t>(decoded.height, 1);
  double ratio = std::isnan(across) ? down : std::isnan(down) ? across : std::max(across, down);
  return {clamp_u32(std::round(rendered.width * ratio)), clamp_u32(std::round(rendered.height * ratio))};
}

struct WorkerContext {
  std::shared_ptr<LoaderShared> shared;
  core::Sender<LoaderResult> results;
  Repaint repaint;
  RecipeRender render;
};

// The next free job, marked in flight; none once the loader stops.
std::optional<LoaderJob> take_job(LoaderShared& shared) {
  std::unique_lock lock(shared.mutex);
  for (;;) {
    if (shared.stop) return std::nullopt;
    auto free = std::find_if(shared.queue.begin(), shared.queue.end(),
                             [&](const LoaderJob& job) { return !shared.in_flight.contains(job.pair()); });
    if (free != shared.queue.end()) {
      LoaderJob job = std::move(*free);
      shared.queue.erase(free);
      shared.in_flight.insert(job.pair());
      return job;
    }
    shared.wake.wait(lock);
  }
}

bool stopping(LoaderShared& shared) {
  std::lock_guard lock(shared.mutex);
  return shared.stop;
}

// Decodes (and renders) one job into its result.
LoaderResult run_job(const LoaderJob& job, WorkerContext& context) {
  LoaderResult result{job.key, job.quality, job.path, std::nullopt, {}, 0, 0};
  std::optional<media::WicPicture> opened;
  std::optional<PictureSize> source = cached_source_size(job.key);
  if (!source) {
    auto picture = media::wic_open_picture(job.path);
    if (!picture) {
      result.failure = std::move(picture.error());
      return result;
    }
    source = oriented_size(*picture);
    remember_source_size(job.key, *source);
    opened = std::move(*picture);
  }
  std::unique_lock<std::mutex> full_lock;
  if (job.quality == Quality::Full) full_lock = std::unique_lock(full_decode_lock());
  if (!opened) {
    auto picture = media::wic_open_picture(job.path);
    if (!picture) {
      result.failure = std::move(picture.error());
      return result;
    }
    opened = std::move(*picture);
  }
  // A camera RAW file's embedded preview is a finished JPEG the size of the photo or
  // close to it: far quicker than developing the sensor data, and what the camera
  // showed. Only screen-sized pictures use it; full resolution always develops.
  bool previews = job.allow_preview && opened->container_format == media::ContainerFormat::raw;
  auto decoded = media::wic_decode_frame(*opened, media::DecodeSize::fit(std::max<std::uint32_t>(job.target_size, 1)),
                                         previews);
  opened.reset();
  if (!decoded) {
    result.failure = std::move(decoded.error());
    return result;
  }
  media::RgbaImage picture = std::move(*decoded);
  PictureSize size = *source;
  // A loader being dropped does not wait for a render nobody will see.
  if (job.recipe && context.render && !stopping(*context.shared)) {
    if (std::optional<media::RgbaImage> rendered = context.render(picture, *job.recipe)) {
      size = edited_source_size(size, picture, *rendered);
      picture = std::move(*rendered);
    }
  }
  std::optional<ColorImage> color;
  if (picture.width != 0 && picture.height != 0) color = to_color_image(picture);
  if (full_lock.owns_lock()) full_lock.unlock();
  if (!color) {
    result.failure = std::string(kEmptyPhoto);
    return result;
  }
  result.pixels = std::move(color);
  result.source_width = size.first;
  result.source_height = size.second;
  return result;
}

void photo_loader_thread(WorkerContext context) {
  // A runtime that cannot start is not reported: the decodes then fail with their own texts.
  auto runtime = media::media_runtime_start();
  while (std::optional<LoaderJob> job = take_job(*context.shared)) {
    if (!context.results.send(run_job(*job, context))) break;
    request_repaint(context.repaint);
  }
  if (runtime) media::media_runtime_stop(*runtime);
}

std::string texture_name(const PhotoPair& pair) { return fmt::format("photo-{}-{}", quality_name(pair.quality), pair.key); }

// Keeps the `limit` most recently used entries of that quality.
void trim_quality(PhotoLoader& loader, Quality quality, std::size_t limit) {
  std::vector<std::pair<std::uint64_t, PhotoPair>> entries;
  for (const auto& [pair, cached] : loader.textures) {
    if (pair.quality == quality) entries.emplace_back(cached.last_used, pair);
  }
  if (entries.size() <= limit) return;
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = limit; i < entries.size(); ++i) loader.textures.erase(entries[i].second);
}

// Drawn in this frame or the one before.
bool recently_used(const PhotoLoader& loader, const CachedPhoto& cached) { return cached.last_used + 1 >= loader.frame; }

void start_workers(PhotoLoader& loader) {
  loader.threads_started = true;
  for (int i = 0; i < 2; ++i) {
    WorkerContext context{loader.shared, loader.sender, loader.repaint, loader.render};
    loader.threads.start(fmt::format("photo-loader-{}", i),
                         [context = std::move(context)]() mutable { photo_loader_thread(std::move(context)); });
  }
}

}  // namespace

std::string_view quality_name(Quality quality) {
  switch (quality) {
    case Quality::Thumbnail: return "Thumbnail";
    case Quality::Display: return "Display";
    case Quality::Full: return "Full";
  }
  return "Display";
}

std::string photo_key(const core::MediaFile& file) {
  return fmt::format("{}|{}|{}|{}", file.path, file.size, core::saturating_i64(file.modified), edit_recipe_hash(file));
}

std::size_t PhotoPairHash::operator()(const PhotoPair& pair) const noexcept {
  std::size_t h = std::hash<std::string_view>{}(pair.key);
  return h ^ (static_cast<std::size_t>(pair.quality) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

PhotoLoader::~PhotoLoader() {
  {
    std::lock_guard lock(shared->mutex);
    shared->stop = true;
  }
  shared->wake.notify_all();
  // A worker that finishes its decode now finds nobody to send to and ends at once.
  results.close();
  threads.join_all();
}

std::unique_ptr<PhotoLoader> cull_loader_new(TextureUploader upload, Repaint repaint, RecipeRender render) {
  auto loader = std::make_unique<PhotoLoader>();
  auto [sender, receiver] = core::make_channel<LoaderResult>();
  loader->sender = std::move(sender);
  loader->results = std::move(receiver);
  loader->upload = std::move(upload);
  loader->repaint = std::move(repaint);
  loader->render = std::move(render);
  return loader;
}

std::uint32_t loader_target_size(const PhotoLoader& loader, const core::MediaFile& file, Quality quality) {
  if (quality != Quality::Full) return std::min(loader.reduced_size, loader.max_texture_side);
  auto size = loader_photo_size(loader, file);
  if (!size) return loader.max_texture_side;
  return std::min(clamp_u32(std::max(size->first, size->second)), loader.max_texture_side);
}

void cull_loader_request(PhotoLoader& loader, std::span<const LoaderWish> wishes) {
  std::vector<LoaderJob> jobs;
  const Clock::time_point now = Clock::now();
  for (const auto& [file, quality] : wishes) {
    if (quality == Quality::Thumbnail) continue;
    PhotoPair pair{photo_key(file), quality};
    if (auto cached = loader.textures.find(pair); cached != loader.textures.end()) {
      cached->second.last_used = loader.frame;
      continue;
    }
    if (loader.failures.contains(pair)) continue;
    if (std::any_of(jobs.begin(), jobs.end(), [&](const LoaderJob& job) { return job.pair() == pair; })) continue;
    loader.requested_at.try_emplace(pair, now);
    LoaderJob job;
    job.key = std::move(pair.key);
    job.quality = quality;
    job.path = file.path;
    if (edit_recipe_hash(file) != 0) job.recipe = file.image_edit;
    job.target_size = loader_target_size(loader, file, quality);
    job.allow_preview = quality == Quality::Display;
    jobs.push_back(std::move(job));
  }

  bool changed = false;
  bool queued = false;
  std::unordered_set<PhotoPair, PhotoPairHash> kept;
  {
    std::lock_guard lock(loader.shared->mutex);
    LoaderShared& shared = *loader.shared;
    std::erase_if(jobs, [&](const LoaderJob& job) { return shared.in_flight.contains(job.pair()); });
    changed = jobs.size() != shared.queue.size();
    for (std::size_t i = 0; !changed && i < jobs.size(); ++i) {
      changed = jobs[i].key != shared.queue[i].key || jobs[i].quality != shared.queue[i].quality;
    }
    shared.queue.assign(std::make_move_iterator(jobs.begin()), std::make_move_iterator(jobs.end()));
    queued = !shared.queue.empty();
    kept = shared.in_flight;
    for (const LoaderJob& job : shared.queue) kept.insert(job.pair());
  }
  // A pair that is neither queued nor being decoded has no request time any more: a
  // later wish for it starts timing afresh, and flicking through many photos does not
  // grow the map.
  std::erase_if(loader.requested_at, [&](const auto& entry) { return !kept.contains(entry.first); });

  if (!queued) return;
  if (!loader.threads_started) start_workers(loader);
  if (changed) loader.shared->wake.notify_all();
}

void cull_loader_poll(PhotoLoader& loader) {
  ++loader.frame;
  bool received = false;
  while (std::optional<LoaderResult> result = loader.results.try_recv()) {
    received = true;
    PhotoPair pair{std::move(result->key), result->quality};
    {
      std::lock_guard lock(loader.shared->mutex);
      loader.shared->in_flight.erase(pair);
    }
    std::optional<Clock::time_point> asked;
    if (auto found = loader.requested_at.find(pair); found != loader.requested_at.end()) {
      asked = found->second;
      loader.requested_at.erase(found);
    }
    if (!result->pixels) {
      loader.failures[pair] = std::move(result->failure);
      continue;
    }
    loader.photo_sizes[result->path] = {result->source_width, result->source_height};
    if (pair.quality == Quality::Display && asked) {
      loader.decode_timings.push_back(std::chrono::duration<float, std::milli>(Clock::now() - *asked).count());
      if (loader.decode_timings.size() > kDecodeTimingsMax) {
        loader.decode_timings.erase(loader.decode_timings.begin(), loader.decode_timings.begin() + kDecodeTimingsTrim);
      }
    }
    if (pair.quality == Quality::Full) {
      // Full-size pixels nobody drew and nobody asked for since before the last frame.
      std::erase_if(loader.textures, [&](const auto& entry) {
        return entry.first.quality == Quality::Full && !entry.second.texture && !recently_used(loader, entry.second);
      });
    }
    CachedPhoto cached;
    cached.texture_name = texture_name(pair);
    cached.width = result->pixels->width;
    cached.height = result->pixels->height;
    cached.pending = std::move(result->pixels);
    cached.source_width = result->source_width;
    cached.source_height = result->source_height;
    cached.last_used = loader.frame;
    loader.textures.insert_or_assign(std::move(pair), std::move(cached));
  }
  if (!received) return;
  trim_quality(loader, Quality::Display, kDisplayLimit);
  std::size_t drawn = std::count_if(loader.textures.begin(), loader.textures.end(), [&](const auto& entry) {
    return entry.first.quality == Quality::Full && recently_used(loader, entry.second);
  });
  trim_quality(loader, Quality::Full, std::max(kFullLimit, drawn));
}

std::optional<LoadedPhoto> loader_texture(PhotoLoader& loader, const core::MediaFile& file) {
  std::string key = photo_key(file);
  auto entry = loader.textures.find(PhotoPair{key, Quality::Full});
  if (entry == loader.textures.end()) entry = loader.textures.find(PhotoPair{key, Quality::Display});
  if (entry == loader.textures.end()) return std::nullopt;
  if (entry->first.quality == Quality::Full && !entry->second.texture) {
    // A full-size picture is about to become a texture: others not drawn lately go.
    for (auto it = loader.textures.begin(); it != loader.textures.end();) {
      bool stale = it->first.quality == Quality::Full && it->first.key != key && !recently_used(loader, it->second);
      it = stale ? loader.textures.erase(it) : std::next(it);
    }
    entry = loader.textures.find(PhotoPair{key, Quality::Full});
  }
  CachedPhoto& cached = entry->second;
  cached.last_used = loader.frame;
  if (cached.pending) {
    TextureHandle made = loader.upload ? loader.upload(cached.texture_name, *cached.pending) : nullptr;
    if (made) {
      cached.texture = std::move(made);
      cached.pending.reset();
    }
  }
  if (!cached.texture) return std::nullopt;
  LoadedPhoto loaded;
  loaded.texture = cached.texture;
  loaded.texture_id = cached.texture->id();
  loaded.width = static_cast<float>(cached.width);
  loaded.height = static_cast<float>(cached.height);
  loaded.source_width = cached.source_width;
  loaded.source_height = cached.source_height;
  loaded.quality = entry->first.quality;
  return loaded;
}

std::optional<std::pair<float, float>> loader_photo_size(const PhotoLoader& loader, const core::MediaFile& file) {
  if (file.width && file.height && *file.width != 0 && *file.height != 0) {
    return std::pair{static_cast<float>(*file.width), static_cast<float>(*file.height)};
  }
  auto found = loader.photo_sizes.find(file.path);
  if (found == loader.photo_sizes.end()) return std::nullopt;
  return std::pair{static_cast<float>(found->second.first), static_cast<float>(found->second.second)};
}

std::optional<std::string> loader_failure(const PhotoLoader& loader, const core::MediaFile& file) {
  auto found = loader.failures.find(PhotoPair{photo_key(file), Quality::Display});
  if (found == loader.failures.end()) return std::nullopt;
  return found->second;
}

bool loader_failed(const PhotoLoader& loader, const std::string& key, Quality quality) {
  return loader.failures.contains(PhotoPair{key, quality});
}

bool loader_full_pending(const PhotoLoader& loader, const core::MediaFile& file) {
  PhotoPair pair{photo_key(file), Quality::Full};
  std::lock_guard lock(loader.shared->mutex);
  if (loader.shared->in_flight.contains(pair)) return true;
  return std::any_of(loader.shared->queue.begin(), loader.shared->queue.end(),
                     [&](const LoaderJob& job) { return job.pair() == pair; });
}

std::size_t loader_pending_count(const PhotoLoader& loader) {
  std::lock_guard lock(loader.shared->mutex);
  return loader.shared->queue.size() + loader.shared->in_flight.size();
}

bool loader_wait(PhotoLoader& loader, const core::MediaFile& file, Quality quality, std::chrono::milliseconds limit) {
  const Clock::time_point start = Clock::now();
  const std::string key = photo_key(file);
  for (;;) {
    cull_loader_poll(loader);
    if (loader.textures.contains(PhotoPair{key, quality}) || loader.failures.contains(PhotoPair{key, quality}) ||
        loader.textures.contains(PhotoPair{key, Quality::Full})) {
      return true;
    }
    if (Clock::now() - start > limit) return false;
    std::this_thread::sleep_for(kWaitStep);
  }
}

}  // namespace fotarium::app
