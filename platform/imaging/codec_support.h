// Which picture codecs this build can decode with. JPEG, PNG, GIF, BMP, ICO, TIFF, WebP
// and camera RAW come from libraries the program is always linked with; HEIF and AVIF
// depend on the HEVC and AV1 decoders that libheif was built or installed with; JPEG XL
// has no codec here.
#pragma once

namespace fotarium::platform::imaging {

enum class PictureCodec { heif_hevc, heif_av1, webp, camera_raw, jpeg_xl };

// Whether pictures of this codec can be decoded here. Asked of libheif for its decoders;
// the others are known when the program is built.
bool picture_codec_installed(PictureCodec codec);

}  // namespace fotarium::platform::imaging
