// libtiff's process-wide messages (see codecs.h).
#include <tiffio.h>

#include <mutex>

#include "platform/imaging/codecs.h"

namespace fotarium::platform::imaging {

void silence_tiff_messages() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
}

}  // namespace fotarium::platform::imaging
