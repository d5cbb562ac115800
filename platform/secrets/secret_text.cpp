#include "platform/secrets/secret_text.h"

#include <string.h>

namespace fotarium::platform::secrets {

void wipe_bytes(void* data, std::size_t size) {
  if (size != 0) ::explicit_bzero(data, size);
}

}  // namespace fotarium::platform::secrets
