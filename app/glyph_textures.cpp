#include "app/glyph_textures.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <GL/gl.h>

namespace fotarium::app {

namespace {

GLuint name_of(ImTextureID texture) { return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(texture)); }

// Binds a texture for the duration of a call and puts back what was bound, so that the
// renderer's state is left as it was.
class Bound {
 public:
  explicit Bound(GLuint texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous_);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  ~Bound() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length_);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous_));
  }
  Bound(const Bound&) = delete;
  Bound& operator=(const Bound&) = delete;

 private:
  GLint previous_ = 0, alignment_ = 4, row_length_ = 0;
};

}  // namespace

ImTextureID GlGlyphTextures::create(int width, int height, bool color) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  Bound bound(texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width) * height * (color ? 4 : 1), 0);
  if (color) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, zeros.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
    const GLint white_with_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_alpha);
  }
  formats_[texture] = color;
  return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture));
}

void GlGlyphTextures::update(ImTextureID texture, int x, int y, int width, int height, const std::uint8_t* pixels) {
  GLuint name = name_of(texture);
  Bound bound(name);
  glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, formats_[name] ? GL_RGBA : GL_RED, GL_UNSIGNED_BYTE, pixels);
}

void GlGlyphTextures::destroy(ImTextureID texture) {
  GLuint name = name_of(texture);
  formats_.erase(name);
  glDeleteTextures(1, &name);
}

}  // namespace fotarium::app
