// The running instance's end of the link hand-over: a Unix socket in the user's runtime
// folder that a second instance writes its link to. Only connections of processes of the
// same user are read; each gives one link, its bytes up to the end of the connection.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace fotarium::platform::ipc {

// Links longer than this are cut off the connection and dropped.
inline constexpr std::size_t max_link_bytes = 256 * 1024;

class LinkListener {
 public:
  // Listens on the socket, replacing a stale one that nothing listens on; fails while
  // another process listens there, with a sentence saying why. `on_link` runs on the
  // listener's thread.
  static std::expected<std::unique_ptr<LinkListener>, std::string> start(const std::filesystem::path& socket,
                                                                         std::function<void(std::string)> on_link);
  // Stops listening and removes the socket.
  ~LinkListener();
  LinkListener(const LinkListener&) = delete;
  LinkListener& operator=(const LinkListener&) = delete;

  struct Impl;

 private:
  explicit LinkListener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace fotarium::platform::ipc
