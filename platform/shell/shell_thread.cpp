#include "platform/shell/shell_thread.h"

#include <thread>

namespace fotarium::platform::shell {

bool start_shell_thread(std::function<void()> request) {
  try {
    std::thread([request = std::move(request)]() noexcept {
      try {
        request();
      } catch (...) {
        // Opening reports nothing to anyone, so a request that fell over ends here.
      }
    }).detach();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace fotarium::platform::shell
