// Textures of the window's OpenGL context for thumbnails: the picture's premultiplied
// RGBA rows are uploaded as they are. Textures are made and freed on the window's thread.
#pragma once

#include "app/state/thumbnails.h"

namespace fotarium::app {

TextureUploader gl_texture_uploader();

}  // namespace fotarium::app
