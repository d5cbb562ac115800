#include "platform/ipc/link_listener.h"

#include <errno.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <system_error>
#include <thread>

#include "platform/ipc/link_socket.h"
#include "platform/named_thread.h"

namespace fotarium::platform::ipc {

namespace {

// How long a connected sender may take to write its link.
constexpr int read_timeout_ms = 2000;

std::string system_text(int error) { return std::system_category().message(error); }

// The bytes of one connection, or none when the sender is slow, too long or fails.
std::optional<std::string> read_link(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    int polled = ::poll(&ready, 1, read_timeout_ms);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) return std::nullopt;
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > max_link_bytes) return std::nullopt;
  }
}

bool same_user(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
         peer.uid == ::getuid();
}

}  // namespace

struct LinkListener::Impl {
  std::filesystem::path path;
  int socket = -1;
  int stop = -1;  // an eventfd that ends the thread
  std::jthread thread;

  ~Impl() {
    if (thread.joinable()) {
      std::uint64_t one = 1;
      (void)!::write(stop, &one, sizeof one);
      thread.join();
    }
    if (socket >= 0) {
      ::close(socket);
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    if (stop >= 0) ::close(stop);
  }

  void run(const std::function<void(std::string)>& on_link) const {
    for (;;) {
      pollfd watched[2] = {{socket, POLLIN, 0}, {stop, POLLIN, 0}};
      int polled = ::poll(watched, 2, -1);
      if (polled < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[1].revents != 0) return;
      int connection = ::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      std::optional<std::string> link;
      if (same_user(connection)) link = read_link(connection);
      ::close(connection);
      if (link && !link->empty()) on_link(std::move(*link));
    }
  }
};

LinkListener::LinkListener(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LinkListener::~LinkListener() = default;

std::expected<std::unique_ptr<LinkListener>, std::string> LinkListener::start(const std::filesystem::path& socket,
                                                                              std::function<void(std::string)> on_link) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& path = socket.native();
  if (path.size() >= sizeof address.sun_path) return std::unexpected("The link socket's path is too long.");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  auto impl = std::make_unique<Impl>();
  impl->path = socket;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(system_text(errno));
  auto bind_socket = [&] { return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0; };
  bool bound = bind_socket();
  if (!bound && errno == EADDRINUSE) {
    // A socket file is there: another instance listens, or one that ended left it behind.
    if (try_hand_over(socket, {}) != HandOver::failed) {
      ::close(fd);
      return std::unexpected("Another instance listens for links.");
    }
    std::error_code ignored;
    std::filesystem::remove(socket, ignored);
    bound = bind_socket();
  }
  if (!bound) {
    int error = errno;
    ::close(fd);
    return std::unexpected(system_text(error));
  }
  impl->socket = fd;
  // Private to the user, whatever the runtime folder allows.
  ::chmod(path.c_str(), 0600);
  if (::listen(fd, 16) != 0) return std::unexpected(system_text(errno));
  impl->stop = ::eventfd(0, EFD_CLOEXEC);
  if (impl->stop < 0) return std::unexpected(system_text(errno));
  try {
    const Impl* running = impl.get();
    impl->thread = start_named_thread("link-listener", [running, on_link = std::move(on_link)] { running->run(on_link); });
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return std::unique_ptr<LinkListener>(new LinkListener(std::move(impl)));
}

}  // namespace fotarium::platform::ipc
