#include "platform/shell/shell_thread.h"

#include <system_error>
#include <thread>

#include "platform/named_thread.h"

namespace fotarium::platform::shell {

bool start_shell_thread(std::function<void()> request) {
  try {
    // Let go, not joined: a browser or a file manager may keep the request waiting for as
    // long as it likes, and neither the window nor the program's end may wait for that.
    start_named_thread({}, std::move(request)).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace fotarium::platform::shell
