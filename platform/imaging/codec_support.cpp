#include "platform/imaging/codec_support.h"

#include <libheif/heif.h>

namespace fotarium::platform::imaging {

bool picture_codec_installed(PictureCodec codec) {
  switch (codec) {
    case PictureCodec::heif_hevc:
      return heif_have_decoder_for_format(heif_compression_HEVC) != 0;
    case PictureCodec::heif_av1:
      return heif_have_decoder_for_format(heif_compression_AV1) != 0;
    case PictureCodec::webp:
    case PictureCodec::camera_raw:
      return true;
    case PictureCodec::jpeg_xl:
      return false;
  }
  return false;
}

}  // namespace fotarium::platform::imaging
