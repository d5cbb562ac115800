#include "app/state/thumbnail_textures.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace fotarium::app {

std::uint64_t texture_bytes(const CachedTexture& texture) {
  float bytes = texture.width * texture.height * 4.0f;
  if (!(bytes > 0)) return 0;
  if (bytes >= static_cast<float>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(bytes);
}

void trim_texture_cache(ThumbnailState& state) {
  std::size_t count = state.textures.size();
  if (count <= texture_count_limit) {
    std::uint64_t sum = 0;
    for (const auto& [key, texture] : state.textures) {
      std::uint64_t bytes = texture_bytes(texture);
      sum = sum > std::numeric_limits<std::uint64_t>::max() - bytes ? std::numeric_limits<std::uint64_t>::max() : sum + bytes;
    }
    if (sum <= texture_bytes_limit) return;
  }
  struct Use {
    std::uint64_t last_used;
    std::uint64_t bytes;
    const ThumbnailKey* key;
  };
  std::vector<Use> uses;
  uses.reserve(count);
  std::uint64_t total = 0;
  for (const auto& [key, texture] : state.textures) {
    uses.push_back({texture.last_used, texture_bytes(texture), &key});
    total += uses.back().bytes;
  }
  std::ranges::stable_sort(uses, {}, &Use::last_used);
  std::vector<ThumbnailKey> dropped;
  for (const Use& use : uses) {
    if (count <= texture_count_target && total <= texture_bytes_target) break;
    dropped.push_back(*use.key);
    --count;
    total -= use.bytes;
  }
  for (const ThumbnailKey& key : dropped) state.textures.erase(key);
}

void upload_thumbnails(ThumbnailState& state, const Repaint& repaint_now) {
  std::uint64_t frame = state.frame->fetch_add(1, std::memory_order_acq_rel) + 1;
  std::size_t taken = 0;
  while (taken < thumbnail_uploads_per_frame) {
    std::optional<ThumbnailResult> result = state.results.try_recv();
    if (!result) break;
    ++taken;
    state.pending.erase(result->key);
    if (result->dropped) continue;
    if (!result->image) {
      state.failed.insert(result->key);
      continue;
    }
    const ColorImage& image = *result->image;
    TextureHandle texture;
    if (state.upload) {
      texture = state.upload(fmt::format("thumb-{}-{}", result->key.size_class, result->key.path), image);
    }
    if (!texture) continue;
    state.textures[result->key] =
        CachedTexture{std::move(texture), static_cast<float>(image.width), static_cast<float>(image.height), frame};
  }
  if (taken == thumbnail_uploads_per_frame) request_repaint(repaint_now);
  if (taken > 0) trim_texture_cache(state);
}

}  // namespace fotarium::app
