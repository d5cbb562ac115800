// The text engine's atlas pages as OpenGL textures of the window's context: coverage pages
// are one red channel read as white with that alpha (a swizzle), colour pages straight RGBA,
// so that Dear ImGui's renderer draws both with the vertex colour as it draws everything.
#pragma once

#include <unordered_map>

#include "app/ui/kit/text/glyph_cache.h"

namespace fotarium::app {

class GlGlyphTextures final : public ui::kit::text::GlyphTextures {
 public:
  ImTextureID create(int width, int height, bool color) override;
  void update(ImTextureID texture, int x, int y, int width, int height, const std::uint8_t* pixels) override;
  void destroy(ImTextureID texture) override;

 private:
  std::unordered_map<unsigned int, bool> formats_;  // texture name: colour page
};

}  // namespace fotarium::app
