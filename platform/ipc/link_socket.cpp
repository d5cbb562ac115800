#include "platform/ipc/link_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace fotarium::platform::ipc {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string user_name() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
  return {};
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string link_socket_name() {
  std::string name = "VelporasFotarium-callback-";
  for (char c : user_name()) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) name += c;
  }
  return name;
}

std::optional<std::filesystem::path> link_socket_path() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return std::nullopt;
  return std::filesystem::path(runtime) / link_socket_name();
}

HandOver try_hand_over(const std::filesystem::path& socket_path, std::string_view bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& path = socket_path.native();
  if (path.size() >= sizeof address.sun_path) return HandOver::failed;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return HandOver::failed;
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A full queue of waiting connections is the listener being busy.
    return errno == EAGAIN ? HandOver::busy : HandOver::failed;
  }
  // The link may carry a sign-in code: only a listener of this user may have it.
  ucred peer{};
  socklen_t length = sizeof peer;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || length != sizeof peer ||
      peer.uid != ::getuid()) {
    return HandOver::failed;
  }
  int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return HandOver::failed;
  return write_all(fd.get(), bytes) ? HandOver::delivered : HandOver::failed;
}

bool hand_over_link(const std::filesystem::path& socket, std::string_view bytes, int tries,
                    std::chrono::milliseconds pause) {
  for (int i = 0; i < tries; ++i) {
    switch (try_hand_over(socket, bytes)) {
      case HandOver::delivered:
        return true;
      case HandOver::failed:
        return false;
      case HandOver::busy:
        if (i + 1 < tries) std::this_thread::sleep_for(pause);
        break;
    }
  }
  return false;
}

}  // namespace fotarium::platform::ipc
