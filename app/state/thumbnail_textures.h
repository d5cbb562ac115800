// Thumbnail textures: once per frame the frame logic turns at most 12 finished
// thumbnails into textures and keeps the texture cache within 900 textures and 512 MiB
// of pixels, trimming the least recently used down to 675 textures and 384 MiB.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/state/repaint.h"
#include "app/state/thumbnails.h"

namespace fotarium::app {

inline constexpr std::size_t thumbnail_uploads_per_frame = 12;
inline constexpr std::size_t texture_count_limit = 900;
inline constexpr std::uint64_t texture_bytes_limit = 536'870'912;
inline constexpr std::size_t texture_count_target = 675;
inline constexpr std::uint64_t texture_bytes_target = 402'653'184;

// Advances the frame number, takes up to 12 results (asking for the next frame at once
// when 12 came) and, when any came, keeps the cache within its budget.
void upload_thumbnails(ThumbnailState& state, const Repaint& repaint_now);

// Removes the least recently used textures while more than 675 remain or they hold more
// than 384 MiB; only when the cache is over 900 textures or 512 MiB.
void trim_texture_cache(ThumbnailState& state);

// A texture's pixels as the budget counts them: width × height × 4, in single precision,
// saturated.
std::uint64_t texture_bytes(const CachedTexture& texture);

}  // namespace fotarium::app
